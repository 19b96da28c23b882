/*
 * Loads small CEGUI layouts from strings and checks the text in which Sidebar::MissingWindows
 * names the windows a sidebar lacks. Each table row holds only the sidebar's children; the loop
 * wraps them in a panel root, loads the tree, compares the result and destroys the tree before the
 * next row. CEGUI's window manager singleton must exist before the loop runs.
 */
#include "NEVO/Sidebar.h"

#include <gtest/gtest.h>

#include "PanelTestSupport.h"

namespace nevo {
namespace {

using SidebarWindowsTest = testing::PanelGui;

// The windows a sidebar needs, as the view-area layout gives them; each case takes one part away or
// puts it where it does not count.
TEST_F(SidebarWindowsTest, TellsWhichOfItsWindowsALayoutLacks) {
    const char* const complete = R"(
        <Window type="DefaultWindow" name="toolbar">
            <Window type="DarkNevo/PushButton" name="toggle_options" />
            <Window type="DarkNevo/PushButton" name="toggle_video" />
        </Window>
        <Window type="DarkNevo/ScrollablePane" name="scroll_panel" />)";
    struct Case {
        const char* name;
        const char* children;
        // Quoted names joined by a comma and a space, compared exactly, so their order counts too:
        // scroll pane, toolbar, then the two buttons. Empty when nothing is lacking.
        const char* missing;
    };
    // The scroll pane counts only as a direct child of the sidebar and with its own type: inside
    // "box", or as a DefaultWindow of the same name, it is reported. The buttons are looser: under
    // "box" beside an empty toolbar they are still found.
    const Case cases[] = {
        {"complete", complete, ""},
        {"buttons outside the toolbar",
         R"(<Window type="DefaultWindow" name="toolbar" /><Window type="DefaultWindow" name="box">
            <Window type="DarkNevo/PushButton" name="toggle_options" /><Window type="DarkNevo/PushButton" name="toggle_video" />
            </Window><Window type="DarkNevo/ScrollablePane" name="scroll_panel" />)",
         ""},
        {"no scroll pane",
         R"(<Window type="DefaultWindow" name="toolbar"><Window type="DarkNevo/PushButton" name="toggle_options" />
            <Window type="DarkNevo/PushButton" name="toggle_video" /></Window>)",
         "\"scroll_panel\""},
        {"scroll pane one level down",
         R"(<Window type="DefaultWindow" name="toolbar"><Window type="DarkNevo/PushButton" name="toggle_options" />
            <Window type="DarkNevo/PushButton" name="toggle_video" /></Window><Window type="DefaultWindow" name="box">
            <Window type="DarkNevo/ScrollablePane" name="scroll_panel" /></Window>)",
         "\"scroll_panel\""},
        {"scroll panel of another type",
         R"(<Window type="DefaultWindow" name="toolbar"><Window type="DarkNevo/PushButton" name="toggle_options" />
            <Window type="DarkNevo/PushButton" name="toggle_video" /></Window><Window type="DefaultWindow" name="scroll_panel" />)",
         "\"scroll_panel\""},
        {"nothing", "", "\"scroll_panel\", \"toolbar\", \"toggle_options\", \"toggle_video\""},
        {"no animator button",
         R"(<Window type="DefaultWindow" name="toolbar"><Window type="DarkNevo/PushButton" name="toggle_options" /></Window>
            <Window type="DarkNevo/ScrollablePane" name="scroll_panel" />)",
         "\"toggle_video\""},
    };
    for (const Case& c : cases) {
        // The std::string comes first because a literal and a const char* cannot be joined with +.
        CEGUI::Window* sidebar = CEGUI::WindowManager::getSingleton().loadLayoutFromString(
            std::string(R"(<GUILayout version="4"><Window type="DarkNevo/Panel" name="sidebar">)") + c.children +
            "</Window></GUILayout>");
        // EXPECT rather than ASSERT, so that a mismatch still reaches the destroy call and the
        // remaining rows.
        EXPECT_EQ(Sidebar::MissingWindows(sidebar), c.missing) << c.name;
        CEGUI::WindowManager::getSingleton().destroyWindow(sidebar);
    }
}

}  // namespace
}  // namespace nevo
