#pragma once
// A started framework with its first view's sidebar, gadget manager and panel list at hand, for the
// window tests of the sidebar.

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "NEVO/Sidebar.h"
#include "ViewTestSupport.h"

namespace nevo::test {

class SidebarFixture : public ViewFixture {
protected:
    void StartWithSidebar() {
        ASSERT_NO_FATAL_FAILURE(Start());
        view = View(0).get();
        ASSERT_NE(view, nullptr);
        sidebar = view->GetSidebar();
        gadgets = view->GetGadgetManager().get();
        container = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow()->getChildRecursive(
            "layout_container");
        ASSERT_NE(container, nullptr);
    }

    Viewarea* view = nullptr;
    Sidebar* sidebar = nullptr;
    GadgetManager* gadgets = nullptr;
    // The sidebar's vertical list of panels.
    CEGUI::Window* container = nullptr;
};

}  // namespace nevo::test
