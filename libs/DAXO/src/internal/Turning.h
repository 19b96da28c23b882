#pragma once
// What the turning status widgets share: the rate they turn at, the shortest time between two
// redraw requests, and the turn itself.

#include <CEGUI/Window.h>

namespace daxo::internal {

// Radians per second.
constexpr float TURN_RATE = 10.0f;
// A redraw is asked for only once more than this many seconds have accumulated.
constexpr float REDRAW_INTERVAL = 0.002f;

// Turns the window about the screen's normal by TURN_RATE * seconds, after its current rotation.
void TurnBy(CEGUI::Window& window, float seconds);
// The default GUI context draws again at the next frame.
void MarkGuiDirty();

}  // namespace daxo::internal
