#pragma once
// The toolkit on its null renderer with the real skin (as the GUI library's tests run it) plus a
// sidebar-like column: a scrollable pane holding a vertical layout container, the panels' parent.

#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "DAXO/tests/HeadlessGui.h"

namespace nevo::testing {

class PanelGui : public daxo::testing::HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        pane_ = static_cast<CEGUI::ScrollablePane*>(Add("DarkNevo/ScrollablePane", "scroll_panel", 0, 0, 300, 500));
        container_ = static_cast<CEGUI::SequentialLayoutContainer*>(
            CEGUI::WindowManager::getSingleton().createWindow("VerticalLayoutContainer", "layout_container"));
        pane_->addChild(container_);
    }

    // The container's children in stacking order.
    std::vector<CEGUI::Window*> Stack() const {
        std::vector<CEGUI::Window*> children;
        for (size_t i = 0; i < container_->getChildCount(); ++i) {
            children.push_back(container_->getChildAtIdx(i));
        }
        return children;
    }

    // A press and release of the left button at the window's centre, through the GUI context as the
    // window's input reaches it.
    void Click(const CEGUI::Window* window) {
        const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
        context_->injectMousePosition(area.left() + area.getWidth() / 2, area.top() + area.getHeight() / 2);
        context_->injectMouseButtonDown(CEGUI::LeftButton);
        context_->injectMouseButtonUp(CEGUI::LeftButton);
    }

    static float PixelHeight(const CEGUI::Window* window) { return window->getPixelSize().d_height; }

    // Every window of the tree, the root included.
    static std::vector<CEGUI::Window*> Tree(CEGUI::Window* root) {
        std::vector<CEGUI::Window*> windows{root};
        for (size_t i = 0; i < root->getChildCount(); ++i) {
            const std::vector<CEGUI::Window*> below = Tree(root->getChildAtIdx(i));
            windows.insert(windows.end(), below.begin(), below.end());
        }
        return windows;
    }

    CEGUI::ScrollablePane* pane_ = nullptr;
    CEGUI::SequentialLayoutContainer* container_ = nullptr;
};

}  // namespace nevo::testing
