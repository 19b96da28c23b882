#include "QOR/WindowPlacement.h"

#include <algorithm>

#include <glm/common.hpp>

namespace qor {

namespace {

// Sums in 64 bits: stored corners may lie anywhere in the 32-bit range.
long long Overlap(long long aStart, long long aLength, long long bStart, long long bLength) {
    return std::max(0LL, std::min(aStart + aLength, bStart + bLength) - std::max(aStart, bStart));
}

bool Contains(const ScreenRect& area, glm::ivec2 point) {
    return Overlap(area.position.x, area.size.x, point.x, 1) > 0 && Overlap(area.position.y, area.size.y, point.y, 1) > 0;
}

// Each overlap is below 2^31 (a work area's size is an int), so their product fits in 64 bits.
long long SharedArea(const ScreenRect& window, const ScreenRect& area) {
    return Overlap(window.position.x, window.size.x, area.position.x, area.size.x) *
           Overlap(window.position.y, window.size.y, area.position.y, area.size.y);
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

}  // namespace

ScreenRect PlaceWindow(const ScreenRect& requested, bool storedPlacement, const std::vector<ScreenRect>& workAreas) {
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

    // A window the user left stays on the monitor that shows most of it; a new one goes to the monitor of
    // its top-left corner. Either way it is then fitted, and what fits (the size, a coordinate) is kept.
    auto home = areas.end();
    if (storedPlacement) {
        long long most = 0;
        for (auto area = areas.begin(); area != areas.end(); ++area) {
            const long long shared = SharedArea(window, *area);
            if (shared > most) {
                most = shared;
                home = area;
            }
        }
    }
    if (home == areas.end()) {
        home = std::find_if(areas.begin(), areas.end(), [&](const ScreenRect& area) { return Contains(area, window.position); });
    }
    return FitInto(window, home != areas.end() ? *home : areas.front());
}

}  // namespace qor
