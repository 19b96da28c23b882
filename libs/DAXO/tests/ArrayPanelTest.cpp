/*
 * Checks how ArrayPanel stacks its children, when it lays them out again and when it stops
 * following them. The tests build panels and children through the fixture, change them, and read
 * back pixel positions and sizes. The expected heights follow one sum: padding, the children's
 * heights with spacing between neighbours, and padding again. A child that ends a test without a
 * parent has to be destroyed by that test.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "DAXO/src/ArrayPanel.h"
#include "HeadlessGui.h"

namespace daxo::testing {
namespace {

class ArrayPanelTest : public HeadlessGui {
protected:
    ArrayPanel* MakePanel(float width = 100.0f) {
        // The counter gives each panel of a test its own name. The cast is unchecked and relies on
        // the mapping "DarkNevo/ArrayPanel" creating ArrayPanel windows.
        auto* panel = static_cast<ArrayPanel*>(Add("DarkNevo/ArrayPanel", "panel" + std::to_string(count_++), 0, 0, width, 10));
        return panel;
    }
    // The height is absolute because the panel refuses relative ones; the width of 40 is replaced
    // by the panel's layout. The child starts without a parent, so the caller is responsible for
    // it until it is added.
    CEGUI::Window* MakeChild(float height) {
        CEGUI::Window* child = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow");
        child->setSize(CEGUI::USize(CEGUI::UDim(0, 40), CEGUI::UDim(0, height)));
        return child;
    }
    static float Y(const CEGUI::Window* child) { return child->getPixelPosition().d_y; }
    static float Height(const CEGUI::Window* window) { return window->getPixelSize().d_height; }

    int count_ = 0;
};

TEST_F(ArrayPanelTest, StacksChildrenByPaddingAndSpacing) {
    struct Case {
        float padding, spacing;
        std::vector<float> heights;
        std::vector<bool> hidden;
        std::vector<float> expectedY;
        float expectedHeight;
    };
    // In the second case the second child starts at 5 + 20 + 3 = 28, and the panel is 28 + 30 + 5
    // = 63 high. Without children only the two paddings remain: 4 + 4 = 8.
    const Case cases[] = {
        {5, 3, {20}, {false}, {5}, 30},
        {5, 3, {20, 30}, {false, false}, {5, 28}, 63},
        {4, 0, {}, {}, {}, 8},
        // A hidden child keeps its height and its gap.
        {2, 4, {10, 10, 10}, {false, true, false}, {2, 16, 30}, 42},
        // Negative values are used as given.
        {0, -2, {10, 10}, {false, false}, {0, 8}, 18},
        {-1, 1, {10}, {false}, {-1}, 8},
    };
    for (const Case& c : cases) {
        ArrayPanel* panel = MakePanel();
        panel->SetPadding(c.padding);
        panel->SetElementSpacing(c.spacing);
        std::vector<CEGUI::Window*> children;
        for (size_t i = 0; i < c.heights.size(); ++i) {
            children.push_back(MakeChild(c.heights[i]));
            // Visibility is set before the child is added, so the panel meets a hidden child
            // already hidden.
            children.back()->setVisible(!c.hidden[i]);
            panel->addChild(children.back());
        }
        for (size_t i = 0; i < children.size(); ++i) {
            EXPECT_EQ(Y(children[i]), c.expectedY[i]) << "case " << &c - cases << " child " << i;
            EXPECT_EQ(children[i]->getPosition().d_x, CEGUI::UDim(0, c.padding));
            // Children span the panel less the padding on both sides: padding 5 leaves 90 of the
            // 100 pixels, and padding -1 gives 102.
            EXPECT_EQ(children[i]->getSize().d_width, CEGUI::UDim(1, -2 * c.padding));
            EXPECT_EQ(children[i]->getPixelSize().d_width, 100 - 2 * c.padding);
        }
        EXPECT_EQ(panel->getSize().d_height, CEGUI::UDim(0, c.expectedHeight)) << "case " << &c - cases;
        EXPECT_EQ(panel->getSize().d_width, CEGUI::UDim(0, 100));
    }
}

TEST_F(ArrayPanelTest, RefusesChildrenWithARelativeHeight) {
    ArrayPanel* panel = MakePanel();
    panel->addChild(MakeChild(20));
    // A check for values above zero would let -1 and NaN through; these inputs require that
    // anything other than zero is refused.
    const float relativeParts[] = {0.5f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float relative : relativeParts) {
        CEGUI::Window* child = MakeChild(20);
        child->setHeight(CEGUI::UDim(relative, 0));
        try {
            panel->addChild(child);
            ADD_FAILURE() << "added a child with the relative height " << relative;
        } catch (const CEGUI::InvalidRequestException& e) {
            EXPECT_EQ(e.getMessage(), "Child elements may not have a relative height.");
        }
        // A refused child must not stay half attached: the count is unchanged, it has no parent,
        // and the test has to destroy it itself.
        EXPECT_EQ(panel->getChildCount(), 1u);
        EXPECT_EQ(child->getParent(), nullptr);
        CEGUI::WindowManager::getSingleton().destroyWindow(child);
    }
    EXPECT_EQ(Height(panel), 20);
}

TEST_F(ArrayPanelTest, LaysOutAgainOnEveryChangeWhileAutomatic) {
    ArrayPanel* panel = MakePanel();
    panel->SetPadding(5);
    panel->SetElementSpacing(3);
    CEGUI::Window* first = MakeChild(20);
    CEGUI::Window* second = MakeChild(30);
    CEGUI::Window* third = MakeChild(10);
    for (CEGUI::Window* child : {first, second, third}) {
        panel->addChild(child);
    }
    // 5 + 20 + 3 + 30 + 3 = 61.
    EXPECT_EQ(Y(third), 61);

    // The 20 extra pixels push both later children down: 5 + 40 + 3 = 48, then 48 + 30 + 3 = 81,
    // and the panel ends at 81 + 10 + 5 = 96.
    first->setHeight(CEGUI::UDim(0, 40));  // a child changes size
    EXPECT_EQ(Y(second), 48);
    EXPECT_EQ(Y(third), 81);
    EXPECT_EQ(Height(panel), 96);
    second->hide();  // hiding and showing lay out again without moving anything
    second->show();
    panel->removeChild(second);  // the gap closes at once
    EXPECT_EQ(Y(third), 48);
    EXPECT_EQ(Height(panel), 63);
    // Setting the property as text must trigger the layout just as the setter does: 5 + 40 + 10 =
    // 55.
    panel->setProperty("ElementSpacing", "10");
    EXPECT_EQ(Y(third), 55);

    // A nested panel grows, and the outer one follows.
    auto* inner = static_cast<ArrayPanel*>(CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/ArrayPanel"));
    panel->addChild(inner);
    const float innerTop = Y(inner);
    const float before = Height(panel);
    // The inner panel has no padding, so its height becomes the child's 25. That size change has
    // to reach the outer panel, which grows by the same amount while the inner one's top stays in
    // place.
    inner->addChild(MakeChild(25));
    EXPECT_EQ(Height(inner), 25);
    EXPECT_EQ(Height(panel), before + 25);
    EXPECT_EQ(Y(inner), innerTop);
    EXPECT_EQ(inner->getPixelSize().d_width, 90);
    // It was removed from the panel above and has no parent that would destroy it.
    CEGUI::WindowManager::getSingleton().destroyWindow(second);
}

TEST_F(ArrayPanelTest, WithoutAutomaticLayoutNothingMovesUntilAsked) {
    ArrayPanel* panel = MakePanel();
    CEGUI::Window* child = MakeChild(20);
    panel->addChild(child);
    // The first child was laid out while the panel was still automatic, with no padding, hence the
    // position 0 and height 20 that must survive the next three changes.
    panel->SetAutoUpdateLayoutEnabled(false);
    EXPECT_FALSE(panel->IsAutoUpdateLayoutEnabled());

    panel->SetPadding(6);
    panel->addChild(MakeChild(10));
    child->setHeight(CEGUI::UDim(0, 30));
    EXPECT_EQ(Y(child), 0);
    EXPECT_EQ(Height(panel), 20);

    panel->SetAutoUpdateLayoutEnabled(true);  // switching on does not lay out by itself
    EXPECT_EQ(Y(child), 0);
    // Applies everything stored meanwhile in one pass: the padding of 6, the new height of 30 and
    // the second child.
    panel->UpdateLayout();
    EXPECT_EQ(Y(child), 6);
    EXPECT_EQ(Height(panel), 6 + 30 + 10 + 6);
}

TEST_F(ArrayPanelTest, OffersPaddingAndSpacingAsProperties) {
    ArrayPanel* panel = MakePanel();
    struct Case {
        const char* name;
        const char* help;
    };
    const Case cases[] = {
        {"Padding", "Property to get/set the empty space near borders of panel. Value is a float."},
        {"ElementSpacing", "Property to get/set the empty between individual array elements. Value is a float."},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(panel->isPropertyPresent(c.name)) << c.name;
        EXPECT_EQ(panel->getPropertyHelp(c.name), c.help);
        EXPECT_EQ(panel->getPropertyInstance(c.name)->getOrigin(), "DarkNevo/ArrayPanel");
        EXPECT_TRUE(panel->getPropertyInstance(c.name)->isWritable());
        EXPECT_TRUE(panel->isPropertyDefault(c.name)) << c.name;
        EXPECT_EQ(panel->getPropertyDefault(c.name), "0");
    }
    panel->setProperty("Padding", "2.5");
    panel->setProperty("ElementSpacing", "4");
    // 2.5 and 4 are exact in binary floating point, so comparing for equality is sound here.
    EXPECT_EQ(panel->GetPadding(), 2.5);
    EXPECT_EQ(panel->GetElementSpacing(), 4.0);
    EXPECT_EQ(panel->getProperty("Padding"), "2.5");
    EXPECT_FALSE(panel->isPropertyDefault("Padding"));
    // An empty panel is as high as its two paddings, 2.5 + 2.5.
    EXPECT_EQ(Height(panel), 5);
    // Every panel shares the two property objects.
    ArrayPanel* other = MakePanel();
    EXPECT_EQ(other->getPropertyInstance("Padding"), panel->getPropertyInstance("Padding"));
    // The shared property object holds no value of its own: this panel still reads "0" after the
    // other was set to 2.5.
    EXPECT_EQ(other->getProperty("Padding"), "0");
}

// A child that leaves the panel, or outlives it, no longer reports to it: the panel is gone from the
// child's events (the sanitizer build turns a call into a freed panel into a failure).
TEST_F(ArrayPanelTest, ChildrenStopCallingThePanelOnceTheyLeaveOrItIsDestroyed) {
    ArrayPanel* panel = MakePanel();
    CEGUI::Window* leaving = MakeChild(20);
    CEGUI::Window* staying = MakeChild(20);
    // Lets this child outlive the panel, while the other one is destroyed with it.
    staying->setDestroyedByParent(false);
    panel->addChild(leaving);
    panel->addChild(staying);
    panel->removeChild(leaving);
    EXPECT_EQ(Height(panel), 20);
    // Were the panel still subscribed, the new height or the hiding would make it lay out again;
    // its height of 20 comes from the remaining child alone.
    leaving->setHeight(CEGUI::UDim(0, 50));
    leaving->hide();
    EXPECT_EQ(Height(panel), 20);

    // Added again, it is followed once more.
    panel->addChild(leaving);
    leaving->setHeight(CEGUI::UDim(0, 30));
    // 20 for the child that stayed and 30 for the one that came back.
    EXPECT_EQ(Height(panel), 50);

    CEGUI::WindowManager::getSingleton().destroyWindow(panel);
    // Destroyed windows wait in the dead pool; emptying it frees the panel's memory, so a leftover
    // subscription would reach freed memory in the changes below.
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    EXPECT_TRUE(CEGUI::WindowManager::getSingleton().isAlive(staying));
    EXPECT_FALSE(CEGUI::WindowManager::getSingleton().isAlive(leaving));
    // The surviving child gets a parent again, and the resize, hide and show that follow fire the
    // events the panel used to listen to.
    root_->addChild(staying);
    staying->setHeight(CEGUI::UDim(0, 70));
    staying->hide();
    staying->show();
    EXPECT_EQ(Height(staying), 70);
}

}  // namespace
}  // namespace daxo::testing
