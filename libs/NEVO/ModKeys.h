#pragma once
// The modifier keys held during one input event: the low byte of the window library's modifier bits.
// The host's key callbacks and the framework's shortcut handling test them.

#include <cstdint>

#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT ModKeys {
public:
    // GLFW's modifier bits.
    enum Bit : std::uint8_t { Shift = 1, Control = 2, Alt = 4, Super = 8, CapsLock = 16, NumLock = 32 };

    ModKeys() = default;
    // Keeps the low byte of the window library's modifier value.
    explicit ModKeys(int mods);

    // Whether any of the given bits is set.
    bool IsAnySet(std::uint8_t bits) const;
    std::uint8_t GetBits() const;

private:
    std::uint8_t bits_ = 0;
};

}  // namespace nevo
