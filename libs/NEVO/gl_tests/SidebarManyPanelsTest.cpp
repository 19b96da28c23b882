// A sidebar with more styling panels than it can show, as a file of many parts gives: the panels that
// the list cannot show yet are built when they come in sight, and then look and act as if they had been
// built with their gadgets. Each test runs in a process of its own.

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "GeneratedPanelProbe.h"
#include "ModuleFrameSupport.h"
#include "NEVO/Sidebar.h"
#include "NEVO/modules/MeshResource.h"
#include "SidebarFixture.h"
#include "ViewTestSupport.h"

namespace nevo {
namespace {

constexpr int PARTS = 12;

class SidebarManyPanelsTest : public test::SidebarFixture {
protected:
    void SetUp() override {
        SidebarFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartWithSidebar());
        pane = static_cast<CEGUI::ScrollablePane*>(container->getParent()->getParent());
        for (int i = 0; i < parts; ++i) {
            ids.push_back(modules::AddMesh("part " + std::to_string(i), testing::MakeCube())->GetId());
        }
        Update();
    }

    // The gadgets of the parts made within one frame, as opening a file of many parts makes them; the
    // one at `active` (if any) through the sidebar's selection.
    void MakeGadgets(int active = -1) {
        for (int i = 0; i < parts; ++i) {
            if (i == active) {
                sidebar->SelectResource(ids[i]);
            } else if (!gadgets->HasGadget(ids[i])) {
                gadgets->Create(ids[i]);
            }
        }
        Update();
    }

    bool InSight(CEGUI::Window* window) const {
        const CEGUI::Rectf sight = pane->getUnclippedInnerRect().get();
        const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
        return area.top() < sight.bottom() && area.bottom() > sight.top();
    }
    static bool IsPanel(CEGUI::Window* window) { return window->isChild("panel_header"); }
    static std::string Title(CEGUI::Window* panel) {
        return panel->getChild("panel_header")->getChild("lab_title")->getText().c_str();
    }
    static bool Highlighted(CEGUI::Window* panel) {
        return panel->getChild("panel_header")->getProperty("Color") ==
               "tl:FF435B72 tr:FF435B72 bl:FF435B72 br:FF435B72";
    }
    static std::vector<std::string> Rows(CEGUI::Window* panel) {
        return test::RowTexts(panel->getChild("client_window"));
    }

    // Every entry of the list that lies in sight must be a whole panel with the rows `expected`; their
    // titles are gathered in list order.
    void ExpectWholePanelsInSight(const std::vector<std::string>& expected, std::vector<std::string>& seen) const {
        for (size_t i = 0; i < container->getChildCount(); ++i) {
            CEGUI::Window* entry = container->getChildAtIdx(i);
            if (!InSight(entry)) continue;
            ASSERT_TRUE(IsPanel(entry)) << "entry " << i << " is in sight but not built";
            const std::string title = Title(entry);
            if (title == "Resource Inspector") continue;
            EXPECT_EQ(Rows(entry), expected) << title;
            if (std::find(seen.begin(), seen.end(), title) == seen.end()) seen.push_back(title);
        }
    }

    // Wheel steps over the list's left margin, beside the panels, until the list stops moving; after
    // each frame the panels in sight are checked.
    void ScrollThrough(float direction, const std::vector<std::string>& expected, std::vector<std::string>& seen) {
        MoveMouseBesideThePanels();
        for (;;) {
            const float before = pane->getVerticalScrollPosition();
            Wheel(direction);
            Update();
            ASSERT_NO_FATAL_FAILURE(ExpectWholePanelsInSight(expected, seen));
            if (pane->getVerticalScrollPosition() == before) break;
        }
    }

    void MoveMouseBesideThePanels() {
        const CEGUI::Rectf area = pane->getUnclippedInnerRect().get();
        MoveMouse(area.left() + 3, area.top() + area.getHeight() / 2);
    }

    std::vector<std::string> Names(int from, int to) const {
        std::vector<std::string> names;
        for (int i = from; i < to; ++i) names.push_back(ids[i].name);
        return names;
    }

    int parts = PARTS;
    CEGUI::ScrollablePane* pane = nullptr;
    std::vector<ResourceId> ids;
};

TEST_F(SidebarManyPanelsTest, EveryPanelShowsItsRowsWhenItComesInSight) {
    MakeGadgets();
    ASSERT_GT(container->getChildCount(), 2u);
    // The first of the new panels is scrolled into view and built; the rows of every mesh are the same.
    CEGUI::Window* first = container->getChildAtIdx(1);
    ASSERT_TRUE(IsPanel(first));
    EXPECT_EQ(Title(first), ids.front().name);
    EXPECT_TRUE(InSight(first));
    const std::vector<std::string> rows = Rows(first);
    ASSERT_GT(rows.size(), 20u);
    EXPECT_EQ(rows[0], "Points: 8");
    // Too many for the sidebar: some wait.
    size_t waiting = 0;
    for (size_t i = 0; i < container->getChildCount(); ++i) {
        if (!IsPanel(container->getChildAtIdx(i))) ++waiting;
    }
    EXPECT_GT(waiting, 0u);

    std::vector<std::string> seen;
    ASSERT_NO_FATAL_FAILURE(ScrollThrough(-1.0f, rows, seen));
    EXPECT_GT(pane->getVerticalScrollPosition(), 0.9f);
    ASSERT_NO_FATAL_FAILURE(ScrollThrough(1.0f, rows, seen));
    EXPECT_EQ(pane->getVerticalScrollPosition(), 0.0f);
    std::sort(seen.begin(), seen.end());
    std::vector<std::string> all = Names(0, PARTS);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(seen, all);

    // Now all are built, in the order their gadgets were made.
    std::vector<std::string> titles;
    for (size_t i = 0; i < container->getChildCount(); ++i) {
        CEGUI::Window* entry = container->getChildAtIdx(i);
        ASSERT_TRUE(IsPanel(entry)) << i;
        if (Title(entry) != "Resource Inspector") titles.push_back(Title(entry));
    }
    EXPECT_EQ(titles, Names(0, PARTS));

    // A panel built late acts as one built at once: its remove button drops its gadget.
    CEGUI::Window* middle = nullptr;
    for (size_t i = 0; i < container->getChildCount(); ++i) {
        if (Title(container->getChildAtIdx(i)) == ids[PARTS / 2].name) middle = container->getChildAtIdx(i);
    }
    ASSERT_NE(middle, nullptr);
    CEGUI::Window* remove = middle->getChild("panel_header")->getChild("btn_remove");
    // Every panel is built, so the steps there need no frame of their own: the list moves with each
    // step, and one frame shows where it ends before the click.
    while (!InSight(remove)) {
        const CEGUI::Rectf area = pane->getUnclippedInnerRect().get();
        MoveMouseBesideThePanels();
        Wheel(remove->getUnclippedOuterRect().get().top() < area.top() ? 1.0f : -1.0f);
    }
    Update();
    ASSERT_TRUE(InSight(remove));
    const CEGUI::Rectf button = remove->getUnclippedOuterRect().get();
    MoveMouse(button.left() + button.getWidth() / 2, button.top() + button.getHeight() / 2);
    PressMouse(0);
    ReleaseMouse(0);
    Update();
    EXPECT_FALSE(gadgets->HasGadget(ids[PARTS / 2]));
}

// Wherever the mouse is over the list, the wheel scrolls it, also over a header or a closed drop-down.
TEST_F(SidebarManyPanelsTest, WheelOverHeadersAndDropDownsScrollsTheList) {
    MakeGadgets();
    CEGUI::Window* first = container->getChildAtIdx(1);
    ASSERT_TRUE(IsPanel(first));
    struct Case {
        const char* what;
        CEGUI::Window* window;
    };
    const Case cases[] = {
        {"the header's title", first->getChild("panel_header")->getChild("lab_title")},
        {"the header", first->getChild("panel_header")},
        {"a drop-down", first->getChildRecursive("combo_element")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.window, nullptr);
        pane->setVerticalScrollPosition(0.0f);
        Update();
        ASSERT_TRUE(InSight(c.window));
        const CEGUI::Rectf area = c.window->getUnclippedOuterRect().get();
        // Left of centre: the drop-down's button lies at its right end.
        MoveMouse(area.left() + area.getWidth() / 4, area.top() + area.getHeight() / 2);
        const float before = pane->getVerticalScrollPosition();
        Wheel(-1.0);
        Update();
        EXPECT_GT(pane->getVerticalScrollPosition(), before);
    }
}

// As a file opens, the sidebar shows the inspector's title and search box, with the picked part's panel
// (or the first part's) right under the inspector.
TEST_F(SidebarManyPanelsTest, OpensWithTheInspectorInSightAndTheNewPanelBelowIt) {
    CEGUI::Window* inspector = container->getChildAtIdx(0);
    ASSERT_EQ(Title(inspector), "Resource Inspector");
    CEGUI::Window* title = inspector->getChild("panel_header")->getChild("lab_title");
    CEGUI::Window* search = inspector->getChildRecursive("EditSearch");
    ASSERT_NE(search, nullptr);
    const auto wholeInSight = [this](CEGUI::Window* window) {
        const CEGUI::Rectf sight = pane->getUnclippedInnerRect().get();
        const CEGUI::Rectf area = window->getUnclippedOuterRect().get();
        return area.top() >= sight.top() - 0.5f && area.bottom() <= sight.bottom() + 0.5f;
    };
    struct Case {
        const char* what;
        int active;  // -1: no part picked
    };
    const Case cases[] = {{"first picked", 0}, {"middle picked", PARTS / 2}, {"last picked", PARTS - 1}, {"none picked", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeGadgets(c.active);
        Update();
        EXPECT_TRUE(wholeInSight(title));
        EXPECT_TRUE(wholeInSight(search));
        CEGUI::Window* below = container->getChildAtIdx(1);
        ASSERT_TRUE(IsPanel(below));
        EXPECT_EQ(Title(below), ids[c.active < 0 ? 0 : c.active].name);
        EXPECT_EQ(Highlighted(below), c.active >= 0);
        EXPECT_TRUE(wholeInSight(below->getChild("panel_header")));

        RemoveAllResources();
        Update();
        ids.clear();
        for (int i = 0; i < PARTS; ++i) {
            ids.push_back(modules::AddMesh("part " + std::to_string(i), testing::MakeCube())->GetId());
        }
        Update();
    }
}

TEST_F(SidebarManyPanelsTest, TheActivePanelIsHighlightedRightUnderTheInspector) {
    struct Case {
        const char* what;
        int active;
    };
    // The active gadget made first, in the middle and last of the frame's gadgets.
    const Case cases[] = {{"first", 0}, {"middle", PARTS / 2}, {"last", PARTS - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeGadgets(c.active);
        std::vector<std::string> seen;
        std::vector<std::string> rows;
        for (size_t i = 1; i < container->getChildCount() && rows.empty(); ++i) {
            if (IsPanel(container->getChildAtIdx(i))) rows = Rows(container->getChildAtIdx(i));
        }
        ASSERT_GT(rows.size(), 20u);
        ASSERT_NO_FATAL_FAILURE(ScrollThrough(1.0f, rows, seen));
        ASSERT_EQ(Title(container->getChildAtIdx(0)), "Resource Inspector");
        CEGUI::Window* active = container->getChildAtIdx(1);
        EXPECT_EQ(Title(active), ids[c.active].name);
        EXPECT_TRUE(Highlighted(active));
        EXPECT_TRUE(active->getChild("panel_header")->getChild("btn_pin")->isVisible());
        for (size_t i = 2; i < container->getChildCount(); ++i) {
            CEGUI::Window* entry = container->getChildAtIdx(i);
            if (IsPanel(entry)) {
                EXPECT_FALSE(Highlighted(entry)) << Title(entry);
            }
        }
        RemoveAllResources();
        Update();
        EXPECT_EQ(container->getChildCount(), 1u);
        ids.clear();
        for (int i = 0; i < PARTS; ++i) {
            ids.push_back(modules::AddMesh("part " + std::to_string(i), testing::MakeCube())->GetId());
        }
        Update();
    }
}

// Hundreds of parts, as a large file gives: the panels that wait take a few windows in the list, not one
// each, and still hold the places, heights and order of the panels to come.
class SidebarHundredsOfPanelsTest : public SidebarManyPanelsTest {
protected:
    SidebarHundredsOfPanelsTest() { parts = 400; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SidebarManyPanelsTest::SetUp());
        emptyListHeight = container->getPixelSize().d_height;
        ASSERT_NO_FATAL_FAILURE(MakeGadgets());
        CEGUI::Window* first = container->getChildAtIdx(1);
        ASSERT_TRUE(IsPanel(first));
        ASSERT_EQ(Title(first), ids.front().name);
        panelHeight = SlotBottom(first) - SlotTop(first);
        rows = Rows(first);
        ASSERT_GT(rows.size(), 20u);
    }

    // A list entry's place, margins included, from the list's top.
    float SlotTop(CEGUI::Window* entry) const {
        return entry->getUnclippedOuterRect().get().top() - entry->getMargin().d_top.d_offset -
               container->getUnclippedOuterRect().get().top();
    }
    float SlotBottom(CEGUI::Window* entry) const {
        return entry->getUnclippedOuterRect().get().bottom() + entry->getMargin().d_bottom.d_offset -
               container->getUnclippedOuterRect().get().top();
    }

    std::set<std::string> BuiltTitles() const {
        std::set<std::string> titles;
        for (size_t i = 1; i < container->getChildCount(); ++i) {
            if (IsPanel(container->getChildAtIdx(i))) titles.insert(Title(container->getChildAtIdx(i)));
        }
        return titles;
    }

    // The inspector, the hidden global options, the built panels and at most one spacer more than them.
    void ExpectFewWindows() const {
        EXPECT_LE(container->getChildCount(), 2 * BuiltTitles().size() + 3) << BuiltTitles().size() << " built";
    }

    // Where the panels start, under the inspector (whose margin an active panel right under it takes up).
    float FirstSlotTop() const { return SlotTop(container->getChildAtIdx(1)); }

    // Every entry of the list in sight is a built panel with the mesh rows, standing where the panels in
    // `order` put it when each is a panel tall; returns the titles in sight.
    std::set<std::string> ExpectPanelsInSightInOrder(const std::vector<std::string>& order) const {
        const float firstSlotTop = FirstSlotTop();
        std::set<std::string> inSight;
        for (size_t i = 1; i < container->getChildCount(); ++i) {
            CEGUI::Window* entry = container->getChildAtIdx(i);
            if (!entry->isVisible() || !InSight(entry)) continue;
            if (!IsPanel(entry)) {
                ADD_FAILURE() << "entry " << i << " is in sight but not built";
                continue;
            }
            const float place = (SlotTop(entry) - firstSlotTop) / panelHeight;
            const long index = std::lround(place);
            EXPECT_NEAR(place, index, 0.01) << Title(entry);
            if (index < 0 || index >= static_cast<long>(order.size())) {
                ADD_FAILURE() << Title(entry) << " lies below the list's end";
                continue;
            }
            EXPECT_EQ(Title(entry), order[index]);
            EXPECT_EQ(Rows(entry), rows) << Title(entry);
            inSight.insert(Title(entry));
        }
        return inSight;
    }

    // Scrolls the list to each fraction of its height and expects the panels in `order` there, with no
    // panel built but those in sight and those built before.
    void ExpectPanelsAtEachSight(const std::vector<float>& fractions, const std::vector<std::string>& order) {
        for (float fraction : fractions) {
            SCOPED_TRACE("scrolled to " + std::to_string(fraction));
            const std::set<std::string> builtBefore = BuiltTitles();
            pane->setVerticalScrollPosition(fraction);
            Update();
            const std::set<std::string> inSight = ExpectPanelsInSightInOrder(order);
            EXPECT_FALSE(inSight.empty());
            for (const std::string& title : BuiltTitles()) {
                EXPECT_TRUE(builtBefore.count(title) != 0 || inSight.count(title) != 0) << title << " built out of sight";
            }
            ExpectFewWindows();
        }
        EXPECT_NEAR(container->getPixelSize().d_height, FirstSlotTop() + order.size() * panelHeight, 0.5f);
    }

    std::vector<std::string> NamesWithout(const std::set<int>& gone) const {
        std::vector<std::string> names;
        for (int i = 0; i < parts; ++i) {
            if (gone.count(i) == 0) names.push_back(ids[i].name);
        }
        return names;
    }

    float emptyListHeight = 0.0f;
    float panelHeight = 0.0f;
    std::vector<std::string> rows;
};

TEST_F(SidebarHundredsOfPanelsTest, WaitingPanelsTakeFewWindowsAndTheirPanelsHeights) {
    ExpectFewWindows();
    EXPECT_NEAR(container->getPixelSize().d_height, emptyListHeight + parts * panelHeight, 0.5f);
    ExpectPanelsAtEachSight({0.0f, 0.5f, 0.25f, 1.0f, 0.75f}, NamesWithout({}));
}

TEST_F(SidebarHundredsOfPanelsTest, RemovingWaitingGadgetsKeepsTheOthersHeightsAndOrder) {
    struct Case {
        const char* what;
        std::set<int> gone;
    };
    const Case cases[] = {
        {"a run in the middle", {200, 201, 202, 203, 204}},
        {"single ones here and there", {50, 199, 205, 310}},
        {"the last ones", {396, 397, 398, 399}},
    };
    std::set<int> gone;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i : c.gone) {
            ASSERT_TRUE(gadgets->HasGadget(ids[i]));
            gadgets->Remove(ids[i]);
            gone.insert(i);
        }
        Update();
        EXPECT_EQ(pane->getVerticalScrollPosition(), 0.0f);
        ExpectPanelsAtEachSight({0.5f, 0.125f, 0.8f, 1.0f}, NamesWithout(gone));
    }
    // Built or waiting, every gadget that went took its panel's place along.
    RemoveAllResources();
    Update();
    EXPECT_EQ(container->getChildCount(), 1u);
    EXPECT_EQ(container->getPixelSize().d_height, emptyListHeight);
}

// A gadget made again replaces the former one: its panel leaves the place it waited in and comes once,
// at the list's end, whether or not the former gadget went first.
TEST_F(SidebarHundredsOfPanelsTest, AGadgetMadeAgainWhileItsPanelWaitsTakesOnePlaceAtTheEnd) {
    struct Case {
        const char* what;
        int part;
        bool removedFirst;
    };
    const Case cases[] = {
        {"made again", 120, false},
        {"removed and made again within one frame", 250, true},
        {"the last one made again", parts - 1, false},
    };
    std::vector<std::string> order = NamesWithout({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.removedFirst) gadgets->Remove(ids[c.part]);
        gadgets->Create(ids[c.part]);
        Update();
        order.erase(std::find(order.begin(), order.end(), ids[c.part].name));
        order.push_back(ids[c.part].name);
        EXPECT_NEAR(container->getPixelSize().d_height, emptyListHeight + parts * panelHeight, 0.5f);
        ExpectPanelsAtEachSight({0.0f, 0.5f, 0.3f, 1.0f}, order);
    }
}

TEST_F(SidebarHundredsOfPanelsTest, SelectingAFarWaitingResourceShowsItsPanelUnderTheInspector) {
    const int far = parts - 50;
    sidebar->SelectResource(ids[far]);
    Update();
    CEGUI::Window* below = container->getChildAtIdx(1);
    ASSERT_TRUE(IsPanel(below));
    EXPECT_EQ(Title(below), ids[far].name);
    EXPECT_TRUE(Highlighted(below));
    EXPECT_TRUE(InSight(below));
    std::vector<std::string> order = NamesWithout({far});
    order.insert(order.begin(), ids[far].name);
    ExpectPanelsAtEachSight({0.0f, 0.9f, 1.0f}, order);
}

}  // namespace
}  // namespace nevo
