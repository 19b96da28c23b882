/*
 * Runs the GUI system against a real window and checks it from outside: by pixels read back from
 * the frame, the size of the drawn texture, captured log lines and the return values of the input
 * handlers. The tests share the fixture's window, log and not yet started GUI, so each one calls
 * Initialize before it adds widgets or sends input. Drawing tests clear the frame, call Draw and
 * only then read it. Failure tests start with a broken or absent skin and then start again with
 * the whole one on the same object, which shows that a failed start leaves nothing in the way.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "GuiWindowTest.h"
#include "QOR/OpenGlInfo.h"

namespace daxo::testing {
namespace {

namespace fs = std::filesystem;

// A scratch copy of the skin, changed by the test, removed afterwards.
class SkinCopy {
public:
    // The process id in the name keeps test runs going on at the same time apart, and a leftover
    // folder of the same name is removed before copying. Members of the skin folder are copied one
    // by one; fs::copy without options takes a subfolder with its files but does not descend
    // further.
    explicit SkinCopy(const std::string& name) : directory_(fs::temp_directory_path() / ("daxo-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        for (const auto& entry : fs::directory_iterator(ResourceDirectory())) {
            fs::copy(entry.path(), directory_ / entry.path().filename());
        }
    }
    ~SkinCopy() { fs::remove_all(directory_); }
    // Ends in a slash like ResourceDirectory(), because file names are appended to it directly.
    std::string Path() const { return directory_.string() + "/"; }
    void Remove(const std::string& file) { fs::remove(directory_ / file); }
    // Replaces every match in the file. The pattern sees the whole text at once, so it can span
    // line ends.
    void Rewrite(const std::string& file, const std::regex& pattern, const std::string& replacement) {
        std::ifstream in(directory_ / file);
        std::stringstream text;
        text << in.rdbuf();
        // The text is already held in memory here, so the file can be closed and then truncated by
        // the output stream opened on the same path.
        in.close();
        std::ofstream(directory_ / file) << std::regex_replace(text.str(), pattern, replacement);
    }

private:
    fs::path directory_;
};

using GuiSystemTest = GuiWindowTest;

TEST_F(GuiSystemTest, DrawsLabelAndButtonOverTheFrame) {
    ASSERT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
    ASSERT_EQ(Size(), glm::uvec2(320, 200));
    Add("DarkNevo/Label", "Measured cloud", 20, 20, 200, 30);
    Add("DarkNevo/PushButton", "Reset camera", 20, 80, 140, 32);

    // The clear colour is given as these bytes divided by 255, so that it reads back as exactly
    // 26, 51, 102 and can be compared without a tolerance.
    const Rgba background{26, 51, 102, 255};
    ClearWindowFrame(Size(), 26 / 255.0f, 51 / 255.0f, 102 / 255.0f);
    gui_->Update(0.016f);
    EXPECT_TRUE(gui_->IsDirty());
    gui_->Draw();
    const WindowFrame frame(Size());
    // The picture is saved before the pixel checks, so a failing check still leaves an image to
    // look at.
    fs::create_directories(NEVO_TEST_OUTPUT_DIR);
    EXPECT_TRUE(frame.SavePng(std::string(NEVO_TEST_OUTPUT_DIR) + "/gui_over_frame.png"));

    // The button covers its rectangle with its grey (FF5D5D5D), the label writes light text.
    EXPECT_EQ(frame.At(25, 84), (Rgba{0x5D, 0x5D, 0x5D, 255}));
    // The button spans x 20 to 160 and y 80 to 112, so this point and the one before lie just
    // inside opposite corners, away from the centred text.
    EXPECT_EQ(frame.At(155, 108), (Rgba{0x5D, 0x5D, 0x5D, 255}));
    // All 140 * 32 = 4480 pixels must differ from the background, so the button has no gap at its
    // edges; its text pixels count as well.
    EXPECT_EQ(frame.CountDifferent(20, 80, 160, 112, background), 140 * 32);
    const int labelPixels = frame.CountDifferent(20, 20, 220, 50, background);
    // More than 100 changed pixels show that text was written; fewer than half of the label's 6000
    // show that its rectangle was not filled.
    EXPECT_GT(labelPixels, 100);
    EXPECT_LT(labelPixels, 200 * 30 / 2);
    // The label has no background, and nothing is drawn outside the two widgets.
    EXPECT_EQ(frame.At(21, 21), background);
    // The three strips leave a small margin around the widgets: the label starts at row 20, the
    // button ends at row 112 and the label ends at column 220.
    EXPECT_EQ(frame.CountDifferent(0, 0, 320, 18, background), 0);
    EXPECT_EQ(frame.CountDifferent(0, 120, 320, 200, background), 0);
    EXPECT_EQ(frame.CountDifferent(230, 0, 320, 200, background), 0);

    // Drawn again without change, the GUI asks for no redraw; GLEW's start-up error is gone.
    EXPECT_FALSE(gui_->IsDirty());
    EXPECT_EQ(qor::GetError(), "");
    ExpectNoErrorsLogged();
}

TEST_F(GuiSystemTest, DrawsEverySkinWidgetInsideItsRectangle) {
    ASSERT_TRUE(Resize(480, 320));
    ASSERT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
    struct Widget {
        const char* type;
        const char* text;
        float x, y, w, h;
    };
    // The order of this table matters: the code below picks widgets by their index, for example 4
    // for the check box, 6 for the combo box and 10 for the status icon. The panel comes before
    // the widgets that lie on it, so that they are drawn over it.
    const Widget widgets[] = {
        {"DarkNevo/FrameWindow", "Frame window", 250, 10, 220, 140}, {"DarkNevo/Panel", "", 10, 10, 230, 300},
        {"DarkNevo/Label", "Label", 20, 20, 100, 20},                {"DarkNevo/PushButton", "Push button", 20, 50, 120, 26},
        {"DarkNevo/Checkbox", "Check box", 20, 86, 120, 20},        {"DarkNevo/Editbox", "Edit box", 20, 116, 150, 24},
        {"DarkNevo/Combobox", "Combo box", 20, 150, 150, 24},       {"DarkNevo/Spinner", "", 20, 184, 100, 24},
        {"DarkNevo/Slider", "", 20, 218, 150, 20},                  {"DarkNevo/SeparatorHor", "", 20, 244, 200, 10},
        {"DarkNevo/StatusIcon", "", 20, 262, 18, 18},               {"DarkNevo/WaitCircle", "", 50, 262, 32, 32},
        {"DarkNevo/ColorRect", "", 100, 262, 40, 20},               {"DarkNevo/ScrollablePane", "", 250, 170, 220, 140},
    };
    std::vector<CEGUI::Window*> added;
    for (const Widget& w : widgets) {
        added.push_back(Add(w.type, w.text, w.x, w.y, w.w, w.h));
    }
    added[4]->setProperty("Selected", "true");
    // The status icon and the colour rectangle get an image or a colour here so that they have
    // something visible to draw. Colours are written as alpha, red, green, blue.
    added[10]->setProperty("Image", "Icons18px/check");
    added[10]->setProperty("Color", "FF11B252");
    added[12]->setProperty("Color", "FFF23C50");
    added[0]->moveToFront();
    // An item list inside the frame window, and the combo box's list shown.
    CEGUI::Window* list = CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/ItemListbox");
    // A UDim is a share of the parent plus pixels, so 0 + 8 to 1 - 8 keeps the list 8 pixels
    // inside its parent on each side, whatever the parent's size.
    list->setArea(CEGUI::URect(CEGUI::UDim(0, 8), CEGUI::UDim(0, 8), CEGUI::UDim(1, -8), CEGUI::UDim(1, -8)));
    added[0]->addChild(list);
    for (const char* text : {"cloud.zolt", "scan/", "mesh.ply"}) {
        CEGUI::Window* item = CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/ListboxItem");
        item->setText(text);
        static_cast<CEGUI::ItemListbox*>(list)->addItem(static_cast<CEGUI::ItemEntry*>(item));
    }
    // The list keeps its entries in an inner content pane, not as direct children. Index 1 there
    // is the second entry added, "scan/", which puts a selected row in the picture.
    static_cast<CEGUI::ItemEntry*>(list->getChildRecursive("__auto_content_pane__")->getChildAtIdx(1))->setSelected(true);
    auto* combo = static_cast<CEGUI::Combobox*>(added[6]);
    for (const char* text : {"Rainbow", "Thermal", "Gray-scale"}) {
        // The combo box's list takes ownership of the item and deletes it, since list box items
        // are auto-deleted by default.
        combo->addItem(new CEGUI::ListboxTextItem(text));
    }
    combo->showDropList();

    const Rgba background{0, 0, 0, 255};
    ClearWindowFrame(Size(), 0.0f, 0.0f, 0.0f);
    gui_->Draw();
    const WindowFrame frame(Size());
    fs::create_directories(NEVO_TEST_OUTPUT_DIR);
    EXPECT_TRUE(frame.SavePng(std::string(NEVO_TEST_OUTPUT_DIR) + "/skin_widgets.png"));
    for (const Widget& w : widgets) {
        // The scrollable pane only holds other windows and draws nothing itself.
        if (std::string(w.type) == "DarkNevo/ScrollablePane") {
            continue;
        }
        const int x0 = static_cast<int>(w.x), y0 = static_cast<int>(w.y);
        // One changed pixel is enough here; the check asks whether the widget's area was drawn at
        // all, not what it looks like.
        EXPECT_GT(frame.CountDifferent(x0, y0, x0 + static_cast<int>(w.w), y0 + static_cast<int>(w.h), background), 0)
            << w.type;
    }
    // The topmost widgets start at row 10, so the first 8 rows must stay black.
    EXPECT_EQ(frame.CountDifferent(0, 0, 480, 8, background), 0);
    ExpectNoErrorsLogged();
}

// Destroyed windows are parked by the toolkit; each update frees them, also those destroyed by the
// handler of an event the update's input raised.
TEST_F(GuiSystemTest, EachUpdateFreesTheWindowsDestroyedSinceTheLast) {
    ASSERT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    // Frees whatever the start itself may have destroyed, so that the pool is known to be empty
    // before the test fills it.
    gui_->Update(0.0f);
    ASSERT_TRUE(windows.isDeadPoolEmpty());
    for (int i = 0; i < 3; ++i) windows.destroyWindow(Add("DarkNevo/Label", "gone", 10, 10, 50, 20));
    CEGUI::Window* button = Add("DarkNevo/PushButton", "close me", 10, 40, 80, 24);
    // The handler destroys the very window whose event is being handled. This works because
    // destroyWindow only parks the window, so it still exists while the event call returns through
    // it.
    button->subscribeEvent(CEGUI::PushButton::EventClicked, [&windows](const CEGUI::EventArgs& args) {
        windows.destroyWindow(static_cast<const CEGUI::WindowEventArgs&>(args).window);
        return true;
    });
    // The event is fired directly instead of through mouse input. The arguments carry the button
    // as their window, which is what the handler reads to know what to destroy.
    CEGUI::WindowEventArgs click(button);
    button->fireEvent(CEGUI::PushButton::EventClicked, click);
    // The three labels and the button are still parked at this point; the single update that
    // follows must free them together.
    EXPECT_FALSE(windows.isDeadPoolEmpty());
    gui_->Update(0.0f);
    EXPECT_TRUE(windows.isDeadPoolEmpty());
}

TEST_F(GuiSystemTest, ContentScaleSetsTheGuiResolution) {
    ASSERT_TRUE(Resize(1000, 600));
    ASSERT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
    CEGUI::Renderer* renderer = CEGUI::System::getSingleton().getRenderer();
    EXPECT_EQ(renderer->getDisplaySize(), CEGUI::Sizef(1000, 600));

    // The window keeps its 1000 x 600 pixels while the GUI counts in scaled units: 1000 / 2 = 500
    // and 600 / 2 = 300. The renderer must follow the change at once, without a restart.
    window_->OverrideContentScaling({2.0f, 2.0f});
    EXPECT_EQ(renderer->getDisplaySize(), CEGUI::Sizef(500, 300));
    gui_->Draw();
    // Draw leaves the GUI's own texture bound on unit 0, so its size can be read there. The read
    // must therefore follow Draw directly.
    EXPECT_EQ(TextureSizeOnUnit0(), glm::ivec2(500, 300));
    // Mouse positions arrive in window units and are divided by the same scale, so 100, 50 becomes
    // 50, 25.
    gui_->OnMouseMove(100.0, 50.0);
    EXPECT_EQ(gui_->GetContext()->getMouseCursor().getPosition(), CEGUI::Vector2f(50, 25));

    // A scale that divides unevenly: the frame buffer truncates, the display keeps the fraction.
    window_->OverrideContentScaling({1.5f, 1.5f});
    // 1000 / 1.5 is 666.67, which the display keeps, while the texture below is 666 pixels wide;
    // 600 / 1.5 is exactly 400 in both.
    EXPECT_EQ(renderer->getDisplaySize(), CEGUI::Sizef(1000 / 1.5f, 400));
    gui_->Draw();
    EXPECT_EQ(TextureSizeOnUnit0(), glm::ivec2(666, 400));
}

TEST_F(GuiSystemTest, ResizeToNothingKeepsOnePixel) {
    ASSERT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
    // The handler is called directly, so the real window keeps its size. A size of zero is raised
    // to one pixel, which leaves the renderer a valid display and a texture that can be drawn.
    gui_->OnWindowResize(0, 0);
    EXPECT_EQ(CEGUI::System::getSingleton().getRenderer()->getDisplaySize(), CEGUI::Sizef(1, 1));
    gui_->Draw();
    EXPECT_EQ(TextureSizeOnUnit0(), glm::ivec2(1, 1));
    // After the one-pixel state a normal size must take effect again, and none of the steps may
    // have left a GL error.
    gui_->OnWindowResize(160, 100);
    EXPECT_EQ(CEGUI::System::getSingleton().getRenderer()->getDisplaySize(), CEGUI::Sizef(160, 100));
    EXPECT_EQ(qor::GetError(), "");
}

TEST_F(GuiSystemTest, MissingSchemeFailsCleanlyAndARetryStarts) {
    const std::string missing = std::string(NEVO_ASSET_DIR) + "no-skin-here/";
    EXPECT_FALSE(gui_->Initialize(missing, window_));
    // The expected fragment stops after "File: ", so the test does not depend on the source
    // location that follows it in the message.
    EXPECT_TRUE(Logged("NEVO Gui Control", "Invalid resource path specified for NEVO.\nScheme files 'DarkNevo.scheme' "
                                           "cannot be found in directory " + missing + "\n\nFile: "))
        << LogText();
    // A failed start must take the toolkit's system down again, otherwise the retry below would
    // find one already running.
    EXPECT_EQ(CEGUI::System::getSingletonPtr(), nullptr);
    CEGUI::Logger* logger = CEGUI::Logger::getSingletonPtr();
    ASSERT_NE(logger, nullptr);
    // The toolkit creates a DefaultLogger when no logger exists. The null cast shows that the
    // surviving logger is of another class, and the retry must go on using this same object.
    EXPECT_EQ(dynamic_cast<CEGUI::DefaultLogger*>(logger), nullptr);
    EXPECT_EQ(gui_->GetContext(), nullptr);
    // Input arriving now goes nowhere.
    window_->OverrideContentScaling({2.0f, 2.0f});
    gui_->OnMouseMove(1.0, 1.0);

    ASSERT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
    EXPECT_EQ(CEGUI::Logger::getSingletonPtr(), logger);
    ASSERT_NE(gui_->GetRoot(), nullptr);
    // The 320 x 200 window at the scale of 2 gives 160 x 100, so the scale set while no system was
    // running is picked up by the next start.
    EXPECT_EQ(CEGUI::System::getSingleton().getRenderer()->getDisplaySize(), CEGUI::Sizef(160, 100));
    EXPECT_EQ(qor::GetError(), "");
}

// A skin whose font file was never fetched (or came empty) is reported by that file's name in one line,
// before the toolkit reads the scheme; a start with the whole skin then succeeds.
TEST_F(GuiSystemTest, MissingFontFileIsNamedInOneLineAndARetryStarts) {
    struct Case {
        const char* name;
        const char* font;
        bool empty;  // left in place, empty; else removed
    };
    const Case cases[] = {
        {"regular-missing", "InriaSans-Regular.ttf", false},
        {"bold-missing", "InriaSans-Bold.ttf", false},
        {"regular-empty", "InriaSans-Regular.ttf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinCopy skin(std::string("font-") + c.name);
        skin.Remove(c.font);
        // Opening the stream and letting it go at once creates an empty file in place of the
        // removed one.
        if (c.empty) std::ofstream(skin.Path() + c.font);
        // The log is shared by all cases, so earlier messages are dropped to let the comparison
        // below see this start alone.
        log_->Messages().clear();
        EXPECT_FALSE(gui_->Initialize(skin.Path(), window_));
        // The whole list is compared, not searched for a fragment, so an additional error line
        // would fail the test too.
        std::vector<std::string> errors;
        for (const auto& entry : log_->Messages()) {
            if (entry.type >= ulog::Type::Error) errors.push_back(entry.caller + ": " + entry.message);
        }
        EXPECT_EQ(errors, std::vector<std::string>{"NEVO Gui Control: The GUI skin's font file " + std::string(c.font) +
                                                   " is missing or empty in " + skin.Path() +
                                                   " (scripts/install-deps.sh fetches the skin's fonts)."})
            << LogText();
        EXPECT_EQ(CEGUI::System::getSingletonPtr(), nullptr);
    }
    EXPECT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
}

TEST_F(GuiSystemTest, SkinWithoutTheDefaultFontFailsWithoutThrowing) {
    SkinCopy skin("no-default-font");
    // In this regex syntax a dot does not match a line end, so exactly the lines that mention the
    // font are cut from the scheme and the rest stays intact.
    skin.Rewrite("DarkNevo.scheme", std::regex(".*InriaSans-9-Normal.*\n"), "");
    // Starts as true so that the check for false passes only if Initialize really returned it; an
    // exception would leave the value unchanged.
    bool started = true;
    EXPECT_NO_THROW(started = gui_->Initialize(skin.Path(), window_));
    EXPECT_FALSE(started);
    EXPECT_TRUE(Logged("daxo::GuiSystem::Initialize", "InriaSans-9-Normal")) << LogText();
    EXPECT_EQ(CEGUI::System::getSingletonPtr(), nullptr);
    EXPECT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
}

TEST_F(GuiSystemTest, WindowEventsReachTheToolkit) {
    ASSERT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
    CEGUI::Window* button = Add("DarkNevo/PushButton", "Press", 10, 10, 100, 30);
    int clicks = 0;
    button->subscribeEvent(CEGUI::PushButton::EventClicked, [&](const CEGUI::EventArgs&) {
        ++clicks;
        return true;
    });
    // Press and release carry no position, so the pointer has to be moved over the button first.
    gui_->OnMouseMove(50.0, 20.0);
    gui_->OnMouseDown(0, 0);
    gui_->OnMouseUp(0, 0);
    EXPECT_EQ(clicks, 1);
    // Button 1 is the right one; its press and release must not count as a click.
    gui_->OnMouseDown(1, 0);
    gui_->OnMouseUp(1, 0);
    EXPECT_EQ(clicks, 1);
    // A second start-up of a running system is refused and leaves it running.
    EXPECT_FALSE(gui_->Initialize(ResourceDirectory(), window_));
    EXPECT_NE(CEGUI::System::getSingletonPtr(), nullptr);
    // The pointer was not moved again, so this click reaches the button only if the refused start
    // left both the widgets and the pointer position alone.
    gui_->OnMouseDown(0, 0);
    gui_->OnMouseUp(0, 0);
    EXPECT_EQ(clicks, 2);
}


TEST_F(GuiSystemTest, InputIsUsedOverWidgetsAndPressAndReleaseStayTogether) {
    ASSERT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
    Add("DarkNevo/PushButton", "Press", 10, 10, 100, 30);
    Add("DarkNevo/Panel", "", 10, 50, 100, 30);
    // This window covers the third test point but lets the mouse through, so input there must
    // count as unused although a window lies under it.
    Add("DefaultWindow", "", 150, 10, 100, 100)->setMousePassThroughEnabled(true);
    struct Case {
        const char* name;
        glm::dvec2 at;
        bool used;
    };
    const Case cases[] = {
        {"push button", {50, 20}, true},
        {"panel", {50, 60}, true},
        {"window that lets the mouse pass", {200, 60}, false},
        {"bare root", {290, 180}, false},
    };
    const glm::dvec2 bareRoot(290, 180);
    const glm::dvec2 button(50, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The move comes first because the wheel and button calls act at the last pointer
        // position.
        EXPECT_EQ(gui_->HandleMouseMove(c.at.x, c.at.y), c.used);
        EXPECT_EQ(gui_->HandleMouseWheel(0.0, 1.0), c.used);
        EXPECT_EQ(gui_->HandleMouseDown(0, 0), c.used);
        // Released elsewhere, the release goes where the press went.
        const glm::dvec2 elsewhere = c.used ? bareRoot : button;
        // The pointer crosses to the other side while the button is held: a press on a widget is
        // released over the bare root, and a press outside is released over the push button. The
        // release must still report what the press did.
        gui_->HandleMouseMove(elsewhere.x, elsewhere.y);
        EXPECT_EQ(gui_->HandleMouseUp(0, 0), c.used);
    }
    // A release whose press nobody saw is not the GUI's.
    gui_->HandleMouseMove(button.x, button.y);
    // The pointer is over the push button, but button 1 was never pressed, so position alone must
    // not make the release the GUI's.
    EXPECT_FALSE(gui_->HandleMouseUp(1, 0));
}

TEST_F(GuiSystemTest, KeysAreUsedByAFocusedFieldUntilAClickOutsideTheWidgets) {
    ASSERT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
    Add("DarkNevo/Editbox", "", 10, 10, 150, 24)->activate();
    struct Case {
        const char* name;
        int key;
        bool used;
    };
    // A focused field takes letters and also Tab, while function keys stay free for the host even
    // though the field has the focus.
    const Case cases[] = {{"letter", 65, true}, {"Tab", 258, true}, {"F1", 290, false}, {"F11", 300, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gui_->HandleKeyDown(c.key, 0, false), c.used);
        EXPECT_EQ(gui_->HandleKeyUp(c.key, 0), c.used);
    }
    // A right click outside the widgets leaves the field its keys; a left one takes them away.
    gui_->HandleMouseMove(290.0, 180.0);
    gui_->HandleMouseDown(1, 0);
    gui_->HandleMouseUp(1, 0);
    EXPECT_TRUE(gui_->HandleKeyDown(65, 0, false));
    gui_->HandleMouseDown(0, 0);
    gui_->HandleMouseUp(0, 0);
    EXPECT_FALSE(gui_->HandleKeyDown(65, 0, false));
    EXPECT_FALSE(gui_->IsTextFieldFocused());
}

// A click between a key's press and its release moves the keyboard; the release still goes where the
// press went, so the views and the host never see a release without its press, nor miss one.
TEST_F(GuiSystemTest, KeyReleaseGoesWhereItsPressWentAfterTheFocusMoved) {
    ASSERT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
    Add("DarkNevo/Editbox", "", 10, 10, 150, 24);
    const glm::dvec2 field(50, 20);
    const glm::dvec2 view(290, 180);
    // The move decides what the click hits: a click on the field gives it the keyboard, and one on
    // the empty view takes the keyboard away.
    const auto clickAt = [this](glm::dvec2 at) {
        gui_->HandleMouseMove(at.x, at.y);
        gui_->HandleMouseDown(0, 0);
        gui_->HandleMouseUp(0, 0);
    };
    struct Case {
        const char* name;
        int key;
        bool pressedInField;
    };
    const Case cases[] = {
        {"letter typed into the field, released after a click into a view", 65, true},
        {"Shift pressed in a view, released after a click into the field", 340, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickAt(c.pressedInField ? field : view);
        // Both focus checks are assertions because the case means nothing unless the focus really
        // moves between press and release.
        ASSERT_EQ(gui_->IsTextFieldFocused(), c.pressedInField);
        EXPECT_EQ(gui_->HandleKeyDown(c.key, 0, false), c.pressedInField);
        clickAt(c.pressedInField ? view : field);
        ASSERT_EQ(gui_->IsTextFieldFocused(), !c.pressedInField);
        // A repeat of the held key does not move its release either.
        gui_->HandleKeyDown(c.key, 0, true);
        // For the letter, the press went to the field, so the release is reported as used although
        // the field has lost the focus. For Shift it is the other way round.
        EXPECT_EQ(gui_->HandleKeyUp(c.key, 0), c.pressedInField);
    }
}

TEST_F(GuiSystemTest, TextFieldFocusIsReportedOnlyForEditableFields) {
    ASSERT_TRUE(gui_->Initialize(ResourceDirectory(), window_)) << LogText();
    struct Case {
        const char* name;
        // Builds the widget and gives the keyboard focus to the part of it that would take keys.
        std::function<void(CEGUI::Window*)> focus;
        const char* type;
        bool expected;
    };
    const auto activate = [](CEGUI::Window* w) { w->activate(); };
    // The order inside each lambda matters: the disabled box is active first and disabled
    // afterwards, so being active is not enough. The spinner and the combo box hold their text in
    // an inner edit box, and it is that child which receives the focus.
    const Case cases[] = {
        {"edit box", activate, "DarkNevo/Editbox", true},
        {"read-only edit box", [](CEGUI::Window* w) { static_cast<CEGUI::Editbox*>(w)->setReadOnly(true); w->activate(); },
         "DarkNevo/Editbox", false},
        {"disabled edit box", [](CEGUI::Window* w) { w->activate(); w->setEnabled(false); }, "DarkNevo/Editbox", false},
        {"edit box that lost the focus", [](CEGUI::Window* w) { w->activate(); w->deactivate(); }, "DarkNevo/Editbox",
         false},
        {"spinner's text", [](CEGUI::Window* w) { w->getChild(CEGUI::Spinner::EditboxName)->activate(); },
         "DarkNevo/Spinner", true},
        {"combo box's text", [](CEGUI::Window* w) { static_cast<CEGUI::Combobox*>(w)->getEditbox()->activate(); },
         "DarkNevo/Combobox", true},
        {"push button", activate, "DarkNevo/PushButton", false},
    };
    EXPECT_FALSE(gui_->IsTextFieldFocused());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEGUI::Window* widget = Add(c.type, "", 10, 10, 150, 24);
        c.focus(widget);
        EXPECT_EQ(gui_->IsTextFieldFocused(), c.expected);
        CEGUI::WindowManager::getSingleton().destroyWindow(widget);
        // No update runs in this loop, so the pool is emptied by hand. Each case then starts
        // without the previous widget, and the focus query must cope with its absence.
        CEGUI::WindowManager::getSingleton().cleanDeadPool();
    }
    EXPECT_FALSE(gui_->IsTextFieldFocused());
}

}  // namespace
}  // namespace daxo::testing
