/*
 * Drives the GUI elements on real toolkit widgets and checks that value, range, linked variable
 * and subscribers stay in step. A test makes a widget through the fixture, wraps it in an element,
 * changes it through the element or directly on the widget as a user would, and then reads back
 * the element, the widget and the variable. Tables of cases hold lambdas that build or change an
 * element, so one case leaves no range or value to the next. The order of calls matters: a
 * subscriber added before the link also hears the change that linking makes, one added after it
 * does not. The checkbox list tests share a fixture that records item toggles and counts calls for
 * the whole list.
 */
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiElementTestSupport.h"
#include "NEVO/gui/Button.h"
#include "NEVO/gui/Checkbox.h"
#include "NEVO/gui/CheckboxList.h"
#include "NEVO/gui/Droplist.h"
#include "NEVO/gui/Label.h"
#include "NEVO/gui/NumericFloat.h"
#include "NEVO/gui/NumericInt.h"
#include "NEVO/gui/Separator.h"
#include "NEVO/gui/SlidingFloat.h"
#include "NEVO/gui/SlidingInt.h"
#include "ZOLT/src/Color.h"

namespace nevo::testing {
namespace {

using GuiElements = GuiTest;

TEST_F(GuiElements, ConditionsReadTheirFlagAtEveryTest) {
    gui::Separator element(Add("DefaultWindow", "separator", 0, 0, 10, 10));
    EXPECT_TRUE(element.TestCondition());
    // An empty function must count as no condition at all: calling it would throw
    // std::bad_function_call.
    element.SetConditionFunc(std::function<bool()>());
    EXPECT_TRUE(element.TestCondition());

    struct Case {
        BoolFunc test;
        bool flag;
        bool expected;
    };
    // A value other than the two named ones, here 7, has to act like IsFalse: flag false gives
    // true, flag true gives false.
    const Case cases[] = {
        {BoolFunc::IsTrue, false, false},      {BoolFunc::IsTrue, true, true},
        {BoolFunc::IsFalse, false, true},      {BoolFunc::IsFalse, true, false},
        {static_cast<BoolFunc>(7), false, true}, {static_cast<BoolFunc>(7), true, false},
    };
    for (const Case& c : cases) {
        bool flag = c.flag;
        // The element keeps the flag's address, not its value, so flipping the flag below changes
        // the result without another call. The flag must therefore live as long as the element may
        // test it; here it is replaced before the next test.
        element.SetConditionBool(&flag, c.test);
        EXPECT_EQ(element.TestCondition(), c.expected) << static_cast<int>(c.test) << " " << c.flag;
        flag = !flag;
        EXPECT_EQ(element.TestCondition(), !c.expected) << static_cast<int>(c.test) << " " << c.flag;
    }

    int calls = 0;
    // Replaces the last flag, which has gone out of scope. The function runs once per test and its
    // result is not kept: the first call compares 1 > 1 and fails, the second 2 > 1 and passes.
    element.SetConditionFunc([&calls]() { return ++calls > 1; });
    EXPECT_FALSE(element.TestCondition());
    EXPECT_TRUE(element.TestCondition());
}

TEST_F(GuiElements, IdIsTheWidgetsIdAtConstruction) {
    CEGUI::ToggleButton* button = MakeCheckbox();
    button->setID(42);
    gui::Checkbox element(button);
    // Changing the widget's id after the element was built must not reach the element, which
    // copied 42.
    button->setID(5);
    EXPECT_EQ(element.GetId(), 42u);
}

// What a subscriber sees of its linked variable, and how often it is called, for every kind of linked
// element changed the way a user changes it.
TEST_F(GuiElements, LinkedVariableIsWrittenBeforeSubscribersRun) {
    // Doubles hold the bool, int and float values of all cases, so one pair of vectors serves
    // them. The expected numbers are exact in float, which allows comparing with plain equality.
    struct Seen {
        std::vector<double> variable;
        std::vector<double> element;
    };
    struct Case {
        const char* name;
        std::function<void(GuiElements&, Seen&)> run;
        std::vector<double> expected;
    };
    // Each expected list has one entry, so a case fails if the subscriber runs twice as well as if
    // it sees the old value. The link is set before subscribing, which keeps any change made by
    // linking out of the record.
    const Case cases[] = {
        {"checkbox",
         [](GuiElements& t, Seen& seen) {
             bool value = false;
             CEGUI::ToggleButton* widget = t.MakeCheckbox();
             gui::Checkbox element(widget);
             element.SetLink(&value)->Subscribe([&](const gui::Checkbox* e) {
                 seen.variable.push_back(value);
                 seen.element.push_back(e->Get());
             });
             widget->setSelected(true);
         },
         {1}},
        {"numeric int",
         [](GuiElements& t, Seen& seen) {
             int value = 0;
             CEGUI::Spinner* widget = t.MakeSpinner();
             gui::NumericInt element(widget);
             element.SetLink(&value)->Subscribe([&](const gui::NumericInt* e) {
                 seen.variable.push_back(value);
                 seen.element.push_back(e->Get());
             });
             // The spinner is given 7.9, and both the variable and the element must already show
             // the truncated 7 inside the callback.
             widget->setCurrentValue(7.9);
         },
         {7}},
        {"numeric float",
         [](GuiElements& t, Seen& seen) {
             float value = 0.0f;
             CEGUI::Spinner* widget = t.MakeSpinner();
             gui::NumericFloat element(widget);
             element.SetLink(&value)->Subscribe([&](const gui::NumericFloat* e) {
                 seen.variable.push_back(value);
                 seen.element.push_back(e->Get());
             });
             widget->setCurrentValue(0.5);
         },
         {0.5}},
        {"sliding float",
         [](GuiElements& t, Seen& seen) {
             float value = 0.0f;
             CEGUI::Slider* widget = t.MakeSlider();
             gui::SlidingFloat element(widget);
             // The slider counts from the minimum. Linking 0 puts it at offset 1 before anyone
             // listens; the later offset 1.5 means -1 + 1.5 = 0.5.
             element.SetMinMax(-1.0f, 1.0f)->SetLink(&value)->Subscribe([&](const gui::SlidingFloat* e) {
                 seen.variable.push_back(value);
                 seen.element.push_back(e->Get());
             });
             widget->setCurrentValue(1.5f);
         },
         {0.5}},
        {"sliding int",
         [](GuiElements& t, Seen& seen) {
             int value = 0;
             CEGUI::Slider* widget = t.MakeSlider();
             gui::SlidingInt element(widget);
             element.SetMinMax(-5, 5)->SetLink(&value)->Subscribe([&](const gui::SlidingInt* e) {
                 seen.variable.push_back(value);
                 seen.element.push_back(e->Get());
             });
             // Offset 7.6 rounds to 8, and -5 + 8 gives 3.
             widget->setCurrentValue(7.6f);
         },
         {3}},
        {"droplist",
         [](GuiElements& t, Seen& seen) {
             int value = 0;
             daxo::Combobox* widget = t.MakeCombobox();
             gui::Droplist element(widget);
             element.AddItems({{"one", 10}, {"two", 20}})->SetLink(&value)->Subscribe([&](const gui::Droplist* e) {
                 seen.variable.push_back(value);
                 seen.element.push_back(e->Get());
             });
             // Position 1 is the item "two"; the variable must get its value 20, not its position.
             ChooseItem(widget, 1);
         },
         {20}},
    };
    for (const Case& c : cases) {
        Seen seen;
        c.run(*this, seen);
        EXPECT_EQ(seen.variable, c.expected) << c.name;
        EXPECT_EQ(seen.element, c.expected) << c.name;
    }
}

// Linking shows the variable; when the widget already shows it nothing is raised, and setting the shown
// value again raises nothing either. A value that the range limits to the shown one raises nothing.
TEST_F(GuiElements, SettingTheShownValueRaisesNothing) {
    struct Case {
        const char* name;
        // Builds an element, runs its calls and returns how often the subscriber ran. Where the
        // subscription comes before SetLink, a change caused by linking is counted too.
        std::function<int(GuiElements&)> countCalls;
        int expected;
    };
    const Case cases[] = {
        {"checkbox already off",
         [](GuiElements& t) {
             int calls = 0;
             bool value = false;
             gui::Checkbox element(t.MakeCheckbox());
             element.Subscribe([&](const gui::Checkbox*) { ++calls; })->SetLink(&value)->Set(false);
             return calls;
         },
         0},
        {"checkbox turned on by its link",
         [](GuiElements& t) {
             int calls = 0;
             bool value = true;
             gui::Checkbox element(t.MakeCheckbox());
             // Linking a true variable turns the fresh box on, which is the one call; Set(true)
             // then finds it already on.
             element.Subscribe([&](const gui::Checkbox*) { ++calls; })->SetLink(&value)->Set(true);
             return calls;
         },
         1},
        {"numeric int at its value",
         [](GuiElements& t) {
             int calls = 0;
             int value = 4;
             gui::NumericInt element(t.MakeSpinner());
             // Brings the spinner to 4 before anyone listens, so that neither the link nor the
             // last Set changes what it shows.
             element.SetMinMax(0, 10)->Set(4);
             element.Subscribe([&](const gui::NumericInt*) { ++calls; })->SetLink(&value)->Set(4);
             return calls;
         },
         0},
        {"numeric int beyond its maximum while showing it",
         [](GuiElements& t) {
             int calls = 0;
             gui::NumericInt element(t.MakeSpinner());
             element.SetMinMax(0, 10)->Set(10);
             // 50 is limited to the maximum 10, which is already shown, so the limiting itself
             // must not count as a change.
             element.Subscribe([&](const gui::NumericInt*) { ++calls; })->Set(50)->Set(10);
             return calls;
         },
         0},
        {"numeric float beyond its minimum while showing it",
         [](GuiElements& t) {
             int calls = 0;
             gui::NumericFloat element(t.MakeSpinner());
             // A fresh numeric float starts at its minimum 0, so -3 is limited to the value
             // already shown.
             element.Subscribe([&](const gui::NumericFloat*) { ++calls; })->Set(-3.0f)->Set(0.0f);
             return calls;
         },
         0},
        {"sliding float at its value",
         [](GuiElements& t) {
             int calls = 0;
             float value = 0.0f;
             gui::SlidingFloat element(t.MakeSlider());
             element.Subscribe([&](const gui::SlidingFloat*) { ++calls; })->SetLink(&value)->Set(-1.0f);
             return calls;
         },
         0},
        {"sliding int moved once",
         [](GuiElements& t) {
             int calls = 0;
             int value = 3;
             gui::SlidingInt element(t.MakeSlider());
             // The fresh range is 0 to 10. Linking moves 0 to 3 (first call), Set(3) changes
             // nothing, 99 is limited to 10 (second call), and Set(10) changes nothing.
             element.Subscribe([&](const gui::SlidingInt*) { ++calls; })->SetLink(&value)->Set(3)->Set(99)->Set(10);
             return calls;
         },
         2},
        {"droplist set by value",
         [](GuiElements& t) {
             int calls = 0;
             int value = 20;
             gui::Droplist element(t.MakeCombobox());
             // Here the selection does change, to 20 by the link and to 10 by Set, yet nothing is
             // raised: a drop list reports choices accepted in its list, not those made by code.
             element.AddItems({{"one", 10}, {"two", 20}})
                 ->Subscribe([&](const gui::Droplist*) { ++calls; })
                 ->SetLink(&value)
                 ->Set(10);
             return calls;
         },
         0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.countCalls(*this), c.expected) << c.name;
    }
}

TEST_F(GuiElements, SetLinkNullRemovesTheLink) {
    bool value = false;
    CEGUI::ToggleButton* widget = MakeCheckbox();
    gui::Checkbox element(widget);
    // After the link is removed the widget may still change, but the variable must keep what it
    // had.
    element.SetLink(&value)->SetLink(nullptr);
    widget->setSelected(true);
    EXPECT_FALSE(value);

    int number = 3;
    CEGUI::Spinner* spinner = MakeSpinner();
    gui::NumericInt numeric(spinner);
    // While linked, the spinner took over the 3; once unlinked, the change to 8 must not be
    // written back.
    numeric.SetLink(&number)->SetLink(nullptr);
    spinner->setCurrentValue(8);
    EXPECT_EQ(number, 3);
}

TEST_F(GuiElements, SlidingFloatKeepsItsMinimumAndGivesTheSliderOffsets) {
    float value = 5.0f;
    CEGUI::Slider* slider = MakeSlider();
    gui::SlidingFloat element(slider);
    EXPECT_EQ(element.GetMin(), 0.0f);
    EXPECT_FLOAT_EQ(element.GetStep(), 0.1f);

    // Linking limits the variable too: 5 lies above the maximum 1, so both the slider and the
    // variable end at 1.
    element.SetMinMax(0.0f, 1.0f)->SetLink(&value);
    EXPECT_FLOAT_EQ(slider->getCurrentValue(), 1.0f);
    EXPECT_FLOAT_EQ(value, 1.0f);

    // The slider runs from 0 to the width of the range, and the element adds its own minimum. For
    // -2 to 2 the slider's maximum is 4, and -1.5 is shown as -1.5 + 2 = 0.5.
    element.SetMinMax(-2.0f, 2.0f)->Set(-1.5f);
    EXPECT_FLOAT_EQ(slider->getMaxValue(), 4.0f);
    EXPECT_FLOAT_EQ(slider->getCurrentValue(), 0.5f);
    EXPECT_FLOAT_EQ(element.Get(), -1.5f);
    EXPECT_FLOAT_EQ(value, -1.5f);

    // The value -1.5 falls below the new minimum and is raised to -1, while the maximum stays at
    // 2.
    element.SetMin(-1.0f);
    EXPECT_FLOAT_EQ(element.GetMax(), 2.0f);
    EXPECT_FLOAT_EQ(element.Get(), -1.0f);
    // A maximum below the minimum is held at the minimum, -1, so the range becomes empty but never
    // inverted.
    element.SetMax(-5.0f);
    EXPECT_FLOAT_EQ(element.GetMax(), -1.0f);
}

TEST_F(GuiElements, SlidingIntRangeArithmetic) {
    struct Case {
        const char* name;
        std::function<void(gui::SlidingInt&)> change;
        int min, max, value;
    };
    // Changes start from the fresh range 0 to 10 with value 0. SetMin stops at the current maximum
    // (12 gives 10 to 10) and SetMax at the current minimum (1 gives 4 to 4), while SetMinMax(5,
    // 3) settles on its maximum, 3 to 3. The width of the widest range, INT_MAX - INT_MIN, does
    // not fit an int, so it must be computed in a wider type, and the value has to stay 0.
    const Case cases[] = {
        {"fresh", [](gui::SlidingInt&) {}, 0, 10, 0},
        {"range 2 to 8, set 20", [](gui::SlidingInt& e) { e.SetMinMax(2, 8)->Set(20); }, 2, 8, 8},
        {"set below the minimum", [](gui::SlidingInt& e) { e.SetMinMax(2, 8)->Set(-4); }, 2, 8, 2},
        {"raising the minimum keeps the value", [](gui::SlidingInt& e) { e.Set(6)->SetMin(4); }, 4, 10, 6},
        {"raising the minimum past the value", [](gui::SlidingInt& e) { e.Set(3)->SetMin(5); }, 5, 10, 5},
        {"lowering the minimum keeps the value", [](gui::SlidingInt& e) { e.Set(6)->SetMin(-4); }, -4, 10, 6},
        {"minimum above the maximum", [](gui::SlidingInt& e) { e.Set(6)->SetMin(12); }, 10, 10, 10},
        {"range given upside down", [](gui::SlidingInt& e) { e.SetMinMax(5, 3); }, 3, 3, 3},
        {"maximum below the minimum", [](gui::SlidingInt& e) { e.SetMinMax(4, 9)->SetMax(1); }, 4, 4, 4},
        {"maximum below the value", [](gui::SlidingInt& e) { e.Set(9)->SetMax(7); }, 0, 7, 7},
        {"negative range", [](gui::SlidingInt& e) { e.SetMinMax(-8, -2)->Set(-5); }, -8, -2, -5},
        {"widest range", [](gui::SlidingInt& e) { e.SetMinMax(INT_MIN, INT_MAX); }, INT_MIN, INT_MAX, 0},
    };
    for (const Case& c : cases) {
        gui::SlidingInt element(MakeSlider());
        c.change(element);
        EXPECT_EQ(element.GetMin(), c.min) << c.name;
        EXPECT_EQ(element.GetMax(), c.max) << c.name;
        EXPECT_EQ(element.Get(), c.value) << c.name;
        EXPECT_EQ(element.GetStep(), 1) << c.name;
    }
}

// A range change reports at most once, and only the value it ends with: the linked field never passes
// through a value the user did not see.
TEST_F(GuiElements, RangeChangeReportsOnlyTheFinalValue) {
    int value = 0;
    std::vector<int> seen;
    gui::SlidingInt element(MakeSlider());
    // Subscribing comes last, so the record holds only what the range changes report.
    element.SetLink(&value)->Set(6)->Subscribe([&](const gui::SlidingInt*) { seen.push_back(value); });
    // The value stays 6, but its slider offset has to go from 6 to 2. A report between the new
    // minimum and the new offset would give 4 + 6 = 10; the single report must say 6.
    element.SetMin(4);
    EXPECT_EQ(seen, std::vector<int>{6});
    seen.clear();
    // Here the value does change: 6 is limited to 3, and the offset goes from 2 to 13. Minimum,
    // maximum and value all move, yet only the end result may be reported.
    element.SetMinMax(-10, 3);
    EXPECT_EQ(seen, std::vector<int>{3});
}

TEST_F(GuiElements, SlidingIntRoundsTheSliderHalfAwayFromZero) {
    struct Case {
        int minimum;
        float offset;
        int expected;
    };
    // The offset is rounded before the minimum is added: for -3 and 2.5 it becomes 3 and the value
    // 0. Rounding the sum -0.5 away from zero would give -1 instead.
    const Case cases[] = {{0, 3.5f, 4}, {0, 2.5f, 3}, {0, 2.4f, 2}, {-3, 2.5f, 0}, {10, 0.49f, 10}};
    for (const Case& c : cases) {
        CEGUI::Slider* slider = MakeSlider();
        gui::SlidingInt element(slider);
        element.SetMinMax(c.minimum, c.minimum + 10);
        slider->setCurrentValue(c.offset);
        EXPECT_EQ(element.Get(), c.expected) << c.minimum << " + " << c.offset;
    }
}

TEST_F(GuiElements, SlidingIntThumbSnapsToWholeNumbers) {
    // Both the drag and the release of the thumb have to snap, so the same steps run for each
    // event.
    for (const CEGUI::String& event : {CEGUI::Thumb::EventThumbPositionChanged, CEGUI::Thumb::EventThumbTrackEnded}) {
        int value = 0;
        CEGUI::Slider* slider = MakeSlider();
        gui::SlidingInt element(slider);
        element.SetLink(&value);
        slider->setCurrentValue(3.4f);
        EXPECT_EQ(value, 3) << event;
        // The variable already holds the rounded 3. The thumb's event must bring the slider itself
        // from 3.4 to 3.0 without altering the variable.
        ThumbEvent(slider, event);
        EXPECT_FLOAT_EQ(slider->getCurrentValue(), 3.0f) << event;
        EXPECT_EQ(value, 3) << event;
    }
}

TEST_F(GuiElements, SliderChangeMarksTheGuiDirty) {
    CEGUI::Slider* slider = MakeSlider();
    gui::SlidingFloat element(slider);
    // Drawing clears the dirty mark left by making the widgets; without it the last check would
    // pass even if the slider change marked nothing.
    context_->draw();
    ASSERT_FALSE(context_->isDirty());
    slider->setCurrentValue(0.5f);
    EXPECT_TRUE(context_->isDirty());
}

TEST_F(GuiElements, NumericIntTruncatesTowardZero) {
    struct Case {
        double shown;
        int expected;
    };
    // The values tell truncation from its neighbours: rounding down would turn -2.7 into -3, and
    // rounding to nearest would turn 9.99 into 10.
    const Case cases[] = {{-2.7, -2}, {2.7, 2}, {-0.5, 0}, {9.99, 9}};
    for (const Case& c : cases) {
        CEGUI::Spinner* spinner = MakeSpinner();
        gui::NumericInt element(spinner);
        // The range reaches below 0 so that the negative cases are not limited to a minimum of 0
        // before they are read.
        element.SetMinMax(-10, 10);
        spinner->setCurrentValue(c.shown);
        EXPECT_EQ(element.Get(), c.expected) << c.shown;
    }
}

TEST_F(GuiElements, NumericFieldsStartWithTheirOwnSetUp) {
    CEGUI::Spinner* intSpinner = MakeSpinner();
    gui::NumericInt numericInt(intSpinner);
    EXPECT_EQ(intSpinner->getTextInputMode(), CEGUI::Spinner::Integer);

    CEGUI::Spinner* floatSpinner = MakeSpinner();
    gui::NumericFloat numericFloat(floatSpinner);
    EXPECT_EQ(floatSpinner->getTextInputMode(), CEGUI::Spinner::FloatingPoint);
    EXPECT_FLOAT_EQ(numericFloat.GetStep(), 0.1f);
    EXPECT_EQ(numericFloat.GetMin(), 0.0f);
    EXPECT_EQ(numericFloat.GetMax(), 1.0f);

    numericInt.SetMinMax(-4, 12)->SetStep(3);
    EXPECT_EQ(numericInt.GetMin(), -4);
    EXPECT_EQ(numericInt.GetMax(), 12);
    EXPECT_EQ(numericInt.GetStep(), 3);
    // These numbers are exact in binary, so they must come back unchanged through the spinner; the
    // step 0.1 above is not exact and is compared with a tolerance.
    numericFloat.SetMin(0.25f)->SetMax(8.5f)->SetStep(0.5f);
    EXPECT_EQ(numericFloat.GetMin(), 0.25f);
    EXPECT_EQ(numericFloat.GetMax(), 8.5f);
    EXPECT_EQ(numericFloat.GetStep(), 0.5f);
}

// An unsigned field linked to a whole-number field: the range starts at 0 at least while the link lasts,
// so neither the user nor a later range can make the field wrap to a huge number.
TEST_F(GuiElements, UnsignedLinksCannotWrap) {
    {
        unsigned int size = 5;
        CEGUI::Spinner* spinner = MakeSpinner();
        gui::NumericInt element(spinner);
        element.SetLink(&size);
        EXPECT_EQ(element.GetMin(), 0);
        // The range stops the spinner at 0. Written to a 32-bit unsigned field, -3 would become
        // 4294967293.
        spinner->setCurrentValue(-3);
        EXPECT_EQ(size, 0u);
        // Both calls ask for ends below 0. While the unsigned link lasts each end is held at 0,
        // which leaves the range 0 to 0.
        element.SetMin(-10)->SetMinMax(-7, -2);
        EXPECT_EQ(element.GetMin(), 0);
        EXPECT_EQ(element.GetMax(), 0);
        EXPECT_EQ(size, 0u);
        // The lower bound belongs to the link, not to the element: once unlinked, negative
        // minimums are accepted again.
        element.SetLink(nullptr)->SetMin(-10);
        EXPECT_EQ(element.GetMin(), -10);
    }
    {
        unsigned int huge = 4000000000u;
        gui::NumericInt element(MakeSpinner());
        // 4000000000 is beyond INT_MAX, so the element shows INT_MAX and writes that back to the
        // field.
        element.SetMinMax(0, INT_MAX)->SetLink(&huge);
        EXPECT_EQ(element.Get(), INT_MAX);
        EXPECT_EQ(huge, static_cast<unsigned int>(INT_MAX));
    }
    {
        unsigned int width = 2;
        CEGUI::Slider* slider = MakeSlider();
        gui::SlidingInt element(slider);
        // Linking raises the minimum from -5 to 0 and keeps the maximum. The slider's offsets now
        // count from 0, so its lowest position below means 0, not -5.
        element.SetMinMax(-5, 8)->SetLink(&width);
        EXPECT_EQ(element.GetMin(), 0);
        EXPECT_EQ(element.GetMax(), 8);
        EXPECT_EQ(element.Get(), 2);
        slider->setCurrentValue(0.0f);
        EXPECT_EQ(width, 0u);
        element.SetMin(-3);
        EXPECT_EQ(element.GetMin(), 0);
        EXPECT_EQ(width, 0u);
    }
    {
        unsigned int source = 3;
        daxo::Combobox* combobox = MakeCombobox();
        gui::Droplist element(combobox);
        element.AddItems({{"Material", 0}, {"Colors", 3}})->SetLink(&source);
        EXPECT_EQ(element.GetText(), "Colors");
        ChooseItem(combobox, 0);
        EXPECT_EQ(source, 0u);
        // Without a selection the element's value is -1, which would wrap to a huge number in the
        // unsigned field; accepting nothing must leave the field alone.
        ChooseItem(combobox, -1);
        EXPECT_EQ(source, 0u);
    }
}

TEST_F(GuiElements, DroplistSelectsByValueAndReportsOnlyAcceptedChoices) {
    int mode = 3;
    int calls = 0;
    daxo::Combobox* combobox = MakeCombobox();
    gui::Droplist element(combobox);
    // An empty list has no value to give and answers -1.
    EXPECT_EQ(element.Get(), -1);
    // Positions and values differ on purpose: "Points" is 0, "Solid" 3, "Wires" 1, and "Third"
    // takes its position 3 as its value. So 3 occurs twice, and selecting by value must find the
    // first, "Solid".
    element.AddItem("Points", 0)->AddItems({{"Solid", 3}, {"Wires", 1}})->AddItemIndexed("Third");
    element.Subscribe([&](const gui::Droplist*) { ++calls; })->SetLink(&mode);
    EXPECT_EQ(element.Get(), 3);
    EXPECT_EQ(element.GetText(), "Solid");
    // No item has the value 42, so the selection stays as it was.
    element.Set(42);
    EXPECT_EQ(element.Get(), 3);
    EXPECT_EQ(calls, 0);

    // "Third" has the same value as "Solid", so the variable stays 3, but an accepted choice is
    // reported even then: this one and the next make two calls.
    ChooseItem(combobox, 3);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(element.GetText(), "Third");
    ChooseItem(combobox, 2);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(calls, 2);

    // Accepting the list with nothing selected chooses nothing: the field keeps its value.
    ChooseItem(combobox, -1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(calls, 2);

    gui::Droplist indexed(MakeCombobox());
    indexed.AddItemsIndexed({"a", "b", "c"})->Set(2);
    EXPECT_EQ(indexed.GetText(), "c");
}

TEST_F(GuiElements, LabelAndButtonShowTheirText) {
    CEGUI::Window* window = Add("DarkNevo/Label", "label", 0, 0, 100, 20);
    gui::Label label(window);
    EXPECT_EQ(label.Set("Points: 12 µm")->Get(), "Points: 12 µm");
    // The toolkit's string takes plain chars as one code point each, which would split the two
    // bytes of "µ" into two characters. The cast makes it decode them as UTF-8, as the element
    // must.
    EXPECT_EQ(window->getText(), CEGUI::String(reinterpret_cast<const CEGUI::utf8*>("Points: 12 µm")));

    int presses = 0;
    CEGUI::PushButton* widget = MakeButton();
    gui::Button button(widget);
    // The check inside the callback proves nothing if the callback never runs, hence the count of
    // presses.
    button.SetCaption("Reset")->Subscribe([&](const gui::Button* b) {
        ++presses;
        EXPECT_EQ(b->GetCaption(), "Reset");
    });
    Click(widget);
    EXPECT_EQ(presses, 1);
}

// A copy carries the widget pointers but not the subscriptions; an element that is gone no longer hears
// its widget.
TEST_F(GuiElements, OnlyTheLivingOriginalHearsItsWidget) {
    CEGUI::ToggleButton* widget = MakeCheckbox();
    int originalCalls = 0;
    int copyCalls = 0;
    auto original = std::make_shared<gui::Checkbox>(widget);
    original->Subscribe([&](const gui::Checkbox*) { ++originalCalls; });
    // The copy reads the same widget but is not attached to its events, so even a subscriber added
    // to the copy itself is never called.
    gui::Checkbox copy(*original);
    copy.Subscribe([&](const gui::Checkbox*) { ++copyCalls; });
    widget->setSelected(true);
    EXPECT_EQ(originalCalls, 1);
    EXPECT_EQ(copyCalls, 0);
    EXPECT_TRUE(copy.Get());

    // Ends the element that was attached to the widget. The next change must not reach it, while
    // the copy still reads the widget's new state.
    original.reset();
    widget->setSelected(false);
    EXPECT_EQ(originalCalls, 1);
    EXPECT_EQ(copyCalls, 0);
    EXPECT_FALSE(copy.Get());

    // The widget may also go first.
    auto element = std::make_shared<gui::Checkbox>(MakeCheckbox());
    // The widget just made is the root's last child. It is fetched from there because the element
    // gives no access to it.
    CEGUI::WindowManager::getSingleton().destroyWindow(
        const_cast<CEGUI::Window*>(root_->getChildAtIdx(root_->getChildCount() - 1)));
    // Destroying a window only moves it to the dead pool; emptying the pool frees it, so the
    // element's destructor below really runs after its widget is gone.
    CEGUI::WindowManager::getSingleton().cleanDeadPool();
    element.reset();
}

// Both subscriptions are made before a test adds items, so a test can tell whether adding an item
// already reports something.
class CheckboxListTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        panel_ = MakePanel();
        list_ = std::make_unique<gui::CheckboxList>(panel_);
        list_->SubscribeItems([this](unsigned int id, bool selected) { toggles_.push_back({id, selected}); });
        list_->Subscribe([this](const gui::CheckboxList*) { ++listCalls_; });
    }
    // Finds a check box by the name of its row, such as "item-7". The toolkit throws if there is
    // no such row, and a second item with the same id has a different row name, so it must be
    // fetched by index.
    CEGUI::ToggleButton* CheckboxOf(const std::string& row) {
        return static_cast<CEGUI::ToggleButton*>(panel_->getChild(row)->getChild("checkbox"));
    }

    struct Toggle {
        unsigned int id;
        bool selected;
        bool operator==(const Toggle& o) const { return id == o.id && selected == o.selected; }
    };

    daxo::ArrayPanel* panel_ = nullptr;
    std::unique_ptr<gui::CheckboxList> list_;
    std::vector<Toggle> toggles_;
    // Grows by one for each item toggled, not for each click on a button.
    int listCalls_ = 0;
};

TEST_F(CheckboxListTest, BuildsItsButtonsAndItemRows) {
    EXPECT_EQ(panel_->GetElementSpacing(), 10.0);
    // The wrapper with the two buttons is the panel's first child; item rows follow from index 1.
    CEGUI::Window* wrapper = panel_->getChildAtIdx(0);
    EXPECT_EQ(wrapper->getName(), "button-control-wrapper");
    EXPECT_EQ(wrapper->getType(), "DefaultWindow");
    EXPECT_EQ(Height(wrapper), 25.0f);
    EXPECT_EQ(wrapper->getChild("sel-all")->getText(), "Select all");
    EXPECT_EQ(wrapper->getChild("unsel-all")->getText(), "Unselect all");
    EXPECT_EQ(wrapper->getChild("sel-all")->getType(), "DarkNevo/PushButton");
    // The second button starts 1 pixel right of the middle and is 1 pixel narrower than half, so
    // it ends exactly at the right edge.
    EXPECT_EQ(wrapper->getChild("unsel-all")->getPosition().d_x, CEGUI::UDim(0.5f, 1.0f));
    EXPECT_EQ(wrapper->getChild("unsel-all")->getSize().d_width, CEGUI::UDim(0.5f, -1.0f));

    // An item without an id gets its position: "C" becomes 2, neither 1 nor 8, although "B" before
    // it asked for 7. Adding "A" already selected must not be reported as a toggle.
    EXPECT_EQ(list_->AddItem("A", true, std::nullopt), 0u);
    EXPECT_EQ(list_->AddItem("B", false, 7), 7u);
    EXPECT_EQ(list_->AddItem("C", false, std::nullopt), 2u);
    EXPECT_TRUE(toggles_.empty());
    EXPECT_EQ(listCalls_, 0);

    CEGUI::Window* row = panel_->getChild("item-7");
    EXPECT_EQ(row->getType(), "DefaultWindow");
    EXPECT_EQ(Height(row), 15.0f);
    CEGUI::ToggleButton* checkbox = CheckboxOf("item-7");
    EXPECT_EQ(checkbox->getType(), "DarkNevo/Checkbox");
    EXPECT_EQ(checkbox->getID(), 7u);
    EXPECT_EQ(checkbox->getText(), "B");
    EXPECT_FALSE(checkbox->isSelected());
    EXPECT_TRUE(CheckboxOf("item-0")->isSelected());
    EXPECT_EQ(checkbox->getPosition().d_x, CEGUI::UDim(0.0f, 18.0f));
    // Starting at pixel 18 and taking half the width less 3, the box ends 15 pixels past the
    // middle.
    EXPECT_EQ(checkbox->getSize().d_width, CEGUI::UDim(0.5f, -3.0f));
    EXPECT_EQ(row->getChild("colorstripe")->getType(), "DarkNevo/ColorRect");
    EXPECT_EQ(row->getChild("colorstripe")->getPixelSize().d_width, 8.0f);
}

TEST_F(CheckboxListTest, StripeColoursAreOpaqueLowercaseArgbByPosition) {
    list_->AddItem("A", true, std::nullopt);
    list_->AddItem("B", true, 7);
    struct Case {
        zolt::Color3f color;
        const char* expected;
    };
    // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 7f. The leading ff
    // is the alpha.
    const Case cases[] = {
        {{1.0f, 0.0f, 0.0f}, "ffff0000"},
        {{0.0f, 0.5f, 1.0f}, "ff007fff"},
        {{1.5f, -0.2f, 0.5f}, "ffff007f"},  // out-of-range channels saturate instead of spilling over
    };
    for (const Case& c : cases) {
        // The 1 is a position, not an id: it colours the second item, whose id is 7.
        list_->SetItemColor(1, c.color);
        // The property is written for a whole colour rectangle, so the expected colour is parsed
        // and written by the same helper before comparing.
        EXPECT_EQ(panel_->getChild("item-7")->getChild("colorstripe")->getProperty("Color"),
                  CEGUI::PropertyHelper<CEGUI::ColourRect>::toString(
                      CEGUI::PropertyHelper<CEGUI::ColourRect>::fromString(c.expected)))
            << c.expected;
    }
    const CEGUI::String before = panel_->getChild("item-0")->getChild("colorstripe")->getProperty("Color");
    // With two items, 2 is the first position past the end and 99 is far beyond; both must be
    // ignored.
    list_->SetItemColor(2, {0.0f, 1.0f, 0.0f});
    list_->SetItemColor(99, {0.0f, 1.0f, 0.0f});
    EXPECT_EQ(panel_->getChild("item-0")->getChild("colorstripe")->getProperty("Color"), before);
}

TEST_F(CheckboxListTest, SelectAllAndUnselectAllToggleOnlyWhatChanges) {
    list_->AddItem("A", true, std::nullopt);
    list_->AddItem("B", false, 7);
    list_->AddItem("C", true, std::nullopt);
    // "B" is already off, so only 0 and 2 are reported, in the order of the rows.
    Click(panel_->getChild("button-control-wrapper")->getChild("unsel-all"));
    EXPECT_EQ(toggles_, (std::vector<Toggle>{{0, false}, {2, false}}));
    EXPECT_EQ(listCalls_, 2);
    toggles_.clear();
    Click(panel_->getChild("button-control-wrapper")->getChild("sel-all"));
    EXPECT_EQ(toggles_, (std::vector<Toggle>{{0, true}, {7, true}, {2, true}}));
    // The list's own subscribers ran once per changed item: 2 when unselecting and 3 when
    // selecting.
    EXPECT_EQ(listCalls_, 5);

    toggles_.clear();
    CheckboxOf("item-7")->setSelected(false);
    EXPECT_EQ(toggles_, (std::vector<Toggle>{{7, false}}));
}

TEST_F(CheckboxListTest, DuplicateIdsMakeSeparateItems) {
    // The id is given back as asked, even when taken. The rows still need different names, as the
    // toolkit refuses two children with the same name under one parent.
    EXPECT_EQ(list_->AddItem("A", false, 4), 4u);
    EXPECT_EQ(list_->AddItem("B", false, 4), 4u);
    EXPECT_EQ(panel_->getChildCount(), 3u);
    CEGUI::ToggleButton* second = static_cast<CEGUI::ToggleButton*>(panel_->getChildAtIdx(2)->getChild("checkbox"));
    EXPECT_EQ(second->getText(), "B");
    EXPECT_EQ(second->getID(), 4u);
    EXPECT_NE(panel_->getChildAtIdx(1)->getName(), panel_->getChildAtIdx(2)->getName());
    // The report carries only the id, so a subscriber cannot tell which of the two items changed;
    // it must still arrive exactly once.
    second->setSelected(true);
    EXPECT_EQ(toggles_, (std::vector<Toggle>{{4, true}}));
}

}  // namespace
}  // namespace nevo::testing
