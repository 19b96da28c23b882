/*
 * Translates GLFW key codes and mouse buttons into the toolkit's values and injects them into a
 * GUI context. Key presses and releases share ToToolkitKey, which tries the letter, digit and
 * function-key ranges first and then searches a table. No state is kept between calls, so each
 * event is translated on its own.
 */
#include "DAXO/src/internal/InputMapping.h"

namespace daxo::internal {

namespace {

// GLFW's modifier bit of either Control key, and its key codes of C, X and V.
constexpr int CONTROL_BIT = 2;
constexpr int KEY_C = 67;
constexpr int KEY_X = 88;
constexpr int KEY_V = 86;
// GLFW's key codes of the first and the last function key.
constexpr int KEY_F1 = 290;
constexpr int KEY_F25 = 314;

// Scan codes of the letters in alphabetical order; the toolkit numbers them by keyboard position.
constexpr CEGUI::Key::Scan LETTERS[26] = {
    CEGUI::Key::A, CEGUI::Key::B, CEGUI::Key::C, CEGUI::Key::D, CEGUI::Key::E, CEGUI::Key::F, CEGUI::Key::G,
    CEGUI::Key::H, CEGUI::Key::I, CEGUI::Key::J, CEGUI::Key::K, CEGUI::Key::L, CEGUI::Key::M, CEGUI::Key::N,
    CEGUI::Key::O, CEGUI::Key::P, CEGUI::Key::Q, CEGUI::Key::R, CEGUI::Key::S, CEGUI::Key::T, CEGUI::Key::U,
    CEGUI::Key::V, CEGUI::Key::W, CEGUI::Key::X, CEGUI::Key::Y, CEGUI::Key::Z};
// Indexed by key code minus 48, so Zero has to come first, although it stands last on the
// keyboard's row.
constexpr CEGUI::Key::Scan DIGITS[10] = {CEGUI::Key::Zero,  CEGUI::Key::One, CEGUI::Key::Two, CEGUI::Key::Three,
                                         CEGUI::Key::Four,  CEGUI::Key::Five, CEGUI::Key::Six, CEGUI::Key::Seven,
                                         CEGUI::Key::Eight, CEGUI::Key::Nine};
// Indexed by key code minus 290. The upper limit 304 in ToToolkitKey is 290 + 14, the last index
// here, and has to change together with the length of this table.
constexpr CEGUI::Key::Scan FUNCTION_KEYS[15] = {
    CEGUI::Key::F1, CEGUI::Key::F2,  CEGUI::Key::F3,  CEGUI::Key::F4,  CEGUI::Key::F5,
    CEGUI::Key::F6, CEGUI::Key::F7,  CEGUI::Key::F8,  CEGUI::Key::F9,  CEGUI::Key::F10,
    CEGUI::Key::F11, CEGUI::Key::F12, CEGUI::Key::F13, CEGUI::Key::F14, CEGUI::Key::F15};

struct KeyPair {
    int key;
    CEGUI::Key::Scan scan;
};

// Searched from the front for an equal key code. A code that is not listed, such as Caps Lock
// (280), ends as Unlabeled.
constexpr KeyPair NAMED_KEYS[] = {
    {-1, CEGUI::Key::Unknown},         {256, CEGUI::Key::Escape},       {257, CEGUI::Key::Return},
    {258, CEGUI::Key::Tab},            {259, CEGUI::Key::Backspace},    {260, CEGUI::Key::Insert},
    {261, CEGUI::Key::Delete},         {262, CEGUI::Key::ArrowRight},   {263, CEGUI::Key::ArrowLeft},
    {264, CEGUI::Key::ArrowDown},      {265, CEGUI::Key::ArrowUp},      {266, CEGUI::Key::PageUp},
    {267, CEGUI::Key::PageDown},       {268, CEGUI::Key::Home},         {269, CEGUI::Key::End},
    {335, CEGUI::Key::NumpadEnter},    {340, CEGUI::Key::LeftShift},    {341, CEGUI::Key::LeftControl},
    {342, CEGUI::Key::LeftAlt},        {344, CEGUI::Key::RightShift},   {345, CEGUI::Key::RightControl},
    {346, CEGUI::Key::RightAlt},
};

}  // namespace

CEGUI::MouseButton ToToolkitButton(int button) {
    switch (button) {
    case 0:
        return CEGUI::LeftButton;
    case 1:
        return CEGUI::RightButton;
    case 2:
        return CEGUI::MiddleButton;
    default:
        return CEGUI::NoButton;
    }
}

CEGUI::Key::Scan ToToolkitKey(int key) {
    // GLFW's letter codes are those of the ASCII capitals: 67 gives index 2, which is Key::C.
    if (key >= 65 && key <= 90) {
        return LETTERS[key - 65];
    }
    if (key >= 48 && key <= 57) {
        return DIGITS[key - 48];
    }
    // Covers F1 to F15. F16 (305) finds no entry and becomes Unlabeled, yet IsFunctionKey still
    // accepts it.
    if (key >= 290 && key <= 304) {
        return FUNCTION_KEYS[key - 290];
    }
    for (const KeyPair& pair : NAMED_KEYS) {
        if (pair.key == key) {
            return pair.scan;
        }
    }
    return CEGUI::Key::Unlabeled;
}

bool IsFunctionKey(int key) {
    return key >= KEY_F1 && key <= KEY_F25;
}

// Asks the mapping instead of comparing with 256, so it follows any change to the table.
bool IsEscapeKey(int key) {
    return ToToolkitKey(key) == CEGUI::Key::Escape;
}

void InjectMousePosition(CEGUI::GUIContext& context, double x, double y, glm::vec2 contentScale) {
    // With a content scale of 2, a cursor at pixel 300 lands at GUI unit 150. Both parts of the
    // scale must be non-zero. The arithmetic stays in double until the final cast.
    const double toGuiX = 1.0 / contentScale.x;
    const double toGuiY = 1.0 / contentScale.y;
    context.injectMousePosition(static_cast<float>(x * toGuiX), static_cast<float>(y * toGuiY));
}

void InjectKeyDown(CEGUI::GUIContext& context, int key, int mods) {
    // Only the Control bit is tested, so Control+Shift+C also copies. Control with any other key
    // goes on as an ordinary key down.
    if ((mods & CONTROL_BIT) != 0) {
        switch (key) {
        case KEY_C:
            context.injectCopyRequest();
            return;
        case KEY_X:
            context.injectCutRequest();
            return;
        case KEY_V:
            context.injectPasteRequest();
            return;
        default:
            break;
        }
    }
    context.injectKeyDown(ToToolkitKey(key));
}

// Takes no modifiers: releasing C after Control+C still sends a key up, though no key down went
// before it.
void InjectKeyUp(CEGUI::GUIContext& context, int key) {
    context.injectKeyUp(ToToolkitKey(key));
}

void InjectCharacter(CEGUI::GUIContext& context, char character) {
    // Where char is signed, byte 0xE9 is -23 and would widen to a huge code point; going through
    // unsigned char keeps it at 233.
    context.injectChar(static_cast<CEGUI::String::value_type>(static_cast<unsigned char>(character)));
}

}  // namespace daxo::internal
