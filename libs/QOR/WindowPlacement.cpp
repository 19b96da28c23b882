#include "QOR/WindowPlacement.h"

#include <algorithm>
#include <climits>

#include <glm/common.hpp>

namespace qor {

namespace {

// A kept window must show at least this much of itself (or all of a smaller side) on one monitor, so
// that the user can still grab its title bar.
constexpr int MIN_VISIBLE_WIDTH = 100;
constexpr int MIN_VISIBLE_HEIGHT = 50;

// Sums in 64 bits: stored corners may lie anywhere in the 32-bit range.
long long Overlap(long long aStart, long long aLength, long long bStart, long long bLength) {
    return std::max(0LL, std::min(aStart + aLength, bStart + bLength) - std::max(aStart, bStart));
}

bool Contains(const ScreenRect& area, glm::ivec2 point) {
    return Overlap(area.position.x, area.size.x, point.x, 1) > 0 && Overlap(area.position.y, area.size.y, point.y, 1) > 0;
}

ScreenRect FitInto(const ScreenRect& window, const ScreenRect& area) {
    ScreenRect fitted;
    fitted.size = glm::min(window.size, area.size);
    for (int i = 0; i < 2; ++i) {
        const long long lowest = area.position[i];
        const long long highest = lowest + area.size[i] - fitted.size[i];
        fitted.position[i] = static_cast<int>(std::clamp<long long>(window.position[i], lowest, highest));
    }
    return fitted;
}

bool ShowsEnoughOn(const ScreenRect& window, const ScreenRect& area) {
    const long long width = Overlap(window.position.x, window.size.x, area.position.x, area.size.x);
    const long long height = Overlap(window.position.y, window.size.y, area.position.y, area.size.y);
    return width >= std::min(window.size.x, MIN_VISIBLE_WIDTH) && height >= std::min(window.size.y, MIN_VISIBLE_HEIGHT);
}

// A size no larger than the rectangle that holds all work areas: one the user can have left a window at.
bool FitsTheSpanOf(const std::vector<ScreenRect>& areas, glm::ivec2 size) {
    long long left = LLONG_MAX, top = LLONG_MAX, right = LLONG_MIN, bottom = LLONG_MIN;
    for (const ScreenRect& area : areas) {
        left = std::min<long long>(left, area.position.x);
        top = std::min<long long>(top, area.position.y);
        right = std::max(right, static_cast<long long>(area.position.x) + area.size.x);
        bottom = std::max(bottom, static_cast<long long>(area.position.y) + area.size.y);
    }
    return size.x <= right - left && size.y <= bottom - top;
}

}  // namespace

ScreenRect PlaceWindow(const ScreenRect& requested, bool keepPosition, const std::vector<ScreenRect>& workAreas) {
    ScreenRect window = requested;
    window.size = glm::max(window.size, glm::ivec2(1, 1));

    std::vector<ScreenRect> areas;
    for (const ScreenRect& area : workAreas) {
        if (area.size.x > 0 && area.size.y > 0) {
            areas.push_back(area);
        }
    }
    if (areas.empty()) {
        return window;
    }

    if (keepPosition && FitsTheSpanOf(areas, window.size) &&
        std::any_of(areas.begin(), areas.end(), [&](const ScreenRect& area) { return ShowsEnoughOn(window, area); })) {
        return window;
    }

    const auto home = std::find_if(areas.begin(), areas.end(),
                                   [&](const ScreenRect& area) { return Contains(area, window.position); });
    return FitInto(window, home != areas.end() ? *home : areas.front());
}

}  // namespace qor
