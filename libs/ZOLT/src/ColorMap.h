#pragma once
// Maps that turn a scalar normalised to [0, 1] into a colour, singly or for whole value arrays.
// The framework's point-cloud and mesh gadgets colour their data through them.

#include <functional>
#include <string>
#include <vector>

#include "ZOLT/src/Color.h"
#include "zolt_export.h"

namespace zolt {

enum class ColorMap : int {
    Rainbow = 0,
    Thermal = 1,
    BlueToRed = 2,
    RedToGreen = 3,
    Scattered = 4,  // a hash of the value: neighbouring values get unrelated colours
    GrayScale = 5,
    Colorful = 6,
    ColorfulBright = 7,
};

// The display name ("rainbow", "gray-scale", ...); empty for a value outside the enumeration.
ZOLT_EXPORT std::string ColorMapToString(ColorMap map);

// The value is clamped to [0, 1] first (NaN counts as 0). A value outside the enumeration gives black.
// Safe to call from several threads at once.
ZOLT_EXPORT Color3f MapValueToColor(float value, ColorMap map);

// One colour per value, computed on all OpenMP threads.
ZOLT_EXPORT std::vector<Color3f> MapValuesToColors(const std::vector<float>& values, ColorMap map);
// As above with each value passed through the normaliser first; the normaliser is called concurrently
// from the worker threads, must be safe to call so and must not throw. An empty normaliser leaves the
// values as they are.
ZOLT_EXPORT std::vector<Color3f> MapValuesToColors(const std::vector<float>& values,
                                                   std::function<float(float)> normaliser, ColorMap map);

}  // namespace zolt
