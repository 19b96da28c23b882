/*
 * Drives Window through real GLFW windows and contexts and observes what it reports. Observers
 * append a line per event to one shared journal, so a single comparison covers content, recipients
 * and order. Events come from the window system while polling, from direct calls of the handlers
 * installed with GLFW, from EmitEvent, or from a scale override. Size changes made by the window
 * system arrive late, so the tests wait for them in bounded loops.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "GlTestSupport.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/Window.h"

using namespace gl;

namespace qor::testing {
namespace {

// Writes every event it receives, prefixed with its name, into a shared journal.
class JournalObserver : public WindowEventObserver {
public:
    // Keeps a reference, so the journal must outlive the observer. Several observers may share one
    // journal, told apart by the name.
    JournalObserver(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}

    void OnWindowResize(int width, int height) override {
        Write("resize " + std::to_string(width) + "x" + std::to_string(height));
    }
    void OnKeyDown(int key, int mods, bool repeat) override {
        Write("down " + std::to_string(key) + " " + std::to_string(mods) + (repeat ? " repeat" : ""));
    }
    void OnKeyUp(int key, int mods) override { Write("up " + std::to_string(key) + " " + std::to_string(mods)); }
    void OnCharacter(char character) override {
        // The cast matters where char is signed: 0xE9 would otherwise print as -23 instead of 233.
        Write("char " + std::to_string(static_cast<unsigned char>(character)));
    }
    void OnContentScale(float x, float y) override {
        // std::to_string prints six decimals, so the first four characters of 1.5 give "1.50". A
        // scale of 10 or more would lose a decimal.
        Write("scale " + std::to_string(x).substr(0, 4) + "," + std::to_string(y).substr(0, 4));
    }
    void OnMouseMove(double x, double y) override {
        Write("move " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)));
    }

private:
    void Write(const std::string& text) { journal_.push_back(name_ + ": " + text); }

    std::string name_;
    std::vector<std::string>& journal_;
};

class WindowTest : public GlTest {
protected:
    // The base set-up runs before the window is opened, and TearDown mirrors this by closing the
    // window before the base cleans up.
    void SetUp() override {
        GlTest::SetUp();
        window_ = std::make_unique<Window>(SmallHiddenWindow());
    }
    void TearDown() override {
        window_.reset();
        GlTest::TearDown();
    }

    // Polls until the journal has grown to the count, or gives up after about two seconds.
    void PollUntil(std::size_t count) {
        // 40 waits of 0.05 seconds make up the two seconds. A wait ends early on any event, so
        // unrelated events shorten the total. Giving up is not reported, so the caller must check
        // the journal's size itself.
        for (int i = 0; i < 40 && journal_.size() < count; ++i) {
            glfwWaitEventsTimeout(0.05);
            window_->PollEvents();
        }
    }

    std::vector<std::string> journal_;
    std::unique_ptr<Window> window_;
};

TEST_F(WindowTest, OpensWithTheNewestCoreContextTheDriverGives) {
    ASSERT_NE(window_->GetWindowPtr(), nullptr);
    window_->SetContextConditional();
    EXPECT_EQ(glfwGetCurrentContext(), window_->GetWindowPtr());
    const utils::Version version = GetCurrentOpenGlVersion();
    EXPECT_FALSE(version < utils::Version(3, 3, 0)) << version.ToString();
    EXPECT_NE(GetOpenGlVersion().find(std::to_string(version.major) + "." + std::to_string(version.minor)), std::string::npos)
        << GetOpenGlVersion();
    EXPECT_FALSE(GetOpenGlVendor().empty());
    // Mesa's software renderer stops at 4.5: the 4.6 request is refused and the window opens with 4.5.
    if (GetOpenGlRenderer().find("llvmpipe") != std::string::npos) {
        EXPECT_EQ(version, utils::Version(4, 5, 0));
    }
    if (version < utils::Version(4, 6, 0)) {
        EXPECT_TRUE(Logged("qor::Window::Window", {"4.6", "not available", version.ToString().substr(0, 3)})) << LogText();
    }
    EXPECT_EQ(window_->GetResolution(), glm::uvec2(64, 64));
    EXPECT_EQ(window_->GetUnscaledResolution(), glm::uvec2(64, 64));
    EXPECT_EQ(window_->GetWidth(), 64u);
    EXPECT_GT(window_->GetContentScaling().x, 0.0f);
    EXPECT_FALSE(window_->ShouldClose());
    EXPECT_FALSE(window_->IsFullscreen());
    EXPECT_FALSE(window_->IsContextShared());
    window_->UnsetContextConditional();
    EXPECT_EQ(glfwGetCurrentContext(), nullptr);
    SharedWindow();
}

TEST_F(WindowTest, PendingErrorIsNamedOnceAndThenCleared) {
    SharedWindow();
    // An error left over from earlier calls would be returned in place of the one provoked below,
    // so the flag must start empty.
    EXPECT_EQ(GetError(), "");
    glEnable(GL_TEXTURE_2D);  // gone from the core profile
    EXPECT_EQ(GetError(), "GL_INVALID_ENUM");
    EXPECT_EQ(GetError(), "");
    glUseProgram(0xFFFFFF);  // names no program
    EXPECT_EQ(GetError(), "GL_INVALID_VALUE");
}

TEST_F(WindowTest, DefaultParametersOpenAWindow) {
    Window::InitParameters parameters;
    parameters.hidden = true;
    Window window(parameters);
    ASSERT_NE(window.GetWindowPtr(), nullptr);
    EXPECT_EQ(window.GetUnscaledResolution(), glm::uvec2(640, 480));
    EXPECT_EQ(GetError(), "");
    SharedWindow();
}

TEST_F(WindowTest, SharedContextSeesTheObjectsOfTheOther) {
    window_->SetContextConditional();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; the first bind creates the object. Without it
    // glIsTexture would return false in either context.
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    {
        Window second(SmallHiddenWindow(), window_.get());
        EXPECT_TRUE(second.IsContextShared());
        second.SetContextConditional();
        EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    }
    // The second window and its context are gone, so the first must be current again for the
    // delete to reach GL.
    window_->SetContextConditional();
    glDeleteTextures(1, &texture);
    SharedWindow();
}

TEST_F(WindowTest, ObserversReceiveResizeAndKeyEventsInRegistrationOrder) {
    JournalObserver first("first", journal_);
    JournalObserver second("second", journal_);
    JournalObserver mouseOnly("mouse", journal_);
    window_->ObserverRegister(&first, WindowEventObserver::AllEvents);
    window_->ObserverRegister(&second);
    window_->ObserverRegister(&mouseOnly, WindowEventObserver::MouseEvents);

    // A real resize travels through the X server and arrives while polling.
    glfwSetWindowSize(window_->GetWindowPtr(), 80, 72);
    // Two entries, one from each observer that takes window events; the mouse observer stays
    // silent.
    PollUntil(2);
    ASSERT_GE(journal_.size(), 2u);
    EXPECT_EQ(journal_[0], "first: resize 80x72");
    EXPECT_EQ(journal_[1], "second: resize 80x72");
    journal_.clear();

    // Keys go through the same handler GLFW calls when it polls a key press.
    const GLFWkeyfun keyHandler = glfwSetKeyCallback(window_->GetWindowPtr(), nullptr);
    // GLFW has no getter for callbacks, only a setter that returns the previous one. The handler
    // is therefore taken out and put straight back.
    glfwSetKeyCallback(window_->GetWindowPtr(), keyHandler);
    ASSERT_NE(keyHandler, nullptr);
    // Key A is 65 and the control modifier 2, hence "down 65 2". The scancode 38 does not appear
    // in the journal.
    keyHandler(window_->GetWindowPtr(), GLFW_KEY_A, 38, GLFW_PRESS, GLFW_MOD_CONTROL);
    keyHandler(window_->GetWindowPtr(), GLFW_KEY_A, 38, GLFW_REPEAT, GLFW_MOD_CONTROL);
    keyHandler(window_->GetWindowPtr(), GLFW_KEY_A, 38, GLFW_RELEASE, 0);
    const std::vector<std::string> expected = {
        "first: down 65 2",        "second: down 65 2",        "first: down 65 2 repeat",
        "second: down 65 2 repeat", "first: up 65 0",           "second: up 65 0",
    };
    EXPECT_EQ(journal_, expected);
    journal_.clear();

    // Characters arrive as Latin-1 bytes; wider ones are not delivered.
    const GLFWcharfun charHandler = glfwSetCharCallback(window_->GetWindowPtr(), nullptr);
    glfwSetCharCallback(window_->GetWindowPtr(), charHandler);
    // 0xE9 is 233 and fits one byte; 0x263A is above 255 and must leave no entry.
    charHandler(window_->GetWindowPtr(), 0xE9);
    charHandler(window_->GetWindowPtr(), 0x263A);
    EXPECT_EQ(journal_, (std::vector<std::string>{"first: char 233", "second: char 233"}));
    journal_.clear();

    // A removed observer hears nothing more; one that re-registers keeps its place.
    window_->ObserverRemove(&first);
    // This observer was registered before the mouse one. Appending it anew would reverse the order
    // expected below.
    window_->ObserverRegister(&second, WindowEventObserver::AllEvents);
    const GLFWcursorposfun moveHandler = glfwSetCursorPosCallback(window_->GetWindowPtr(), nullptr);
    glfwSetCursorPosCallback(window_->GetWindowPtr(), moveHandler);
    moveHandler(window_->GetWindowPtr(), 3.0, 4.0);
    EXPECT_EQ(journal_, (std::vector<std::string>{"second: move 3,4", "mouse: move 3,4"}));
}

// Removes another observer from inside its handler, as a GUI closing a panel might.
class RemovingObserver : public WindowEventObserver {
public:
    RemovingObserver(Window& window, WindowEventObserver& victim) : window_(window), victim_(victim) {}
    // Runs while the window is still delivering the event, so the delivery has to cope with its
    // observers changing midway.
    void OnKeyUp(int, int) override { window_.ObserverRemove(&victim_); }

private:
    Window& window_;
    WindowEventObserver& victim_;
};

TEST_F(WindowTest, ObserverRemovedDuringAnEventIsNotCalledForIt) {
    JournalObserver victim("victim", journal_);
    RemovingObserver remover(*window_, victim);
    // The remover must come first: delivery follows registration order, so the victim is still
    // waiting for its turn when it is removed. A delivery that walked a plain copy of the list
    // would call it all the same.
    window_->ObserverRegister(&remover);
    window_->ObserverRegister(&victim);
    const GLFWkeyfun keyHandler = glfwSetKeyCallback(window_->GetWindowPtr(), nullptr);
    glfwSetKeyCallback(window_->GetWindowPtr(), keyHandler);
    keyHandler(window_->GetWindowPtr(), GLFW_KEY_B, 0, GLFW_RELEASE, 0);
    EXPECT_TRUE(journal_.empty());
}

TEST_F(WindowTest, OverriddenContentScaleIsReportedAndAnnounced) {
    JournalObserver observer("o", journal_);
    JournalObserver keysOnly("keys", journal_);
    window_->ObserverRegister(&observer);
    window_->ObserverRegister(&keysOnly, WindowEventObserver::KeyEvents);
    const glm::vec2 platform = window_->GetContentScaling();

    window_->OverrideContentScaling({2.0f, 1.5f});
    EXPECT_EQ(window_->GetContentScaling(), glm::vec2(2.0f, 1.5f));
    EXPECT_EQ(journal_, std::vector<std::string>{"o: scale 2.00,1.50"});

    // Anything not positive and finite in both components gives the platform's scale back.
    const glm::vec2 unusable[] = {{0.0f, 0.0f}, {2.0f, 0.0f}, {-1.0f, 2.0f}, {INFINITY, 1.0f}, {NAN, 1.0f}};
    for (const glm::vec2& scale : unusable) {
        // Starts each round with an override in force, so that the return to the platform's scale
        // does not rest on the previous round. Clearing the journal drops this announcement and
        // leaves one entry to count.
        window_->OverrideContentScaling({3.0f, 3.0f});
        journal_.clear();
        window_->OverrideContentScaling(scale);
        EXPECT_EQ(window_->GetContentScaling(), platform);
        ASSERT_EQ(journal_.size(), 1u);
    }
}

TEST_F(WindowTest, WindowedModeMovesAndResizesAndRefusesEmptySizes) {
    window_->SetWindowedMode(100, 90, 30, 40);
    // The window system may apply the new size after the call has returned, so reading it just
    // once could still show the old one.
    for (int i = 0; i < 40 && window_->GetUnscaledResolution() != glm::uvec2(100, 90); ++i) {
        glfwWaitEventsTimeout(0.05);
    }
    EXPECT_EQ(window_->GetUnscaledResolution(), glm::uvec2(100, 90));
    window_->SetWindowedMode(0, 90, 30, 40);
    EXPECT_TRUE(Logged("qor::Window::SetWindowedMode", {"not positive"}));
    EXPECT_EQ(window_->GetUnscaledResolution(), glm::uvec2(100, 90));
}

TEST_F(WindowTest, WaitingDeliversTheWindowsEventsAndOddTimeoutsOnlyPoll) {
    window_->SetWindowedMode(110, 70, 30, 40);
    for (int i = 0; i < 40 && window_->GetUnscaledResolution() != glm::uvec2(110, 70); ++i) {
        // Waits through the window itself, so the loop ends early only if WaitEvents really
        // processes the resize.
        window_->WaitEvents(0.05);
    }
    EXPECT_EQ(window_->GetUnscaledResolution(), glm::uvec2(110, 70));
    // A timeout that is not a positive, finite number of seconds neither blocks nor upsets the library.
    for (double timeout : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        // glfwWaitEventsTimeout reports an invalid value for negative, NaN and infinite timeouts,
        // so these must not be handed to it as they are.
        window_->WaitEvents(timeout);
    }
    EXPECT_FALSE(Logged("GLFW", {""}));
}

TEST_F(WindowTest, MonitorWorkAreasAreKnownWithoutAWindow) {
    // Closes the fixture's window first, as the static call below must not depend on a Window
    // object.
    window_.reset();
    const std::vector<ScreenRect> areas = Window::GetMonitorWorkAreas();
    ASSERT_FALSE(areas.empty());
    EXPECT_GT(areas.front().size.x, 0);
    EXPECT_GT(areas.front().size.y, 0);
}

TEST_F(WindowTest, EmittedEventsFollowGroupMasksAndRegistrationOrder) {
    JournalObserver first("first", journal_);
    JournalObserver keysOnly("keys", journal_);
    JournalObserver last("last", journal_);
    window_->ObserverRegister(&first);
    window_->ObserverRegister(&keysOnly, WindowEventObserver::KeyEvents);
    window_->ObserverRegister(&last);
    window_->EmitEvent(WindowEventObserver::WindowEvents, [](WindowEventObserver& o) { o.OnWindowResize(30, 20); });
    window_->EmitEvent(WindowEventObserver::KeyEvents, [](WindowEventObserver& o) { o.OnKeyDown(65, 4, true); });
    // An empty callable is passed here. It must be skipped, not called, and adds nothing to the
    // journal.
    window_->EmitEvent(WindowEventObserver::MouseEvents, {});
    EXPECT_EQ(journal_, (std::vector<std::string>{"first: resize 30x20", "last: resize 30x20", "first: down 65 4 repeat",
                                                  "keys: down 65 4 repeat", "last: down 65 4 repeat"}));
}

}  // namespace
}  // namespace qor::testing
