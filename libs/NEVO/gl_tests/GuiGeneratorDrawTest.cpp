// A generated settings panel drawn with the skin by the running GUI system: its rows show, and a
// condition that fails after a change takes its rows off the screen.

#include <filesystem>
#include <string>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "DAXO/src/ArrayPanel.h"
#include "DAXO/tests/gl/GuiWindowTest.h"
#include "NEVO/gui/GuiControls.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO_DRAW/src/shader/Material.h"
#include "ZOLT/src/Color.h"

namespace nevo {
namespace {

using GuiGeneratorDrawTest = daxo::testing::GuiWindowTest;
using daxo::testing::Rgba;

const Rgba BLACK{0, 0, 0, 255};

daxo::testing::WindowFrame DrawFrame(const glm::uvec2& size, daxo::GuiSystem& gui, const std::string& file) {
    daxo::testing::ClearWindowFrame(size, 0, 0, 0);
    gui.Draw();
    daxo::testing::WindowFrame frame(size);
    std::filesystem::create_directories(NEVO_TEST_OUTPUT_DIR);
    EXPECT_TRUE(frame.SavePng(std::string(NEVO_TEST_OUTPUT_DIR) + "/" + file));
    return frame;
}

TEST_F(GuiGeneratorDrawTest, DrawsRowsAndTakesHiddenOnesOffTheScreen) {
    ASSERT_TRUE(Resize(320, 400));
    ASSERT_TRUE(gui_->Initialize(daxo::testing::ResourceDirectory(), window_)) << LogText();

    auto* panel = dynamic_cast<daxo::ArrayPanel*>(Add("DarkNevo/ArrayPanel", "", 0, 0, 300, 10));
    ASSERT_NE(panel, nullptr);
    panel->setName("settings");

    shader::Material material(zolt::Color3f(0.8f, 0.3f, 0.1f));
    int colorMap = 1;
    GuiGenerator generator(ResourceId("Part", "MeshResource"), panel);
    generator.AddLabel("Surface");
    AddGuiMaterial(generator, material, true);
    generator.AddSeparator();
    AddGuiColorMap(generator)->SetLink(&colorMap);
    gui::CheckboxList* parts = generator.AddCheckboxList();
    parts->AddItem("Left wing", true, std::nullopt);
    parts->AddItem("Right wing", false, std::nullopt);
    parts->SetItemColor(0, zolt::Color3f(1.0f, 0.0f, 0.0f))->SetItemColor(1, zolt::Color3f(0.0f, 0.0f, 1.0f));
    generator.SetAutoTestConditionsEnabled(true);
    generator.TestElementConditions();

    const float litHeight = panel->getPixelSize().d_height;
    const daxo::testing::WindowFrame lit = DrawFrame(Size(), *gui_, "generated_panel_lit.png");
    EXPECT_GT(lit.CountDifferent(0, 0, 300, static_cast<int>(litHeight), BLACK), 0);

    // Lighting off: "Metallic", "Specular" and "Shininess" go, and everything below moves up by them.
    static_cast<CEGUI::ToggleButton*>(panel->getChildAtIdx(4)->getChild("dynamic_control"))->setSelected(false);
    const float unlitHeight = panel->getPixelSize().d_height;
    EXPECT_FLOAT_EQ(litHeight - unlitHeight, 3 * 26.0f);
    const daxo::testing::WindowFrame unlit = DrawFrame(Size(), *gui_, "generated_panel_unlit.png");
    EXPECT_EQ(unlit.CountDifferent(0, static_cast<int>(unlitHeight) + 1, 320, static_cast<int>(litHeight), BLACK), 0);
    EXPECT_GT(lit.CountDifferent(0, static_cast<int>(unlitHeight) + 1, 320, static_cast<int>(litHeight), BLACK), 0);

    // The colour stripes of the list show their colours at the list's left edge.
    CEGUI::Window* stripe =
        panel->getChildAtIdx(10)->getChild("dynamic_control")->getChildAtIdx(1)->getChild("colorstripe");
    const CEGUI::Rectf area = stripe->getUnclippedOuterRect().get();
    const Rgba red = unlit.At(static_cast<int>(area.left() + 4), static_cast<int>(area.top() + 7));
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[2], 50);
    // The colour-map list opens below its row, over the rows that follow.
    CEGUI::Window* colorMapRow = panel->getChildAtIdx(9);
    static_cast<CEGUI::Combobox*>(colorMapRow->getChild("dynamic_control")->getChild("combo_element"))->showDropList();
    DrawFrame(Size(), *gui_, "generated_panel_open_list.png");
    ExpectNoErrorsLogged();
}

}  // namespace
}  // namespace nevo
