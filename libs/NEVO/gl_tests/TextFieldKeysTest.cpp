// Keys typed into a focused text field of the GUI belong to that field; with nothing focused the same
// keys are the framework's shortcuts and reach the view under the mouse and the host.

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "NEVO/Engine.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/Nevo.h"
#include "ViewTestSupport.h"

namespace nevo::test {
namespace {

// Counts the openings of the shader files under the given asset folder: reloading the shaders reads
// every one of them again.
class ShaderFileOpenings {
public:
    // inotify watches are not recursive, so the folder and each directory found below it get a
    // watch of their own; a directory created later would go unnoticed. The descriptor is
    // non-blocking because Take() reads until the queue is empty and would otherwise hang there.
    explicit ShaderFileOpenings(const std::string& assets) : descriptor_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        const std::filesystem::path shaders = assets + "shaders";
        Watch(shaders);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(shaders)) {
            if (entry.is_directory()) Watch(entry.path());
        }
    }
    ~ShaderFileOpenings() { close(descriptor_); }
    // inotify_init1 returns -1 on failure. Take() would then report 0 openings, the same as when
    // nothing was reloaded, so a test has to check this first.
    bool IsWatching() const { return descriptor_ >= 0; }
    // Openings since the last call.
    int Take() {
        int openings = 0;
        // The buffer is read as inotify_event records, so it needs their alignment, which a plain
        // char array does not promise.
        alignas(inotify_event) std::array<char, 16384> buffer{};
        for (;;) {
            const ssize_t length = read(descriptor_, buffer.data(), buffer.size());
            // With the queue drained, read() fails with -1 instead of waiting, and that ends the
            // count.
            if (length <= 0) return openings;
            for (ssize_t offset = 0; offset < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
                // Listing a watched tree opens its directories too, and those events carry
                // IN_ISDIR; only files are counted.
                if ((event->mask & IN_OPEN) != 0 && (event->mask & IN_ISDIR) == 0) ++openings;
                // Records vary in length: the fixed header is followed by len bytes of file name,
                // padding included. One read can return several of them, so the offset steps over
                // both parts.
                offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    void Watch(const std::filesystem::path& directory) { inotify_add_watch(descriptor_, directory.c_str(), IN_OPEN); }
    int descriptor_;
};

// Letter keys carry the code of the capital letter, 'R' being 82, while the character event
// carries the typed 'r'.
constexpr int KEY_R = 82;
constexpr int KEY_S = 83;
constexpr int KEY_TAB = 258;
constexpr int KEY_ESCAPE = 256;

class TextFieldKeysTest : public ViewFixture {
protected:
    // A key as the window delivers it: the key, its character when it types one, the release.
    void Type(int key, char character) {
        // The three events go out separately and in this order. A key that types nothing, such as
        // Tab or Escape, passes '\0' and sends no character event.
        Emit(qor::WindowEventObserver::KeyEvents, [=](qor::WindowEventObserver& o) { o.OnKeyDown(key, 0, false); });
        if (character != '\0') {
            Emit(qor::WindowEventObserver::KeyEvents, [=](qor::WindowEventObserver& o) { o.OnCharacter(character); });
        }
        Emit(qor::WindowEventObserver::KeyEvents, [=](qor::WindowEventObserver& o) { o.OnKeyUp(key, 0); });
    }
    // Each UDim pairs a relative part with a pixel offset. The relative parts are 0 here, so the
    // widget is 150 by 24 pixels, 20 from the left and y from the top, whatever the window's size.
    static CEGUI::Window* AddToGui(const char* type, float y) {
        CEGUI::Window* widget = CEGUI::WindowManager::getSingleton().createWindow(type);
        widget->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 20), CEGUI::UDim(0, y)));
        widget->setSize(CEGUI::USize(CEGUI::UDim(0, 150), CEGUI::UDim(0, 24)));
        CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow()->addChild(widget);
        return widget;
    }
    // An edit box, a spinner's empty text field and the view's own field: the inspector's search box
    // in its sidebar.
    struct Fields {
        CEGUI::Editbox* editbox;
        CEGUI::Window* spinnerText;
        CEGUI::Window* search;
    };
    static Fields AddFields() {
        Fields fields;
        fields.editbox = static_cast<CEGUI::Editbox*>(AddToGui("DarkNevo/Editbox", 300));
        // A spinner is a compound widget. Its inner edit box is what takes the typing and the
        // focus, so that child is returned and not the spinner.
        fields.spinnerText = AddToGui("DarkNevo/Spinner", 340)->getChild(CEGUI::Spinner::EditboxName);
        // Emptied so that the text found later consists of the typed characters alone.
        fields.spinnerText->setText("");
        // The search goes through the whole window tree and gives null when no window has the
        // name, hence the tests' ASSERT_NE on it.
        fields.search =
            CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow()->getChildRecursive("EditSearch");
        return fields;
    }
};

// The shipped assets with a private copy of the shaders: other test programs running at the same time
// open the shipped shader files, and only this program's openings may be counted.
class AssetsWithOwnShaders {
public:
    // The shaders are copied so that they are files of this program's own; everything else is only
    // linked, which spares copying the remaining assets.
    AssetsWithOwnShaders() {
        namespace fs = std::filesystem;
        for (const fs::directory_entry& entry : fs::directory_iterator(NEVO_ASSET_DIR)) {
            const fs::path target = fs::path(folder_.Path()) / entry.path().filename();
            if (entry.path().filename() == "shaders") {
                fs::copy(entry.path(), target, fs::copy_options::recursive);
            } else {
                fs::create_symlink(entry.path(), target);
            }
        }
    }
    std::string Path() const { return folder_.Path(); }

private:
    FreshDirectory folder_;
};

TEST_F(TextFieldKeysTest, KeysTypedIntoAFocusedFieldChangeOnlyItsText) {
    const AssetsWithOwnShaders assets;
    SetAssetDirectory(assets.Path());
    ASSERT_NO_FATAL_FAILURE(Start());
    // Created after Start(), so the shader files read during start-up are not among the openings.
    ShaderFileOpenings shaderOpenings(assets.Path());
    ASSERT_TRUE(shaderOpenings.IsWatching());
    std::vector<std::string> journal;
    ShowJournalingProbe(journal);
    std::vector<int> hostKeys;
    SetKeyDownCallback([&](const Key& key, const ModKeys&) { hostKeys.push_back(static_cast<int>(key)); });
    Engine& engine = Engine::CreateInstance();
    // With the shortcuts off, the rows that expect no reaction would pass without proving
    // anything.
    ASSERT_TRUE(engine.GetGeneralOptions()->AreShortcutsEnabled());

    const auto [editbox, spinnerText, search] = AddFields();
    ASSERT_NE(search, nullptr);

    struct Case {
        const char* name;
        // The field that has the keyboard focus; null for none.
        CEGUI::Window* focused;
        const char* keys;
        // The field's text afterwards; a spinner's validation refuses letters.
        CEGUI::Window* field;
        const char* text;
        bool shortcutsAndViewSeeTheKeys;
    };
    // The order of the rows matters. The fields are not emptied in between, so the last row
    // expects the "rs" that the first one typed into the edit box, unchanged. That row also opens
    // the layout chooser, which the check at the start of each row requires to be closed.
    const Case cases[] = {
        {"edit box", editbox, "rs\t", editbox, "rs", false},
        {"spinner", spinnerText, "7rs\t", spinnerText, "7", false},
        {"resource inspector's search box", search, "rs\t", search, "rs", false},
        {"nothing focused", nullptr, "rs\t", editbox, "rs", true},
    };
    // The mouse rests over the 3D view all along.
    MoveMouse(100.0, 100.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three are deactivated because the field of the row before may still hold the focus,
        // and the last row needs none to have it.
        editbox->deactivate();
        spinnerText->deactivate();
        search->deactivate();
        if (c.focused) c.focused->activate();
        ASSERT_EQ(engine.IsLayoutChooserShown(), false);
        const bool sidebar = View(0)->IsSidebarVisible();
        journal.clear();
        hostKeys.clear();
        // The result is dropped: this only empties the queue, so that the next call counts what
        // this row's keys caused.
        shaderOpenings.Take();

        for (const char* key = c.keys; *key != '\0'; ++key) {
            switch (*key) {
            case 'r': Type(KEY_R, 'r'); break;
            case 's': Type(KEY_S, 's'); break;
            case '\t': Type(KEY_TAB, '\0'); break;
            case '\x1b': Type(KEY_ESCAPE, '\0'); break;
            // For a digit the key code equals its character: '7' gives '0' + 7 = 55, which is '7'
            // again.
            default: Type('0' + (*key - '0'), *key); break;
            }
        }

        EXPECT_EQ(std::string(c.field->getText().c_str()), c.text);
        const bool shadersReloaded = shaderOpenings.Take() > 0;
        EXPECT_EQ(shadersReloaded, c.shortcutsAndViewSeeTheKeys);
        // S toggles the sidebar, so the state is compared with the one before the keys. Each row
        // types a single 's'; a second one would toggle it back and hide the effect.
        EXPECT_EQ(View(0)->IsSidebarVisible() != sidebar, c.shortcutsAndViewSeeTheKeys);
        EXPECT_EQ(engine.IsLayoutChooserShown(), c.shortcutsAndViewSeeTheKeys);
        EXPECT_EQ(!journal.empty(), c.shortcutsAndViewSeeTheKeys);
        EXPECT_EQ(!hostKeys.empty(), c.shortcutsAndViewSeeTheKeys);
    }
}

TEST_F(TextFieldKeysTest, EscapeLeavesTheFieldWithItsTextAndTheNextKeysReachTheViews) {
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<std::string> journal;
    ShowJournalingProbe(journal);
    const auto [editbox, spinnerText, search] = AddFields();
    ASSERT_NE(search, nullptr);
    struct Case {
        const char* name;
        CEGUI::Window* field;
        int key;
        char character;
        const char* text;
    };
    // The spinner's row types a digit, since its validation would refuse the letter.
    const Case cases[] = {
        {"edit box", editbox, KEY_R, 'r', "r"},
        {"spinner", spinnerText, '7', '7', "7"},
        {"resource inspector's search box", search, KEY_R, 'r', "r"},
    };
    MoveMouse(100.0, 100.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.field->setText("");
        c.field->activate();
        Type(c.key, c.character);
        // Cleared after the first key, so the entry looked for below can only come from what
        // follows.
        journal.clear();
        const bool sidebar = View(0)->IsSidebarVisible();

        Type(KEY_ESCAPE, '\0');
        EXPECT_FALSE(c.field->isActive());
        Type(KEY_S, 's');

        // The 's' typed after Escape must not be added: the edit box still holds "r", not "rs".
        EXPECT_EQ(std::string(c.field->getText().c_str()), c.text);
        EXPECT_NE(View(0)->IsSidebarVisible(), sidebar);
        EXPECT_NE(std::find(journal.begin(), journal.end(), "probe key 83 0"), journal.end());
    }
}

TEST_F(TextFieldKeysTest, EscapeClosesTheLayoutChooserAndTheViewOptionsPopUp) {
    ASSERT_NO_FATAL_FAILURE(Start());
    std::vector<std::string> journal;
    ShowJournalingProbe(journal);
    Engine& engine = *Engine::GetInstance();
    CEGUI::Window* popUp = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow()->getChild("Panel");
    CEGUI::Window* nearField = popUp->getChild("spin_projnear")->getChild(CEGUI::Spinner::EditboxName);
    const auto rightClick = [this] {
        PressMouse(1);
        ReleaseMouse(1);
    };
    struct Case {
        const char* name;
        std::function<void()> open;
        // Escape closes something, and then goes no further than that.
        bool closes;
    };
    // Each row has to end with everything closed, which the checks after Escape confirm, because
    // the next row opens its own window from that state.
    const Case cases[] = {
        {"nothing open", [] {}, false},
        {"layout chooser", [&] { Type(KEY_TAB, '\0'); }, true},
        {"options pop-up", rightClick, true},
        {"options pop-up with a spinner being typed into",
         [&] {
             // The pop-up has to be open before its spinner's text field is given the focus.
             rightClick();
             nearField->activate();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveMouse(100.0, 100.0);
        c.open();
        // Confirms that open() took effect; otherwise the checks after Escape would pass with
        // nothing having been closed.
        ASSERT_EQ(engine.IsLayoutChooserShown() || popUp->isVisible(), c.closes);
        journal.clear();

        Type(KEY_ESCAPE, '\0');

        EXPECT_FALSE(engine.IsLayoutChooserShown());
        EXPECT_FALSE(popUp->isVisible());
        EXPECT_FALSE(nearField->isActive());
        const bool viewSawEscape = std::find(journal.begin(), journal.end(), "probe key 256 0") != journal.end();
        // A single Escape closes the window and is used up by it. Only in the row with nothing
        // open does the probe record key 256.
        EXPECT_EQ(viewSawEscape, !c.closes);
    }
}

TEST_F(TextFieldKeysTest, ClickingTheViewGivesTheKeysBackToTheShortcuts) {
    ASSERT_NO_FATAL_FAILURE(Start());
    CEGUI::Window* editbox = AddToGui("DarkNevo/Editbox", 300);
    editbox->activate();
    MoveMouse(100.0, 100.0);
    Type(KEY_TAB, '\0');
    EXPECT_FALSE(Engine::GetInstance()->IsLayoutChooserShown());

    // A left click on the view takes the focus from the edit box, so the same Tab that did nothing
    // before now opens the chooser.
    PressMouse(0);
    ReleaseMouse(0);
    Type(KEY_TAB, '\0');
    EXPECT_TRUE(Engine::GetInstance()->IsLayoutChooserShown());
    EXPECT_EQ(std::string(editbox->getText().c_str()), "");
}

TEST_F(TextFieldKeysTest, FunctionKeysStayShortcutsWhileAFieldHasTheFocus) {
    ASSERT_NO_FATAL_FAILURE(Start());
    AddToGui("DarkNevo/Editbox", 300)->activate();
    MoveMouse(100.0, 100.0);
    const bool fullscreen = window->IsFullscreen();
    PressKey(300);  // F11
    EXPECT_NE(window->IsFullscreen(), fullscreen);
    // The second press shows that the shortcut works in both directions with the field still
    // focused, and puts the window back as it was.
    PressKey(300);
    EXPECT_EQ(window->IsFullscreen(), fullscreen);
}

}  // namespace
}  // namespace nevo::test
