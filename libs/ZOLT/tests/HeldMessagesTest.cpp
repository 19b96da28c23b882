/*
 * Checks how reports made during a conversion are kept back until its outcome is known. The report
 * functions are not told of a holder: a report goes to the innermost one alive, or straight to the
 * log if there is none. Once a holder has ended, its messages are in the log, as warnings after
 * Release(true) and with their own types after Release(false) or no Release.
 */
#include "ZOLT/src/io/assimp/internal/HeldMessages.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Utils/tests/LogTestSupport.h"

namespace {

using utils::testing::LoggedMessage;
using utils::testing::ScopedLogCapture;

// The messages of one conversion, logged once its outcome is known, in the order they were reported.
TEST(HeldMessagesTest, ErrorsOfAFileThatLoadsBecomeWarningsAndStayErrorsOtherwise)
{
    const LoggedMessage part_error{ulog::Type::Error, "Object \"a\" has no vertex position data.", "ImportPoints"};
    const LoggedMessage part_warning{ulog::Type::Warning, "Texture file 'b.png' is missing.", "ImportMaterial"};
    const LoggedMessage as_warning{ulog::Type::Warning, part_error.message, part_error.caller};
    struct Case {
        const char* name;
        std::optional<bool> loaded;  // none: destroyed without being told
        std::vector<LoggedMessage> logged;
    };
    const Case cases[] = {
        {"loads", true, {as_warning, part_warning}},
        {"fails", false, {part_error, part_warning}},
        {"never told", std::nullopt, {part_error, part_warning}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ScopedLogCapture capture;
        {
            // The inner scope ends the holder while the capture is still listening, so messages
            // logged on destruction are seen too.
            ai_utils::HeldMessages held;
            ai_utils::ReportError(part_error.message, part_error.caller);
            ai_utils::ReportWarning(part_warning.message, part_warning.caller);
            EXPECT_TRUE(capture.Messages().empty());
            if (test.loaded) held.Release(*test.loaded);
        }
        EXPECT_EQ(capture.Messages(), test.logged);
    }
}

TEST(HeldMessagesTest, TheInnermostHoldsAndWithoutOneReportsAreLoggedAtOnce)
{
    ScopedLogCapture capture;
    {
        ai_utils::HeldMessages outer;
        {
            ai_utils::HeldMessages inner;
            ai_utils::ReportError("inner", "test");
        }
        // The inner one logged its error when it ended; the outer one holds again.
        ai_utils::ReportError("outer", "test");
        // The outer holder has not been told its outcome yet, so its own message must still be
        // absent.
        EXPECT_EQ(capture.Messages(), (std::vector<LoggedMessage>{{ulog::Type::Error, "inner", "test"}}));
        outer.Release(true);
    }
    // With both holders gone, nothing keeps this error back or softens it.
    ai_utils::ReportError("alone", "test");
    EXPECT_EQ(capture.Messages(), (std::vector<LoggedMessage>{{ulog::Type::Error, "inner", "test"},
                                                              {ulog::Type::Warning, "outer", "test"},
                                                              {ulog::Type::Error, "alone", "test"}}));
}

}  // namespace
