#pragma once
// What the driver of the current OpenGL context says about itself, and its pending errors.
// The framework's GPU check at start-up and its per-frame error report use these.

#include <string>

#include "Utils/Version.h"
#include "qor_export.h"

namespace qor {

// Driver texts of the current context; empty without one.
QOR_EXPORT std::string GetOpenGlVendor();
QOR_EXPORT std::string GetOpenGlRenderer();
QOR_EXPORT std::string GetOpenGlVersion();
// Major and minor version of the current context (patch 0); 0.0.0 without one.
QOR_EXPORT utils::Version GetCurrentOpenGlVersion();
// Takes every pending error flag and names them ("GL_INVALID_OPERATION", several joined by ", ");
// empty when there is none.
QOR_EXPORT std::string GetError();
// The context current on this thread (its window's handle), or null, also before the window system
// started or after it ended. GPU objects are made and deleted only in the context that owns them.
QOR_EXPORT const void* CurrentContext();

}  // namespace qor
