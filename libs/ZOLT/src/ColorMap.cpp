/*
 * Turns scalars into colours through the map picked by an enum value. The single-value and the
 * array calls take the same path: GetKeyList finds the map's key list, then MapWithKeys clamps the
 * value and reads the list at that position. Scattered has no list and is computed from the
 * clamped value instead. The key lists are the one piece of shared state. The array calls look the
 * list up once, before their parallel loop starts.
 */
#include "ZOLT/src/ColorMap.h"

#include <cmath>
#include <cstddef>

#include "ZOLT/src/ColorPalette.h"
#include "ZOLT/src/Interpolator.h"

namespace zolt {
namespace {

using KeyList = Interpolator<Color3f>;

// The braces give the colour first and the position second, while AddKeyframe takes the position
// first, so the order is swapped here.
KeyList MakeKeyList(std::initializer_list<KeyList::Keyframe> keys) {
    KeyList list;
    for (const KeyList::Keyframe& key : keys) list.AddKeyframe(key.time, key.value);
    return list;
}

// Each list is built on the first call that needs it (thread-safe static initialisation) and only read
// afterwards. Null for the maps that are not key lists.
const KeyList* GetKeyList(ColorMap map) {
    // Every list starts at 0 and ends at 1, the range MapWithKeys clamps to, so a lookup never
    // falls outside the keys. A new list must span the same range.
    switch (map) {
        case ColorMap::Rainbow: {
            static const KeyList list = MakeKeyList({{{0, 0, 1}, 0.0f},
                                                     {{0, 1, 1}, 0.2f},
                                                     {{0, 1, 0}, 0.4f},
                                                     {{1, 1, 0}, 0.6f},
                                                     {{1, 0, 0}, 0.8f},
                                                     {{1, 0, 1}, 1.0f}});
            return &list;
        }
        case ColorMap::Thermal: {
            // The two end spans are 0.1 wide and the inner ones 0.2, so each dark end takes up a
            // tenth of the range.
            static const KeyList list = MakeKeyList({{{0, 0, 0.5f}, 0.0f},
                                                     {{0, 0, 1}, 0.1f},
                                                     {{0, 1, 1}, 0.3f},
                                                     {{0, 1, 0}, 0.5f},
                                                     {{1, 1, 0}, 0.7f},
                                                     {{1, 0, 0}, 0.9f},
                                                     {{0.5f, 0, 0}, 1.0f}});
            return &list;
        }
        case ColorMap::BlueToRed: {
            // The middle key has red and blue both full; a straight blend of the two ends would
            // give (0.5, 0, 0.5) there.
            static const KeyList list = MakeKeyList({{{0, 0, 1}, 0.0f}, {{1, 0, 1}, 0.5f}, {{1, 0, 0}, 1.0f}});
            return &list;
        }
        case ColorMap::RedToGreen: {
            static const KeyList list = MakeKeyList({{{1, 0, 0}, 0.0f}, {{1, 1, 0}, 0.5f}, {{0, 1, 0}, 1.0f}});
            return &list;
        }
        case ColorMap::GrayScale: {
            static const KeyList list = MakeKeyList({{{0, 0, 0}, 0.0f}, {{1, 1, 1}, 1.0f}});
            return &list;
        }
        case ColorMap::Colorful: {
            // Keys sit 0.1 apart, so 0.45 falls between navy at 0.4 and pink at 0.5.
            static const KeyList list = MakeKeyList({{COLOR_CRIMSON, 0.0f},
                                                     {COLOR_AMBER, 0.1f},
                                                     {COLOR_DARK_GREEN, 0.2f},
                                                     {COLOR_TURQUOISE, 0.3f},
                                                     {COLOR_NAVY, 0.4f},
                                                     {COLOR_PINK, 0.5f},
                                                     {COLOR_RED, 0.6f},
                                                     {COLOR_YELLOW, 0.7f},
                                                     {COLOR_LIME, 0.8f},
                                                     {COLOR_SKY_BLUE, 0.9f},
                                                     {COLOR_PLUM, 1.0f}});
            return &list;
        }
        case ColorMap::ColorfulBright: {
            static const KeyList list = MakeKeyList({{COLOR_AMBER, 0.0f},
                                                     {COLOR_CRIMSON, 0.1f},
                                                     {COLOR_LIGHT_GREEN, 0.2f},
                                                     {COLOR_TURQUOISE, 0.3f},
                                                     {COLOR_CREAM, 0.4f},
                                                     {COLOR_PINK, 0.5f},
                                                     {COLOR_SKY_BLUE, 0.6f},
                                                     {COLOR_YELLOW, 0.7f},
                                                     {COLOR_LIME, 0.8f},
                                                     {COLOR_TEAL, 0.9f},
                                                     {COLOR_SALMON, 1.0f}});
            return &list;
        }
        // Scattered and numbers outside the enumeration both end here; MapWithKeys tells them
        // apart by the map itself.
        default:
            return nullptr;
    }
}

// Written so that NaN lands on 0: a NaN channel would poison every later byte conversion.
float ClampToUnit(float value) { return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f; }

// Using floor rather than truncation keeps negative input in range: -0.25 gives 0.75. A tiny
// negative x can round up to exactly 1.
float Fract(float x) { return x - std::floor(x); }

Color3f ScatteredColor(float value) {
    // The large factor makes a small step in value wrap the fraction many times: from 0 to 0.001
    // the red product moves by about 23.6. The same value gives the same colour on each call, as
    // no state is involved.
    constexpr float kSpread = 43758.546875f;
    return {Fract(std::sin(value + 1.0f) * kSpread), Fract(std::sin(value + 3.59f) * kSpread),
            Fract(std::sin(value + 6.7f) * kSpread)};
}

// The per-value work once the map's key list has been looked up.
Color3f MapWithKeys(float value, ColorMap map, const KeyList* keys) {
    const float clamped = ClampToUnit(value);
    // A list decides the colour by itself; map is read only when keys is null, so keys must come
    // from GetKeyList for the same map.
    if (keys) return keys->GetValueAtTime(clamped);
    if (map == ColorMap::Scattered) return ScatteredColor(clamped);
    return Color3f();
}

// A template, so the plain identity lambda can be inlined while a std::function runs through the
// same loop.
template <typename Value>
std::vector<Color3f> MapAll(const std::vector<float>& values, ColorMap map, const Value& value_at) {
    // Sized in full beforehand, so each iteration writes its own element and the threads need no
    // lock.
    std::vector<Color3f> colors(values.size(), Color3f());
    const KeyList* keys = GetKeyList(map);
    // 64-bit index: vectors beyond 2^31 values are filled whole.
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(values.size());
#pragma omp parallel for schedule(static)
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        colors[static_cast<std::size_t>(i)] = MapWithKeys(value_at(values[static_cast<std::size_t>(i)]), map, keys);
    }
    return colors;
}

}  // namespace

std::string ColorMapToString(ColorMap map) {
    // There is no default case, so a compiler that warns about unhandled enumerators points here
    // when one is added.
    switch (map) {
        case ColorMap::Rainbow: return "rainbow";
        case ColorMap::Thermal: return "thermal";
        case ColorMap::BlueToRed: return "blue to red";
        case ColorMap::RedToGreen: return "red to green";
        case ColorMap::Scattered: return "scattered";
        case ColorMap::GrayScale: return "gray-scale";
        case ColorMap::Colorful: return "colorful";
        case ColorMap::ColorfulBright: return "colorful bright";
    }
    return "";
}

Color3f MapValueToColor(float value, ColorMap map) { return MapWithKeys(value, map, GetKeyList(map)); }

std::vector<Color3f> MapValuesToColors(const std::vector<float>& values, ColorMap map) {
    return MapAll(values, map, [](float value) { return value; });
}

std::vector<Color3f> MapValuesToColors(const std::vector<float>& values, std::function<float(float)> normaliser,
                                       ColorMap map) {
    // An empty function would throw inside the parallel loop and end the process: map the values as given.
    if (!normaliser) return MapValuesToColors(values, map);
    // Clamping comes after the normaliser, so a result of 1.4 gets the colour of 1.
    return MapAll(values, map, normaliser);
}

}  // namespace zolt
