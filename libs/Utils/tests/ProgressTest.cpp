/*
 * Checks the process-wide progress value: when it may change, how it is kept between 0 and 1, and
 * who is told. Reset switches reporting on or off, Set and Add move the value, and subscribers are
 * called after each of these. Since value and subscribers outlive a test, the fixture clears both
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "LogTestSupport.h"
#include "Utils/Progress.h"

namespace {

class ProgressTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Subscribers go first because Reset notifies them, and their callbacks refer to local
        // variables of a test body that has already ended.
        uprogress::UnSubscribeAll();
        uprogress::Reset(false);
    }
};

TEST_F(ProgressTest, DisabledReportingWarnsAndKeepsTheValue) {
    uprogress::Reset(false);
    utils::testing::ScopedLogCapture capture;
    uprogress::Set(0.5f);
    uprogress::Add(0.5f);
    EXPECT_EQ(uprogress::Get(), 0.0f);
    ASSERT_EQ(capture.Messages().size(), 2u);
    EXPECT_EQ(capture.Messages()[0].type, utils::LogEntry::Warning);
    EXPECT_EQ(capture.Messages()[0].message, "Setting percentage that was not enabled.");
    EXPECT_EQ(capture.Messages()[0].caller, "");
}

TEST_F(ProgressTest, ValuesAreClampedToUnitRange) {
    struct Step {
        bool add;
        float value;
        float expected;
    };
    // The steps build on each other: after 0.25 and 0.5, adding 2 would give 2.5 and is cut to 1.
    // NaN is stored as 0, and adding -5 to that stays at 0.
    const Step steps[] = {{false, 1.7f, 1.0f}, {false, -0.2f, 0.0f}, {true, 0.25f, 0.25f},
                          {true, 0.25f, 0.5f}, {true, 2.0f, 1.0f},   {false, NAN, 0.0f},
                          {true, -5.0f, 0.0f}};
    uprogress::Reset(true);
    for (const auto& step : steps) {
        step.add ? uprogress::Add(step.value) : uprogress::Set(step.value);
        EXPECT_EQ(uprogress::Get(), step.expected) << step.value;
    }
}

TEST_F(ProgressTest, StepsAddedFromSeveralThreadsAllCount) {
    // 2^-14 per step: every partial sum is exact in a float, so any lost step shows.
    constexpr float step = 1.0f / 16384.0f;
    // 8 * 1024 steps of 1/16384 make exactly 0.5, well below 1, so clamping can't hide a wrong
    // sum.
    constexpr int threads = 8;
    constexpr int steps_per_thread = 1024;
    uprogress::Reset(true);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < steps_per_thread; ++i) uprogress::Add(step);
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(uprogress::Get(), threads * steps_per_thread * step);
}

TEST_F(ProgressTest, SubscribersRunInOrderAndByName) {
    std::string calls;
    uprogress::Subscribe([&] { calls += 'a'; }, "same");
    uprogress::Subscribe([&] { calls += 'b'; }, "other");
    uprogress::Subscribe([&] { calls += 'c'; }, "same");
    // An empty callback is accepted and skipped when the others are called.
    uprogress::Subscribe(nullptr, "empty");
    uprogress::Reset(false);  // notifies even when disabling
    EXPECT_EQ(calls, "abc");
    EXPECT_FALSE(uprogress::IsEnabled());
    // A name may be used more than once, and this removes both "a" and "c". The two calls below
    // then add one "b" each.
    uprogress::UnSubscribe("same");
    uprogress::Reset(true);
    uprogress::Set(0.0f);  // notifies even when unchanged
    EXPECT_EQ(calls, "abcbb");
    EXPECT_TRUE(uprogress::IsEnabled());
}

// Reading from inside a callback must not block, and it already gives the new value, so the value
// is stored before subscribers are called.
TEST_F(ProgressTest, CallbacksMayReadTheValue) {
    float seen = -1.0f;
    uprogress::Subscribe([&] { seen = uprogress::Get(); }, "reader");
    uprogress::Reset(true);
    uprogress::Set(0.75f);
    EXPECT_EQ(seen, 0.75f);
}

}  // namespace
