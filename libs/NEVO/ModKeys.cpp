/*
 * Cuts a modifier value to one byte, so 0x102 leaves Control, for mask tests.
 */
#include "NEVO/ModKeys.h"

namespace nevo {

ModKeys::ModKeys(int mods) : bits_(static_cast<std::uint8_t>(mods & 0xFF)) {}

bool ModKeys::IsAnySet(std::uint8_t bits) const {
    return (bits_ & bits) != 0;
}

std::uint8_t ModKeys::GetBits() const {
    return bits_;
}

}  // namespace nevo
