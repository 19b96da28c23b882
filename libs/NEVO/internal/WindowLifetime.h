#pragma once
// Ending a window the library created: for the destructors of the panels that own one.

namespace CEGUI {
class Window;
}

namespace nevo::internal {

// Destroys the window through its parent while it is still attached there, on its own otherwise; does
// nothing when the toolkit has ended or already destroyed the window.
void DestroyCeguiWindow(CEGUI::Window* window, CEGUI::Window* parent);

}  // namespace nevo::internal
