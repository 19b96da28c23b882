#pragma once
// The shared capturing fixture under the names the animation, colour-map and spatial-index tests use.

#include <vector>

#include "Utils/tests/LogTestSupport.h"

namespace anim_test {

using LoggedMessage = utils::testing::LoggedMessage;

class LogCaptureTest : public utils::testing::LogCaptureTest {
protected:
    const std::vector<LoggedMessage>& Messages() { return Logs(); }
};

}  // namespace anim_test
