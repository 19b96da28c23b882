#include "NEVO/internal/UsableView.h"

#include <algorithm>
#include <cmath>

namespace nevo::internal {
namespace {

// The part of one side of a view inside the window: the view cannot outgrow the window (its windows'
// largest size is the whole window), and a part outside it shows nothing.
float VisibleExtent(const CompositeFloat& place, const CompositeFloat& extent, float window) {
    const float start = place.relative * window + place.pixels;
    const float length = std::min(extent.relative * window + extent.pixels, window);
    const float visible = std::min(start + length, window) - std::max(start, 0.0f);
    return std::isfinite(visible) ? visible : 0.0f;
}

std::string Pixels(float value) {
    return std::to_string(static_cast<long long>(std::floor(std::max(value, -1e9f))));
}

}  // namespace

glm::vec2 SmallestUsableView(bool sidebarShown) {
    if (!sidebarShown) {
        return glm::vec2(SMALLEST_CANVAS_SIDE);
    }
    return {SIDEBAR_WIDTH + SMALLEST_CANVAS_SIDE, std::max(SIDEBAR_HEIGHT, SMALLEST_CANVAS_SIDE)};
}

std::string UnusableViewIn(const std::vector<ViewareaLook>& views, glm::vec2 window) {
    for (std::size_t i = 0; i < views.size(); ++i) {
        const ViewareaLook& view = views[i];
        const glm::vec2 shown(VisibleExtent(view.position.x, view.size.width, window.x),
                              VisibleExtent(view.position.y, view.size.height, window.y));
        const glm::vec2 needed = SmallestUsableView(view.sidebarEnabled && view.sidebarVisible);
        if (shown.x < needed.x || shown.y < needed.y) {
            return "view " + std::to_string(i) + " shows " + Pixels(shown.x) + " x " + Pixels(shown.y) +
                   " pixels of the " + Pixels(window.x) + " x " + Pixels(window.y) + " window, below the smallest usable " +
                   Pixels(needed.x) + " x " + Pixels(needed.y);
        }
    }
    return {};
}

}  // namespace nevo::internal
