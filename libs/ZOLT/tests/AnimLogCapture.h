#pragma once
// Records logged messages so that tests of the animation and colour-map code can assert on them.
// Used by the interpolator, action and colour-map tests.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Utils/Log.h"
#include "Utils/tests/LogTestSupport.h"

namespace anim_test {

using LoggedMessage = utils::testing::LoggedMessage;
using CapturingHandler = utils::testing::CapturingHandler;

// Installs a capturing handler for the lifetime of each test.
class LogCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = std::make_shared<CapturingHandler>();
        ulog::InstallHandler(log_);
    }
    void TearDown() override { ulog::ResetHandler(); }

    const std::vector<LoggedMessage>& Messages() const { return log_->messages; }

private:
    std::shared_ptr<CapturingHandler> log_;
};

}  // namespace anim_test
