#pragma once
// The view layouts of the layout chooser; the numbers are its buttons' ids and the byte stored in
// "options.bin". None leaves the view list as it is.

#include <cstdint>

namespace nevo {

enum class ViewLayout : std::uint8_t {
    None = 0,
    SingleView = 1,
    DualSplit = 2,
    BSplit = 3,
    QuadSplit = 4,
};

}  // namespace nevo
