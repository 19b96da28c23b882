#pragma once
// The graph renderer's grid: a rounded step per axis, the values its lines and labels sit at, and the
// mapping of graph values into a screen rectangle. Plain maths so tests can check it without GL.

#include <cmath>
#include <cstdio>
#include <vector>

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"

namespace nevo::draw::internal {

// range / count rounded to as many decimals as its fraction has leading zeros (0.05 -> 0.1,
// 0.04 -> 0, 0.25 and 2.5 unchanged). A range or count that gives no finite step gives NaN.
inline float GraphGridStep(float range, unsigned int count)
{
    float step = range / static_cast<float>(count);
    if (!std::isfinite(step)) {
        return NAN;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "%f", static_cast<double>(step));
    const char* fraction = text;
    while (*fraction != '\0' && *fraction != '.') {
        ++fraction;
    }
    int zeros = 0;
    if (*fraction == '.') {
        for (const char* digit = fraction + 1; *digit == '0'; ++digit) {
            ++zeros;
        }
        if (zeros == 6) {
            zeros = 0;  // all six digits zero: the step stays as it is
        }
    }
    if (zeros > 0) {
        const float scale = std::pow(10.0f, static_cast<float>(zeros));
        step = std::round(step * scale) / scale;
    }
    return step;
}

// Multiples of step from the first at or above minimum to the last at or below maximum, by repeated
// float addition (so rounding may leave the last one out). A zero or non-finite step gives none.
// The loop counts its steps: a step too small to change a large value in float (1 added to 1e9)
// would otherwise never pass the last value.
inline std::vector<float> GraphGridValues(float minimum, float maximum, float step)
{
    std::vector<float> values;
    if (!(step > 0.0f) || !std::isfinite(step)) {
        return values;
    }
    const float first = std::ceil(minimum / step) * step;
    const float last = std::floor(maximum / step) * step;
    if (!std::isfinite(first) || !std::isfinite(last) || last < first) {
        return values;
    }
    const double steps = std::floor((static_cast<double>(last) - first) / step + 0.5);
    float value = first;
    for (double i = 0.0; i <= steps && value <= last; i += 1.0) {
        values.push_back(value);
        const float next = value + step;
        if (!(next > value)) {
            break;  // the value no longer grows: the rest would repeat it
        }
        value = next;
    }
    return values;
}

// Smallest values on the rectangle's left and bottom edges, largest on its right and top edges.
inline glm::vec2 GraphToScreen(const glm::vec2& point, const glm::vec2& minimum, const glm::vec2& maximum,
                               const geom::TRect<int>& area)
{
    const glm::vec2 t = (point - minimum) / (maximum - minimum);
    const float x0 = static_cast<float>(area.min.x);
    const float y0 = static_cast<float>(area.min.y);
    const float w = static_cast<float>(area.width());
    const float h = static_cast<float>(area.height());
    return glm::vec2(x0 + t.x * w, (y0 + h) - t.y * h);
}

}  // namespace nevo::draw::internal
