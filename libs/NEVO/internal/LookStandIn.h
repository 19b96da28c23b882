#pragma once
// Stand-in for the look records and the look parser until they land: only the fields that start-up
// reads, with the look's defaults. The engine and the window manager use it.

#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "NEVO/Nevo.h"

namespace nevo {

class WindowLook {
public:
    std::string caption = "NEVO v" + GetVersion().ToString();
    unsigned int width = 640;
    unsigned int height = 480;
    bool maximized = false;
    bool fullscreen = false;
};

class GeneralLook {
public:
    std::string background = "3D3D3D";
    bool keyShortcutsEnabled = true;
};

// Position and size of a view as fractions of the window (y downwards) plus pixel offsets.
class ViewareaLook {
public:
    glm::vec2 positionScale{0.0f, 0.0f};
    glm::vec2 positionOffset{0.0f, 0.0f};
    glm::vec2 sizeScale{1.0f, 1.0f};
    glm::vec2 sizeOffset{0.0f, 0.0f};
};

struct Look {
    bool optionsEnabled = true;
    WindowLook window;
    GeneralLook general;
    std::vector<ViewareaLook> views;
};

// Look files are not read yet: every look path is reported as a parse failure.
inline Look ParseLookFile(const std::string& path) {
    throw std::runtime_error("Look files cannot be read yet: " + path);
}

}  // namespace nevo
