#pragma once
// The parts of a look file that start-up copies into the window manager, the general options and the
// view list, read through the look parser.

#include <string>
#include <vector>

#include "NEVO/GeneralLook.h"
#include "NEVO/LookParser.h"
#include "NEVO/ViewareaLook.h"
#include "NEVO/WindowLook.h"

namespace nevo {

struct Look {
    bool optionsEnabled = true;
    WindowLook window;
    GeneralLook general;
    std::vector<ViewareaLook> views;
};

// Throws, after logging why, when the file cannot be read as a look.
inline Look ParseLookFile(const std::string& path) {
    LookParser parser(path);
    Look look;
    look.optionsEnabled = parser.IsOptionsEnabled();
    look.window = parser.GetWindowLook();
    look.general = parser.GetGeneralLook();
    look.views = parser.GetViewareaLooks();
    return look;
}

}  // namespace nevo
