/*
 * Checks a sidebar panel through the toolkit windows it creates: a header 24 pixels high with
 * title and buttons, and a content window below it. Most behaviour needs a parent first, because
 * SetParent() puts the panel into the container, creates default content if there is none and
 * gives the windows pixel sizes. From then on the panel's height follows its content unless it is
 * collapsed, and clicks on the header or its buttons arrive as real input. The later tests cover
 * order in the container and the lifetime of the windows, including a panel destroyed by its own
 * callback.
 */
#include "NEVO/gui/GuiPanel.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "PanelTestSupport.h"

namespace nevo {
namespace {

using testing::PanelGui;

class GuiPanelTest : public PanelGui {
protected:
    static CEGUI::Window* Header(const GuiPanel& panel) { return panel.GetWindow()->getChild("panel_header"); }
    static CEGUI::Window* HeaderChild(const GuiPanel& panel, const char* name) { return Header(panel)->getChild(name); }

    // Content of a fixed pixel height, as a derived panel's content reports its size.
    static CEGUI::Window* SizedContent(GuiPanel& panel, float height) {
        CEGUI::Window* content = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "content");
        // The height is set only once the content belongs to the panel, so it arrives as a size
        // change that the panel has to follow.
        panel.SetContent(content);
        content->setHeight(CEGUI::UDim(0, height));
        return content;
    }
};

// The first three panels take 0, 1 and 2. Erasing the first does not free its number, so the
// fourth gets 3 and the names left are 1, 2 and 3. The expected names need the count to stand at 0
// when the test begins.
TEST_F(GuiPanelTest, PanelWindowsAreNumberedAcrossAllPanelsOfTheProcess) {
    std::vector<std::unique_ptr<GuiPanel>> panels;
    for (int i = 0; i < 3; ++i) {
        panels.push_back(std::make_unique<GuiPanel>());
    }
    panels.erase(panels.begin());
    panels.push_back(std::make_unique<GuiPanel>());
    const char* const names[] = {"sidebar_panel_win_1", "sidebar_panel_win_2", "sidebar_panel_win_3"};
    for (size_t i = 0; i < panels.size(); ++i) {
        EXPECT_EQ(panels[i]->GetWindow()->getName(), names[i]);
    }
}

TEST_F(GuiPanelTest, NewPanelShowsTitleAndRemoveButtonOnly) {
    GuiPanel panel;
    EXPECT_FALSE(HeaderChild(panel, "btn_focus")->isVisible());
    EXPECT_FALSE(HeaderChild(panel, "btn_pin")->isVisible());
    EXPECT_TRUE(HeaderChild(panel, "btn_remove")->isVisible());
    EXPECT_EQ(HeaderChild(panel, "lab_title")->getXPosition(), CEGUI::UDim(0, 8));
    EXPECT_EQ(panel.GetWindow()->getHeight(), CEGUI::UDim(0, 24));
    EXPECT_EQ(panel.GetWindow()->getWidth(), CEGUI::UDim(1, -7));
    // The box lists top, left, bottom and right, so there are 7 pixels at the left and below. The
    // width gives up the same 7, which brings the panel's right edge to that of its parent.
    EXPECT_EQ(panel.GetWindow()->getMargin(),
              CEGUI::UBox(CEGUI::UDim(0, 0), CEGUI::UDim(0, 7), CEGUI::UDim(0, 7), CEGUI::UDim(0, 0)));
    // No content exists yet; default content comes with SetParent().
    EXPECT_EQ(panel.GetContent(), nullptr);
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_EQ(Header(panel)->getProperty("Color"), "tl:FF5D5D5D tr:FF5D5D5D bl:FF5D5D5D br:FF5D5D5D");
}

TEST_F(GuiPanelTest, HeaderButtonsMoveTheTitleAndThePinButton) {
    struct Case {
        bool focus;
        bool remove;
        float titleX;
        CEGUI::UDim pinX;
    };
    // The focus button pushes the title 20 pixels to the right, from 8 to 28. The remove button
    // pushes the pin button 24 pixels to the left, from -24 to -48. One panel runs through the
    // cases, so moving back is checked as well.
    const Case cases[] = {
        {true, true, 28, CEGUI::UDim(1, -48)},
        {false, true, 8, CEGUI::UDim(1, -48)},
        {true, false, 28, CEGUI::UDim(1, -24)},
        {false, false, 8, CEGUI::UDim(1, -24)},
    };
    GuiPanel panel;
    for (const Case& c : cases) {
        panel.SetFocusButtonVisible(c.focus);
        panel.SetRemoveButtonVisible(c.remove);
        EXPECT_EQ(HeaderChild(panel, "btn_focus")->isVisible(), c.focus);
        EXPECT_EQ(HeaderChild(panel, "btn_remove")->isVisible(), c.remove);
        EXPECT_EQ(HeaderChild(panel, "lab_title")->getXPosition(), CEGUI::UDim(0, c.titleX)) << c.focus;
        EXPECT_EQ(HeaderChild(panel, "btn_pin")->getXPosition(), c.pinX) << c.remove;
    }
}

// A title too long for the header is cut before the buttons at its right end and never runs under them.
TEST_F(GuiPanelTest, TitleEndsWhereTheHeaderButtonsBegin) {
    struct Case {
        bool focus;
        bool pin;
        bool remove;
    };
    const Case cases[] = {
        {true, true, true}, {false, true, true}, {true, false, true}, {true, true, false}, {false, false, false},
    };
    GuiPanel panel;
    panel.SetParent(container_);
    // As narrow as a sidebar beside its scroll bar.
    panel.SetRightInset(70.0f);
    panel.SetTitle("sphereWithHole.stl mesh 0 with a name longer than any sidebar");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.focus << c.pin << c.remove);
        panel.SetFocusButtonVisible(c.focus);
        panel.SetPinButtonVisible(c.pin);
        panel.SetRemoveButtonVisible(c.remove);
        // Lays out at once, so that the rectangles read below belong to the buttons of this case.
        container_->layout();
        const CEGUI::Rectf title = HeaderChild(panel, "lab_title")->getUnclippedOuterRect().get();
        // The limit starts at the header's right edge and moves left to the nearest shown button
        // beyond the title. With no such button the title must fill the header to its end.
        float buttonsLeft = Header(panel)->getUnclippedOuterRect().get().right();
        for (const char* name : {"btn_focus", "btn_pin", "btn_remove"}) {
            CEGUI::Window* button = HeaderChild(panel, name);
            const CEGUI::Rectf area = button->getUnclippedOuterRect().get();
            if (!button->isVisible()) continue;
            // No shown button overlaps the title; the title reaches the first one at its right.
            EXPECT_TRUE(area.right() <= title.left() + 0.5f || area.left() >= title.right() - 0.5f) << name;
            // The focus button lies left of the title, so it must not count as the title's limit.
            if (area.left() >= title.right() - 0.5f) buttonsLeft = std::min(buttonsLeft, area.left());
        }
        EXPECT_NEAR(title.right(), buttonsLeft, 0.5f);
    }
}

TEST_F(GuiPanelTest, TitleMarginsAndHeaderColourReachTheWindows) {
    GuiPanel panel;
    panel.SetTitle("scans/left/cloud");
    panel.SetMargins(7, 0);
    panel.SetHeaderColor(zolt::Color4hex("FF435B72"));
    EXPECT_EQ(HeaderChild(panel, "lab_title")->getText(), "scans/left/cloud");
    EXPECT_EQ(panel.GetWindow()->getMargin().d_bottom, CEGUI::UDim(0, 0));
    EXPECT_EQ(Header(panel)->getProperty("Color"), "tl:FF435B72 tr:FF435B72 bl:FF435B72 br:FF435B72");
}

TEST_F(GuiPanelTest, PanelFollowsItsContentHeight) {
    GuiPanel panel;
    panel.SetParent(container_);
    CEGUI::Window* content = SizedContent(panel, 250);
    EXPECT_EQ(content->getName(), "client_window");
    EXPECT_EQ(content->getYPosition(), CEGUI::UDim(0, 24));
    // 250 of content plus the 24 of the header; after the change below, 80 + 24 = 104.
    EXPECT_FLOAT_EQ(PixelHeight(panel.GetWindow()), 274);
    content->setHeight(CEGUI::UDim(0, 80));
    EXPECT_FLOAT_EQ(PixelHeight(panel.GetWindow()), 104);
}

TEST_F(GuiPanelTest, DefaultContentIsAnArrayPanelWhoseRowsSizeThePanel) {
    GuiPanel panel;
    panel.SetParent(container_);
    CEGUI::Window* content = panel.GetContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getType(), "DarkNevo/ArrayPanel");
    EXPECT_EQ(content->getName(), "client_window");
    CEGUI::Window* row = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "row");
    row->setHeight(CEGUI::UDim(0, 40));
    content->addChild(row);
    EXPECT_FLOAT_EQ(PixelHeight(panel.GetWindow()), PixelHeight(content) + 24);
    // Only a lower bound, since the array panel may add space of its own around the 40-pixel row.
    EXPECT_GE(PixelHeight(content), 40);
}

TEST_F(GuiPanelTest, HeaderClickCollapsesAndContentGrowthWaitsForExpanding) {
    GuiPanel panel;
    panel.SetParent(container_);
    CEGUI::Window* content = SizedContent(panel, 100);
    Click(Header(panel));
    EXPECT_TRUE(panel.IsCollapsed());
    EXPECT_FLOAT_EQ(PixelHeight(panel.GetWindow()), 24);
    EXPECT_FALSE(content->isVisible());

    // A collapsed panel stays at its header's 24 pixels, but the new height is not lost: expanding
    // gives 300 + 24 = 324, not the 124 from before.
    content->setHeight(CEGUI::UDim(0, 300));
    EXPECT_FLOAT_EQ(PixelHeight(panel.GetWindow()), 24);

    Click(Header(panel));
    EXPECT_FALSE(panel.IsCollapsed());
    EXPECT_TRUE(content->isVisible());
    EXPECT_FLOAT_EQ(PixelHeight(panel.GetWindow()), 324);
    // Resizing the panel did not feed the content's relative height back into the panel height.
    EXPECT_FLOAT_EQ(PixelHeight(content), 300);
}

TEST_F(GuiPanelTest, CollapsingScrollsTheSidebarToTheTop) {
    GuiPanel panel;
    panel.SetParent(container_);
    SizedContent(panel, 2000);
    // Scrolled by a few pixels, so that the header can still be clicked.
    pane_->setVerticalScrollPosition(0.004f);
    // If the pane had not scrolled at all, the check at the end would pass without proving
    // anything.
    ASSERT_GT(pane_->getVerticalScrollPosition(), 0.0f);
    Click(Header(panel));
    EXPECT_EQ(pane_->getVerticalScrollPosition(), 0.0f);
}

TEST_F(GuiPanelTest, PinAndRemoveClicksReachTheirCallbacksWhenSet) {
    GuiPanel panel;
    panel.SetPinButtonVisible(true);
    panel.SetParent(container_);
    // Clicks before callbacks are set are ignored.
    Click(HeaderChild(panel, "btn_pin"));
    Click(HeaderChild(panel, "btn_remove"));

    std::vector<std::string> calls;
    panel.SetPinCallback([&] { calls.push_back("pin"); });
    panel.SetRemoveCallback([&] { calls.push_back("remove"); });
    Click(HeaderChild(panel, "btn_pin"));
    Click(HeaderChild(panel, "btn_remove"));
    EXPECT_EQ(calls, (std::vector<std::string>{"pin", "remove"}));
    // A button click is not a header click.
    EXPECT_FALSE(panel.IsCollapsed());
}

TEST_F(GuiPanelTest, FocusClickReachesTheSubscribedSlot) {
    GuiPanel panel;
    panel.SetFocusButtonVisible(true);
    panel.SetParent(container_);
    int focused = 0;
    // This slot is a toolkit subscriber, unlike the plain pin and remove callbacks; returning true
    // marks the event as handled.
    panel.SubscribeFocusClicked(CEGUI::Event::Subscriber([&](const CEGUI::EventArgs&) {
        ++focused;
        return true;
    }));
    Click(HeaderChild(panel, "btn_focus"));
    EXPECT_EQ(focused, 1);
}

// Visibility set before there is a parent is remembered and applied by SetParent(). Hiding takes
// the panel's window out of the container instead of only making it invisible, yet a panel hidden
// from the start still gets its content. Showing it later puts it on top, above panels already
// there.
TEST_F(GuiPanelTest, VisibilityBeforeAndAfterTheParent) {
    GuiPanel shown;
    shown.SetVisible(true);
    EXPECT_EQ(shown.GetWindow()->getParent(), nullptr);
    shown.SetParent(container_);
    EXPECT_TRUE(container_->isChild(shown.GetWindow()));

    GuiPanel hidden;
    hidden.SetVisible(false);
    hidden.SetParent(container_);
    EXPECT_FALSE(container_->isChild(hidden.GetWindow()));
    EXPECT_NE(hidden.GetContent(), nullptr);

    hidden.SetVisible(true);
    EXPECT_EQ(Stack(), (std::vector<CEGUI::Window*>{hidden.GetWindow(), shown.GetWindow()}));
    hidden.SetVisible(false);
    EXPECT_EQ(Stack(), (std::vector<CEGUI::Window*>{shown.GetWindow()}));
}

TEST_F(GuiPanelTest, ShowingAShownPanelMovesItToTheTop) {
    GuiPanel first, second, third;
    for (GuiPanel* panel : {&first, &second, &third}) {
        panel->SetParent(container_);
    }
    ASSERT_EQ(Stack(), (std::vector<CEGUI::Window*>{first.GetWindow(), second.GetWindow(), third.GetWindow()}));
    // The third panel is already shown, so the call only reorders: it goes to the top and the
    // other two keep their order.
    third.SetVisible(true);
    EXPECT_EQ(Stack(), (std::vector<CEGUI::Window*>{third.GetWindow(), first.GetWindow(), second.GetWindow()}));
}

TEST_F(GuiPanelTest, DestroyedPanelReleasesItsWindowsShownOrHidden) {
    enum class Placement { Shown, Hidden, NeverParented };
    for (Placement placement : {Placement::Shown, Placement::Hidden, Placement::NeverParented}) {
        auto panel = std::make_unique<GuiPanel>();
        // Set explicitly so that the panel which never gets a parent owns content windows too.
        panel->SetContent(std::string());
        if (placement != Placement::NeverParented) {
            panel->SetParent(container_);
        }
        if (placement == Placement::Hidden) {
            panel->SetVisible(false);
        }
        // Collected before the reset; afterwards the pointers serve only as keys for isAlive() and
        // are never dereferenced.
        const std::vector<CEGUI::Window*> windows = Tree(panel->GetWindow());
        // At least seven: the panel window, its header, the title, three buttons and the content.
        ASSERT_GE(windows.size(), 7u);
        panel.reset();
        for (CEGUI::Window* window : windows) {
            EXPECT_FALSE(CEGUI::WindowManager::getSingleton().isAlive(window)) << static_cast<int>(placement);
        }
        EXPECT_EQ(container_->getChildCount(), 0u);
    }
}

// The sidebar's remove callback removes the gadget, whose panel goes with it while the click is still
// being delivered.
TEST_F(GuiPanelTest, RemoveCallbackMayDestroyItsOwnPanel) {
    auto panel = std::make_unique<GuiPanel>();
    panel->SetParent(container_);
    const std::vector<CEGUI::Window*> windows = Tree(panel->GetWindow());
    CEGUI::Window* remove = HeaderChild(*panel, "btn_remove");
    int removed = 0;
    // The callback still uses its captures after destroying the panel, so whoever calls it must
    // keep it alive until it returns, even though the panel that stored it is gone.
    panel->SetRemoveCallback([&] {
        panel.reset();
        ++removed;
    });
    Click(remove);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(panel, nullptr);
    for (CEGUI::Window* window : windows) {
        EXPECT_FALSE(CEGUI::WindowManager::getSingleton().isAlive(window));
    }
    // The toolkit frees the windows later; further input reaches nothing of the panel.
    context_->injectTimePulse(0.1f);
    Click(root_);
}

// The toolkit reads '/' in a name as a step to a child window, so a title with slashes may go into
// the label's text but not into window names.
TEST_F(GuiPanelTest, WindowNamesHoldNoPathSeparator) {
    GuiPanel panel;
    panel.SetTitle("a/b/c");
    panel.SetParent(container_);
    for (const CEGUI::Window* window : Tree(panel.GetWindow())) {
        EXPECT_EQ(window->getName().find('/'), CEGUI::String::npos) << window->getName();
    }
}

TEST_F(GuiPanelTest, ContentFromLayoutTextAndItsLoadErrors) {
    GuiPanel panel;
    panel.SetContent(R"(<?xml version="1.0" ?><GUILayout version="4">
        <Window type="DarkNevo/Label" name="loaded"><Property name="Text" value="hello" /></Window>
        </GUILayout>)");
    ASSERT_NE(panel.GetContent(), nullptr);
    EXPECT_EQ(panel.GetContent()->getText(), "hello");
    EXPECT_EQ(panel.GetContent()->getParent(), panel.GetWindow());

    // Text the toolkit cannot read as a layout (an error inside its element handlers would leak its
    // parser, which the sanitizer build reports).
    GuiPanel broken;
    // The text breaks off inside a tag. The error must reach the caller, and the panel must be
    // left without content, not with a half-loaded one.
    EXPECT_ANY_THROW(broken.SetContent("<GUILayout version=\"4\"><Window type="));
    EXPECT_EQ(broken.GetContent(), nullptr);
}

}  // namespace
}  // namespace nevo
