/*
 * Checks which toolkit log events the proxy passes on to the system log, and under which type.
 * Events are sent through the toolkit's logger singleton while a capture collects what reaches the
 * system log. No GUI system is started, since the logger works without one.
 */
#include <gtest/gtest.h>

#include "HeadlessGui.h"

namespace daxo::testing {
namespace {

TEST(LoggerProxy, PassesToolkitErrorsAndWarningsAndDropsTheRest) {
    InstallLoggerProxy();
    CEGUI::Logger& logger = CEGUI::Logger::getSingleton();
    ASSERT_NE(dynamic_cast<GuiSystem::LoggerProxy*>(&logger), nullptr);

    struct Case {
        const char* message;
        CEGUI::LoggingLevel level;
        bool logged;
        ulog::Type type;
    };
    // A single error is dropped, the exception about deleting a window that does not exist. Its
    // neighbours show how narrow that rule is: a similar text without the exception's prefix and
    // the exclamation mark is logged, and so is the warning with the mark. In rows that are not
    // logged, the type is not read.
    const Case cases[] = {
        {"Image 'x' not found", CEGUI::Errors, true, ulog::Type::Error},
        {"CEGUI::UnknownObjectException in function x: [WindowManager] Attempt to delete Window that does not exist!",
         CEGUI::Errors, false, ulog::Type::Error},
        {"[WindowManager] Attempt to delete Window that does not exist", CEGUI::Errors, true, ulog::Type::Error},
        {"Font size clamped", CEGUI::Warnings, true, ulog::Type::Warning},
        {"[WindowManager] Attempt to delete Window that does not exist!", CEGUI::Warnings, true, ulog::Type::Warning},
        {"Started", CEGUI::Standard, false, ulog::Type::Info},
        {"Loaded font", CEGUI::Informative, false, ulog::Type::Info},
        {"Every event", CEGUI::Insane, false, ulog::Type::Info},
    };
    for (const Case& c : cases) {
        utils::testing::ScopedLogCapture capture;
        logger.logEvent(c.message, c.level);
        if (!c.logged) {
            EXPECT_TRUE(capture.Messages().empty()) << c.message;
            continue;
        }
        ASSERT_EQ(capture.Messages().size(), 1u) << c.message;
        EXPECT_EQ(capture.Messages()[0].type, c.type) << c.message;
        EXPECT_EQ(capture.Messages()[0].caller, "CEGUI");
        EXPECT_EQ(capture.Messages()[0].message, c.message);
    }
}

}  // namespace
}  // namespace daxo::testing
