#pragma once
// Colours of the line field renderer: the length colour scale (dark blue for short segments, yellow for
// the longest) and the blue-to-red start-end pair. Plain data so tests can check it without GL.

#include <cmath>
#include <cstddef>
#include <vector>

#include "ZOLT/src/Color.h"
#include "ZOLT/src/Interpolator.h"

namespace nevo::draw::internal {

inline const zolt::Color3f LINE_START_COLOR{zolt::Color3b{5, 157, 255}};
inline const zolt::Color3f LINE_END_COLOR{zolt::Color3b{214, 44, 54}};

// Keys at the squares (in single precision) of 0, 0.1, 0.3, 0.6, 0.8 and 1.
inline const zolt::Interpolator<zolt::Color3f>& LengthColorScale()
{
    static const zolt::Interpolator<zolt::Color3f> scale = [] {
        zolt::Interpolator<zolt::Color3f> keys;
        const auto square = [](float x) { return x * x; };
        keys.AddKeyframe(0.0f, zolt::Color3f(0.0f, 0.0f, 0.4f));
        keys.AddKeyframe(square(0.1f), zolt::Color3f(0.0f, 0.0f, 0.8f));
        keys.AddKeyframe(square(0.3f), zolt::Color3f(0.5f, 0.0f, 0.5f));
        keys.AddKeyframe(square(0.6f), zolt::Color3f(0.8f, 0.0f, 0.0f));
        keys.AddKeyframe(square(0.8f), zolt::Color3f(0.9f, 0.4f, 0.0f));
        keys.AddKeyframe(square(1.0f), zolt::Color3f(1.0f, 1.0f, 0.0f));
        return keys;
    }();
    return scale;
}

// Scale colour of a segment of `length` among segments whose longest is `longest`. When every segment
// has length 0 each of them is the longest, so it takes the longest's colour; a length that is not a
// number (a segment with a NaN end) takes the first colour, never a search with NaN.
inline zolt::Color3f LengthColor(float length, float longest)
{
    float ratio = longest > 0.0f ? length / longest : 1.0f;
    if (!std::isfinite(ratio)) {
        ratio = 0.0f;
    }
    return LengthColorScale().GetValueAtTime(ratio);
}

// Per-vertex colours of segments with the given lengths: both ends of a segment in its scale colour.
inline std::vector<zolt::Color3f> LengthColors(const std::vector<float>& lengths)
{
    float longest = 0.0f;
    for (float length : lengths) {
        longest = std::fmax(longest, length);
    }
    std::vector<zolt::Color3f> colors;
    colors.reserve(2 * lengths.size());
    for (float length : lengths) {
        const zolt::Color3f color = LengthColor(length, longest);
        colors.push_back(color);
        colors.push_back(color);
    }
    return colors;
}

// First ends blue, second ends red, for `segments` segments.
inline std::vector<zolt::Color3f> StartEndColors(std::size_t segments)
{
    std::vector<zolt::Color3f> colors;
    colors.reserve(2 * segments);
    for (std::size_t i = 0; i < segments; ++i) {
        colors.push_back(LINE_START_COLOR);
        colors.push_back(LINE_END_COLOR);
    }
    return colors;
}

}  // namespace nevo::draw::internal
