#pragma once
// The smallest view that shows a model beside its sidebar, and how views fit a window: the window manager
// keeps the stored window at least that large, the engine fits the stored layout into it, and every view
// hides and shows its sidebar by it whenever its size changes. Exported for the library's tests only.

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "NEVO/Composite.h"
#include "NEVO/ViewareaLook.h"
#include "nevo_export.h"

namespace nevo::internal {

// GUI pixels. The sidebar is 280 wide (the view-area layout): a panel's labels and its drop lists' longest
// items show whole side by side even beside the scroll bar. Its toolbar takes 36 rows and the first
// panel's header 38 with its margins, so 74 rows show it usable. The canvas beside it keeps at least 64
// pixels each way: its sidebar toggle covers its top-right 26 x 26, and a framed model still shows
// in most of what is left.
constexpr float SIDEBAR_WIDTH = 280.0f;
constexpr float SIDEBAR_HEIGHT = 74.0f;
constexpr float SMALLEST_CANVAS_SIDE = 64.0f;

// A view whose sidebar shows needs room for it beside the canvas; one whose sidebar is hidden or
// disabled needs the canvas only (the user who shows the sidebar there chooses a narrower canvas).
glm::vec2 SmallestUsableView(bool sidebarShown);

// The part of a view placed so that lies inside a window of this size (GUI pixels): a view cannot
// outgrow the window, and a part outside it shows nothing.
NEVO_EXPORT glm::vec2 ShownViewSize(const CompositePosition& position, const CompositeSize& size, glm::vec2 window);

// Fits stored views into a window of this size (GUI pixels): each view must keep at least the smallest
// canvas inside it. The result is empty when every view does; otherwise it says which view does not and
// how large it is there. The look files' views are the host's choice and are not judged.
std::string FitStoredViews(const std::vector<ViewareaLook>& views, glm::vec2 window);

// A view's sidebar: whether it shows, and whether the size rule hid it. The rule hides a shown sidebar
// that does not fit beside the smallest canvas, and shows the one it hid once the view is large enough
// again; a sidebar the user hid stays hidden, one the user showed in a small view stays until the
// view's size changes.
struct SidebarState {
    bool shown = true;
    bool hiddenForSize = false;

    bool operator==(const SidebarState& other) const {
        return shown == other.shown && hiddenForSize == other.hiddenForSize;
    }
};

// The state after the view's shown size (GUI pixels, ShownViewSize) changed.
NEVO_EXPORT SidebarState FitSidebar(SidebarState state, glm::vec2 shownSize);

}  // namespace nevo::internal
