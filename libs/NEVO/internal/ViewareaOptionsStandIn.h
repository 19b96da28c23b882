#pragma once
// Stand-in for the view-area options pop-up until its panel lands: never shown, so right clicks open
// nothing and presses always steer the cameras. The view control owns one.

#include <glm/vec2.hpp>

namespace CEGUI {
class Window;
}

namespace nevo {

class Viewarea;

class GuiViewareaOptions {
public:
    explicit GuiViewareaOptions(CEGUI::Window*) {}

    void Show(const glm::vec2&, Viewarea*) {}
    bool IsVisible() const { return false; }
};

}  // namespace nevo
