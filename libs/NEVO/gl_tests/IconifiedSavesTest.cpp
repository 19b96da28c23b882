// A minimised window neither updates nor draws, and the engine keeps waiting for events meanwhile, yet
// what changed is still written: the window's place and the general options at the next frame, the view
// layout once it has rested. A session that ends while the window is minimised loses none of it.

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "../tests/SteppedClock.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/Resource.h"
#include "NEVO/WindowManager.h"
#include "NEVO/internal/PendingSaves.h"
#include "SaveCounter.h"
#include "StartedFrameworkTest.h"
#include "X11WindowState.h"

namespace nevo::test {
namespace {

// A little longer than the rest a change needs before it is written.
constexpr double REST = std::chrono::duration<double>(internal::SAVE_SETTLE_TIME).count() + 0.1;

// Counts the frames that reach the updates: the frames that may draw.
class FrameCountingResource : public Resource {
public:
    FrameCountingResource() : Resource("frames", "FrameCountingResource") {}
    std::shared_ptr<Gadget> CreateGadget() override { return std::make_shared<Gadget>(this); }
    void Update(float) override { ++updates; }
    int updates = 0;
};

class IconifiedSavesTest : public StartedFrameworkTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartedFrameworkTest::SetUp());
        AddResource(frames);
    }
    void TearDown() override
    {
        if (window) SetWindowIconified(window->GetWindowPtr(), false);
        StartedFrameworkTest::TearDown();
    }
    // Frames until everything changed so far is written, then forgets the writes.
    void Settle()
    {
        for (int frame = 0; frame < 3; ++frame) {
            clock.Step(REST);
            Update();
        }
        saves.Clear();
    }

    testing::SteppedClock clock;
    SaveCounter saves;
    std::shared_ptr<FrameCountingResource> frames = std::make_shared<FrameCountingResource>();
};

TEST_F(IconifiedSavesTest, ChangesMadeJustBeforeMinimisingAreWrittenWhileMinimised)
{
    struct Change {
        const char* what;
        const char* file;
        std::function<void()> make;
        // Written once it has rested rather than at the next frame.
        bool rests;
    };
    const Change changes[] = {
        {"the window moved", "window.bin", [&] { glfwSetWindowPos(window->GetWindowPtr(), 41, 37); }, false},
        {"a general option", "options.bin",
         [] { Engine::GetInstance()->GetGeneralOptions()->SetMouseSensitivity(2.5f); }, false},
        {"the view's far plane", "viewareas.bin", [] { View()->SetFar(321.0f); }, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Settle();
        const int updates = frames->updates;
        change.make();
        SetWindowIconified(window->GetWindowPtr(), true);
        Update();
        ASSERT_TRUE(window->IsIconified());
        EXPECT_EQ(saves.Of(change.file), change.rests ? 0 : 1);
        clock.Step(REST);
        Update();
        EXPECT_EQ(saves.Of(change.file), 1) << "written while minimised";
        EXPECT_EQ(frames->updates, updates) << "a minimised window neither updates nor draws";
        EXPECT_TRUE(Engine::GetInstance()->IsIdle()) << "and the engine waits for events";

        SetWindowIconified(window->GetWindowPtr(), false);
        Update();
        EXPECT_FALSE(window->IsIconified());
        EXPECT_EQ(frames->updates, updates + 1) << "restored, frames run again";
        EXPECT_EQ(saves.Of(change.file), 1) << "nothing left to write";
    }
    const glm::ivec2 position = window->GetPosition();
    EXPECT_EQ(position, glm::ivec2(41, 37)) << "the test display moved the window";
}

// Some systems report a minimised window as 0 x 0, or any size: "window.bin" keeps the size the window is
// restored to, also when it is written meanwhile.
TEST_F(IconifiedSavesTest, ASizeReportedWhileMinimisedIsNotStored)
{
    Settle();
    int width = 0, height = 0;
    glfwGetWindowSize(window->GetWindowPtr(), &width, &height);
    SetWindowIconified(window->GetWindowPtr(), true);
    Update();
    ASSERT_TRUE(window->IsIconified());
    glfwSetWindowSize(window->GetWindowPtr(), 120, 60);
    // Moved too, so that the record is written while minimised.
    glfwSetWindowPos(window->GetWindowPtr(), 43, 39);
    for (int frame = 0; frame < 3; ++frame) {
        glfwWaitEventsTimeout(0.05);
        Update();
    }
    int reported = 0;
    glfwGetWindowSize(window->GetWindowPtr(), &reported, nullptr);
    ASSERT_EQ(reported, 120) << "the test display did not resize the window";
    ASSERT_EQ(saves.Of("window.bin"), 1);

    std::ifstream file(StatePath("window.bin"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    WindowManager::WindowRecord stored;
    ASSERT_EQ(bytes.size(), sizeof(std::int32_t) + sizeof stored);
    std::memcpy(&stored, bytes.data() + sizeof(std::int32_t), sizeof stored);
    EXPECT_EQ(stored.x, 43);
    EXPECT_EQ(stored.width, width);
    EXPECT_EQ(stored.height, height);
    glfwSetWindowSize(window->GetWindowPtr(), width, height);
}

}  // namespace
}  // namespace nevo::test
