#pragma once
// The smallest view that shows a model beside its sidebar, and how a stored layout fits a window: the
// window manager keeps the stored window at least that large, the engine fits the stored layout into it.

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "NEVO/ViewareaLook.h"

namespace nevo::internal {

// GUI pixels. The sidebar is 250 wide (the view-area layout); its toolbar takes 36 rows and the first
// panel's header 38 with its margins, so 74 rows show it usable. The canvas beside it keeps at least 64
// pixels each way: its sidebar toggle covers its top-right 26 x 26, and a framed model still shows
// in most of what is left.
constexpr float SIDEBAR_WIDTH = 250.0f;
constexpr float SIDEBAR_HEIGHT = 74.0f;
constexpr float SMALLEST_CANVAS_SIDE = 64.0f;

// A view whose sidebar shows needs room for it beside the canvas; one whose sidebar is hidden or
// disabled needs the canvas only (the user who shows the sidebar there chooses a narrower canvas).
glm::vec2 SmallestUsableView(bool sidebarShown);

// Fits stored views into a window of this size (GUI pixels). Each view must keep at least the smallest
// canvas inside it; one whose sidebar would show and does not fit beside that canvas starts with its
// sidebar hidden, to be opened by the user as usual. The result is empty when every view fits; otherwise
// it says which view does not and how large it is there, and the views are left as they were. The look
// files' views are the host's choice and are not judged.
std::string FitStoredViews(std::vector<ViewareaLook>& views, glm::vec2 window);

}  // namespace nevo::internal
