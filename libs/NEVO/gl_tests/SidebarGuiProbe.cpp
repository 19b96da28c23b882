/*
 * Finds a GUI window by name afresh on each call and keeps no pointers, so a window destroyed
 * between two calls is reported as missing.
 */
#include "SidebarGuiProbe.h"

#include <CEGUI/CEGUI.h>

#include "QOR/Window.h"
#include "QOR/WindowEventObserver.h"

namespace nevo::test {
namespace {

CEGUI::Window* FindGuiWindow(const std::string& name) {
    CEGUI::Window* root = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
    if (root == nullptr) {
        return nullptr;
    }
    // getChildRecursive searches below the window it is called on, so the root's own name is
    // compared first.
    return root->getName() == name ? root : root->getChildRecursive(name);
}

}  // namespace

bool IsGuiWindowShown(const std::string& name) {
    const CEGUI::Window* window = FindGuiWindow(name);
    return window != nullptr && window->isEffectiveVisible();
}

std::optional<glm::vec2> GuiWindowCentre(const std::string& name) {
    const CEGUI::Window* window = FindGuiWindow(name);
    if (window == nullptr) {
        return std::nullopt;
    }
    // The unclipped rectangle ignores clipping by parents, so the centre of a window scrolled out
    // of sight is still returned, though a click there may hit something else.
    const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
    return glm::vec2(area.left() + area.getWidth() / 2, area.top() + area.getHeight() / 2);
}

bool ClickGuiWindow(qor::Window& window, const std::string& name) {
    const std::optional<glm::vec2> centre = GuiWindowCentre(name);
    if (!centre) {
        return false;
    }
    using Observer = qor::WindowEventObserver;
    // The press and release carry no position, so the move has to come first.
    window.EmitEvent(Observer::MouseEvents, [&](Observer& o) { o.OnMouseMove(centre->x, centre->y); });
    window.EmitEvent(Observer::MouseEvents, [](Observer& o) { o.OnMouseDown(0, 0); });
    window.EmitEvent(Observer::MouseEvents, [](Observer& o) { o.OnMouseUp(0, 0); });
    return true;
}

}  // namespace nevo::test
