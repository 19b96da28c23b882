/*
 * Checks the helpers that turn dimensions and image names into text, and those that colour, place,
 * list, destroy, import and print windows and images. The text tests need no GUI and run as plain
 * tests. The others build real windows in the headless GUI and read the result back through the
 * toolkit, mostly after putting the window into a known state first. The import tests also point
 * the toolkit's resource group at a temporary directory of their own, which exists only around
 * each test.
 */
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <CEGUI/BasicImage.h>
#include <CEGUI/DefaultResourceProvider.h>
#include <CEGUI/widgets/Combobox.h>
#include <CEGUI/widgets/ToggleButton.h>
#include <gtest/gtest.h>

#include "DAXO/src/WidgetHelpers.h"
#include "DAXO/src/internal/ImagesetText.h"
#include "HeadlessGui.h"

namespace daxo::testing {
namespace {

namespace fs = std::filesystem;

TEST(WidgetText, DimensionsAsTextWithSixDecimalsAndNoSpaces) {
    EXPECT_EQ(ToString(CEGUI::UDim(0.5f, 10.0f)), "{0.500000,10.000000}");
    // 1234567 is below 2^24, so a float holds it exactly and all its digits can be expected in the
    // text.
    EXPECT_EQ(ToString(CEGUI::UDim(-0.25f, 1234567.0f)), "{-0.250000,1234567.000000}");
    // -0.0000004 rounds to zero at six decimals but keeps its sign, hence "-0.000000".
    EXPECT_EQ(ToString(CEGUI::UDim(1.0f / 3.0f, -0.0000004f)), "{0.333333,-0.000000}");
    EXPECT_EQ(ToString(CEGUI::UVector2(CEGUI::UDim(0, 5), CEGUI::UDim(1, -2))),
              "{{0.000000,5.000000},{1.000000,-2.000000}}");
    EXPECT_EQ(ToString(CEGUI::USize(CEGUI::UDim(1, -20), CEGUI::UDim(0, 26))),
              "{{1.000000,-20.000000},{0.000000,26.000000}}");
}

TEST(WidgetText, ImageNamesSplitIntoImagesetAndImage) {
    struct Case {
        const char* name;
        bool valid;
        const char* imageset;
        const char* image;
    };
    // Empty pieces between slashes are dropped and exactly two must remain: "/Thumbs//shot1/"
    // leaves Thumbs and shot1, "/shot1" leaves one piece and "a/b/c" three.
    const Case cases[] = {
        {"Thumbs/shot1", true, "Thumbs", "shot1"}, {"/Thumbs//shot1/", true, "Thumbs", "shot1"},
        {"Thumbs", false, "", ""},                 {"a/b/c", false, "", ""},
        {"", false, "", ""},                       {"//", false, "", ""},
        {"/shot1", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto parts = internal::SplitImageName(c.name);
        ASSERT_EQ(parts.has_value(), c.valid) << c.name;
        if (parts) {
            EXPECT_EQ(parts->first, c.imageset);
            EXPECT_EQ(parts->second, c.image);
        }
    }
}

TEST(WidgetText, ImagesetTextHoldsOneImageFromTexelOneOne) {
    const std::string indent = "      ";
    // The whole text is compared, so the indents, the spaces around the equals signs and the
    // missing newline at the end are all part of the expected result.
    EXPECT_EQ(internal::ImagesetText("Thumbs", "shot1", "shots/one.png", "nevo_resource_group", {64, 32}),
              "<?xml version=\"1.0\" ?>\n" + indent +
                  "<Imageset version = \"2\" name = \"Thumbs\" imagefile = \"shots/one.png\" "
                  "ResourceGroup = \"nevo_resource_group\" >\n" +
                  indent + "<Image name = \"shot1\" xPos = \"1\" yPos = \"1\" width = \"64\" height = \"32\" />\n" +
                  indent + "</Imageset>");
    // Names and files are attribute values, whatever characters they hold.
    const std::string odd = internal::ImagesetText("A&B", "<i>", "say \"cheese\".png", "g", {1, 2});
    // A raw ampersand, angle bracket or quote would end the attribute early or make the XML
    // malformed, so each must arrive as an entity.
    EXPECT_NE(odd.find("name = \"A&amp;B\""), std::string::npos) << odd;
    EXPECT_NE(odd.find("name = \"&lt;i&gt;\""), std::string::npos) << odd;
    EXPECT_NE(odd.find("imagefile = \"say &quot;cheese&quot;.png\""), std::string::npos) << odd;
}

using WidgetHelpers = HeadlessGui;

TEST_F(WidgetHelpers, ThemesSetTheEightButtonColours) {
    // The order here must match the colour lists below, which are paired with it by index: four
    // background colours, then four label colours, each as normal, hovered, pushed and disabled.
    const char* const properties[] = {"BackColorNormal",  "BackColorHovered",  "BackColorPushed",  "BackColorDisabled",
                                      "LabelColorNormal", "LabelColorHovered", "LabelColorPushed", "LabelColorDisabled"};
    struct Case {
        int theme;
        std::vector<CEGUI::argb_t> colours;  // empty: unchanged
    };
    // 5 and -1 lie just outside the themes 0 to 4 and must leave the button alone.
    const Case cases[] = {
        {0, {0xFF5D5D5D, 0xFF828282, 0xFF5D5D5D, 0xFF5D5D5D, 0xFFBEBEBE, 0xFFF0F0F0, 0xFFBEBEBE, 0xFF828282}},
        {1, {0xFFF23C50, 0xFFFF5B6A, 0xFFF23C50, 0xFFB52B3B, 0xFF000000, 0xFF5D5D5D, 0xFF000000, 0xFF454545}},
        {2, {0xFF11B252, 0xFF16DF67, 0xFF11B252, 0xFF1F733F, 0xFF000000, 0xFF5D5D5D, 0xFF000000, 0xFF454545}},
        {3, {0xFF0098E7, 0xFF47C1FF, 0xFF0098E7, 0xFF435B72, 0xFF000000, 0xFF5D5D5D, 0xFF000000, 0xFF454545}},
        {4, {0xFF24AFB1, 0xFF54D8D4, 0xFF24AFB1, 0xFF12757F, 0xFF000000, 0xFF5D5D5D, 0xFF000000, 0xFF454545}},
        {5, {}},
        {-1, {}},
    };
    CEGUI::Window* button = Add("DarkNevo/PushButton", "button", 10, 10, 100, 26);
    for (const Case& c : cases) {
        // Resetting to a colour that no theme uses keeps the previous theme's colours from
        // satisfying the next check, and makes "unchanged" visible for the rows without colours.
        for (const char* property : properties) {
            button->setProperty(property, "FF010203");
        }
        SetTheme(static_cast<PushButtonTheme>(c.theme), button);
        for (size_t i = 0; i < std::size(properties); ++i) {
            EXPECT_EQ(ColourOf(button, properties[i]), c.colours.empty() ? 0xFF010203u : c.colours[i])
                << "theme " << c.theme << " " << properties[i];
        }
    }
}

TEST_F(WidgetHelpers, PlaceAndSizeWindows) {
    CEGUI::Window* window = Add("DefaultWindow", "placed", 0, 0, 10, 10);
    // The arguments go scale before offset, x before y: the window sits at half the parent's width
    // minus 10 pixels, and at its full height plus 4.
    SetPosition(window, 0.5f, -10.0f, 1.0f, 4.0f);
    SetSize(window, 0.25f, 8.0f, 0.0f, 30.0f);
    EXPECT_EQ(window->getPosition(), CEGUI::UVector2(CEGUI::UDim(0.5f, -10.0f), CEGUI::UDim(1.0f, 4.0f)));
    EXPECT_EQ(window->getSize(), CEGUI::USize(CEGUI::UDim(0.25f, 8.0f), CEGUI::UDim(0.0f, 30.0f)));
    // Takes x, y, width and height in pixels. The relative parts set above must be cleared to 0,
    // or the window would still move and grow with its parent.
    SetDestRect(window, 12, 34, 56, 78);
    EXPECT_EQ(window->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 12), CEGUI::UDim(0, 34)));
    EXPECT_EQ(window->getSize(), CEGUI::USize(CEGUI::UDim(0, 56), CEGUI::UDim(0, 78)));
    EXPECT_EQ(window->getPixelPosition(), CEGUI::Vector2f(12, 34));
}

TEST_F(WidgetHelpers, ListDetachAndDestroyChildren) {
    auto* combo = static_cast<CEGUI::Combobox*>(Add("DarkNevo/Combobox", "combo", 10, 10, 150, 24));
    // Counted before the label is added, so that the later checks hold for whatever number of
    // parts the look defines.
    const size_t parts = combo->getChildCount();
    ASSERT_GE(parts, 3u);  // edit box, drop list and button from the look
    CEGUI::Window* label = CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/Label", "label");
    combo->addChild(label);

    // With false the list includes the auto windows in child order; with true it holds only
    // children added by hand, here the label alone.
    EXPECT_EQ(GetChildWidgets(combo, false).size(), parts + 1);
    EXPECT_EQ(GetChildWidgets(combo, false)[0], combo->getChildAtIdx(0));
    EXPECT_EQ(GetChildWidgets(combo, true), std::vector<CEGUI::Window*>{label});

    // Detaching keeps only the auto windows; the detached child lives on.
    RemoveChildWidgets(combo, true);
    EXPECT_EQ(combo->getChildCount(), parts);
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_TRUE(CEGUI::WindowManager::getSingleton().isAlive(label));

    CEGUI::Window* holder = Add("DefaultWindow", "holder", 0, 0, 100, 100);
    // The label detached above is used again, so from here on the holder owns it and it is
    // destroyed along with the panels.
    holder->addChild(label);
    std::vector<CEGUI::Window*> children{label};
    for (int i = 0; i < 2; ++i) {
        children.push_back(CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/Panel"));
        holder->addChild(children.back());
    }
    EXPECT_EQ(GetChildWidgets(holder, true), children);
    DestroyChildWidgets(holder, true);
    EXPECT_EQ(holder->getChildCount(), 0u);
    for (CEGUI::Window* child : children) {
        // isAlive looks the pointer up among the manager's windows without following it, so it can
        // be asked about a destroyed window.
        EXPECT_FALSE(CEGUI::WindowManager::getSingleton().isAlive(child));
    }
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
}

TEST_F(WidgetHelpers, MutedToggleChangesWithoutEvents) {
    auto* box = static_cast<CEGUI::ToggleButton*>(Add("DarkNevo/Checkbox", "box", 10, 10, 120, 20));
    int events = 0;
    box->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged, [&](const CEGUI::EventArgs&) {
        ++events;
        return true;
    });
    // The earlier mute state is not restored: a box that was muted before the call ends up unmuted
    // as well.
    for (bool wasMuted : {false, true}) {
        box->setMutedState(wasMuted);
        // The box starts each round unselected, so both calls are real changes that would raise an
        // event if the box were not muted.
        SetSelectedMuted(true, box);
        EXPECT_TRUE(box->isSelected());
        SetSelectedMuted(false, box);
        EXPECT_FALSE(box->isSelected());
        EXPECT_FALSE(box->isMuted());
    }
    EXPECT_EQ(events, 0);
    // Shows that the subscription works; without this the count of 0 above would prove nothing.
    box->setSelected(true);
    EXPECT_EQ(events, 1);
}

// Gives each test a directory with two real images and an empty subdirectory, and makes it the
// directory of the group that images are imported from.
class ImportImageTest : public HeadlessGui {
protected:
    void SetUp() override {
        HeadlessGui::SetUp();
        // Clears what a run that ended early may have left under the same process id, since
        // copy_file fails when the target exists.
        fs::remove_all(directory_);
        fs::create_directories(directory_ / "sub");
        // The second name holds an ampersand, a space and quotes, so it loads only if the file
        // name is escaped in the imageset text.
        for (const char* name : {"shot.png", "a&b \"1\".png"}) {
            fs::copy_file(fs::path(ResourceDirectory()) / "Icons16px.png", directory_ / name);
        }
        // The resource provider belongs to the CEGUI system, so this has to come after the base
        // SetUp.
        auto* provider = static_cast<CEGUI::DefaultResourceProvider*>(CEGUI::System::getSingleton().getResourceProvider());
        provider->setResourceGroupDirectory("nevo_resource_group", directory_.string() + "/");
    }
    void TearDown() override {
        // The GUI goes first, so the files outlive whatever uses them.
        HeadlessGui::TearDown();
        fs::remove_all(directory_);
    }

    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path directory_ = fs::temp_directory_path() / ("daxo-import-" + std::to_string(::getpid()));
};

TEST_F(ImportImageTest, LoadsAFileOfTheGroupDirectoryAsOneImage) {
    ASSERT_EQ(CEGUI::ImageManager::getImagesetDefaultResourceGroup(), "nevo_resource_group");
    CEGUI::ImageManager& images = CEGUI::ImageManager::getSingleton();
    const size_t before = images.getImageCount();
    struct Case {
        const char* name;
        const char* file;
        bool loaded;
    };
    // The failing rows come first on purpose for "Thumbs/shot1": its later success shows that a
    // failed import leaves nothing behind that blocks the name. "sub" is a directory, and an empty
    // file name names no file at all.
    const Case cases[] = {
        {"Thumbs", "shot.png", false},       {"a/b/c", "shot.png", false},   {"Thumbs/shot1", "missing.png", false},
        {"Thumbs/shot1", "sub", false},      {"Thumbs/shot1", "", false},    {"Thumbs/shot1", "shot.png", true},
        {"/Odd//name/", "a&b \"1\".png", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImportImage(c.name, c.file, {64, 32}), c.loaded) << c.name << " " << c.file;
    }
    // Only the two successful rows may add an image.
    EXPECT_EQ(images.getImageCount(), before + 2);
    for (const char* name : {"Thumbs/shot1", "Odd/name"}) {
        ASSERT_TRUE(images.isDefined(name)) << name;
        const auto& image = static_cast<const CEGUI::BasicImage&>(images.get(name));
        EXPECT_EQ(image.getRenderedSize(), CEGUI::Sizef(64, 32)) << name;
    }
    // An imageset the toolkit knows already is kept as it is.
    EXPECT_TRUE(ImportImage("Thumbs/shot1", "shot.png", {8, 8}));
    EXPECT_EQ(images.get("Thumbs/shot1").getRenderedSize(), CEGUI::Sizef(64, 32));
}

TEST_F(WidgetHelpers, PrintsWindowTreesAndProperties) {
    CEGUI::Window* top = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
    root_->addChild(top);
    CEGUI::Window* panel = CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/Panel", "panel");
    top->addChild(panel);
    std::ostringstream two;
    // The last argument is the starting depth, and each level puts one more "|  " before the name.
    // The call with 1 below therefore indents the top window too.
    PrintHierarchy(top, two, 0);
    EXPECT_EQ(two.str(), "root (DefaultWindow)\n|  panel (DarkNevo/Panel)\n");

    panel->addChild(CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/Label", "label"));
    top->addChild(CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/ArrayPanel", "list"));
    std::ostringstream deeper;
    // Children are printed depth first: the panel's label comes before list, the panel's sibling.
    PrintHierarchy(top, deeper, 1);
    EXPECT_EQ(deeper.str(),
              "|  root (DefaultWindow)\n|  |  panel (DarkNevo/Panel)\n|  |  |  label (DarkNevo/Label)\n"
              "|  |  list (DarkNevo/ArrayPanel)\n");

    CEGUI::Window* list = top->getChild("list");
    list->setProperty("Padding", "4");
    std::ostringstream properties;
    PrintProperties(list, properties);
    std::vector<std::string> lines;
    std::istringstream printed(properties.str());
    for (std::string line; std::getline(printed, line);) {
        lines.push_back(line);
    }
    size_t count = 0;
    // The lines must follow the order of the property iterator. rfind with position 0 can match
    // only at the start of the line, so this tests the prefix "name = ".
    for (auto it = list->getPropertyIterator(); !it.isAtEnd(); ++it) {
        ASSERT_LT(count, lines.size());
        EXPECT_EQ(lines[count++].rfind(std::string(it.getCurrentKey().c_str()) + " = ", 0), 0u);
    }
    // No lines may be left over once each property has been matched with one.
    EXPECT_EQ(lines.size(), count);
    const auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("Padding = 4"));
    EXPECT_TRUE(has("ElementSpacing = 0"));
    EXPECT_TRUE(has("Name = list"));
    EXPECT_TRUE(has("Color = tl:00000000 tr:00000000 bl:00000000 br:00000000"));
}

}  // namespace
}  // namespace daxo::testing
