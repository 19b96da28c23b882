// Settings written once they rest: each change restarts its owner's wait, owners wait apart, and a drag's
// end or the exit writes everything still pending, each owner once, with its newest values. Each write is
// recorded with the time it ran, so a save that comes too early fails as well as one that never comes.

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/internal/PendingSaves.h"
#include "SteppedClock.h"

namespace nevo {
namespace {

// What a test does at a time (seconds from the start): "mark a1" marks owner a with a save that writes
// "a1"; "settle" writes what rested; "all" writes everything; "now a" writes a's change; "drop a" forgets it.
struct Step {
    double at;
    std::string action;
};

struct Case {
    const char* what;
    std::vector<Step> steps;
    // The saves in the order they ran, each as "<values>@<milliseconds from the start>" and a space.
    std::string written;
};

const Case cases[] = {
    {"a change is written once it has rested half a second, and only once",
     {{0.0, "mark a1"}, {0.0, "settle"}, {0.49, "settle"}, {0.5, "settle"}, {2.0, "settle"}},
     "a1@500 "},
    {"every change restarts the wait; the newest values are written",
     {{0.0, "mark a1"}, {0.4, "mark a2"}, {0.6, "settle"}, {0.89, "settle"}, {0.9, "settle"}},
     "a2@900 "},
    {"owners wait apart",
     {{0.0, "mark a1"}, {0.3, "mark b1"}, {0.5, "settle"}, {0.79, "settle"}, {0.8, "settle"}},
     "a1@500 b1@800 "},
    {"a drag's end or the exit writes everything at once, each owner once",
     {{0.0, "mark a1"}, {0.1, "mark b1"}, {0.1, "mark a2"}, {0.2, "all"}, {0.3, "all"}, {5.0, "settle"}},
     "a2@200 b1@200 "},
    {"writing one owner now leaves the others waiting",
     {{0.0, "mark a1"}, {0.0, "mark b1"}, {0.1, "now a"}, {0.2, "now a"}, {0.2, "settle"}, {0.5, "settle"}},
     "a1@100 b1@500 "},
    {"a dropped change is never written",
     {{0.0, "mark a1"}, {0.1, "drop a"}, {1.0, "settle"}, {1.0, "all"}},
     ""},
    {"a change after a write waits again",
     {{0.0, "mark a1"}, {0.1, "all"}, {0.2, "mark a2"}, {0.5, "settle"}, {0.7, "settle"}},
     "a1@100 a2@700 "},
};

TEST(PendingSavesTest, ChangesAreWrittenOnceTheyRest) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SteppedClock clock;
        const internal::FrameClock::time_point start = internal::FrameClockNow();
        const int a = 0, b = 0;
        const auto ownerOf = [&](char name) -> const void* { return name == 'a' ? &a : &b; };
        std::string written;
        // The engine's clock as the save runs, not the step's time: a save run late or early shows.
        const auto record = [&written, start](const std::string& values) {
            const auto elapsed = std::chrono::round<std::chrono::milliseconds>(internal::FrameClockNow() - start);
            written += values + "@" + std::to_string(elapsed.count()) + " ";
        };
        double time = 0.0;
        for (const Step& step : c.steps) {
            clock.Step(step.at - time);
            time = step.at;
            std::istringstream words(step.action);
            std::string verb, subject;
            words >> verb >> subject;
            if (verb == "mark") {
                internal::MarkSavePending(ownerOf(subject[0]), [&record, subject] { record(subject); });
            } else if (verb == "settle") {
                internal::SaveSettled();
            } else if (verb == "all") {
                internal::SaveAllPending();
            } else if (verb == "now") {
                internal::SavePendingNowFor(ownerOf(subject[0]));
            } else if (verb == "drop") {
                internal::DropPendingSave(ownerOf(subject[0]));
            } else {
                FAIL() << "unknown action " << step.action;
            }
        }
        EXPECT_EQ(written, c.written);
        internal::DropPendingSave(&a);
        internal::DropPendingSave(&b);
    }
}

// A save may mark a change of its own (a layout written while a gadget reacts): that change waits for its
// own rest instead of being lost or written in the same sweep.
TEST(PendingSavesTest, AChangeMarkedWhileSavingWaitsForItsOwnRest) {
    testing::SteppedClock clock;
    const int a = 0, b = 0;
    std::string written;
    internal::MarkSavePending(&a, [&] {
        written += "a ";
        internal::MarkSavePending(&b, [&written] { written += "b "; });
    });
    internal::SaveAllPending();
    EXPECT_EQ(written, "a ");
    EXPECT_TRUE(internal::IsSavePending(&b));
    clock.Step(0.5);
    internal::SaveSettled();
    EXPECT_EQ(written, "a b ");
    EXPECT_FALSE(internal::IsSavePending(&a));
    EXPECT_FALSE(internal::IsSavePending(&b));
}

}  // namespace
}  // namespace nevo
