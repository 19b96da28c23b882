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
    return std::isfinite(visible) ? std::max(visible, 0.0f) : 0.0f;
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

std::string FitStoredViews(std::vector<ViewareaLook>& views, glm::vec2 window) {
    std::vector<glm::vec2> shown;
    for (const ViewareaLook& view : views) {
        shown.emplace_back(VisibleExtent(view.position.x, view.size.width, window.x),
                           VisibleExtent(view.position.y, view.size.height, window.y));
    }
    const glm::vec2 canvas = SmallestUsableView(false);
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (shown[i].x < canvas.x || shown[i].y < canvas.y) {
            return "view " + std::to_string(i) + " shows " + Pixels(shown[i].x) + " x " + Pixels(shown[i].y) +
                   " pixels of the " + Pixels(window.x) + " x " + Pixels(window.y) +
                   " window, below the smallest canvas " + Pixels(canvas.x) + " x " + Pixels(canvas.y);
        }
    }
    const glm::vec2 besideSidebar = SmallestUsableView(true);
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (shown[i].x < besideSidebar.x || shown[i].y < besideSidebar.y) {
            views[i].sidebarVisible = false;
        }
    }
    return {};
}

}  // namespace nevo::internal
