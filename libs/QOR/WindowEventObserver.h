#pragma once
// Receives the input and window events of a qor::Window while the window polls its events.
// The framework's window manager, engine and GUI system, and camera controllers derive from it.

#include <cstdint>
#include <string>
#include <vector>

#include "qor_export.h"

namespace qor {

class QOR_EXPORT WindowEventObserver {
public:
    // Groups for the mask of Window::ObserverRegister; the handlers of a group not in the mask are not
    // called for that observer.
    enum EventGroup : std::uint8_t {
        MouseEvents = 1,   // OnMouseMove to OnMouseWheel
        KeyEvents = 2,     // OnCharacter to OnKeyUp
        TouchEvents = 4,   // the touch slots
        WindowEvents = 8,  // OnWindowMove to OnFilesDropped
        AllEvents = 15,
    };

    // Cursor position in window pixels, origin at the top-left corner.
    virtual void OnMouseMove(double x, double y);
    // Buttons and modifier bits are GLFW's.
    virtual void OnMouseDown(int button, int mods);
    virtual void OnMouseUp(int button, int mods);
    virtual void OnMouseWheel(double xOffset, double yOffset);
    // The character as a Latin-1 byte; characters above 255 are not delivered.
    virtual void OnCharacter(char character);
    // Keys are GLFW key codes; repeat is true for the auto-repeat of a held key.
    virtual void OnKeyDown(int key, int mods, bool repeat);
    virtual void OnKeyUp(int key, int mods);
    // The touch slots exist for platforms with touch input; GLFW delivers none, so they are never called.
    virtual void OnTouch(int id, double x, double y, bool down);
    virtual void OnTouchGestBegin();
    virtual void OnTouchGestEnd();
    virtual void OnTouchGestZoom(double factor);
    virtual void OnTouchGestPan(double dx, double dy);
    virtual void OnWindowMove(int x, int y);
    virtual void OnWindowRefresh();
    // Width and height in screen coordinates (the unscaled resolution).
    virtual void OnWindowResize(int width, int height);
    virtual void OnContentScale(float x, float y);
    // Width and height of the drawable area in pixels.
    virtual void OnFramebufferResize(int width, int height);
    virtual void OnWindowIconify(bool iconified);
    virtual void OnWindowFocus(bool focused);
    virtual void OnWindowClose();
    virtual void OnFilesDropped(const std::vector<std::string>& paths);

    // Virtual so that an observer owned through a base pointer is destroyed whole. It does not remove
    // itself from a window: the owner calls Window::ObserverRemove first.
    virtual ~WindowEventObserver();
};

// The bit of a mouse button (GLFW's number) in a mask of buttons held down; 0 for a number no 32-bit
// mask has room for.
constexpr std::uint32_t MouseButtonBit(int button) { return button >= 0 && button < 32 ? 1u << button : 0u; }

}  // namespace qor
