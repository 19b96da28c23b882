/*
 * Checks what loading the skin and registering the widget types leave behind: fonts, tooltip,
 * root, window types, images, properties and the classes behind the type names. The tests on the
 * shared fixture find the skin already loaded and only look things up or create windows. The two
 * start-up tests start and destroy the toolkit themselves, because they examine the loading, once
 * from a directory that does not exist and once under another character locale.
 */
#include <clocale>
#include <filesystem>
#include <map>
#include <string>

#include <CEGUI/widgets/Combobox.h>
#include <CEGUI/widgets/Editbox.h>
#include <CEGUI/widgets/PushButton.h>
#include <gtest/gtest.h>

#include "DAXO/src/ArrayPanel.h"
#include "DAXO/src/Combobox.h"
#include "DAXO/src/Editbox.h"
#include "DAXO/src/Spinner.h"
#include "DAXO/src/StatusIcon.h"
#include "DAXO/src/WaitCircle.h"
#include "HeadlessGui.h"

namespace daxo::testing {
namespace {

using Skin = HeadlessGui;

TEST_F(Skin, SetsDefaultFontAndTooltipAndGivesAnEmptyNamedRoot) {
    // Asserted rather than expected, because the next line reads through the pointer.
    ASSERT_NE(context_->getDefaultFont(), nullptr);
    EXPECT_EQ(context_->getDefaultFont()->getName(), "InriaSans-9-Normal");
    ASSERT_NE(context_->getDefaultTooltipObject(), nullptr);
    EXPECT_EQ(context_->getDefaultTooltipObject()->getType(), "DarkNevo/Tooltip");
    ASSERT_NE(root_, nullptr);
    EXPECT_EQ(root_->getType(), "DefaultWindow");
    EXPECT_EQ(context_->getRootWindow(), root_);
    // This font is not the default, but a label further down asks for it by name.
    EXPECT_TRUE(CEGUI::FontManager::getSingleton().isDefined("InriaSans-12-Normal"));
}

TEST_F(Skin, OffersEveryWindowTypeAndImageTheWidgetsUse) {
    const char* const types[] = {
        "DarkNevo/Tooltip",     "DarkNevo/WaitCircle",   "DarkNevo/ArrayPanel",   "DarkNevo/StatusIcon",
        "DarkNevo/Panel",       "DarkNevo/PushButton",   "DarkNevo/Label",        "DarkNevo/Combobox",
        "DarkNevo/Editbox",     "DarkNevo/Spinner",      "DarkNevo/Checkbox",     "DarkNevo/ScrollablePane",
        "DarkNevo/FrameWindow", "DarkNevo/ColorRect",    "DarkNevo/Slider",       "DarkNevo/SeparatorHor",
        "DarkNevo/SeparatorVer", "DarkNevo/ItemListbox", "DarkNevo/ListboxItem"};
    for (const char* type : types) {
        CEGUI::Window* window = nullptr;
        // The type goes into the window's name to keep siblings apart. An unknown type makes the
        // toolkit throw, which is reported here with the type, and the pointer then stays null for
        // the assertion to stop at.
        EXPECT_NO_THROW(window = Add(type, std::string("w_") + type, 0, 0, 120, 30)) << type;
        ASSERT_NE(window, nullptr) << type;
        EXPECT_EQ(window->getLookNFeel(), type);
    }
    const char* const images[] = {"DarkNevoImg/WaitCircle", "Icons18px/check", "Icons18px/close", "Icons16px/back",
                                  "Icons16px/close",        "Icons16px/home",  "Icons16px/left",  "Icons16px/right",
                                  "Icons16px/pin",          "Icons16px/zoom"};
    for (const char* image : images) {
        EXPECT_TRUE(CEGUI::ImageManager::getSingleton().isDefined(image)) << image;
    }
    // The icons have to come out at exactly 18 and 16 pixels on the 800 x 600 display, without any
    // scaling.
    EXPECT_EQ(CEGUI::ImageManager::getSingleton().get("Icons18px/check").getRenderedSize(), CEGUI::Sizef(18, 18));
    EXPECT_EQ(CEGUI::ImageManager::getSingleton().get("Icons16px/pin").getRenderedSize(), CEGUI::Sizef(16, 16));
}

TEST_F(Skin, WidgetsHaveThePropertiesTheLibrarySets) {
    CEGUI::Window* button = Add("DarkNevo/PushButton", "button", 0, 0, 100, 26);
    // The names are put together from two parts, so Hovered stands for BackColorHovered and
    // LabelColorHovered.
    for (const char* state : {"Normal", "Hovered", "Pushed", "Disabled"}) {
        EXPECT_TRUE(button->isPropertyPresent(std::string("BackColor") + state)) << state;
        EXPECT_TRUE(button->isPropertyPresent(std::string("LabelColor") + state)) << state;
    }
    // Setting a property that a window does not have makes the toolkit throw, so the calls in this
    // test that are followed by no expectation are checks too.
    button->setProperty("Glyph", "Icons16px/zoom");
    button->setProperty("RenderBackground", "false");
    EXPECT_EQ(button->getProperty("Glyph"), "Icons16px/zoom");

    CEGUI::Window* icon = Add("DarkNevo/StatusIcon", "icon", 0, 0, 18, 18);
    icon->setProperty("Image", "Icons18px/check");
    icon->setProperty("Color", "FF11B252");
    EXPECT_EQ(icon->getProperty("Image"), "Icons18px/check");

    CEGUI::Window* panel = Add("DarkNevo/Panel", "panel", 0, 0, 10, 10);
    panel->setProperty("Color", "AA000000");
    CEGUI::Window* label = Add("DarkNevo/Label", "label", 0, 0, 10, 10);
    label->setProperty("BackgroundVisible", "true");
    label->setProperty("HorzFormatting", "LeftAligned");
    label->setProperty("Font", "InriaSans-12-Normal");

    auto* combo = static_cast<CEGUI::Combobox*>(Add("DarkNevo/Combobox", "combo", 0, 0, 150, 24));
    CEGUI::Window* comboEdit = combo->getChild(CEGUI::Combobox::EditboxName);
    // The library's combo box writes this grey into both properties when it is disabled, so the
    // skin's edit part has to offer them.
    comboEdit->setProperty("NormalTextColour", "FF828282");
    comboEdit->setProperty("SelectedTextColour", "FF828282");
    EXPECT_NE(combo->getDropList(), nullptr);

    CEGUI::Window* slider = Add("DarkNevo/Slider", "slider", 0, 0, 150, 20);
    // The toolkit's slider looks its thumb up by this name, so the look has to supply a child
    // called that.
    EXPECT_TRUE(slider->isChild("__auto_thumb__"));
    CEGUI::Window* checkbox = Add("DarkNevo/Checkbox", "check", 0, 0, 150, 20);
    EXPECT_NE(dynamic_cast<CEGUI::ToggleButton*>(checkbox), nullptr);
}

TEST_F(Skin, RegisteredTypesMakeTheLibrarysClassesWithTheSkinLook) {
    // The class in a dynamic_cast must be known at compile time, so a row carries its own check. A
    // lambda without captures converts to the plain function pointer.
    struct Case {
        const char* type;
        bool (*isOwnClass)(CEGUI::Window*);
    };
    const Case cases[] = {
        {"DarkNevo/WaitCircle", [](CEGUI::Window* w) { return dynamic_cast<WaitCircle*>(w) != nullptr; }},
        {"DarkNevo/ArrayPanel", [](CEGUI::Window* w) { return dynamic_cast<ArrayPanel*>(w) != nullptr; }},
        {"DarkNevo/StatusIcon", [](CEGUI::Window* w) { return dynamic_cast<StatusIcon*>(w) != nullptr; }},
        {"DarkNevo/Combobox", [](CEGUI::Window* w) { return dynamic_cast<Combobox*>(w) != nullptr; }},
        {"DarkNevo/Editbox", [](CEGUI::Window* w) { return dynamic_cast<Editbox*>(w) != nullptr; }},
        {"DarkNevo/ComboEditbox", [](CEGUI::Window* w) { return dynamic_cast<Editbox*>(w) != nullptr; }},
        {"DarkNevo/Spinner", [](CEGUI::Window* w) { return dynamic_cast<Spinner*>(w) != nullptr; }},
    };
    std::map<std::string, CEGUI::Window*> made;
    for (const Case& c : cases) {
        // With an empty name the toolkit makes up a unique one. The windows are kept by type
        // because the parts inside two of them are examined after the loop.
        CEGUI::Window* window = made[c.type] = Add(c.type, "", 0, 0, 100, 24);
        EXPECT_TRUE(c.isOwnClass(window)) << c.type;
        EXPECT_EQ(window->getType(), c.type);
        EXPECT_EQ(window->getLookNFeel(), c.type);
    }
    // The parts the skin builds on the toolkit's base types are the library's classes too.
    EXPECT_NE(dynamic_cast<Editbox*>(made["DarkNevo/Combobox"]->getChild(CEGUI::Combobox::EditboxName)), nullptr);
    EXPECT_NE(dynamic_cast<Editbox*>(made["DarkNevo/Spinner"]->getChild("__auto_editbox__")), nullptr);
    // The base types themselves are aliases of the library's classes.
    for (const char* base : {"CEGUI/Combobox", "CEGUI/Editbox", "CEGUI/Spinner"}) {
        // Adding 6 skips the six characters of CEGUI/, so CEGUI/Combobox is expected to lead to
        // DarkNevo/Combobox. This is why edit boxes created under the base name inside other
        // widgets are the library's as well.
        EXPECT_EQ(CEGUI::WindowFactoryManager::getSingleton().getDereferencedAliasType(base),
                  CEGUI::String("DarkNevo/") + (base + 6));
    }
    // Nothing above sets an image on this window, so a new wait circle has to start with it.
    EXPECT_EQ(made["DarkNevo/WaitCircle"]->getProperty("Image"), "DarkNevoImg/WaitCircle");

    // A mapping the skin does not have is left alone.
    internal::RetargetMapping("DarkNevo/NoSuchType", "WaitCircle");
    // Retargeting an unknown type must neither fail nor create a mapping for it.
    EXPECT_FALSE(CEGUI::WindowFactoryManager::getSingleton().isFalagardMappedType("DarkNevo/NoSuchType"));
}

TEST(SkinStartUp, MissingSchemeIsReportedWithTheDirectoryAndGivesFalse) {
    InstallLoggerProxy();
    // The shared fixture cannot be used here, since its set-up asserts that the skin loads. The
    // toolkit is therefore started and destroyed by hand.
    CEGUI::NullRenderer::bootstrapSystem();
    CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
    const std::string directory = std::string(NEVO_ASSET_DIR) + "no-such-directory/";
    utils::testing::ScopedLogCapture capture;
    EXPECT_FALSE(internal::LoadSkin(context, directory));

    // The expected text ends where the details of the toolkit's exception begin, because those are
    // not fixed here. Only the part up to that point is compared.
    const std::string expected = "Invalid resource path specified for NEVO.\nScheme files 'DarkNevo.scheme' cannot be "
                                 "found in directory " + directory + "\n\nFile: ";
    bool found = false;
    bool toolkitReported = false;
    // Other messages may be captured too, so the entries are picked by caller and their order does
    // not matter.
    for (const auto& entry : capture.Messages()) {
        if (entry.caller == "NEVO Gui Control") {
            found = true;
            EXPECT_EQ(entry.type, ulog::Type::Error);
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a test for a prefix.
            EXPECT_EQ(entry.message.rfind(expected, 0), 0u) << entry.message;
            EXPECT_NE(entry.message.find("\nMessage: "), std::string::npos);
            // The prefix names the scheme file itself, so the search starts behind it. The name
            // has to appear once more in the details.
            EXPECT_NE(entry.message.find("DarkNevo.scheme", expected.size()), std::string::npos) << entry.message;
        }
        // The toolkit's own error must reach the log through the proxy as well, next to the
        // library's message. Once seen, it stays noted for the remaining entries.
        toolkitReported = toolkitReported || (entry.caller == "CEGUI" && entry.type == ulog::Type::Error);
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(toolkitReported);
    CEGUI::NullRenderer::destroySystem();
}

}  // namespace
}  // namespace daxo::testing

namespace daxo::testing {
namespace {

// The window library switches the character locale for its input methods before the skin is read.
TEST(SkinStartUp, ReadsTheSkinUnderTheClassicLocaleAndRestoresTheCallers) {
    // Not every system has this locale. Without it the character locale could not be changed and
    // the test would prove nothing, so it is skipped.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        GTEST_SKIP() << "no C.UTF-8 locale";
    }
    // With a null argument the call only asks for the current setting. The result is copied at
    // once, because a later setlocale call may overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    InstallLoggerProxy();
    CEGUI::NullRenderer::bootstrapSystem();
    utils::testing::ScopedLogCapture capture;
    EXPECT_TRUE(internal::LoadSkin(CEGUI::System::getSingleton().getDefaultGUIContext(), ResourceDirectory()));
    for (const auto& entry : capture.Messages()) {
        // The comparison accepts types ordered before Error, so a warning while the skin is read
        // does not fail the test.
        EXPECT_LT(entry.type, ulog::Type::Error) << entry.message;
    }
    // All categories are compared, so a loader that changed any of them has to put it back before
    // it returns.
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), before);
    CEGUI::NullRenderer::destroySystem();
}

}  // namespace
}  // namespace daxo::testing
