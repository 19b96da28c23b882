// Work beside the caller: its end and what it threw reach the caller where it waits, and a host that
// allows no thread gets the work done at once.

#include "ZOLT/src/io/assimp/internal/WorkBeside.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "WorkerTestSupport.h"

namespace {

TEST(WorkBesideTest, WaitGivesTheWorkDoneAndWhatItThrew)
{
    int done = 0;
    ai_utils::WorkBeside work([&] { done = 1; });
    work.Wait();
    EXPECT_EQ(done, 1);

    ai_utils::WorkBeside failing([] { throw std::bad_alloc(); });
    EXPECT_THROW(failing.Wait(), std::bad_alloc);
    // Thrown once: the failure is the caller's now.
    EXPECT_NO_THROW(failing.Wait());
    // Not waited for, as when the caller leaves by an exception of its own: nothing thrown at its end.
    EXPECT_NO_THROW(ai_utils::WorkBeside([] { throw std::runtime_error("dropped"); }));
}

TEST(WorkBesideTest, WithoutAThreadTheWorkIsDoneAtOnce)
{
    EXPECT_TRUE(zolt_test::InChild([] {
        if (!zolt_test::WithoutThreads()) return false;
        bool done = false;
        ai_utils::WorkBeside work([&] { done = true; });
        if (!done) return false;
        ai_utils::WorkBeside failing([] { throw std::bad_alloc(); });
        try {
            failing.Wait();
        } catch (const std::bad_alloc&) {
            return true;
        }
        return false;
    }));
}

}  // namespace
