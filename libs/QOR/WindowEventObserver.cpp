/*
 * Supplies empty bodies for the virtual event handlers, so an observer can be registered for whole
 * event groups and still implement just the events it needs. No handler is pure, so a derived
 * class compiles with any subset of overrides, and an override loses nothing by not calling the
 * base version.
 */
#include "QOR/WindowEventObserver.h"

namespace qor {

// Every handler ignores its event unless a derived class overrides it.
void WindowEventObserver::OnMouseMove(double, double) {}
void WindowEventObserver::OnMouseDown(int, int) {}
void WindowEventObserver::OnMouseUp(int, int) {}
void WindowEventObserver::OnMouseWheel(double, double) {}
void WindowEventObserver::OnCharacter(char) {}
void WindowEventObserver::OnKeyDown(int, int, bool) {}
void WindowEventObserver::OnKeyUp(int, int) {}
void WindowEventObserver::OnTouch(int, double, double, bool) {}
void WindowEventObserver::OnTouchGestBegin() {}
void WindowEventObserver::OnTouchGestEnd() {}
void WindowEventObserver::OnTouchGestZoom(double) {}
void WindowEventObserver::OnTouchGestPan(double, double) {}
void WindowEventObserver::OnWindowMove(int, int) {}
void WindowEventObserver::OnWindowRefresh() {}
void WindowEventObserver::OnWindowResize(int, int) {}
void WindowEventObserver::OnContentScale(float, float) {}
void WindowEventObserver::OnFramebufferResize(int, int) {}
void WindowEventObserver::OnWindowIconify(bool) {}
void WindowEventObserver::OnWindowFocus(bool) {}
void WindowEventObserver::OnWindowClose() {}
void WindowEventObserver::OnFilesDropped(const std::vector<std::string>&) {}

// Defaulted here rather than in the class, so its code is emitted once, beside the handlers; the
// base has no data members, so only derived classes have something to release.
WindowEventObserver::~WindowEventObserver() = default;

}  // namespace qor
