#pragma once
// The window part of a look: size, caption and the maximized and fullscreen switches the window manager
// starts the window with.

#include <cstdint>
#include <string>

#include "nevo_export.h"

namespace nevo {

struct NEVO_EXPORT WindowLook {
    std::int32_t width = 640;
    std::int32_t height = 480;
    // "NEVO v" and the framework's version.
    std::string caption = DefaultCaption();
    bool maximized = false;
    bool fullscreen = false;

    static std::string DefaultCaption();
};

}  // namespace nevo
