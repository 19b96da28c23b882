/*
 * Checks the window helpers on live CEGUI windows under the fixture's root_, and ContainsId on a
 * plain set without a GUI. The window tests first create what they then look up, so the right
 * answer is a known pointer. A direct lookup that finds nothing throws, while a recursive one
 * returns null.
 */
#include "NEVO/CeguiWindows.h"

#include <gtest/gtest.h>

#include "PanelTestSupport.h"

namespace nevo {
namespace {

using CeguiWindowsTest = testing::PanelGui;

TEST_F(CeguiWindowsTest, CreatesWindowsOfTheTypeUnderTheParentWhenGiven) {
    CEGUI::Window* loose = CreateCeguiWindow("DarkNevo/Label", "loose", nullptr);
    EXPECT_EQ(loose->getType(), "DarkNevo/Label");
    EXPECT_EQ(loose->getParent(), nullptr);
    CEGUI::Window* child = CreateCeguiWindow("DarkNevo/Panel", "child", root_);
    EXPECT_EQ(child->getParent(), root_);
    EXPECT_EQ(child->getName(), "child");
    // This window has no parent whose destruction could take it along, so the test destroys it
    // itself.
    CEGUI::WindowManager::getSingleton().destroyWindow(loose);
}

TEST_F(CeguiWindowsTest, ChildLookupIsDirectAndRecursiveLookupSearchesAllLevels) {
    CEGUI::Window* toolbar = CreateCeguiWindow("DefaultWindow", "toolbar", root_);
    CEGUI::Window* button = CreateCeguiWindow("DarkNevo/PushButton", "toggle_options", toolbar);

    EXPECT_EQ(GetChildWindow("toolbar", root_), toolbar);
    // The button is a grandchild of root_, one level too deep for the direct lookup.
    EXPECT_THROW(GetChildWindow("toggle_options", root_), CEGUI::UnknownObjectException);
    EXPECT_EQ(GetChildRecursive("toggle_options", root_), button);
    EXPECT_EQ(GetChildRecursive("toggle_video", root_), nullptr);
}

TEST(ContainsIdTest, TellsWhetherTheSetHoldsTheId) {
    const std::set<ResourceId> ids{{"scans/left", "Scan"}, {"cloud", "PointCloud"}};
    struct Case {
        ResourceId id;
        bool contained;
    };
    // Name and type must both match: "scans/left" is held as a Scan, so asking for it as a
    // PointCloud gives false.
    const Case cases[] = {
        {{"scans/left", "Scan"}, true},
        {{"cloud", "PointCloud"}, true},
        {{"scans/left", "PointCloud"}, false},
        {{"left", "Scan"}, false},
        {ResourceId(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContainsId(c.id, ids), c.contained) << c.id.ToString();
    }
    EXPECT_FALSE(ContainsId({"cloud", "PointCloud"}, {}));
}

}  // namespace
}  // namespace nevo
