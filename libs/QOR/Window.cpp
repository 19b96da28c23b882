/*
 * Opens a GLFW window with the newest OpenGL core context the driver grants and passes its events
 * to registered observers. The constructor probes context versions, installs the callbacks, makes
 * the context current and only then loads the OpenGL functions, an order the later steps depend
 * on. GLFW delivers events mostly while PollEvents or WaitEvents runs; a callback finds its Window
 * through the handle's user pointer, and Dispatch calls the observers whose mask contains the
 * event's group. Sizes come in two units, pixels for the drawable and screen coordinates for the
 * window, and the two must not be mixed.
 */
#include "QOR/Window.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glbinding/Binding.h>
#include <glbinding/ContextHandle.h>

#include "QOR/internal/Gl.h"
#include "QOR/internal/GlfwSession.h"
#include "Utils/Log.h"

namespace qor {

namespace {

using Observer = WindowEventObserver;

struct ContextVersion {
    int major;
    int minor;
};

// Newest first: Mesa's software renderer stops at 4.5, older drivers lower still.
constexpr ContextVersion CONTEXT_VERSIONS[] = {{4, 6}, {4, 5}, {4, 4}, {4, 3}, {4, 2}, {4, 1}, {4, 0}, {3, 3}};

// Zero stands for "no preference". Larger sizes are capped at 2^30 so that the cast to int cannot
// turn negative: 3000000000 becomes 1073741824.
int ToGlfwSize(unsigned int size) {
    return size == 0 ? GLFW_DONT_CARE : static_cast<int>(std::min(size, 1u << 30));
}

}  // namespace

// GLFW's callbacks, turned into observer calls on the window that owns the GLFW handle.
struct WindowEvents {
    // Null when the destructor has already cleared the pointer; Send then drops the event.
    static Window* Of(GLFWwindow* handle) { return static_cast<Window*>(glfwGetWindowUserPointer(handle)); }

    template <typename Handler>
    static void Send(GLFWwindow* handle, std::uint8_t group, Handler&& handler) {
        if (Window* window = Of(handle)) {
            window->Dispatch(group, handler);
        }
    }

    static void CursorPos(GLFWwindow* h, double x, double y) {
        Send(h, Observer::MouseEvents, [&](Observer* o) { o->OnMouseMove(x, y); });
    }
    // GLFW reports just press and release for mouse buttons, so the else branch is a release.
    static void MouseButton(GLFWwindow* h, int button, int action, int mods) {
        Send(h, Observer::MouseEvents, [&](Observer* o) {
            if (action == GLFW_PRESS) {
                o->OnMouseDown(button, mods);
            } else {
                o->OnMouseUp(button, mods);
            }
        });
    }
    static void Scroll(GLFWwindow* h, double x, double y) {
        Send(h, Observer::MouseEvents, [&](Observer* o) { o->OnMouseWheel(x, y); });
    }
    static void Character(GLFWwindow* h, unsigned int codepoint) {
        // Observers take one byte: Latin-1 passes, anything wider would arrive as a wrong character.
        if (codepoint > 0xFF) {
            return;
        }
        // Going through unsigned char keeps the byte as it is: 0xE9 arrives as that Latin-1 byte,
        // which is a negative char where char is signed.
        const char c = static_cast<char>(static_cast<unsigned char>(codepoint));
        Send(h, Observer::KeyEvents, [&](Observer* o) { o->OnCharacter(c); });
    }
    // The unnamed parameter is the scancode, which observers do not get. A held key arrives as
    // further OnKeyDown calls with the last argument true.
    static void Key(GLFWwindow* h, int key, int, int action, int mods) {
        Send(h, Observer::KeyEvents, [&](Observer* o) {
            if (action == GLFW_RELEASE) {
                o->OnKeyUp(key, mods);
            } else {
                o->OnKeyDown(key, mods, action == GLFW_REPEAT);
            }
        });
    }
    static void Pos(GLFWwindow* h, int x, int y) {
        Send(h, Observer::WindowEvents, [&](Observer* o) { o->OnWindowMove(x, y); });
    }
    static void Refresh(GLFWwindow* h) {
        Send(h, Observer::WindowEvents, [&](Observer* o) { o->OnWindowRefresh(); });
    }
    // Screen coordinates, unlike FramebufferSize, which reports pixels. On a display with two
    // pixels per unit a width of 800 here goes with 1600 there, so viewports need the other event.
    static void Size(GLFWwindow* h, int width, int height) {
        Send(h, Observer::WindowEvents, [&](Observer* o) { o->OnWindowResize(width, height); });
    }
    static void ContentScale(GLFWwindow* h, float x, float y) {
        Send(h, Observer::WindowEvents, [&](Observer* o) { o->OnContentScale(x, y); });
    }
    static void FramebufferSize(GLFWwindow* h, int width, int height) {
        Send(h, Observer::WindowEvents, [&](Observer* o) { o->OnFramebufferResize(width, height); });
    }
    static void Iconify(GLFWwindow* h, int iconified) {
        Send(h, Observer::WindowEvents, [&](Observer* o) { o->OnWindowIconify(iconified == GLFW_TRUE); });
    }
    static void Focus(GLFWwindow* h, int focused) {
        Send(h, Observer::WindowEvents, [&](Observer* o) { o->OnWindowFocus(focused == GLFW_TRUE); });
    }
    // GLFW has set the close flag before this call, so ShouldClose already returns true inside
    // OnWindowClose. The window itself stays open until it is destroyed.
    static void Close(GLFWwindow* h) {
        Send(h, Observer::WindowEvents, [&](Observer* o) { o->OnWindowClose(); });
    }
    // GLFW owns the path strings and keeps them valid only until the callback returns, hence the
    // copies. A null entry becomes an empty string, so the list keeps GLFW's count.
    static void Drop(GLFWwindow* h, int count, const char** paths) {
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i) {
            list.emplace_back(paths[i] ? paths[i] : "");
        }
        Send(h, Observer::WindowEvents, [&](Observer* o) { o->OnFilesDropped(list); });
    }

    // Called once the user pointer is set, as the callbacks find their Window through it.
    static void Install(GLFWwindow* h) {
        glfwSetCursorPosCallback(h, CursorPos);
        glfwSetMouseButtonCallback(h, MouseButton);
        glfwSetScrollCallback(h, Scroll);
        glfwSetCharCallback(h, Character);
        glfwSetKeyCallback(h, Key);
        glfwSetWindowPosCallback(h, Pos);
        glfwSetWindowRefreshCallback(h, Refresh);
        glfwSetWindowSizeCallback(h, Size);
        glfwSetWindowContentScaleCallback(h, ContentScale);
        glfwSetFramebufferSizeCallback(h, FramebufferSize);
        glfwSetWindowIconifyCallback(h, Iconify);
        glfwSetWindowFocusCallback(h, Focus);
        glfwSetWindowCloseCallback(h, Close);
        glfwSetDropCallback(h, Drop);
    }
};

template <typename Handler>
void Window::Dispatch(std::uint8_t group, Handler&& handler) {
    // A handler may register or remove observers: walk a copy, and skip one removed meanwhile.
    const auto snapshot = observers_;
    // An observer registered by a handler during this event is not in the copy and first hears of
    // the next one.
    for (const auto& entry : snapshot) {
        if ((entry.second & group) == 0) {
            continue;
        }
        // Looked up again before each call, because an earlier handler may have removed this
        // observer, and its object may be gone, or may have changed its groups. The copied pointer
        // is compared but not followed until it is found.
        const auto current = std::find_if(observers_.begin(), observers_.end(),
                                          [&](const auto& e) { return e.first == entry.first; });
        if (current == observers_.end() || (current->second & group) == 0) {
            continue;
        }
        handler(entry.first);
    }
}

// Both exceptions thrown here come before a GLFW window exists, which matters because the
// destructor does not run for an object whose constructor threw.
Window::Window(const InitParameters& parameters, Window* shareWith) {
    const std::string caller = "qor::Window::Window";
    if (!internal::GlfwSession::Start()) {
        throw std::runtime_error("GLFW could not be initialised: " + internal::GlfwSession::LastError());
    }

    // Without a primary monitor a full-screen request falls back to an ordinary window, since a
    // null monitor means windowed to GLFW.
    GLFWmonitor* monitor = parameters.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    // A full-screen window takes the monitor's present mode and ignores the requested resolution.
    // For a window, a requested 0 becomes GLFW_DONT_CARE, which is negative, and the maximum
    // raises it to 1.
    const int width = mode ? mode->width : std::max(1, ToGlfwSize(parameters.resolution.x));
    const int height = mode ? mode->height : std::max(1, ToGlfwSize(parameters.resolution.y));
    GLFWwindow* share = shareWith ? shareWith->window_ : nullptr;

    // Probing versions the driver refuses is expected; only the final failure is worth a message.
    internal::GlfwSession::MuteErrors(true);
    ContextVersion created{0, 0};
    // The versions are tried from newest to oldest with the requested sample count before
    // multisampling is given up, so an older context with the request is preferred to a newer one
    // without it.
    const int sampleChoices[] = {parameters.samples, 0};
    for (int samples : sampleChoices) {
        for (const ContextVersion& version : CONTEXT_VERSIONS) {
            // Hints persist in GLFW from one window creation to the next; resetting them keeps
            // settings made elsewhere from leaking into this window.
            glfwDefaultWindowHints();
            glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, version.major);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, version.minor);
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            // macOS grants core contexts of these versions only when they are forward compatible.
            glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
            glfwWindowHint(GLFW_SAMPLES, samples);
            glfwWindowHint(GLFW_DEPTH_BITS, parameters.depthBuffer ? 24 : 0);
            glfwWindowHint(GLFW_RESIZABLE, parameters.resizable ? GLFW_TRUE : GLFW_FALSE);
            glfwWindowHint(GLFW_DECORATED, parameters.decorated ? GLFW_TRUE : GLFW_FALSE);
            glfwWindowHint(GLFW_MAXIMIZED, parameters.maximized ? GLFW_TRUE : GLFW_FALSE);
            // Shown only after it has been placed.
            glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
            window_ = glfwCreateWindow(width, height, parameters.title.c_str(), monitor, share);
            if (window_) {
                created = version;
                break;
            }
        }
        // When the requested count was already 0, the second round would repeat the same attempts,
        // so the search ends here.
        if (window_ || samples == 0) {
            break;
        }
    }
    internal::GlfwSession::MuteErrors(false);

    if (!window_) {
        throw std::runtime_error("No window with an OpenGL core context (3.3 or newer) could be created: " +
                                 internal::GlfwSession::LastError());
    }
    // A detail for developers: a host that cares tells its users about the driver in its own words.
    if (created.major != CONTEXT_VERSIONS[0].major || created.minor != CONTEXT_VERSIONS[0].minor) {
        ulog::Debug("OpenGL 4.6 core context is not available; created " + std::to_string(created.major) + "." +
                       std::to_string(created.minor) + " instead.",
                   caller);
    }

    shared_ = share != nullptr;
    internal::RegisterContext(window_, share);
    // Must come before the callbacks are installed, and the object must not move afterwards, since
    // GLFW keeps this address.
    glfwSetWindowUserPointer(window_, this);
    WindowEvents::Install(window_);
    if (!monitor) {
        glfwSetWindowPos(window_, parameters.position.x, parameters.position.y);
    }
    // A limit of 0 in either direction leaves that direction unbounded through ToGlfwSize.
    glfwSetWindowSizeLimits(window_, ToGlfwSize(parameters.minimumSize.x), ToGlfwSize(parameters.minimumSize.y),
                            ToGlfwSize(parameters.maximumSize.x), ToGlfwSize(parameters.maximumSize.y));

    // glbinding resolves functions for the context that is current, and the swap interval applies
    // to the current context too, so this call comes first. The handle kept below lets
    // SetContextConditional select this context's function table again.
    glfwMakeContextCurrent(window_);
    glbinding::Binding::initialize();
    contextHandle_ = glbinding::getCurrentContext();
    glfwSwapInterval(parameters.swapInterval);
    // Queries OpenGL limits, so it has to follow the initialisation of glbinding. A full-screen
    // window keeps the monitor's size.
    if (!monitor) {
        ShrinkToDriverLimits();
    }
    // Comes last, so placing and shrinking do not show on screen.
    if (!parameters.hidden) {
        glfwShowWindow(window_);
    }
}

// Needs no window, as it starts GLFW itself. The list is empty when GLFW cannot start or no
// monitor is connected.
std::vector<ScreenRect> Window::GetMonitorWorkAreas() {
    std::vector<ScreenRect> areas;
    if (!internal::GlfwSession::Start()) {
        return areas;
    }
    GLFWmonitor* primary = glfwGetPrimaryMonitor();
    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    for (int i = 0; i < count; ++i) {
        ScreenRect area;
        glfwGetMonitorWorkarea(monitors[i], &area.position.x, &area.position.y, &area.size.x, &area.size.y);
        // The primary monitor goes to the front and the others keep GLFW's order: A, B, C with B
        // primary gives B, A, C.
        areas.insert(monitors[i] == primary ? areas.begin() : areas.end(), area);
    }
    return areas;
}

void Window::ShrinkToDriverLimits() {
    gl::GLint viewport[2] = {0, 0};
    gl::GLint renderbuffer = 0;
    gl::glGetIntegerv(gl::GL_MAX_VIEWPORT_DIMS, viewport);
    gl::glGetIntegerv(gl::GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    const glm::uvec2 drawable = GetResolution();
    // The drawable has to fit both the largest viewport and the largest renderbuffer, so the
    // smaller of the two counts on each axis.
    glm::uvec2 limit{static_cast<unsigned int>(std::max(1, std::min(viewport[0], renderbuffer))),
                     static_cast<unsigned int>(std::max(1, std::min(viewport[1], renderbuffer)))};
    if (drawable.x <= limit.x && drawable.y <= limit.y) {
        return;
    }
    // The window's size is in screen coordinates, its drawable in pixels.
    const glm::uvec2 screen = GetUnscaledResolution();
    glm::ivec2 size;
    for (int i = 0; i < 2; ++i) {
        // Converts the pixel limit to screen units. With 20000 pixels over 10000 units the ratio
        // is 2, so a limit of 16384 pixels allows 8192 units. The axes are treated separately, so
        // the window's proportions may change.
        const double pixelsPerUnit = screen[i] > 0 && drawable[i] > 0 ? double(drawable[i]) / double(screen[i]) : 1.0;
        // The cast rounds down, which keeps the result from exceeding the limit; a size already
        // within it stays as it is.
        size[i] = std::max(1, static_cast<int>(std::min<double>(screen[i], limit[i] / pixelsPerUnit)));
    }
    ulog::Warn("The window of " + std::to_string(drawable.x) + " x " + std::to_string(drawable.y) +
                   " pixels is larger than the graphics driver can draw; it is made " + std::to_string(size.x) +
                   " x " + std::to_string(size.y) + ".",
               "qor::Window::Window");
    glfwSetWindowSize(window_, size.x, size.y);
}

Window::~Window() {
    if (!window_) {
        return;
    }
    // Cleared first, so that a callback GLFW fires during the teardown finds no Window and is
    // dropped.
    glfwSetWindowUserPointer(window_, nullptr);
    // GLFW requires that the context is not current on another thread when its window is
    // destroyed; this releases it on the calling thread alone.
    if (glfwGetCurrentContext() == window_) {
        glfwMakeContextCurrent(nullptr);
    }
    // The context stays registered with glbinding: its release renumbers the other contexts' function
    // tables wrongly, and a later context with the same handle reuses the entry points, which are the
    // driver's and do not change.
    internal::ForgetContext(window_);
    glfwDestroyWindow(window_);
}

// Each observer has one entry, so registering it again replaces its groups rather than doubling
// its calls. The pointer is stored without ownership: the observer must be removed before it is
// destroyed.
void Window::ObserverRegister(WindowEventObserver* observer, std::uint8_t eventGroups) {
    if (!observer) {
        ulog::Fail("Cannot register an empty observer.", "qor::Window::ObserverRegister");
        return;
    }
    const auto it = std::find_if(observers_.begin(), observers_.end(), [&](const auto& e) { return e.first == observer; });
    if (it != observers_.end()) {
        it->second = eventGroups;
        return;
    }
    observers_.emplace_back(observer, eventGroups);
}

// Removing an observer that is not registered does nothing. A handler may call this during an
// event, as Dispatch walks a copy.
void Window::ObserverRemove(WindowEventObserver* observer) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(), [&](const auto& e) { return e.first == observer; }),
                     observers_.end());
}

// Handles pending events of every GLFW window in the process, not just this one, and must run on
// the main thread.
void Window::PollEvents() {
    glfwPollEvents();
}

// Zero, negative, infinite and NaN timeouts poll without waiting; GLFW accepts only finite,
// non-negative ones. An event ends the wait early.
void Window::WaitEvents(double timeoutSeconds) {
    if (timeoutSeconds > 0.0 && std::isfinite(timeoutSeconds)) {
        glfwWaitEventsTimeout(timeoutSeconds);
    } else {
        glfwPollEvents();
    }
}

// Lets a caller send its own event along the path GLFW's events take, with the same filtering. The
// empty check is needed because calling an empty std::function throws.
void Window::EmitEvent(std::uint8_t eventGroup, const std::function<void(WindowEventObserver&)>& event) {
    if (event) {
        Dispatch(eventGroup, [&](WindowEventObserver* observer) { event(*observer); });
    }
}

// GLFW and glbinding each track a current context, so both are switched together; otherwise OpenGL
// calls could go through another context's function table.
void Window::SetContextConditional() {
    if (glfwGetCurrentContext() != window_) {
        glfwMakeContextCurrent(window_);
        glbinding::Binding::useContext(contextHandle_);
    }
}

// A context of another window that is current on this thread is left alone.
void Window::UnsetContextConditional() {
    if (glfwGetCurrentContext() == window_) {
        glfwMakeContextCurrent(nullptr);
    }
}

bool Window::ShouldClose() const {
    return glfwWindowShouldClose(window_) == GLFW_TRUE;
}

bool Window::IsIconified() const {
    return glfwGetWindowAttrib(window_, GLFW_ICONIFIED) == GLFW_TRUE;
}

bool Window::IsMaximized() const {
    return glfwGetWindowAttrib(window_, GLFW_MAXIMIZED) == GLFW_TRUE;
}

bool Window::IsFullscreen() const {
    return glfwGetWindowMonitor(window_) != nullptr;
}

// Tells whether the constructor was given a window to share objects with, not whether that window
// still exists.
bool Window::IsContextShared() const {
    return shared_;
}

unsigned int Window::GetWidth() const {
    return GetResolution().x;
}

unsigned int Window::GetHeight() const {
    return GetResolution().y;
}

// In pixels, the unit viewports and frame buffers use. A minimised window can report 0 x 0, so
// callers must not divide by it unchecked.
glm::uvec2 Window::GetResolution() const {
    int width = 0;
    int height = 0;
    glfwGetFramebufferSize(window_, &width, &height);
    return {static_cast<unsigned int>(std::max(0, width)), static_cast<unsigned int>(std::max(0, height))};
}

// In screen coordinates, the unit glfwSetWindowSize expects.
glm::uvec2 Window::GetUnscaledResolution() const {
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window_, &width, &height);
    return {static_cast<unsigned int>(std::max(0, width)), static_cast<unsigned int>(std::max(0, height))};
}

// The upper-left corner of the content area, without the frame. It can be negative, for example on
// a monitor to the left of the primary one.
glm::ivec2 Window::GetPosition() const {
    glm::ivec2 position{0, 0};
    glfwGetWindowPos(window_, &position.x, &position.y);
    return position;
}

glm::vec2 Window::GetContentScaling() const {
    if (contentScaleOverride_.x > 0.0f && contentScaleOverride_.y > 0.0f) {
        return contentScaleOverride_;
    }
    glm::vec2 scale{1.0f, 1.0f};
    glfwGetWindowContentScale(window_, &scale.x, &scale.y);
    // Callers divide by it: a platform that reports nothing usable counts as unscaled.
    for (int i = 0; i < 2; ++i) {
        // Written as a negated comparison so that NaN, which fails every comparison, is replaced
        // as well.
        if (!(scale[i] > 0.0f) || !std::isfinite(scale[i])) {
            scale[i] = 1.0f;
        }
    }
    return scale;
}

// A scale that is not positive and finite in both directions removes the override, so passing (0,
// 0) returns to the platform's value. Observers are told the scale now in effect, even when it did
// not change.
void Window::OverrideContentScaling(glm::vec2 scale) {
    const bool usable = scale.x > 0.0f && scale.y > 0.0f && std::isfinite(scale.x) && std::isfinite(scale.y);
    contentScaleOverride_ = usable ? scale : glm::vec2{0.0f, 0.0f};
    const glm::vec2 current = GetContentScaling();
    Dispatch(WindowEventObserver::WindowEvents, [&](WindowEventObserver* o) { o->OnContentScale(current.x, current.y); });
}

// Uses the primary monitor's present mode, so the display does not switch resolution. The window's
// former size and place are not kept here; the caller needs them for SetWindowedMode.
void Window::SetFullscreenMode() {
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (!mode) {
        ulog::Fail("No monitor to show the window full screen on.", "qor::Window::SetFullscreenMode");
        return;
    }
    glfwSetWindowMonitor(window_, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
}

// Size and position are in screen coordinates. The position is not checked, because negative
// values are valid with several monitors. The refresh rate has no meaning for a window, hence
// GLFW_DONT_CARE.
void Window::SetWindowedMode(int width, int height, int x, int y) {
    if (width <= 0 || height <= 0) {
        ulog::Fail("Window size " + std::to_string(width) + " x " + std::to_string(height) + " is not positive.",
                   "qor::Window::SetWindowedMode");
        return;
    }
    glfwSetWindowMonitor(window_, nullptr, x, y, width, height, GLFW_DONT_CARE);
}

// May block for the vertical sync, according to the swap interval set in the constructor.
void Window::SwapBuffers() {
    glfwSwapBuffers(window_);
}

// The handle stays owned by this object. Callers must neither destroy it nor replace its user
// pointer or callbacks, or events no longer reach the observers.
GLFWwindow* Window::GetWindowPtr() const {
    return window_;
}

}  // namespace qor
