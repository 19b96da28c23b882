/*
 * Checks the matcher behind the toolkit's input validation, first by calling it directly and then
 * through widgets made from the skin. The widget tests type characters into an edit box and switch
 * a spinner through its input modes, so they also show that the toolkit finds a matcher to use.
 */
#include <CEGUI/widgets/Editbox.h>
#include <CEGUI/widgets/Spinner.h>
#include <gtest/gtest.h>

#include "DAXO/src/internal/InputMapping.h"
#include "DAXO/src/internal/RegexValidator.h"
#include "HeadlessGui.h"

namespace daxo::testing {
namespace {

TEST(RegexValidator, WholeTextMustMatchAndBadExpressionsKeepThePreviousOne) {
    internal::RegexValidator validator;
    EXPECT_EQ(validator.getRegexString(), ".*");
    EXPECT_EQ(validator.getMatchStateOfString("anything"), CEGUI::RegexMatcher::MS_VALID);

    validator.setRegexString("-?\\d*\\.?\\d*");
    struct Case {
        const char* text;
        CEGUI::RegexMatcher::MatchState state;
    };
    // All parts of the expression are optional, so an empty text and a lone minus are valid and a
    // number can be typed one character at a time. The text 1e5 contains pieces that would match,
    // but it is refused because the match has to cover all of it.
    const Case cases[] = {{"", CEGUI::RegexMatcher::MS_VALID},      {"-", CEGUI::RegexMatcher::MS_VALID},
                          {"-12.5", CEGUI::RegexMatcher::MS_VALID}, {"12.", CEGUI::RegexMatcher::MS_VALID},
                          {"1e5", CEGUI::RegexMatcher::MS_INVALID}, {"1.2.3", CEGUI::RegexMatcher::MS_INVALID},
                          {"a1", CEGUI::RegexMatcher::MS_INVALID},  {"--1", CEGUI::RegexMatcher::MS_INVALID}};
    for (const Case& c : cases) {
        EXPECT_EQ(validator.getMatchStateOfString(c.text), c.state) << c.text;
    }

    // The failed call must leave both the stored string and the expression in use as they were, so
    // 7.5 is still judged by the old one.
    EXPECT_THROW(validator.setRegexString("(unclosed"), CEGUI::InvalidRequestException);
    EXPECT_EQ(validator.getRegexString(), "-?\\d*\\.?\\d*");
    EXPECT_EQ(validator.getMatchStateOfString("7.5"), CEGUI::RegexMatcher::MS_VALID);
}

using Validation = HeadlessGui;

TEST_F(Validation, EditboxesRefuseTypingThatBreaksTheirValidationString) {
    auto* box = static_cast<CEGUI::Editbox*>(Add("DarkNevo/Editbox", "numbers", 10, 10, 150, 24));
    box->setValidationString("-?\\d*\\.?\\d*");
    box->activate();
    // Characters are offered one by one, and one that would make the text invalid is dropped. The
    // a is refused after 1, then 1. and 1.5 are accepted, the second point is refused and so is
    // the x, which leaves 1.5.
    for (char c : std::string("1a.5.x")) {
        internal::InjectCharacter(*context_, c);
    }
    EXPECT_EQ(box->getText(), "1.5");
    EXPECT_EQ(box->getTextMatchState(), CEGUI::RegexMatcher::MS_VALID);
}

TEST_F(Validation, SpinnersTakeTheirInputModes) {
    auto* spinner = static_cast<CEGUI::Spinner*>(Add("DarkNevo/Spinner", "spin", 10, 10, 100, 24));
    const CEGUI::Spinner::TextInputMode modes[] = {CEGUI::Spinner::FloatingPoint, CEGUI::Spinner::Integer,
                                                   CEGUI::Spinner::Hexadecimal, CEGUI::Spinner::Octal};
    // The spinner puts another validation expression on its edit box for each mode, so the matcher
    // has to accept them all.
    for (CEGUI::Spinner::TextInputMode mode : modes) {
        EXPECT_NO_THROW(spinner->setTextInputMode(mode));
    }
    // The loop ends in octal mode, so floating point is set again before a value with a fraction
    // is shown.
    spinner->setTextInputMode(CEGUI::Spinner::FloatingPoint);
    spinner->setCurrentValue(2.5);
    EXPECT_EQ(spinner->getChild("__auto_editbox__")->getText(), "2.5");
    // Windows go, and their validators with them (the sanitizer build checks for leaks).
    CEGUI::WindowManager::getSingleton().destroyWindow(spinner);
    // Destroying a window only puts it in the dead pool. The delete happens here, while the
    // toolkit is still running.
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
}

}  // namespace
}  // namespace daxo::testing
