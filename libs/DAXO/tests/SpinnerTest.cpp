/*
 * Drives a spinner through its edit box with injected characters and key presses, and checks when
 * the typed text becomes the spinner's value. The fixture sets up the spinner next to a second
 * edit box that can take the focus away, and counts value-changed events so that a test can tell a
 * real change from a repeated one. The tests cover accepting by key and by focus loss, destroying
 * the spinner in the middle of typing, text that is no number, and number formatting under a
 * decimal-comma locale.
 */
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <CEGUI/widgets/Editbox.h>
#include <gtest/gtest.h>

#include "DAXO/src/Spinner.h"
#include "DAXO/src/internal/InputMapping.h"
#include "HeadlessGui.h"
#include "Utils/tests/LocaleTestSupport.h"

namespace daxo::testing {
namespace {

class SpinnerTest : public HeadlessGui {
public:
    void SetUp() override {
        HeadlessGui::SetUp();
        spinner_ = static_cast<Spinner*>(Add("DarkNevo/Spinner", "spin", 10, 10, 100, 24));
        other_ = Add("DarkNevo/Editbox", "other", 10, 50, 150, 24);
        spinner_->setTextInputMode(CEGUI::Spinner::Integer);
        spinner_->setMaximumValue(1000);
        spinner_->setCurrentValue(5);
        // Subscribed after the starting value 5 is set, so the set-up itself is not counted and
        // valueChanges_ starts at 0.
        spinner_->subscribeEvent(CEGUI::Spinner::EventValueChanged, [this](const CEGUI::EventArgs&) {
            ++valueChanges_;
            return true;
        });
    }

    CEGUI::Editbox* Edit() const { return static_cast<CEGUI::Editbox*>(spinner_->getChild("__auto_editbox__")); }
    // Characters go to the context, not to a given window, so the edit box must be active before
    // this is called.
    void Type(const std::string& text) {
        for (char c : text) {
            internal::InjectCharacter(*context_, c);
        }
    }
    void Press(int key) {
        internal::InjectKeyDown(*context_, key, 0);
        internal::InjectKeyUp(*context_, key);
    }

    Spinner* spinner_ = nullptr;
    CEGUI::Window* other_ = nullptr;
    int valueChanges_ = 0;
};

TEST_F(SpinnerTest, TakesTheTypedValueOnlyWhenTheInputIsAccepted) {
    // The static_cast in SetUp checks nothing at run time; this makes sure that the window type
    // really yields a Spinner before its methods are relied on.
    ASSERT_NE(dynamic_cast<Spinner*>(static_cast<CEGUI::Window*>(spinner_)), nullptr);
    struct Case {
        const char* how;
        void (*accept)(SpinnerTest&);
    };
    const Case cases[] = {
        {"Enter", [](SpinnerTest& t) { t.Press(GLFW_KEY_ENTER); }},
        {"keypad Enter", [](SpinnerTest& t) { t.Press(GLFW_KEY_KP_ENTER); }},
        {"focus leaving", [](SpinnerTest& t) { t.other_->activate(); }},
    };
    // Only the first row changes the value, from 5 to 12. The later rows type 12 over 12, so they
    // show that an accept without a change raises no second event.
    for (const Case& c : cases) {
        const bool first = &c == cases;
        Edit()->activate();
        Edit()->setText("");
        Type("12");
        EXPECT_EQ(Edit()->getText(), "12") << c.how;
        EXPECT_EQ(spinner_->getCurrentValue(), first ? 5 : 12) << c.how;
        EXPECT_EQ(valueChanges_, first ? 0 : 1) << c.how;

        c.accept(*this);
        EXPECT_EQ(spinner_->getCurrentValue(), 12) << c.how;
        EXPECT_EQ(valueChanges_, 1) << c.how;  // later accepts of the same value change nothing
        EXPECT_EQ(Edit()->getCaretIndex(), 0u) << c.how;
        EXPECT_EQ(spinner_->getText(), "12") << c.how;
    }

    // A new value typed over the old one.
    Edit()->activate();
    // Accepting left the caret at index 0, where Backspace has nothing to delete. From index 2 it
    // removes the 2 of "12", and the typed 7 then makes "17".
    Edit()->setCaretIndex(2);
    Press(GLFW_KEY_BACKSPACE);
    Type("7");
    EXPECT_EQ(spinner_->getCurrentValue(), 12);
    Press(GLFW_KEY_ENTER);
    EXPECT_EQ(spinner_->getCurrentValue(), 17);
    EXPECT_EQ(valueChanges_, 2);
    // Values set by code still show in the edit box.
    spinner_->setCurrentValue(40);
    EXPECT_EQ(Edit()->getText(), "40");
}

// The edit box loses activation as it goes; accepting its text then must not reach for a spinner
// that is taking itself apart.
TEST_F(SpinnerTest, GoesWhileTextIsTypedWithoutThrowing) {
    Edit()->activate();
    Type("9");
    EXPECT_NO_THROW(CEGUI::WindowManager::getSingleton().destroyWindow(spinner_));
    // destroyWindow puts the window in the dead pool and the object is deleted here, so both
    // stages are checked.
    EXPECT_NO_THROW(CEGUI::WindowManager::getSingleton().cleanDeadPool());
}

TEST_F(SpinnerTest, TextThatReadsAsNoNumberKeepsTheValue) {
    spinner_->setTextInputMode(CEGUI::Spinner::FloatingPoint);
    spinner_->setCurrentValue(2.5);
    // Going from 5 to 2.5 was itself a change, so the count starts again from 0.
    valueChanges_ = 0;
    struct Case {
        const char* typed;
        bool byEnter;
    };
    const Case cases[] = {{"-.", true}, {"-.", false}};
    for (const Case& c : cases) {
        Edit()->activate();
        Edit()->setText("");
        Type(c.typed);
        ASSERT_EQ(Edit()->getText(), c.typed);  // the validation lets it through
        EXPECT_NO_THROW(c.byEnter ? Press(GLFW_KEY_ENTER) : other_->activate()) << c.typed;
        EXPECT_EQ(spinner_->getCurrentValue(), 2.5);
        EXPECT_EQ(Edit()->getText(), "2.5");
        EXPECT_EQ(valueChanges_, 0);
    }
}

TEST_F(SpinnerTest, DecimalNumbersKeepTheirPointUnderACommaLocale) {
    utils::testing::ScopedCommaLocale locale;
    if (!locale.Active()) GTEST_SKIP() << "no decimal-comma locale could be built here";
    spinner_->setTextInputMode(CEGUI::Spinner::FloatingPoint);
    struct Case {
        double value;
        const char* shown;
    };
    // Six significant digits are shown: 123.45678 is rounded to 123.457, while 0.0001 stays in
    // plain notation.
    const Case shown[] = {{1.5, "1.5"}, {0.0001, "0.0001"}, {123.45678, "123.457"}, {-2.25, "-2.25"}};
    for (const Case& c : shown) {
        spinner_->setCurrentValue(c.value);
        EXPECT_EQ(Edit()->getText(), c.shown);
    }
    // Typed with a point, as the edit box's validation asks, and read as such.
    Edit()->activate();
    Edit()->setText("");
    Type("2.75");
    Press(GLFW_KEY_ENTER);
    EXPECT_EQ(spinner_->getCurrentValue(), 2.75);
    EXPECT_EQ(Edit()->getText(), "2.75");
}

}  // namespace
}  // namespace daxo::testing
