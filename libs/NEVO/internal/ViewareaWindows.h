#pragma once
// The names of the windows every view area finds in its clone of the view-area layout. The view control
// checks the layout for them before the first view; each view area looks them up.

namespace nevo::internal {

constexpr const char* VIEWAREA_CANVAS = "render_canvas";
// A child of the canvas.
constexpr const char* VIEWAREA_SIDEBAR_BUTTON = "btn_toggle_sidebar";
constexpr const char* VIEWAREA_SIDEBAR = "sidebar";

}  // namespace nevo::internal
