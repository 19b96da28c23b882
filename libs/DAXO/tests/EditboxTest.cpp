/*
 * Checks that Control with A selects all the text, in an edit box standing alone and in those
 * built into a combo box and a spinner. Keys enter through the injection functions with GLFW
 * codes, so the whole path from the window library's key to the selection is covered. Pressed keys
 * are released again, which keeps a held modifier from leaking into the next step or the next box.
 */
#include <string>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <CEGUI/widgets/Combobox.h>
#include <CEGUI/widgets/Editbox.h>
#include <CEGUI/widgets/Spinner.h>
#include <gtest/gtest.h>

#include "DAXO/src/Editbox.h"
#include "DAXO/src/internal/InputMapping.h"
#include "HeadlessGui.h"

namespace daxo::testing {
namespace {

using EditboxTest = HeadlessGui;

TEST_F(EditboxTest, ControlASelectsTheWholeTextInEveryEditboxOfTheSkin) {
    auto* plain = Add("DarkNevo/Editbox", "plain", 10, 10, 150, 24);
    auto* combo = static_cast<CEGUI::Combobox*>(Add("DarkNevo/Combobox", "combo", 10, 50, 150, 24));
    auto* spinner = static_cast<CEGUI::Spinner*>(Add("DarkNevo/Spinner", "spin", 10, 90, 100, 24));
    // The spinner makes its text from its value, so its row below has none to set.
    spinner->setCurrentValue(1234.5);
    struct Case {
        CEGUI::Window* box;
        const char* text;
    };
    const Case cases[] = {{plain, "measured cloud"},
                          {combo->getChild(CEGUI::Combobox::EditboxName), "Rainbow"},
                          {spinner->getChild("__auto_editbox__"), nullptr}};
    for (const Case& c : cases) {
        auto* box = dynamic_cast<Editbox*>(c.box);
        ASSERT_NE(box, nullptr) << c.box->getNamePath();
        if (c.text) {
            box->setText(c.text);
        }
        const size_t length = box->getText().length();
        ASSERT_GT(length, 0u);
        // Keys go to the active window, so the box is activated first. The caret is put inside the
        // text so that selecting only from the caret to one end would be noticed.
        box->activate();
        box->setCaretIndex(2);

        // Without Control, A selects nothing.
        internal::InjectKeyDown(*context_, GLFW_KEY_A, 0);
        internal::InjectKeyUp(*context_, GLFW_KEY_A);
        EXPECT_EQ(box->getSelectionLength(), 0u);

        // Either Control key has to work. The selection is emptied before each round, or the
        // second could pass on the result of the first.
        for (int control : {GLFW_KEY_LEFT_CONTROL, GLFW_KEY_RIGHT_CONTROL}) {
            box->setSelection(0, 0);
            internal::InjectKeyDown(*context_, control, 0);
            internal::InjectKeyDown(*context_, GLFW_KEY_A, GLFW_MOD_CONTROL);
            internal::InjectKeyUp(*context_, GLFW_KEY_A);
            internal::InjectKeyUp(*context_, control);
            EXPECT_EQ(box->getSelectionStartIndex(), 0u) << box->getNamePath();
            EXPECT_EQ(box->getSelectionEndIndex(), length) << box->getNamePath();
        }

        // Control with another letter, or Shift with A, leaves the selection as the toolkit has it.
        box->setSelection(0, 0);
        internal::InjectKeyDown(*context_, GLFW_KEY_LEFT_CONTROL, 0);
        internal::InjectKeyDown(*context_, GLFW_KEY_B, GLFW_MOD_CONTROL);
        internal::InjectKeyUp(*context_, GLFW_KEY_B);
        internal::InjectKeyUp(*context_, GLFW_KEY_LEFT_CONTROL);
        internal::InjectKeyDown(*context_, GLFW_KEY_LEFT_SHIFT, 0);
        internal::InjectKeyDown(*context_, GLFW_KEY_A, GLFW_MOD_SHIFT);
        internal::InjectKeyUp(*context_, GLFW_KEY_A);
        internal::InjectKeyUp(*context_, GLFW_KEY_LEFT_SHIFT);
        EXPECT_EQ(box->getSelectionLength(), 0u);
        // An unchanged length shows that key presses alone insert no text; characters come in
        // through a separate call.
        EXPECT_EQ(box->getText().length(), length);
    }
}

}  // namespace
}  // namespace daxo::testing
