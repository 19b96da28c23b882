// The image resource's gadget without a window, reached as hosts reach it (through the resource and the
// gadget base): its state file byte for byte, how reading stops at the first item it refuses, its focus,
// and its settings panel on the toolkit's null renderer.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <CEGUI/widgets/Spinner.h>
#include <gtest/gtest.h>

#include "GeometryPanelTestSupport.h"
#include "NEVO/internal/PendingSaves.h"
#include "NEVO/modules/ImageResource.h"
#include "NEVO_DRAW/src/ImageStyle.h"
#include "NevoTestSupport.h"
#include "Recorders.h"

namespace nevo::modules {
namespace {

using nevo::testing::Bytes;

draw::ImageStyle DistinctStyle()
{
    draw::ImageStyle style;
    style.visible = false;
    style.nearestFiltering = true;
    style.fitToViewport = false;
    style.keepAspectRatio = false;
    style.mirror = glm::bvec2(true, false);
    style.channels = glm::bvec4(false, true, false, true);
    style.colorOffset = glm::vec4(0.1f, 0.2f, 0.3f, 0.4f);
    style.colorMultiplier = glm::vec4(2.0f, 3.0f, 4.0f, 5.0f);
    style.programFlag = true;
    return style;
}

// The style's stream as documented: base level, version 2, fit, aspect, nearest, mirror x y, channels
// red to alpha, offsets, multipliers and the style's two further flags.
std::string StyleLevel(const draw::ImageStyle& style)
{
    std::ostringstream base;
    draw::Style(style).WriteToStream(base);
    Bytes bytes;
    bytes.Add(std::uint32_t{2})
        .Byte(style.fitToViewport)
        .Byte(style.keepAspectRatio)
        .Byte(style.nearestFiltering)
        .Byte(style.mirror.x)
        .Byte(style.mirror.y);
    for (int c = 0; c < 4; ++c) bytes.Byte(style.channels[c]);
    bytes.Add(style.colorOffset).Add(style.colorMultiplier).Byte(style.programFlag).Byte(style.useTransform);
    return base.str() + bytes.str();
}

// Base version 0, the style, version 0, the colour-transformation flag.
std::string StateFile(const draw::ImageStyle& style, bool shown, std::uint32_t baseVersion = 0,
                      std::uint32_t ownVersion = 0)
{
    return Bytes().Add(baseVersion).str() + StyleLevel(style) + Bytes().Add(ownVersion).Byte(shown).str();
}

class TextureGadgetTest : public ::testing::Test {
protected:
    std::string StatePath() const { return link.Path("ImageResourceState0.bin"); }

    // The engine first: it installs its own link, which the recording link then replaces.
    Engine& engine = Engine::CreateInstance();
    testing::RecordingEngineLink link;
    test::Recorders recorders;
    // No texture: the resource and its gadgets exist all the same.
    ImageResource resource{"pictures/left", nullptr};
};

TEST_F(TextureGadgetTest, StateFileIsTheDocumentedHundredAndOneBytes)
{
    auto gadget = resource.CreateGadget();
    gadget->Initialize();
    ASSERT_TRUE(gadget->SaveState());
    EXPECT_EQ(test::ReadFileBytes(StatePath()), StateFile(draw::ImageStyle(), false));
    EXPECT_EQ(test::ReadFileBytes(StatePath()).size(), 101u);
}

TEST_F(TextureGadgetTest, LoadingStopsAtTheFirstRefusedLevel)
{
    const draw::ImageStyle stored = DistinctStyle();
    std::string otherStyleVersion = StateFile(stored, true);
    otherStyleVersion[4 + 45] = 1;
    // The style's base level (visibility, transform) is taken before its own version is checked.
    draw::ImageStyle baseLevelOnly;
    baseLevelOnly.visible = stored.visible;
    struct Case {
        const char* what;
        std::string bytes;
        draw::ImageStyle style;
        bool shown;
    };
    const Case cases[] = {
        {"current file", StateFile(stored, true), stored, true},
        {"first word 1 refuses the whole file", StateFile(stored, true, 1), draw::ImageStyle(), false},
        {"own level of another version keeps the flag", StateFile(stored, true, 0, 1), stored, false},
        {"file ending before the flag applies none of it", StateFile(stored, true).substr(0, 100), draw::ImageStyle(),
         false},
        {"style of another version", otherStyleVersion, baseLevelOnly, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(StatePath(), c.bytes);
        auto gadget = resource.CreateGadget();
        gadget->Initialize();
        // What was taken is what the next save writes back.
        ASSERT_TRUE(gadget->SaveState());
        EXPECT_EQ(test::ReadFileBytes(StatePath()), StateFile(c.style, c.shown));
    }
}

TEST_F(TextureGadgetTest, FocusPutsTheCameraAtAFixedSpot)
{
    auto gadget = resource.CreateGadget();
    glm::vec3 target(5.0f);
    glm::vec3 eye(5.0f);
    EXPECT_TRUE(gadget->FocusCamera(target, eye));
    EXPECT_EQ(target, glm::vec3(0.0f));
    EXPECT_EQ(eye, glm::vec3(0.0f, 0.0f, 3.0f));
}

class TextureGadgetGuiTest : public testing::GadgetPanelTest {
protected:
    void SetUp() override
    {
        GadgetPanelTest::SetUp();
        gadget = resource.CreateGadget();
        gadget->Initialize();
        Generate(*gadget, resource.GetId());
    }

    // The state file as the last change left it.
    draw::ImageStyle StoredStyle(bool& shown) const
    {
        // The panel's changes are written once they rest; the gesture ends here.
        internal::SaveAllPending();
        std::istringstream in(test::ReadFileBytes(link.Path("ImageResourceState0.bin")).substr(4));
        draw::ImageStyle style;
        EXPECT_TRUE(style.ReadFromStream(in));
        std::uint32_t version = 1;
        in.read(reinterpret_cast<char*>(&version), 4);
        EXPECT_EQ(version, 0u);
        shown = in.get() != 0;
        return style;
    }

    static void Toggle(CEGUI::Window* checkbox)
    {
        auto* box = static_cast<CEGUI::ToggleButton*>(checkbox);
        box->setSelected(!box->isSelected());
    }

    ImageResource resource{"pictures/left", nullptr};
    std::shared_ptr<Gadget> gadget;
};

const std::vector<std::string> SWITCHES = {"Nearest filtering", "Fit to viewport", "Keep aspect ratio", "Mirror X",
                                           "Mirror Y", "[checkboxes]", "-", "Color Transformation"};
const std::vector<std::string> TRANSFORMATION = {"Red Multiplier",   "Red Offset",   "Green Multiplier",
                                                 "Green Offset",     "Blue Multiplier", "Blue Offset",
                                                 "Alpha Multiplier", "Alpha Offset"};

TEST_F(TextureGadgetGuiTest, ColorTransformationRowsHideWithoutLosingTheirValues)
{
    EXPECT_EQ(Shown(), SWITCHES);

    Toggle(FindControl("Color Transformation"));
    std::vector<std::string> all = SWITCHES;
    all.insert(all.end(), TRANSFORMATION.begin(), TRANSFORMATION.end());
    EXPECT_EQ(Shown(), all);

    auto* redMultiplier = static_cast<CEGUI::Spinner*>(FindControl("Red Multiplier"));
    EXPECT_EQ(redMultiplier->getMinimumValue(), -1000.0);
    EXPECT_EQ(redMultiplier->getMaximumValue(), 1000.0);
    redMultiplier->setCurrentValue(2.5);
    static_cast<CEGUI::Spinner*>(FindControl("Alpha Offset"))->setCurrentValue(-0.5);

    Toggle(FindControl("Color Transformation"));
    EXPECT_EQ(Shown(), SWITCHES);
    bool shown = true;
    const draw::ImageStyle stored = StoredStyle(shown);
    EXPECT_FALSE(shown);
    EXPECT_EQ(stored.colorMultiplier, glm::vec4(2.5f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(stored.colorOffset, glm::vec4(0.0f, 0.0f, 0.0f, -0.5f));
}

TEST_F(TextureGadgetGuiTest, ChannelListTogglesTheStyleChannelsAndIsStored)
{
    CEGUI::Window* list = nullptr;
    for (size_t i = 0; i < panel->getChildCount() && !list; ++i) {
        CEGUI::Window* control = panel->getChildAtIdx(i)->getChild("dynamic_control");
        if (control->isChild("button-control-wrapper")) list = control;
    }
    ASSERT_NE(list, nullptr);
    struct Item {
        const char* text;
        CEGUI::argb_t stripe;
    };
    const Item items[] = {{"Red", 0xFFFF0000}, {"Green", 0xFF00FF00}, {"Blue", 0xFF0000FF}, {"Alpha", 0xFFCCCCCC}};
    for (size_t i = 0; i < 4; ++i) {
        CEGUI::Window* row = list->getChild("item-" + std::to_string(i));
        auto* box = static_cast<CEGUI::ToggleButton*>(row->getChild("checkbox"));
        EXPECT_EQ(box->getText(), items[i].text);
        EXPECT_TRUE(box->isSelected());
        EXPECT_EQ(ColourOf(row->getChild("colorstripe"), "Color"), items[i].stripe);
    }

    for (const char* channel : {"item-0", "item-1"}) {
        static_cast<CEGUI::ToggleButton*>(list->getChild(channel)->getChild("checkbox"))->setSelected(false);
    }
    bool shown = true;
    EXPECT_EQ(StoredStyle(shown).channels, glm::bvec4(false, false, true, true));
}

}  // namespace
}  // namespace nevo::modules
