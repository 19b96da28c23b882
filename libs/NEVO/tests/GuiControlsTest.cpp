/*
 * Checks the ready-made rows that a GuiGenerator adds for a color, a material and a color map.
 * Each test lets one helper fill an empty panel, reads the rows back by position and then operates
 * the controls through the toolkit. The link between control and variable is tested in both
 * directions: the control starts from the variable's value, and a change in the control is written
 * back. Hidden rows stay in the panel with height 0, so a row keeps its index whether it is shown
 * or not.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiElementTestSupport.h"
#include "NEVO/gui/GuiControls.h"
#include "NEVO_DRAW/src/shader/Material.h"
#include "NevoTestSupport.h"
#include "ZOLT/src/Color.h"

namespace nevo::testing {
namespace {

class GuiControlsTest : public GuiTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, since the panel is made with what it prepares.
        GuiTest::SetUp();
        panel_ = MakePanel();
    }
    CEGUI::Window* Row(size_t index) { return panel_->getChildAtIdx(index); }
    CEGUI::Window* Control(size_t index) { return Row(index)->getChild("dynamic_control"); }
    std::string Caption(size_t index) {
        CEGUI::Window* row = Row(index);
        // A row without a label window carries its caption on the control itself, so the text is
        // read from there instead.
        return (row->isChild("dynamic_label") ? row->getChild("dynamic_label") : Control(index))->getText().c_str();
    }

    // Row, Control and Caption all read through this pointer. A test that makes another panel must
    // assign it here, or they keep looking at the old one.
    daxo::ArrayPanel* panel_ = nullptr;
    RecordingEngineLink link_;
};

TEST_F(GuiControlsTest, ColorRowsAreUnitSlidersLinkedToTheChannels) {
    // Red starts above the slider's range of 0 to 1, to show what linking does to such a value;
    // the other two channels lie inside it.
    zolt::Color3f color{1.5f, 0.25f, 0.5f};
    GuiGenerator generator(panel_);
    AddGuiColor(generator, color);

    ASSERT_EQ(panel_->getChildCount(), 3u);
    const char* const labels[] = {"Red", "Green", "Blue"};
    const float shown[] = {1.0f, 0.25f, 0.5f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Caption(i), labels[i]);
        auto* slider = static_cast<CEGUI::Slider*>(Control(i));
        EXPECT_EQ(slider->getType(), "DarkNevo/Slider");
        EXPECT_FLOAT_EQ(slider->getMaxValue(), 1.0f) << i;
        EXPECT_FLOAT_EQ(slider->getClickStep(), 0.2f) << i;
        EXPECT_FLOAT_EQ(slider->getCurrentValue(), shown[i]) << i;
    }
    // The slider reported what it shows, so the channel above the range was brought into it.
    EXPECT_EQ(color.r, 1.0f);
    // Channels already in range must come through linking unchanged. Both values are exact in
    // binary, so they can be compared without tolerance.
    EXPECT_EQ(color.g, 0.25f);
    EXPECT_EQ(color.b, 0.5f);

    static_cast<CEGUI::Slider*>(Control(1))->setCurrentValue(0.75f);
    EXPECT_EQ(color.g, 0.75f);
}

TEST_F(GuiControlsTest, MaterialRowsHideWithLightingOff) {
    struct Case {
        bool withColor;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {true, {"Red", "Green", "Blue", "Use lighting", "Metallic", "Specular", "Shininess"}},
        {false, {"Use lighting", "Metallic", "Specular", "Shininess"}},
    };
    const ResourceId id("Part", "MeshResource");
    for (const Case& c : cases) {
        panel_ = MakePanel();
        shader::Material material;
        // Lighting starts off, so the rows that depend on it must be hidden from the first test of
        // the conditions.
        material.useLighting = false;
        material.metallic = true;
        material.specular = 0.3f;
        material.shininess = 60.0f;
        GuiGenerator generator(id, panel_);
        AddGuiMaterial(generator, material, c.withColor);
        // The explicit test sets the heights for the starting state. Automatic testing stays on,
        // so the toggles further down update the rows without another call.
        generator.SetAutoTestConditionsEnabled(true);
        generator.TestElementConditions();

        ASSERT_EQ(panel_->getChildCount(), c.captions.size());
        // Index of the "Use lighting" row: 3 behind the color rows, 0 without them. The rows after
        // it are addressed relative to it, so shininess is row 6 or row 3.
        const size_t first = c.withColor ? 3 : 0;
        for (size_t i = 0; i < c.captions.size(); ++i) {
            EXPECT_EQ(Caption(i), c.captions[i]) << c.withColor << " " << i;
            // The color rows and the lighting switch do not depend on lighting and keep their 26
            // pixels. With color, rows 0 to 3 are shown and rows 4 to 6 have height 0.
            EXPECT_EQ(Height(Row(i)), i <= first ? 26.0f : 0.0f) << c.withColor << " " << i;
        }
        auto* shininess = static_cast<CEGUI::Spinner*>(Control(first + 3));
        EXPECT_EQ(shininess->getMinimumValue(), 1.0);
        EXPECT_EQ(shininess->getMaximumValue(), 512.0);
        EXPECT_FLOAT_EQ(static_cast<float>(shininess->getStepSize()), 0.1f);
        EXPECT_EQ(shininess->getCurrentValue(), 60.0);
        EXPECT_FLOAT_EQ(static_cast<CEGUI::Slider*>(Control(first + 2))->getClickStep(), 0.1f);
        EXPECT_TRUE(static_cast<CEGUI::ToggleButton*>(Control(first + 1))->isSelected());
        // Building the rows, hidden ones included, must not alter the material they are linked to.
        EXPECT_EQ(material.shininess, 60.0f);
        EXPECT_TRUE(material.metallic);

        // Switching lighting on shows the three rows at once, switching it off hides them again.
        static_cast<CEGUI::ToggleButton*>(Control(first))->setSelected(true);
        EXPECT_TRUE(material.useLighting);
        for (size_t i = first; i < c.captions.size(); ++i) EXPECT_EQ(Height(Row(i)), 26.0f) << i;
        static_cast<CEGUI::ToggleButton*>(Control(first))->setSelected(false);
        EXPECT_FALSE(material.useLighting);
        // Starts one row later than the loop above, because the switch itself has to stay visible
        // for lighting to be turned on again.
        for (size_t i = first + 1; i < c.captions.size(); ++i) EXPECT_EQ(Height(Row(i)), 0.0f) << i;
    }
}

TEST_F(GuiControlsTest, ColorMapOffersSevenMapsInItsOwnOrder) {
    GuiGenerator generator(panel_);
    gui::Droplist* droplist = AddGuiColorMap(generator);
    EXPECT_EQ(Caption(0), "Color map");
    // The combobox sits one level deeper than other controls, inside the row's control window.
    auto* combobox = static_cast<daxo::Combobox*>(Control(0)->getChild("combo_element"));
    struct Item {
        const char* text;
        int value;
    };
    // The item's id is the value stored in the field, and it differs from the item's position:
    // "Thermal" is at position 4 but stores 1.
    const Item items[] = {{"Gray scale", 5}, {"Rainbow", 0}, {"Blue To Red", 2}, {"Red To Green", 3},
                          {"Thermal", 1},    {"Colorful", 6}, {"Scattered", 4}};
    ASSERT_EQ(combobox->getItemCount(), std::size(items));
    for (size_t i = 0; i < std::size(items); ++i) {
        EXPECT_EQ(combobox->getListboxItemFromIndex(i)->getText(), items[i].text) << i;
        EXPECT_EQ(static_cast<int>(combobox->getListboxItemFromIndex(i)->getID()), items[i].value) << i;
    }

    // A field holding the bright colorful map, which is not offered: nothing is selected and the field
    // keeps its value until the user chooses.
    int colorMap = 7;
    int recomputed = 0;
    // Linking comes before subscribing, and neither step may call the subscriber or write to the
    // field. The -1 reported below means no selection and must not end up in colorMap.
    droplist->SetLink(&colorMap)->Subscribe([&](const gui::Droplist*) { ++recomputed; });
    EXPECT_EQ(droplist->Get(), -1);
    EXPECT_EQ(colorMap, 7);
    EXPECT_EQ(recomputed, 0);

    // Chooses by position, so 4 picks "Thermal". The field then receives that item's id, 1, and
    // the subscriber runs once.
    ChooseItem(combobox, 4);
    EXPECT_EQ(droplist->GetText(), "Thermal");
    EXPECT_EQ(colorMap, 1);
    EXPECT_EQ(recomputed, 1);
}

}  // namespace
}  // namespace nevo::testing
