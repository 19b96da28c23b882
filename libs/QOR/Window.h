#pragma once
// A GLFW window with its OpenGL core context, delivering its events to registered observers.
// The framework's window manager creates it; the engine, GUI system and render tests draw into it.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "QOR/WindowEventObserver.h"
#include "QOR/WindowPlacement.h"
#include "qor_export.h"

struct GLFWwindow;

namespace qor {

class QOR_EXPORT Window {
public:
    struct InitParameters {
        // Window size in screen coordinates.
        glm::uvec2 resolution{640, 480};
        // Smallest and largest size the user may drag the window to; 0 leaves that side unlimited.
        glm::uvec2 minimumSize{0, 0};
        glm::uvec2 maximumSize{0, 0};
        bool maximized = false;
        std::string title = "QOR Window";
        // Samples of the window's own back buffer (0 none); fewer are taken when the driver has none.
        std::uint8_t samples = 8;
        // Vertical synchronisation: screen refreshes per buffer swap (0 swaps at once).
        std::uint8_t swapInterval = 1;
        // 1: the window's back buffer has a 24-bit depth buffer; 0: colour only.
        std::uint8_t depthBuffer = 1;
        // 1: the user may resize the window.
        std::uint8_t resizable = 1;
        glm::ivec2 position{100, 100};
        // Full screen on the primary monitor at its current video mode.
        bool fullscreen = false;
        // Created without being shown.
        bool hidden = false;
        // With title bar and borders.
        bool decorated = true;
    };

    // Opens the window with the newest OpenGL core context the driver gives: 4.6, else 4.5 and lower
    // down to 3.3. With shareWith the new context shares its GPU objects with that window's context,
    // and that window's PollEvents serves both. Throws std::runtime_error with the reason when no
    // window with a core context can be made (nothing is logged: the caller reports it once). The new context is current afterwards. A window
    // larger than the driver can draw into is shrunk to the driver's limits before it is shown.
    explicit Window(const InitParameters& parameters, Window* shareWith = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The work areas of the connected monitors (the screen without task bars and docks), the primary
    // monitor's first; empty when there is no display. Its display connection, like a window's, is the
    // one the process keeps to its end, so a window that follows opens on it.
    static std::vector<ScreenRect> GetMonitorWorkAreas();

    // Observers get every event of their groups in registration order. Registering an observer again
    // only changes its groups; the observer must be removed before it is destroyed.
    void ObserverRegister(WindowEventObserver* observer, std::uint8_t eventGroups = WindowEventObserver::AllEvents);
    void ObserverRemove(WindowEventObserver* observer);

    // Processes pending events of every window; the observers' handlers run inside this call.
    void PollEvents();
    // The same, but first sleeps until an event arrives or the timeout (seconds) has passed; a
    // timeout that is not positive and finite only polls.
    void WaitEvents(double timeoutSeconds);
    // Test entry: hands a synthetic event to the observers of its group through the same fan-out as
    // the window library's events (registration order, group masks, observers removed meanwhile).
    void EmitEvent(std::uint8_t eventGroup, const std::function<void(WindowEventObserver&)>& event);

    // Makes the context current on this thread unless it already is / releases it if it is.
    void SetContextConditional();
    void UnsetContextConditional();

    bool ShouldClose() const;
    bool IsIconified() const;
    bool IsMaximized() const;
    bool IsFullscreen() const;
    bool IsContextShared() const;

    // Size of the drawable area in pixels.
    unsigned int GetWidth() const;
    unsigned int GetHeight() const;
    glm::uvec2 GetResolution() const;
    // Size in screen coordinates, as given to SetWindowedMode.
    glm::uvec2 GetUnscaledResolution() const;
    glm::ivec2 GetPosition() const;
    // Ratio of pixels to the platform's default, 1 on an unscaled display; never zero or negative.
    glm::vec2 GetContentScaling() const;
    // From now on GetContentScaling gives this scale instead of the platform's, and the observers get
    // OnContentScale as for a change of display; for tests on displays that report 1. A scale that is
    // not positive in both components returns to the platform's scale.
    void OverrideContentScaling(glm::vec2 scale);

    // Full screen on the primary monitor at its current video mode.
    void SetFullscreenMode();
    void SetWindowedMode(int width, int height, int x, int y);
    void SwapBuffers();

    GLFWwindow* GetWindowPtr() const;

private:
    friend struct WindowEvents;

    void ShrinkToDriverLimits();

    template <typename Handler>
    void Dispatch(std::uint8_t group, Handler&& handler);

    GLFWwindow* window_ = nullptr;
    bool shared_ = false;
    long long contextHandle_ = 0;
    glm::vec2 contentScaleOverride_{0.0f, 0.0f};
    std::vector<std::pair<WindowEventObserver*, std::uint8_t>> observers_;
};

}  // namespace qor
