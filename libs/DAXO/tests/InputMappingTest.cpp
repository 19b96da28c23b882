/*
 * Checks how GLFW key and button numbers become toolkit codes, and how keys, characters and mouse
 * positions are fed into a GUI context. The translation is tested as plain functions without
 * starting the toolkit. The injection tests use two edit boxes and record the key events of the
 * first, which shows whether a letter arrived as a key or was turned into a clipboard request.
 * Text is then moved from one box to the other to prove that the request had its effect.
 */
#include <CEGUI/widgets/Editbox.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "DAXO/src/internal/InputMapping.h"
#include "HeadlessGui.h"

namespace daxo::testing {
namespace {

using internal::ToToolkitButton;
using internal::ToToolkitKey;

TEST(InputMapping, TranslatesWindowKeysAndButtonsToToolkitCodes) {
    struct Case {
        int key;
        unsigned int scan;
    };
    // Keys without a counterpart give 151, which is the Unlabeled code the injection test expects
    // for key 32, while -1 gives 0. Several rows sit just outside a mapped range: 47 before the
    // digits, 64 and 91 around the letters, and 305 after F15.
    const Case keys[] = {
        {65, CEGUI::Key::A},      {67, CEGUI::Key::C},       {81, CEGUI::Key::Q},        {90, CEGUI::Key::Z},
        {48, CEGUI::Key::Zero},   {53, CEGUI::Key::Five},    {57, CEGUI::Key::Nine},     {290, CEGUI::Key::F1},
        {300, CEGUI::Key::F11},   {304, CEGUI::Key::F15},    {305, 151},                 {256, 1},
        {257, 28},                {258, 15},                 {259, 14},                  {260, 210},
        {261, 211},               {262, 205},                {263, 203},                 {264, 208},
        {265, 200},               {266, 201},                {267, 209},                 {268, 199},
        {269, 207},               {335, 156},                {340, 42},                  {341, 29},
        {342, 56},                {344, 54},                 {345, 157},                 {346, 184},
        {-1, 0},                  {32, 151},                 {44, 151},                  {320, 151},
        {343, 151},               {64, 151},                 {91, 151},                  {47, 151},
    };
    for (const Case& c : keys) {
        EXPECT_EQ(static_cast<unsigned int>(ToToolkitKey(c.key)), c.scan) << "key " << c.key;
    }
    // The letters keep their identity although the toolkit numbers them by keyboard position.
    EXPECT_EQ(ToToolkitKey(65), 30u);
    // A is 30 and Z is 44, which is 14 apart, while the key numbers are 25 apart. A fixed offset
    // from the key number would therefore give wrong letters.
    EXPECT_EQ(ToToolkitKey(90), 44u);

    // Three buttons are mapped. Button 3 is the first beyond them, and -1 and 7 check numbers
    // further out on both sides.
    const std::pair<int, CEGUI::MouseButton> buttons[] = {
        {0, CEGUI::LeftButton}, {1, CEGUI::RightButton}, {2, CEGUI::MiddleButton},
        {3, CEGUI::NoButton},   {-1, CEGUI::NoButton},   {7, CEGUI::NoButton}};
    for (const auto& [button, expected] : buttons) {
        EXPECT_EQ(ToToolkitButton(button), expected) << "button " << button;
    }
}

// Records the scan codes that the source box sees going down and up, in order of arrival. The
// target box is not watched, so keys sent while it is active leave no entry.
class InputInjection : public HeadlessGui {
protected:
    void SetUp() override {
        // The base has to run first, because adding a window needs the root it creates.
        HeadlessGui::SetUp();
        source_ = static_cast<CEGUI::Editbox*>(Add("DarkNevo/Editbox", "source", 10, 10, 200, 24));
        target_ = static_cast<CEGUI::Editbox*>(Add("DarkNevo/Editbox", "target", 10, 50, 200, 24));
        // Returning false leaves the event unhandled, so recording a key does not stop the box
        // from reacting to it.
        source_->subscribeEvent(CEGUI::Window::EventKeyDown, [this](const CEGUI::EventArgs& args) {
            keyDowns_.push_back(static_cast<const CEGUI::KeyEventArgs&>(args).scancode);
            return false;
        });
        source_->subscribeEvent(CEGUI::Window::EventKeyUp, [this](const CEGUI::EventArgs& args) {
            keyUps_.push_back(static_cast<const CEGUI::KeyEventArgs&>(args).scancode);
            return false;
        });
    }

    CEGUI::Editbox* source_ = nullptr;
    CEGUI::Editbox* target_ = nullptr;
    std::vector<CEGUI::Key::Scan> keyDowns_;
    std::vector<CEGUI::Key::Scan> keyUps_;
};

// Control is passed in two forms: 2 is the modifier bit sent along with another key, and 341 is
// the key itself.
constexpr int CONTROL = 2;
constexpr int LEFT_CONTROL = 341;

TEST_F(InputInjection, ControlShortcutsCopyCutAndPasteWithoutKeyDown) {
    source_->setText("measured");
    source_->activate();
    // The selection covers all eight letters, so the copy takes the whole word and the cut further
    // down empties the box.
    source_->setSelection(0, 8);

    internal::InjectKeyDown(*context_, LEFT_CONTROL, 0);
    internal::InjectKeyDown(*context_, 67, CONTROL);
    internal::InjectKeyUp(*context_, 67);
    // Control reaches the box as a key; C only as a copy request, but its release as a key up.
    EXPECT_THAT(keyDowns_, ::testing::Contains(CEGUI::Key::LeftControl));
    EXPECT_THAT(keyDowns_, ::testing::Not(::testing::Contains(CEGUI::Key::C)));
    EXPECT_THAT(keyUps_, ::testing::Contains(CEGUI::Key::C));
    EXPECT_EQ(source_->getText(), "measured");

    // Key 88 is X. The copy left the selection in place, so the cut needs no new one.
    internal::InjectKeyDown(*context_, 88, CONTROL);
    EXPECT_EQ(source_->getText(), "");

    target_->activate();
    internal::InjectKeyDown(*context_, 86, CONTROL);
    EXPECT_EQ(target_->getText(), "measured");
    // The record still holds nothing but Control, so the X was kept from the box just as the C
    // was. The V went to the target box and could not show up here.
    EXPECT_THAT(keyDowns_, ::testing::Each(CEGUI::Key::LeftControl));
}

TEST_F(InputInjection, LettersWithoutControlAreKeysAndCharactersArriveWidened) {
    source_->activate();
    internal::InjectKeyDown(*context_, 67, 0);
    internal::InjectKeyDown(*context_, 32, 0);
    internal::InjectCharacter(*context_, 'a');
    internal::InjectCharacter(*context_, ' ');
    // As a signed char this value is negative. It has to be widened as the unsigned 0xE9, or sign
    // extension would make it 0xFFFFFFE9, a different character.
    internal::InjectCharacter(*context_, static_cast<char>(0xE9));
    EXPECT_THAT(keyDowns_, ::testing::IsSupersetOf({CEGUI::Key::C, CEGUI::Key::Unlabeled}));
    // The two key presses added no text, so the length of 3 counts the injected characters only.
    const CEGUI::String text = source_->getText();
    ASSERT_EQ(text.length(), 3u);
    EXPECT_EQ(text[0], static_cast<CEGUI::utf32>('a'));
    EXPECT_EQ(text[2], static_cast<CEGUI::utf32>(0xE9));
}

TEST_F(InputInjection, MousePositionIsDividedByTheContentScale) {
    internal::InjectMousePosition(*context_, 100.0, 50.0, {2.0f, 2.0f});
    EXPECT_EQ(context_->getMouseCursor().getPosition(), CEGUI::Vector2f(50.0f, 25.0f));
    // Different factors for the axes reveal a swapped or shared one: 30 / 1.5 = 20 and 45 / 1 =
    // 45.
    internal::InjectMousePosition(*context_, 30.0, 45.0, {1.5f, 1.0f});
    EXPECT_EQ(context_->getMouseCursor().getPosition(), CEGUI::Vector2f(20.0f, 45.0f));
}

}  // namespace
}  // namespace daxo::testing
