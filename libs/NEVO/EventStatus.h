#pragma once
// The status handed along the gadgets of a view with each input event: whether a gadget consumed it.
// The view areas run it through every gadget's event slots and act on the final value.

#include <cstdint>

namespace nevo {

enum class EventStatus : std::uint8_t {
    NotConsumed = 0,
    Consumed = 1,
};

}  // namespace nevo
