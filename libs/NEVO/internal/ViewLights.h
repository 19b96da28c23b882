#pragma once
// The three lights every view is lit with: the view control's render system and the screenshot
// manager's capture render system add the same ones.

#include <vector>

#include "NEVO_DRAW/src/shader/Light.h"

namespace nevo::internal {

// A warm key light, a dim blue fill and a grey light, in that order.
std::vector<shader::Light> ViewLights();

}  // namespace nevo::internal
