#pragma once
// The pop-up with the options of one view: ground grid, global axes, grid units, near and far planes,
// the camera's orbit mode and a camera reset. The view control owns one and shows it on a right click.

#include <glm/vec2.hpp>

#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace nevo {

class Viewarea;

class NEVO_EXPORT GuiViewareaOptions {
public:
    // Loads the pop-up anew from its embedded layout, hidden, as a child of the parent (not owned).
    explicit GuiViewareaOptions(CEGUI::Window* parent);
    // The parent destroys the pop-up.
    ~GuiViewareaOptions();
    GuiViewareaOptions(const GuiViewareaOptions&) = delete;
    GuiViewareaOptions& operator=(const GuiViewareaOptions&) = delete;

    // Centred on the position (pixels of the GUI root), but moved inside the parent where it would reach
    // past an edge; shows the view's options. The view must outlive the pop-up's visibility.
    void Show(const glm::vec2& position, Viewarea* viewarea);
    void Hide();
    bool IsVisible() const;
    // Fills the controls from the view without the fill reaching back to it.
    void LoadValues();
    // 0 for free orbit (also when the fixed axis matches no mode), 1 to 6 for the fixed axes +X, -X, +Y,
    // -Y, +Z, -Z.
    int GetCameraModeIndex() const;

    CEGUI::Window* GetWindow() const { return window_; }

private:
    bool OnSelectionAccepted(const CEGUI::EventArgs& args);
    bool OnDrawAxesChanged(const CEGUI::EventArgs& args);
    bool OnSpinnerChanged(const CEGUI::EventArgs& args);
    bool OnResetClicked(const CEGUI::EventArgs& args);
    bool OnMouseLeaves(const CEGUI::EventArgs& args);

    Viewarea* viewarea_ = nullptr;
    CEGUI::Window* parent_ = nullptr;
    CEGUI::Window* window_ = nullptr;
    // Cleared while the controls are filled, so handlers ignore the events of the fill.
    bool ready_ = false;
};

}  // namespace nevo
