#pragma once
// What the driver of the current OpenGL context says about itself, and its pending errors.
// The framework's GPU check at start-up and its per-frame error report use these.

#include <cstdint>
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
// The id of the current context (0 without one): given to each context once and never again, so that
// GPU objects can tell their own context from a later one at the same window address. It owns what
// contexts do not share: vertex arrays, frame buffers.
QOR_EXPORT std::uint64_t CurrentContextId();
// The id of the current context's share group (0 without a context), never equal to a context id: it
// owns buffers, textures, renderbuffers and programs, which every context sharing them may delete.
QOR_EXPORT std::uint64_t CurrentShareGroupId();
// For a GPU object of the host being destroyed (`what` names its kind): whether it may be deleted now,
// that is whether that context, or a context of that share group, is current. Otherwise it is left to the driver, and the first
// such object of each context is logged as a warning.
QOR_EXPORT bool MayDeleteGpuObject(std::uint64_t owner, const char* what);

}  // namespace qor
