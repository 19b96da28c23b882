/*
 * Checks the panel that shows one resource's styling controls under a header with a title and
 * buttons. The tests reach the header's parts by window name and read their visibility, text and
 * colour back from the toolkit. Controls come from the panel's own generator: a change in one is
 * written to the linked field and then announced through the engine link under the resource's id.
 * The last tests also check that the panel's height follows its content.
 */
#include "NEVO/gui/GuiStylingPanel.h"

#include <gtest/gtest.h>

#include "NEVO/gui/GuiGenerator.h"
#include "NevoTestSupport.h"
#include "PanelTestSupport.h"

namespace nevo {
namespace {

class GuiStylingPanelTest : public testing::PanelGui {
protected:
    // Looks the child up by name under the header; the toolkit throws for an unknown name, so a
    // renamed or missing part fails the test at once.
    static CEGUI::Window* HeaderChild(const GuiPanel& panel, const char* name) {
        return panel.GetWindow()->getChild("panel_header")->getChild(name);
    }
    static std::string HeaderColour(const GuiPanel& panel) {
        return panel.GetWindow()->getChild("panel_header")->getProperty("Color").c_str();
    }

    testing::RecordingEngineLink link;
    // The display name has slashes on purpose. The toolkit reads '/' in a window name as a path
    // separator, so the name may appear in the title's text but in no window's name.
    const ResourceId id{"scans/left/cloud", "PointCloudResource"};
};

TEST_F(GuiStylingPanelTest, TitledWithTheWholeDisplayNameAndShowsAllHeaderButtons) {
    GuiStylingPanel panel(id);
    EXPECT_EQ(HeaderChild(panel, "lab_title")->getText(), "scans/left/cloud");
    EXPECT_TRUE(HeaderChild(panel, "btn_focus")->isVisible());
    EXPECT_TRUE(HeaderChild(panel, "btn_pin")->isVisible());
    EXPECT_TRUE(HeaderChild(panel, "btn_remove")->isVisible());
    // Relative part 0 and offset 28: the title starts 28 pixels from the left whatever the panel's
    // width.
    EXPECT_EQ(HeaderChild(panel, "lab_title")->getXPosition(), CEGUI::UDim(0, 28));
    ASSERT_NE(panel.GetContent(), nullptr);
    EXPECT_EQ(panel.GetContent()->getType(), "DarkNevo/ArrayPanel");
    EXPECT_EQ(panel.GetResourceId(), id);
    for (const CEGUI::Window* window : Tree(panel.GetWindow())) {
        EXPECT_EQ(window->getName().find('/'), CEGUI::String::npos) << window->getName();
    }
}

TEST_F(GuiStylingPanelTest, HighlightTogglesThePinButtonAndTheHeaderColourOnly) {
    GuiStylingPanel panel(id);
    struct Case {
        bool highlighted;
        const char* colour;
    };
    // Highlighting a second time, after it was switched off, shows that the change works in both
    // directions and leaves nothing behind.
    const Case cases[] = {
        {true, "tl:FF435B72 tr:FF435B72 bl:FF435B72 br:FF435B72"},
        {false, "tl:FF5D5D5D tr:FF5D5D5D bl:FF5D5D5D br:FF5D5D5D"},
        {true, "tl:FF435B72 tr:FF435B72 bl:FF435B72 br:FF435B72"},
    };
    for (const Case& c : cases) {
        panel.SetHighlighted(c.highlighted);
        EXPECT_EQ(HeaderChild(panel, "btn_pin")->isVisible(), c.highlighted);
        EXPECT_EQ(HeaderColour(panel), c.colour);
        EXPECT_TRUE(HeaderChild(panel, "btn_focus")->isVisible());
        EXPECT_TRUE(HeaderChild(panel, "btn_remove")->isVisible());
    }
}

TEST_F(GuiStylingPanelTest, GeneratedControlsLandInThePanelAndAnnounceChangesOfTheResource) {
    GuiStylingPanel panel(id);
    panel.SetParent(container_);
    bool field = false;
    GuiGenerator& generator = *panel.GetGenerator();
    // AddCheckbox returns the element before it has a link, so the automatic tests stay off until
    // SetLink is done; the conditions are then tested once by hand.
    generator.SetAutoTestConditionsEnabled(false);
    generator.AddCheckbox("Show normals")->SetLink(&field);
    generator.SetAutoTestConditionsEnabled(true);
    generator.TestElementConditions();

    CEGUI::Window* row = panel.GetContent()->getChild("generated_element_0");
    // 24 is the header's height in pixels. The panel must have grown to hold the header and the
    // whole row, with some room to spare.
    EXPECT_GT(PixelHeight(panel.GetWindow()), 24 + PixelHeight(row));
    static_cast<CEGUI::ToggleButton*>(row->getChild("dynamic_control"))->setSelected(true);
    EXPECT_TRUE(field);
    // One change of the checkbox gives exactly one notification, carrying the id the panel was
    // made with.
    EXPECT_EQ(link.notifications, (std::vector<testing::Notification>{{NotifierId::GuiValueChanged, id}}));
}

TEST_F(GuiStylingPanelTest, WithoutControlsThePanelIsItsHeaderAndTheEmptyContent) {
    GuiStylingPanel panel(id);
    panel.SetParent(container_);
    panel.GetGenerator()->SetAutoTestConditionsEnabled(true);
    // Content without controls still has a height of its own, so the sum uses its measured height
    // and not zero.
    EXPECT_FLOAT_EQ(PixelHeight(panel.GetWindow()), 24 + PixelHeight(panel.GetContent()));
}

}  // namespace
}  // namespace nevo
