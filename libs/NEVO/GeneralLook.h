#pragma once
// The general part of a look: the background colour and whether key shortcuts start enabled; the
// general options take them at start-up.

#include "ZOLT/src/Color.h"

namespace nevo {

struct GeneralLook {
    // Six hexadecimal digits without "#".
    zolt::Color3hex background{"3D3D3D"};
    bool keyShortcutsEnabled = true;
};

}  // namespace nevo
