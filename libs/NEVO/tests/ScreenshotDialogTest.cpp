/*
 * Drives the screenshot settings dialog on a GUI without a display and compares three views of one
 * state: the widgets, the manager's settings in memory and the settings file. The fixture creates
 * the manager on first use, so a test that needs a certain file or asset directory prepares it
 * before touching a widget or Manager(). Widgets are looked up by name on each access, so the
 * lookups stay valid after the dialog is rebuilt. Changes go in through widget setters and
 * hand-fired events, and StoredSettings() parses the file again to show what was saved.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <CEGUI/widgets/Combobox.h>
#include <CEGUI/widgets/Editbox.h>
#include <CEGUI/widgets/ListboxItem.h>
#include <CEGUI/widgets/PushButton.h>
#include <CEGUI/widgets/Spinner.h>
#include <CEGUI/widgets/ToggleButton.h>
#include <gtest/gtest.h>

#include "DAXO/tests/HeadlessGui.h"
#include "NEVO/Engine.h"
#include "NEVO/ScreenshotManager.h"
#include "NevoTestSupport.h"
#include "Utils/BinaryStream.h"

namespace nevo::testing {
namespace {

// The toolkit on its null renderer with the real skin, the engine's asset directory pointing at the shipped
// assets and the settings file in a fresh directory.
class ScreenshotDialogTest : public daxo::testing::HeadlessGui {
public:
    void SetUp() override
    {
        HeadlessGui::SetUp();
        Engine::CreateInstance().SetAssetDirectory(NEVO_ASSET_DIR);
        link_ = std::make_unique<RecordingEngineLink>();
    }
    void TearDown() override
    {
        // Reverse order of SetUp(): the manager destroys its dialog window when it goes, so it has
        // to be released while the toolkit, the engine and the link still exist.
        manager_.reset();
        link_.reset();
        Engine::DestroyInstance();
        HeadlessGui::TearDown();
    }

    ScreenshotManager& Manager()
    {
        // Created on demand rather than in SetUp(), so that a test can put a settings file or
        // another asset directory in place first. After manager_.reset() the next call builds a
        // new manager, which reads the file again.
        if (!manager_) manager_ = std::make_unique<ScreenshotManager>();
        return *manager_;
    }
    template <typename Control>
    Control* Find(const char* name)
    {
        // Null when the dialog has no child of that name or the child is of another widget class.
        // The accessors below pass the result on unchecked, so their names must match the layout.
        return dynamic_cast<Control*>(Manager().GetDialog()->getChildRecursive(name));
    }
    CEGUI::Editbox* NameBox() { return Find<CEGUI::Editbox>("filename_entry"); }
    CEGUI::Editbox* PathBox() { return Find<CEGUI::Editbox>("path_entry"); }
    CEGUI::Spinner* Width() { return Find<CEGUI::Spinner>("width_entry"); }
    CEGUI::Spinner* Height() { return Find<CEGUI::Spinner>("height_entry"); }
    CEGUI::Combobox* Background() { return Find<CEGUI::Combobox>("bground_combo"); }
    CEGUI::ToggleButton* Timestamp() { return Find<CEGUI::ToggleButton>("use_timestamp"); }
    CEGUI::ToggleButton* Overwrite() { return Find<CEGUI::ToggleButton>("overwrite_allowed"); }

    std::string SettingsPath() const { return link_->Path(ScreenshotManager::SETTINGS_FILE); }
    bool SettingsWritten() const { return std::filesystem::exists(SettingsPath()); }
    // Writes the version separately because Export() covers only the fields after it. The stream
    // closes on return, so the bytes are on disk before a manager created afterwards reads them.
    void WriteSettings(std::int32_t version, const ScreenshotSettings& settings)
    {
        std::ofstream file(SettingsPath(), std::ios::binary);
        utils::WriteBinary(version, file);
        settings.Export(file);
    }
    // The settings file as the manager reads it back.
    ScreenshotSettings StoredSettings() const
    {
        std::ifstream file(SettingsPath(), std::ios::binary);
        std::int32_t version = 0;
        utils::ReadBinary(version, file);
        // EXPECT rather than ASSERT here and below, because a fatal assertion can only be used in
        // a function returning void.
        EXPECT_EQ(version, 3);
        ScreenshotSettings stored;
        // A marker that differs from the default name "Screenshot", which several tests expect. If
        // Import() refused the file, the name would stay "<unread>" and could not pass for a
        // stored default.
        stored.name = "<unread>";
        EXPECT_TRUE(stored.Import(file, "test"));
        return stored;
    }

    std::unique_ptr<RecordingEngineLink> link_;
    std::unique_ptr<ScreenshotManager> manager_;
};

TEST_F(ScreenshotDialogTest, FillsTheDialogWithTheDefaultsWithoutWritingTheFile)
{
    CEGUI::Window* dialog = Manager().GetDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getParent(), nullptr);  // built, not shown
    // With time stamps on, the box shows a placeholder and is disabled and dimmed, since the name
    // comes from the clock.
    EXPECT_EQ(NameBox()->getText(), ScreenshotManager::TIMESTAMP_PLACEHOLDER);
    EXPECT_TRUE(NameBox()->isDisabled());
    EXPECT_FLOAT_EQ(NameBox()->getAlpha(), 0.45f);
    EXPECT_TRUE(Timestamp()->isSelected());
    EXPECT_FALSE(Overwrite()->isSelected());
    EXPECT_TRUE(Overwrite()->isDisabled());
    EXPECT_EQ(PathBox()->getText(), "./screenshots/");
    EXPECT_EQ(Width()->getCurrentValue(), 1920.0);
    EXPECT_EQ(Height()->getCurrentValue(), 1080.0);
    ASSERT_EQ(Background()->getItemCount(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Background()->getListboxItemFromIndex(i)->getText(), ScreenshotSettings::GetBackgroundNames()[i]);
        // The item ID equals the index into the background tables, which is also the number kept
        // in the settings.
        EXPECT_EQ(Background()->getListboxItemFromIndex(i)->getID(), i);
    }
    ASSERT_NE(Background()->getSelectedItem(), nullptr);
    EXPECT_EQ(Background()->getSelectedItem()->getID(), 0u);
    EXPECT_EQ(Background()->getText(), "Dark");
    // The height of this widget includes the room for its drop-down list, not just the closed box.
    EXPECT_EQ(Background()->getPixelSize().d_height, 500.0f);
    // Setting text or selection from code fires the same change events as a user's edit. Filling
    // the dialog must therefore not count as a change to be saved.
    EXPECT_FALSE(SettingsWritten());
}

TEST_F(ScreenshotDialogTest, FillsTheDialogFromTheSettingsFile)
{
    // Every field differs from its default, so a value that was not taken from the file shows up
    // in the checks.
    ScreenshotSettings stored;
    stored.name = "front";
    stored.directory = "/tmp/shots/";
    stored.size = {800, 600};
    stored.background = 2;
    stored.useTimestamp = false;
    stored.overwriteAllowed = true;
    // Has to come before NameBox(), whose lookup creates the manager.
    WriteSettings(3, stored);

    EXPECT_EQ(NameBox()->getText(), "front");
    EXPECT_FALSE(NameBox()->isDisabled());
    EXPECT_FLOAT_EQ(NameBox()->getAlpha(), 1.0f);
    EXPECT_FALSE(Timestamp()->isSelected());
    EXPECT_TRUE(Overwrite()->isSelected());
    EXPECT_FALSE(Overwrite()->isDisabled());
    EXPECT_EQ(PathBox()->getText(), "/tmp/shots/");
    EXPECT_EQ(Width()->getCurrentValue(), 800.0);
    EXPECT_EQ(Height()->getCurrentValue(), 600.0);
    EXPECT_EQ(Background()->getSelectedItem()->getID(), 2u);
    EXPECT_EQ(Manager().GetSettings().name, "front");
}

TEST_F(ScreenshotDialogTest, IgnoresOtherVersionsAndCorruptFilesUntilTheNextChange)
{
    ScreenshotSettings other;
    other.name = "old";
    other.useTimestamp = false;
    // The body is well formed and only the version is off, so a name of "old" would mean that the
    // version was not checked.
    WriteSettings(2, other);
    // The settings keep the default name while the box shows the placeholder, so the two texts
    // differ at this point.
    EXPECT_EQ(Manager().GetSettings().name, "Screenshot");
    EXPECT_EQ(NameBox()->getText(), ScreenshotManager::TIMESTAMP_PLACEHOLDER);

    PathBox()->setText("/elsewhere/");
    // One edit replaces the version 2 file with a complete version 3 file, in which the fields not
    // edited hold defaults. The time-stamp flag is true again although the old file had it false.
    const ScreenshotSettings stored = StoredSettings();
    EXPECT_EQ(stored.directory, "/elsewhere/");
    EXPECT_TRUE(stored.useTimestamp);

    // A corrupt file of the right version is refused as a whole.
    std::ofstream(SettingsPath(), std::ios::binary | std::ios::trunc)
        << testing::Bytes().Add(std::int32_t{3}).Add(std::uint32_t{0xFFFFFFFFu}).str();
    // The file now holds version 3 and a name length of 4294967295, far above the 4096 bytes
    // allowed. The recorders must exist before BuildDialog(), which reads the file again and logs
    // the refusal.
    test::Recorders recorders;
    Manager().BuildDialog();
    EXPECT_EQ(PathBox()->getText(), "/elsewhere/");  // the settings in memory stay
    EXPECT_TRUE(recorders.log->HasFromCaller("nevo::ScreenshotManager::LoadSettings"));
}

TEST_F(ScreenshotDialogTest, SavesEveryChangeAtOnce)
{
    Manager();
    struct Case {
        const char* what;
        void (*change)(ScreenshotDialogTest&);
        void (*check)(const ScreenshotSettings&);
    };
    // The cases run in this order on one manager and build on each other. The width 800.9 is cut
    // to 800, and the height case then expects (800, 64). Time stamps go off before the name and
    // overwrite cases, because those two controls are disabled while they are on. Empty texts are
    // stored as "./" and "Screenshot".
    const Case cases[] = {
        {"directory", [](ScreenshotDialogTest& t) { t.PathBox()->setText("shots"); },
         [](const ScreenshotSettings& s) { EXPECT_EQ(s.directory, "shots"); }},
        {"empty directory", [](ScreenshotDialogTest& t) { t.PathBox()->setText(""); },
         [](const ScreenshotSettings& s) { EXPECT_EQ(s.directory, "./"); }},
        {"width", [](ScreenshotDialogTest& t) { t.Width()->setCurrentValue(800.9); },
         [](const ScreenshotSettings& s) { EXPECT_EQ(s.size, glm::uvec2(800, 1080)); }},
        {"height", [](ScreenshotDialogTest& t) { t.Height()->setCurrentValue(64.0); },
         [](const ScreenshotSettings& s) { EXPECT_EQ(s.size, glm::uvec2(800, 64)); }},
        {"background",
         [](ScreenshotDialogTest& t) {
             // Selecting an item from code stands in for the pick. The accepted event, which a
             // click in the list would raise, is then fired by hand to reach the manager's
             // handler.
             t.Background()->setItemSelectState(std::size_t{1}, true);
             CEGUI::WindowEventArgs args(t.Background());
             t.Background()->fireEvent(CEGUI::Combobox::EventListSelectionAccepted, args, CEGUI::Combobox::EventNamespace);
         },
         [](const ScreenshotSettings& s) { EXPECT_EQ(s.background, 1); }},
        {"time stamps off",
         [](ScreenshotDialogTest& t) { t.Timestamp()->setSelected(false); },
         [](const ScreenshotSettings& s) {
             EXPECT_FALSE(s.useTimestamp);
             EXPECT_EQ(s.name, "Screenshot");
         }},
        {"name", [](ScreenshotDialogTest& t) { t.NameBox()->setText("front"); },
         [](const ScreenshotSettings& s) { EXPECT_EQ(s.name, "front"); }},
        {"empty name", [](ScreenshotDialogTest& t) { t.NameBox()->setText(""); },
         [](const ScreenshotSettings& s) { EXPECT_EQ(s.name, "Screenshot"); }},
        {"overwrite", [](ScreenshotDialogTest& t) { t.Overwrite()->setSelected(true); },
         [](const ScreenshotSettings& s) { EXPECT_TRUE(s.overwriteAllowed); }},
    };
    for (const Case& c : cases) {
        // Without the file from the previous case, its presence afterwards proves that this very
        // change wrote it.
        std::filesystem::remove(SettingsPath());
        c.change(*this);
        // Fatal, since the later cases rely on the state this one leaves.
        ASSERT_TRUE(SettingsWritten()) << c.what;
        const ScreenshotSettings stored = StoredSettings();
        c.check(stored);
    }
}

TEST_F(ScreenshotDialogTest, TimestampToggleResetsTheNameAndTurnsOverwritingOff)
{
    ScreenshotSettings stored;
    stored.name = "front";
    stored.useTimestamp = false;
    stored.overwriteAllowed = true;
    WriteSettings(3, stored);
    // Loads the stored state now, before the toggle below changes it.
    Manager();

    Timestamp()->setSelected(true);
    EXPECT_EQ(NameBox()->getText(), ScreenshotManager::TIMESTAMP_PLACEHOLDER);
    EXPECT_TRUE(NameBox()->isDisabled());
    EXPECT_FLOAT_EQ(NameBox()->getAlpha(), 0.45f);
    EXPECT_FALSE(Overwrite()->isSelected());
    EXPECT_TRUE(Overwrite()->isDisabled());
    ScreenshotSettings saved = StoredSettings();
    EXPECT_TRUE(saved.useTimestamp);
    EXPECT_FALSE(saved.overwriteAllowed);
    // After the toggle the placeholder itself is stored as the name, unlike the untouched
    // defaults, which keep "Screenshot".
    EXPECT_EQ(saved.name, ScreenshotManager::TIMESTAMP_PLACEHOLDER);

    // Back off: the default name, not the earlier one.
    Timestamp()->setSelected(false);
    EXPECT_EQ(NameBox()->getText(), "Screenshot");
    EXPECT_FALSE(NameBox()->isDisabled());
    EXPECT_FLOAT_EQ(NameBox()->getAlpha(), 1.0f);
    EXPECT_FALSE(Overwrite()->isDisabled());
    saved = StoredSettings();
    EXPECT_FALSE(saved.useTimestamp);
    EXPECT_EQ(saved.name, "Screenshot");
}

TEST_F(ScreenshotDialogTest, ShowsHidesAndRedrawsWhenMoved)
{
    Manager().Show();
    EXPECT_EQ(Manager().GetDialog()->getParent(), root_);
    // A second call on a shown dialog must leave it attached to the root.
    Manager().Show();
    EXPECT_TRUE(root_->isChild(Manager().GetDialog()));

    // Compared with a count taken just before the move, because showing the dialog may have asked
    // for redraws already. How many one move causes is left open.
    const int redraws = link_->redraws;
    Manager().GetDialog()->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 10), CEGUI::UDim(0, 20)));
    EXPECT_GT(link_->redraws, redraws);

    // The close button is a child that the frame window creates itself, hence the toolkit's
    // automatic name.
    auto* close = static_cast<CEGUI::PushButton*>(Manager().GetDialog()->getChildRecursive("__auto_closebutton__"));
    ASSERT_NE(close, nullptr);
    CEGUI::WindowEventArgs args(close);
    close->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    EXPECT_EQ(Manager().GetDialog()->getParent(), nullptr);
    EXPECT_NE(Manager().GetDialog(), nullptr);  // hidden, not destroyed
}

TEST_F(ScreenshotDialogTest, RebuildingAndDestroyingLeaveNoWindowBehind)
{
    // isAlive() looks the pointer up among the registered windows without following it, so it can
    // be asked about a window that has been destroyed.
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    Manager().Show();
    CEGUI::Window* first = Manager().GetDialog();
    Manager().BuildDialog();
    // The shown dialog was replaced by a new one, hidden.
    EXPECT_FALSE(windows.isAlive(first));
    CEGUI::Window* second = Manager().GetDialog();
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(second->getParent(), nullptr);

    Manager().Show();
    ASSERT_TRUE(root_->isChild(second));
    // Destroys the manager while its dialog is still attached to the root. The move of the root
    // afterwards would call into the freed manager if one of its handlers were still subscribed.
    manager_.reset();
    EXPECT_FALSE(windows.isAlive(second));
    // The toolkit's own windows go on working without the manager's handlers.
    root_->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 1), CEGUI::UDim(0, 1)));
}

TEST_F(ScreenshotDialogTest, DialogWithoutOneOfItsControlsIsLoggedAndWritesNothing)
{
    // A copy of the assets whose dialog layout lost its width spinner.
    test::FreshDirectory assets;
    std::filesystem::create_directories(assets.Path() + "resources");
    std::ifstream original(std::string(NEVO_ASSET_DIR) + "resources/ScreenshotSettings.layout");
    std::string layout((std::istreambuf_iterator<char>(original)), std::istreambuf_iterator<char>());
    // Matches the tag text exactly, attribute order and spacing included. The assertion below
    // stops the test if the shipped layout words it differently, as nothing would be removed then.
    const std::size_t from = layout.find("<Window type=\"DarkNevo/Spinner\" name=\"width_entry\">");
    ASSERT_NE(from, std::string::npos);
    // Removes everything from the opening tag to the end of the next closing tag, whose text
    // "</Window>" is 9 characters long. This holds as long as the spinner element contains no
    // nested window.
    layout.erase(from, layout.find("</Window>", from) + 9 - from);
    std::ofstream(assets.Path() + "resources/ScreenshotSettings.layout") << layout;
    // Replaces the directory set in SetUp(), and must do so before the first Manager() call loads
    // the layout.
    Engine::CreateInstance().SetAssetDirectory(assets.Path());

    test::Recorders recorders;
    ASSERT_NE(Manager().GetDialog(), nullptr);
    EXPECT_TRUE(recorders.log->HasFromCaller("nevo::ScreenshotManager::LoadDialog"));
    // The path box still exists, so its change handler may run, yet neither it nor Apply() may
    // store a state read from an incomplete dialog. The directory in memory keeps its default too.
    Find<CEGUI::Editbox>("path_entry")->setText("/elsewhere/");
    Manager().Apply();
    EXPECT_FALSE(SettingsWritten());
    EXPECT_EQ(Manager().GetSettings().directory, "./screenshots/");
}

// "screenshot_settings.local.bin" against its documented layout: version 3, the name behind a 32-bit
// length, the background, the directory behind a 32-bit length, width, height, the time-stamp and
// overwrite flags. Each state is written by hand, read by a new manager and saved back byte for byte.
TEST_F(ScreenshotDialogTest, SettingsFileOfEachStateIsTheDocumentedBytes)
{
    struct Case {
        const char* what;
        std::string name;
        std::int32_t background;
        std::string directory;
        std::uint32_t width, height;
        bool useTimestamp, overwrite;
    };
    // Together the cases cover all three backgrounds, both values of each flag and the largest
    // side, 16384.
    const Case cases[] = {
        {"defaults", "Screenshot", 0, "./screenshots/", 1920, 1080, true, false},
        {"named, white, overwritten", "front view", 1, "/tmp/shots/", 800, 600, false, true},
        {"transparent, one-letter name, tallest side", "x", 2, "./", 1, 16384, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes;
        // Built without Export(), so the check does not depend on the code under test. For the
        // name "x" and the directory "./" the file has 4 + 4 + 1 + 4 + 4 + 2 + 4 + 4 + 1 + 1 = 29
        // bytes.
        bytes.Add(std::int32_t{3}).Add(static_cast<std::uint32_t>(c.name.size()));
        std::string expected = bytes.str() + c.name;
        expected += Bytes().Add(c.background).Add(static_cast<std::uint32_t>(c.directory.size())).str() + c.directory;
        expected += Bytes().Add(c.width).Add(c.height).Byte(c.useTimestamp).Byte(c.overwrite).str();
        test::WriteFileBytes(SettingsPath(), expected);

        // Drops the manager of the previous case, so that the next call creates one that reads the
        // file just written.
        manager_.reset();
        const ScreenshotSettings& read = Manager().GetSettings();
        EXPECT_EQ(read.name, c.name);
        EXPECT_EQ(read.background, c.background);
        EXPECT_EQ(read.directory, c.directory);
        EXPECT_EQ(read.size, glm::uvec2(c.width, c.height));
        EXPECT_EQ(read.useTimestamp, c.useTimestamp);
        EXPECT_EQ(read.overwriteAllowed, c.overwrite);
        // Removed so that the bytes compared below can only come from SaveSettings().
        std::filesystem::remove(SettingsPath());
        Manager().SaveSettings();
        EXPECT_EQ(test::ReadFileBytes(SettingsPath()), expected);
    }
}

}  // namespace
}  // namespace nevo::testing
