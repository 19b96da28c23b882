#pragma once
// Time-sorted key frames that give a value at any time by blending the two neighbouring keys.
// Skeleton actions, colour maps, the skeleton import and the framework's camera animation use it.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Utils/GlmToString.h"
#include "Utils/Log.h"
#include "ZOLT/src/Color.h"

namespace zolt {

template <typename T>
class Interpolator {
public:
    struct Keyframe {
        T value;
        float time;
    };

    // Ascending by time. Public so that importers can reserve room before adding keys; whoever writes
    // it directly keeps it sorted.
    std::vector<Keyframe> keyframes;

    // Inserts the key so that the list stays ascending: a key with the time of an inner key goes before
    // that key, one with the time of the first or last key right after it. A NaN time would break the
    // ordering for every later search, so it is refused with an error.
    void AddKeyframe(float time, const T& value) {
        if (std::isnan(time)) {
            ulog::Fail("Can not add a key frame at time " + std::to_string(time) + ".",
                       "zolt::Interpolator::AddKeyframe");
            return;
        }
        std::size_t position = 0;
        if (!keyframes.empty() && !(time < keyframes.front().time)) {
            position = static_cast<std::size_t>(FindKeyframeIndex(time) + 1);
        }
        keyframes.insert(keyframes.begin() + static_cast<std::ptrdiff_t>(position), Keyframe{value, time});
    }

    // Adds the keys as adding them one by one in this order would, equal times included, but with one
    // sort instead of one insertion each (which takes quadratic time for keys in descending order). A key
    // lands among the keys of its time by what was there when it came: with keys below and above its
    // time it goes first, with none below but some above right after the first, otherwise last.
    void AddKeyframes(const std::vector<Keyframe>& added) {
        // The present keys are ascending; adding them in turn rebuilds them as they are.
        std::vector<Keyframe> all = keyframes;
        all.reserve(keyframes.size() + added.size());
        for (const Keyframe& key : added) {
            if (std::isnan(key.time)) {
                ulog::Fail("Can not add a key frame at time " + std::to_string(key.time) + ".",
                           "zolt::Interpolator::AddKeyframes");
                continue;
            }
            all.push_back(key);
        }
        const std::size_t count = all.size();
        std::vector<bool> below(count), above(count);
        float lowest = std::numeric_limits<float>::infinity();
        float highest = -std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < count; ++i) {
            below[i] = lowest < all[i].time;
            above[i] = highest > all[i].time;
            lowest = std::min(lowest, all[i].time);
            highest = std::max(highest, all[i].time);
        }
        std::vector<std::size_t> order(count);
        for (std::size_t i = 0; i < count; ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&all](std::size_t a, std::size_t b) { return all[a].time < all[b].time; });
        std::vector<Keyframe> sorted;
        sorted.reserve(count);
        for (std::size_t begin = 0; begin < count;) {
            std::size_t end = begin + 1;
            while (end < count && !(all[order[begin]].time < all[order[end]].time)) ++end;
            std::size_t first = order[begin];
            std::deque<std::size_t> rest;
            for (std::size_t j = begin + 1; j < end; ++j) {
                const std::size_t i = order[j];
                if (!above[i]) {
                    rest.push_back(i);
                } else if (!below[i]) {
                    rest.push_front(i);
                } else {
                    rest.push_front(first);
                    first = i;
                }
            }
            sorted.push_back(all[first]);
            for (std::size_t i : rest) sorted.push_back(all[i]);
            begin = end;
        }
        keyframes = std::move(sorted);
    }

    // Index i of the key that starts the segment holding the time (key i < time <= key i + 1); the last
    // index at or past the last key; 0 at or before the first key; -1 without keys or when a single key
    // lies after the time.
    int FindKeyframeIndex(float time) const {
        const int count = static_cast<int>(keyframes.size());
        if (count == 0) return -1;
        if (time >= keyframes[count - 1].time) return count - 1;
        int lo = 0;
        int hi = count - 1;
        while (lo < hi) {
            if (lo + 1 == hi) return lo;
            const int mid = (lo + hi) / 2;
            if (keyframes[mid].time >= time) {
                hi = mid;
            } else {
                lo = mid;
            }
        }
        return -1;
    }

    // Holds the first value before the first key and the last value after the last key. Without keys
    // it logs an error and gives the empty value (zero, black or the identity rotation).
    T GetValueAtTime(float time) const {
        const std::size_t count = keyframes.size();
        if (count == 0) {
            ulog::Fail("Can not interpolate to time " + std::to_string(time) + " when no key frames available.",
                       "zolt::Interpolator::GetValueAtTime");
            return EmptyValue();
        }
        const T* held = nullptr;
        const int index = FindSegment(time, held);
        if (held != nullptr) return *held;
        const Keyframe& from = keyframes[static_cast<std::size_t>(index)];
        const Keyframe& to = keyframes[static_cast<std::size_t>(index) + 1];
        return Blend(from.value, to.value, (time - from.time) / (to.time - from.time));
    }

    // Catmull-Rom through the keys around the time: the segment's two keys and one neighbour on each
    // side, the first and the last key standing in for the missing neighbours at the ends. Holds the
    // first and the last value outside the keys. T supplies InterpolateCubic(v0, v1, v2, v3, f), found
    // beside T, which gives v1 at f = 0 and v2 at f = 1. Without keys it logs an error and gives the
    // empty value.
    T GetValueAtTimeCubic(float time) const {
        const std::size_t count = keyframes.size();
        if (count == 0) {
            ulog::Fail("Can not interpolate to time " + glm_ext::ToFixedText(time) +
                           " when no key frames available.",
                       "zolt::Interpolator::GetValueAtTimeCubic");
            return EmptyValue();
        }
        const T* held = nullptr;
        const int found = FindSegment(time, held);
        if (held != nullptr) return *held;
        const std::size_t i = found < 0 ? 0 : static_cast<std::size_t>(found);
        const std::size_t i1 = i + 1;
        const std::size_t i0 = i == 0 ? 0 : i - 1;
        const std::size_t i2 = i1 == count - 1 ? count - 1 : i + 2;
        const float f = (time - keyframes[i].time) / (keyframes[i1].time - keyframes[i].time);
        return InterpolateCubic(keyframes[i0].value, keyframes[i].value, keyframes[i1].value, keyframes[i2].value,
                                f);
    }

    std::size_t GetKeyframeCount() const { return keyframes.size(); }
    // The time of the last key, 0 without keys.
    float GetLastKeyframeTime() const { return keyframes.empty() ? 0.0f : keyframes.back().time; }
    // Nothing without keys.
    void RemoveLastKeyframe() {
        if (!keyframes.empty()) keyframes.pop_back();
    }
    void RemoveAllKeyframes() { keyframes.clear(); }

private:
    // The index of the key that starts the segment holding the time, or -1 with `held` set when a key's
    // value holds instead: the first key's for a single key (which also answers a NaN time, for which no
    // segment exists) and up to the first time, the last key's from the last time on. Needs a key.
    int FindSegment(float time, const T*& held) const {
        if (keyframes.size() == 1 || time <= keyframes.front().time) {
            held = &keyframes.front().value;
            return -1;
        }
        if (time >= keyframes.back().time) {
            held = &keyframes.back().value;
            return -1;
        }
        return FindKeyframeIndex(time);
    }

    static T EmptyValue() {
        if constexpr (std::is_same_v<T, glm::quat>) {
            return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        } else if constexpr (std::is_same_v<T, glm::vec3>) {
            return glm::vec3(0.0f);
        } else {
            return T{};
        }
    }

    // Rotations along the shortest arc; everything else component-wise a + f * (b - a).
    static T Blend(const T& a, const T& b, float f) {
        if constexpr (std::is_same_v<T, glm::quat>) {
            return glm::slerp(a, b, f);
        } else if constexpr (std::is_same_v<T, Color3f>) {
            return Interpolate(a, b, f);
        } else {
            return a + f * (b - a);
        }
    }
};

}  // namespace zolt
