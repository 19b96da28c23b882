#pragma once
// The framework's built-in resources, which the registry adds at start-up and every view shows by the
// looks the registry keeps for them.

namespace nevo {

enum class GlobalResource : int {
    CameraAnimator = 0,
    Debugger = 1,
};

}  // namespace nevo
