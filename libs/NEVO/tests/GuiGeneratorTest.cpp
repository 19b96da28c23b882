#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DAXO/src/WidgetHelpers.h"
#include "GuiElementTestSupport.h"
#include "NEVO/CeguiWindows.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/gui/internal/TextFit.h"
#include "NevoTestSupport.h"

namespace nevo::testing {
namespace {

class GuiGeneratorTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        panel_ = MakePanel();
    }
    // The row window of the generated item with this index, wherever it sits.
    CEGUI::Window* Row(size_t index) {
        return GetChildRecursive("generated_element_" + std::to_string(index), panel_);
    }
    CEGUI::Window* Control(size_t index) { return Row(index)->getChild("dynamic_control"); }

    daxo::ArrayPanel* panel_ = nullptr;
    RecordingEngineLink link_;
};

TEST_F(GuiGeneratorTest, SetsUpTheRootPanel) {
    panel_->SetAutoUpdateLayoutEnabled(true);
    GuiGenerator generator(panel_);
    EXPECT_FALSE(panel_->IsAutoUpdateLayoutEnabled());
    EXPECT_EQ(panel_->GetPadding(), 10.0);
    EXPECT_EQ(panel_->GetElementSpacing(), 2.0);
    EXPECT_THROW(GuiGenerator(Add("DefaultWindow", "plain", 0, 0, 10, 10)), std::invalid_argument);
    EXPECT_THROW(GuiGenerator(nullptr), std::invalid_argument);
}

TEST_F(GuiGeneratorTest, NamesRowsByIndexAndNestsOneLevel) {
    GuiGenerator generator(panel_);
    gui::Label* label = generator.AddLabel("Points");
    generator.AddSeparator();
    gui::Panel* panel = generator.PanelBegin();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(generator.PanelBegin(), nullptr);
    gui::Checkbox* inside = generator.AddCheckbox("Show normals");
    generator.PanelEnd();
    generator.PanelEnd();
    gui::Droplist* after = generator.AddDroplist("Mode");

    EXPECT_EQ(panel_->getChildAtIdx(0)->getName(), "generated_element_0");
    EXPECT_EQ(label->GetId(), 0u);
    EXPECT_EQ(panel->GetId(), 2u);
    EXPECT_EQ(inside->GetId(), 3u);
    // The drop list's element sits on its inner combo box, which keeps the toolkit's default id.
    EXPECT_EQ(after->GetId(), 0u);

    CEGUI::Window* nested = Control(2);
    EXPECT_EQ(nested->getType(), "DarkNevo/ArrayPanel");
    EXPECT_EQ(Row(3)->getParent(), nested);
    EXPECT_EQ(Row(4)->getParent(), panel_);
    EXPECT_EQ(panel_->getChildCount(), 4u);  // the refused PanelBegin added no row
    EXPECT_EQ(nested->getChildCount(), 1u);

    for (size_t i = 0; i < 5; ++i) {
        CEGUI::Window* row = Row(i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->getType(), "DefaultWindow") << i;
        EXPECT_EQ(row->getID(), i) << i;
        EXPECT_EQ(Control(i)->getID(), i) << i;
        EXPECT_TRUE(row->isMouseInputPropagationEnabled()) << i;
        EXPECT_TRUE(Control(i)->isMouseInputPropagationEnabled()) << i;
        EXPECT_EQ(row->getSize().d_width, CEGUI::UDim(1.0f, -20.0f)) << i;
    }
    EXPECT_EQ(Control(4)->getChild("combo_element")->getType(), "DarkNevo/Combobox");
    // As high as its row: the skin's edit box fills the combo box, and the row would cut a higher one.
    EXPECT_EQ(Control(4)->getChild("combo_element")->getPixelSize().d_height, 26.0f);
}

// The toolkit reads "/" in a name as a path separator: no window the generator or its elements make has
// one, whatever the texts they show.
TEST_F(GuiGeneratorTest, WindowNamesNeverHoldAPathSeparator) {
    GuiGenerator generator(panel_);
    generator.AddLabel("a/b");
    generator.AddButton("c/d");
    generator.AddCheckbox("e/f");
    generator.AddDroplist("g/h")->AddItemsIndexed({"i/j"});
    generator.PanelBegin();
    generator.AddNumericInt("k/l");
    generator.AddNumericFloat("m/n");
    generator.AddSlidingFloat("o/p");
    generator.AddSlidingInt("q/r");
    generator.PanelEnd();
    generator.AddCheckboxList()->AddItem("s/t", true, std::nullopt);
    generator.AddSeparator();

    size_t checked = 0;
    std::function<void(CEGUI::Window*)> check = [&](CEGUI::Window* window) {
        ++checked;
        EXPECT_EQ(window->getName().find('/'), CEGUI::String::npos) << window->getNamePath();
        for (size_t i = 0; i < window->getChildCount(); ++i) check(window->getChildAtIdx(i));
    };
    check(panel_);
    EXPECT_GT(checked, 11u);
}

// A generator may go before its panel's windows: their later events reach nothing.
TEST_F(GuiGeneratorTest, WindowsOutlivingTheGeneratorCallNothing) {
    bool flag = false;
    int calls = 0;
    auto generator = std::make_unique<GuiGenerator>(ResourceId("Cloud", "PointCloudResource"), panel_);
    generator->AddCheckbox("Flag")->SetLink(&flag)->Subscribe([&](const gui::Checkbox*) { ++calls; });
    generator->AddSlidingInt("Level");
    generator->AddCheckboxList()->AddItem("a", false, std::nullopt);
    generator->SetAutoTestConditionsEnabled(true);
    generator.reset();

    static_cast<CEGUI::ToggleButton*>(Control(0))->setSelected(true);
    static_cast<CEGUI::Slider*>(Control(1))->setCurrentValue(4.5f);
    ThumbEvent(static_cast<CEGUI::Slider*>(Control(1)), CEGUI::Thumb::EventThumbTrackEnded);
    Click(Control(2)->getChildAtIdx(0)->getChild("sel-all"));
    EXPECT_FALSE(flag);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(link_.notifications.empty());
}

// A caller's callback may drop the generator while its widget's event runs (a gadget rebuilt by the
// change): the callbacks subscribed when the change began still run, and later events reach nothing.
TEST_F(GuiGeneratorTest, GeneratorDroppedInsideItsOwnChangeIsLeftSafely) {
    const ResourceId id("Cloud", "PointCloudResource");
    auto generator = std::make_unique<GuiGenerator>(id, panel_);
    std::vector<std::string> calls;
    generator->AddCheckbox("Rebuild")
        ->Subscribe([&](const gui::Checkbox*) {
            calls.push_back("drop");
            generator.reset();
        })
        ->Subscribe([&](const gui::Checkbox*) { calls.push_back("after"); });
    generator->SetAutoTestConditionsEnabled(true);
    auto* toggle = static_cast<CEGUI::ToggleButton*>(Control(0));

    toggle->setSelected(true);
    EXPECT_EQ(generator, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"drop", "after"}));
    EXPECT_EQ(link_.notifications, (std::vector<Notification>{{NotifierId::GuiValueChanged, id}}));
    toggle->setSelected(false);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(GuiGeneratorTest, EveryKindOfRowHasItsHeightColumnsAndControl) {
    struct Case {
        const char* name;
        std::function<void(GuiGenerator&)> add;
        const char* controlType;
        float height;
        bool labelled;
        bool listens;
    };
    const Case cases[] = {
        {"label", [](GuiGenerator& g) { g.AddLabel("text"); }, "DarkNevo/Label", 20, false, true},
        {"button", [](GuiGenerator& g) { g.AddButton("caption"); }, "DarkNevo/PushButton", 26, false, true},
        {"checkbox", [](GuiGenerator& g) { g.AddCheckbox("text"); }, "DarkNevo/Checkbox", 26, false, true},
        {"droplist", [](GuiGenerator& g) { g.AddDroplist("label"); }, "DefaultWindow", 26, true, true},
        {"numeric int", [](GuiGenerator& g) { g.AddNumericInt("label"); }, "DarkNevo/Spinner", 26, true, true},
        {"numeric float", [](GuiGenerator& g) { g.AddNumericFloat("label"); }, "DarkNevo/Spinner", 26, true, true},
        {"sliding float", [](GuiGenerator& g) { g.AddSlidingFloat("label"); }, "DarkNevo/Slider", 26, true, true},
        {"sliding int", [](GuiGenerator& g) { g.AddSlidingInt("label"); }, "DarkNevo/Slider", 26, true, true},
        {"checkbox list", [](GuiGenerator& g) { g.AddCheckboxList(); }, "DarkNevo/ArrayPanel", 0, false, true},
        {"separator", [](GuiGenerator& g) { g.AddSeparator(); }, "DarkNevo/SeparatorHor", 15, false, false},
        {"panel", [](GuiGenerator& g) { g.PanelBegin(); }, "DarkNevo/ArrayPanel", 0, false, false},
    };
    for (const Case& c : cases) {
        daxo::ArrayPanel* panel = MakePanel();
        GuiGenerator generator(panel);
        c.add(generator);
        CEGUI::Window* row = panel->getChildAtIdx(0);
        CEGUI::Window* control = row->getChild("dynamic_control");
        EXPECT_EQ(control->getType(), c.controlType) << c.name;
        EXPECT_EQ(row->getSize().d_height, CEGUI::UDim(0.0f, c.height)) << c.name;
        EXPECT_EQ(control->getPosition().d_y, CEGUI::UDim(0.0f, 0.0f)) << c.name;
        EXPECT_EQ(row->isChild("dynamic_label"), c.labelled) << c.name;
        if (c.labelled) {
            CEGUI::Window* label = row->getChild("dynamic_label");
            EXPECT_EQ(label->getType(), "DarkNevo/Label") << c.name;
            EXPECT_EQ(label->getText(), "label") << c.name;
            EXPECT_EQ(label->getProperty("HorzFormatting"), "LeftAligned") << c.name;
            EXPECT_EQ(label->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0))) << c.name;
            // The label column, then the control up to the row's end.
            const float column = label->getSize().d_width.d_offset;
            EXPECT_EQ(label->getSize(), CEGUI::USize(CEGUI::UDim(0, column), CEGUI::UDim(0, c.height))) << c.name;
            EXPECT_EQ(control->getPosition().d_x, CEGUI::UDim(0.0f, column)) << c.name;
            EXPECT_EQ(control->getSize().d_width, CEGUI::UDim(1.0f, -column)) << c.name;
        } else if (std::string(c.name) != "checkbox") {
            EXPECT_EQ(control->getPosition().d_x, CEGUI::UDim(0.0f, 0.0f)) << c.name;
            EXPECT_EQ(control->getSize().d_width, CEGUI::UDim(1.0f, 0.0f)) << c.name;
        }
    }
}

// The pixels a window's text takes in its font, and the room the skin's label leaves it: its width less
// 4 pixels at each side.
float TextWidth(const CEGUI::Window* window) {
    return window->getFont()->getTextExtent(window->getText());
}
float LabelRoom(const CEGUI::Window* label) {
    return label->getPixelSize().d_width - 8.0f;
}

// Labels added later, nested ones too, widen the column of those before; the controls begin where the
// column ends and reach the row's end; the column is no wider than the longest label needs.
TEST_F(GuiGeneratorTest, LabelColumnIsAsWideAsThePanelsLongestLabel) {
    GuiGenerator generator(panel_);
    generator.AddNumericFloat("Size");
    generator.AddCheckbox("White background");
    generator.PanelBegin();
    generator.AddSlidingFloat("Keyframe delta time");
    generator.PanelEnd();
    generator.AddDroplist("Red");
    generator.TestElementConditions();

    const size_t labelled[] = {0, 3, 4};
    CEGUI::Window* longest = Row(3)->getChild("dynamic_label");
    const float column = longest->getPixelSize().d_width;
    EXPECT_GE(LabelRoom(longest), TextWidth(longest));
    EXPECT_LT(LabelRoom(longest), TextWidth(longest) + 1.0f);
    for (size_t index : labelled) {
        SCOPED_TRACE(index);
        CEGUI::Window* label = Row(index)->getChild("dynamic_label");
        const CEGUI::Rectf row = Row(index)->getUnclippedOuterRect().get();
        const CEGUI::Rectf control = Control(index)->getUnclippedOuterRect().get();
        EXPECT_FLOAT_EQ(label->getPixelSize().d_width, column);
        EXPECT_FLOAT_EQ(control.left(), label->getUnclippedOuterRect().get().right());
        EXPECT_FLOAT_EQ(control.right(), row.right());
        EXPECT_EQ(label->getTooltipText(), "");
    }
}

// A label longer than the row can give leaves the control beside it its smallest width and shows whole as
// its tooltip; the column follows the row when the row narrows and widens again.
TEST_F(GuiGeneratorTest, LabelTooLongForItsRowLeavesTheControlItsSmallestWidth) {
    daxo::ArrayPanel* narrow = MakePanel(120.0f);
    GuiGenerator generator(narrow);
    generator.AddNumericInt("A label longer than any row of this panel");
    generator.TestElementConditions();
    CEGUI::Window* row = narrow->getChildAtIdx(0);
    CEGUI::Window* label = row->getChild("dynamic_label");
    CEGUI::Window* control = row->getChild("dynamic_control");
    EXPECT_FLOAT_EQ(control->getPixelSize().d_width, gui::internal::SMALLEST_LABELLED_CONTROL);
    EXPECT_EQ(label->getTooltipText(), "A label longer than any row of this panel");

    narrow->setWidth(CEGUI::UDim(0.0f, 1000.0f));
    EXPECT_EQ(label->getTooltipText(), "");
    EXPECT_GT(control->getPixelSize().d_width, gui::internal::SMALLEST_LABELLED_CONTROL);
}

// A check box spans half its row and 15 pixels; one whose text needs more takes what it needs, but no more
// than its row, where its text shows whole as the tooltip.
TEST_F(GuiGeneratorTest, CheckboxWidensForItsText) {
    struct Case {
        const char* text;
        float panelWidth;
    };
    const Case cases[] = {
        {"On", 300.0f},
        {"White background", 150.0f},
        {"A check box text longer than the row", 150.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        daxo::ArrayPanel* panel = MakePanel(c.panelWidth);
        GuiGenerator generator(panel);
        generator.AddCheckbox(c.text);
        generator.TestElementConditions();
        CEGUI::Window* row = panel->getChildAtIdx(0);
        CEGUI::Window* box = row->getChild("dynamic_control");
        const float rowWidth = row->getPixelSize().d_width;
        const float needed = 20.0f + TextWidth(box);
        const float width = box->getPixelSize().d_width;
        EXPECT_GE(width, std::min(needed, rowWidth));
        EXPECT_LE(width, std::max(rowWidth / 2 + 15.0f, std::ceil(needed)));
        EXPECT_LE(width, rowWidth);
        EXPECT_EQ(std::string(box->getTooltipText().c_str()), needed > rowWidth ? c.text : "");
    }
}

TEST_F(GuiGeneratorTest, RowsShowWhatTheirOperationGives) {
    GuiGenerator generator(panel_);
    generator.AddLabel("Count: 3");
    generator.AddButton("Reset");
    generator.AddCheckbox("Visible");
    generator.PanelBegin();

    EXPECT_EQ(Control(0)->getText(), "Count: 3");
    EXPECT_EQ(Control(0)->getProperty("HorzFormatting"), "LeftAligned");
    EXPECT_TRUE(Control(0)->isDisabled());
    EXPECT_EQ(Control(1)->getText(), "Reset");
    EXPECT_EQ(Control(2)->getText(), "Visible");
    EXPECT_EQ(Control(2)->getSize().d_width, CEGUI::UDim(0.5f, 15.0f));
    auto* nested = static_cast<daxo::ArrayPanel*>(Control(3));
    EXPECT_EQ(nested->GetPadding(), 10.0);
    EXPECT_EQ(nested->GetElementSpacing(), 2.0);
    EXPECT_TRUE(nested->IsAutoUpdateLayoutEnabled());
}

TEST_F(GuiGeneratorTest, FailedConditionsHideRowsByHeight) {
    bool lighting = false;
    int mode = 0;
    GuiGenerator generator(panel_);
    generator.AddLabel("Always");
    generator.AddNumericInt("Only lit")->SetConditionBool(&lighting, BoolFunc::IsTrue);
    generator.AddLabel("Only dark")->SetConditionBool(&lighting, BoolFunc::IsFalse);
    generator.PanelBegin()->SetConditionFunc([&mode]() { return mode == 3; });
    generator.AddCheckbox("Inside");
    generator.AddNumericFloat("Inside, only lit")->SetConditionBool(&lighting, BoolFunc::IsTrue);
    generator.PanelEnd();
    generator.SetAutoTestConditionsEnabled(true);

    struct Case {
        bool lighting;
        int mode;
        std::vector<float> rowHeights;
    };
    // A shown panel holds its rows between padding 10 and 10, with 2 between them.
    const Case cases[] = {
        {false, 0, {20, 0, 20, 0, 26, 0}},
        {true, 0, {20, 26, 0, 0, 26, 26}},
        {true, 3, {20, 26, 0, 10 + 26 + 2 + 26 + 10, 26, 26}},
        {false, 3, {20, 0, 20, 10 + 26 + 2 + 0 + 10, 26, 0}},
        {true, 3, {20, 26, 0, 10 + 26 + 2 + 26 + 10, 26, 26}},
    };
    for (const Case& c : cases) {
        lighting = c.lighting;
        mode = c.mode;
        generator.TestElementConditions();
        for (size_t i = 0; i < c.rowHeights.size(); ++i) {
            EXPECT_EQ(Height(Row(i)), c.rowHeights[i]) << c.lighting << " " << c.mode << " row " << i;
        }
        // The root stacks its rows, hidden ones included, and fits its height to them.
        const float rootRows = c.rowHeights[0] + c.rowHeights[1] + c.rowHeights[2] + c.rowHeights[3];
        EXPECT_EQ(Height(panel_), 10 + rootRows + 3 * 2 + 10) << c.lighting << " " << c.mode;
        EXPECT_EQ(Row(2)->getPixelPosition().d_y, 10 + c.rowHeights[0] + 2 + c.rowHeights[1] + 2);
    }
}

TEST_F(GuiGeneratorTest, TestingAnEmptyGeneratorOnlyLaysOutTheRoot) {
    GuiGenerator generator(panel_);
    ASSERT_EQ(Height(panel_), 10.0f);
    generator.TestElementConditions();
    EXPECT_EQ(Height(panel_), 20.0f);
}

TEST_F(GuiGeneratorTest, SwitchingAutomaticTestsOnLaysOutOnce) {
    GuiGenerator generator(panel_);
    generator.AddLabel("a");
    generator.AddLabel("b");
    EXPECT_EQ(Height(panel_), 10.0f);  // not laid out per row while off
    generator.SetAutoTestConditionsEnabled(true);
    EXPECT_TRUE(panel_->IsAutoUpdateLayoutEnabled());
    EXPECT_EQ(Height(panel_), 10 + 20 + 2 + 20 + 10);
    generator.SetAutoTestConditionsEnabled(false);
    EXPECT_FALSE(panel_->IsAutoUpdateLayoutEnabled());
}

// Testing the rows holds the root's layout until all rows have their heights; afterwards the root
// follows its rows again exactly when automatic tests are on.
TEST_F(GuiGeneratorTest, TestingRowsLeavesTheRootFollowingItsRowsAsBefore) {
    bool shown = false;
    GuiGenerator generator(panel_);
    generator.AddLabel("a")->SetConditionBool(&shown, BoolFunc::IsTrue);
    generator.AddLabel("b");
    for (const bool automatic : {false, true, false}) {
        generator.SetAutoTestConditionsEnabled(automatic);
        shown = !shown;
        generator.TestElementConditions();
        EXPECT_EQ(panel_->IsAutoUpdateLayoutEnabled(), automatic);
        const float first = shown ? 20.0f : 0.0f;
        EXPECT_EQ(Height(panel_), 10 + first + 2 + 20 + 10) << automatic;

        // A row that grows later moves the root's height at once only while the root follows its rows.
        daxo::SetSize(Row(1), 1.0f, -20.0f, 0.0f, 30.0f);
        EXPECT_EQ(Height(panel_), 10 + first + 2 + (automatic ? 30 : 20) + 10) << automatic;
    }
}

// What one change of a linked slider causes, by whether the generator has a resource and whether
// automatic tests are on: the field and the caller's callbacks always; the notification (before the
// caller's callbacks) and the re-test only for a live generator of a resource.
TEST_F(GuiGeneratorTest, ChangesNotifyAndRetestOnlyWhenLiveWithAResource) {
    struct Case {
        bool withResource;
        bool autoTest;
        bool notifies;
    };
    const Case cases[] = {{true, false, false}, {false, true, false}, {false, false, false}, {true, true, true}};
    const ResourceId id("Cloud", "PointCloudResource");
    for (const Case& c : cases) {
        link_.notifications.clear();
        daxo::ArrayPanel* panel = MakePanel();
        auto generator =
            c.withResource ? std::make_unique<GuiGenerator>(id, panel) : std::make_unique<GuiGenerator>(panel);
        float strength = 0.0f;
        bool shown = true;
        gui::SlidingFloat* slider = generator->AddSlidingFloat("Strength");
        generator->AddLabel("Dependent")->SetConditionBool(&shown, BoolFunc::IsTrue);
        std::vector<size_t> notificationsSeenByCaller;
        std::vector<float> fieldSeenByCaller;
        slider->SetLink(&strength)->Subscribe([&](const gui::SlidingFloat*) {
            notificationsSeenByCaller.push_back(link_.notifications.size());
            fieldSeenByCaller.push_back(strength);
        });
        generator->SetAutoTestConditionsEnabled(c.autoTest);
        generator->TestElementConditions();
        shown = false;

        static_cast<CEGUI::Slider*>(panel->getChildAtIdx(0)->getChild("dynamic_control"))->setCurrentValue(0.25f);

        EXPECT_EQ(strength, 0.25f);
        EXPECT_EQ(fieldSeenByCaller, std::vector<float>{0.25f});
        const std::vector<Notification> expected =
            c.notifies ? std::vector<Notification>{{NotifierId::GuiValueChanged, id}} : std::vector<Notification>{};
        EXPECT_EQ(link_.notifications, expected) << c.withResource << c.autoTest;
        EXPECT_EQ(notificationsSeenByCaller, std::vector<size_t>{expected.size()}) << c.withResource << c.autoTest;
        EXPECT_EQ(Height(panel->getChildAtIdx(1)), c.notifies ? 0.0f : 20.0f) << c.withResource << c.autoTest;
    }
}

TEST_F(GuiGeneratorTest, EveryListeningKindNotifies) {
    const ResourceId id("Mesh", "MeshResource");
    GuiGenerator generator(id, panel_);
    generator.AddButton("Go");
    generator.AddCheckbox("On");
    gui::Droplist* droplist = generator.AddDroplist("Mode");
    droplist->AddItemsIndexed({"a", "b"});
    generator.AddNumericInt("Count");
    gui::CheckboxList* list = generator.AddCheckboxList();
    list->AddItem("x", false, std::nullopt);
    generator.SetAutoTestConditionsEnabled(true);

    Click(Control(0));
    static_cast<CEGUI::ToggleButton*>(Control(1))->setSelected(true);
    ChooseItem(static_cast<CEGUI::Combobox*>(Control(2)->getChild("combo_element")), 1);
    static_cast<CEGUI::Spinner*>(Control(3))->setCurrentValue(5);
    static_cast<CEGUI::ToggleButton*>(Control(4)->getChildAtIdx(1)->getChild("checkbox"))->setSelected(true);
    EXPECT_EQ(link_.notifications,
              std::vector<Notification>(5, Notification{NotifierId::GuiValueChanged, id}));
}

TEST_F(GuiGeneratorTest, ContentRowsTakeTheirContentsHeight) {
    GuiGenerator generator(panel_);
    gui::CheckboxList* list = generator.AddCheckboxList();
    list->AddItem("a", true, std::nullopt);
    list->AddItem("b", true, std::nullopt);
    generator.SetAutoTestConditionsEnabled(true);
    generator.TestElementConditions();
    // The list's panel: its buttons (25) and two items (15 each), 10 apart, without padding.
    EXPECT_EQ(Height(Row(0)), 25 + 10 + 15 + 10 + 15);
}

}  // namespace
}  // namespace nevo::testing
