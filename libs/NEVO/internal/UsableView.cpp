/*
 * Turns a view's relative and pixel placement into the pixels it really shows in a window and
 * holds that against the smallest usable size, for a stored layout or for one sidebar. Nothing is
 * remembered between calls: FitSidebar gets the old state and returns the new one.
 */
#include "NEVO/internal/UsableView.h"

#include <algorithm>
#include <cmath>

namespace nevo::internal {
namespace {

// One side of ShownViewSize.
float VisibleExtent(const CompositeFloat& place, const CompositeFloat& extent, float window) {
    const float start = place.relative * window + place.pixels;
    const float length = std::min(extent.relative * window + extent.pixels, window);
    // In a window of 800, a start of 600 with a length of 400 shows 200, and so does a start of
    // -100 with a length of 300.
    const float visible = std::min(start + length, window) - std::max(start, 0.0f);
    // A view wholly outside gives a negative difference and counts as 0; so does a NaN.
    return std::isfinite(visible) ? std::max(visible, 0.0f) : 0.0f;
}

std::string Pixels(float value) {
    // Rounded down, so 63.9 reads 63 and not the 64 it misses.
    return std::to_string(static_cast<long long>(std::floor(std::max(value, -1e9f))));
}

bool Holds(glm::vec2 shown, glm::vec2 needed) {
    return shown.x >= needed.x && shown.y >= needed.y;
}

}  // namespace

glm::vec2 SmallestUsableView(bool sidebarShown) {
    if (!sidebarShown) {
        return glm::vec2(SMALLEST_CANVAS_SIDE);
    }
    // 344 x 74: sidebar and canvas add up in width but share the height.
    return {SIDEBAR_WIDTH + SMALLEST_CANVAS_SIDE, std::max(SIDEBAR_HEIGHT, SMALLEST_CANVAS_SIDE)};
}

glm::vec2 ShownViewSize(const CompositePosition& position, const CompositeSize& size, glm::vec2 window) {
    return {VisibleExtent(position.x, size.width, window.x), VisibleExtent(position.y, size.height, window.y)};
}

std::string FitStoredViews(const std::vector<ViewareaLook>& views, glm::vec2 window) {
    const glm::vec2 canvas = SmallestUsableView(false);
    for (std::size_t i = 0; i < views.size(); ++i) {
        const glm::vec2 shown = ShownViewSize(views[i].position, views[i].size, window);
        if (!Holds(shown, canvas)) {
            return "view " + std::to_string(i) + " shows " + Pixels(shown.x) + " x " + Pixels(shown.y) +
                   " pixels of the " + Pixels(window.x) + " x " + Pixels(window.y) +
                   " window, below the smallest canvas " + Pixels(canvas.x) + " x " + Pixels(canvas.y);
        }
    }
    return {};
}

SidebarState FitSidebar(SidebarState state, glm::vec2 shownSize) {
    const bool fits = Holds(shownSize, SmallestUsableView(true));
    if (state.shown && !fits) {
        return {false, true};
    }
    // A shown sidebar in a view 300 wide is hidden and marked; at 344 the mark brings it back.
    // Without the mark it stays hidden.
    if (state.hiddenForSize && fits) {
        return {true, false};
    }
    return state;
}

}  // namespace nevo::internal
