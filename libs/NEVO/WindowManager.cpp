#include "NEVO/WindowManager.h"

#include <algorithm>
#include <climits>
#include <string>

#include <GLFW/glfw3.h>

#include "NEVO/Nevo.h"
#include "NEVO/WindowLook.h"
#include "NEVO/internal/UsableView.h"
#include "Utils/BinaryStream.h"
#include "Utils/Log.h"

namespace nevo {

namespace {

// The window asks the window system to keep at least this size.
const glm::ivec2 MINIMUM_SIZE{600, 300};
// A tiling window manager or a host's look may still undercut the minimum; a stored size that cannot hold
// one usable view beside its sidebar is damage, not a window anyone used: it would show no model.
const glm::ivec2 SMALLEST_WINDOW{internal::SmallestUsableView(true)};

}  // namespace

WindowManager::WindowManager() {
    parameters_.samples = 0;
    parameters_.depthBuffer = 0;
    parameters_.minimumSize = glm::uvec2(MINIMUM_SIZE);
    ApplyWindowLook(WindowLook());
}

WindowManager::~WindowManager() {
    if (window_) {
        window_->ObserverRemove(this);
    }
}

void WindowManager::ApplyWindowLook(const WindowLook& look) {
    parameters_.title = look.caption;
    parameters_.resolution = {static_cast<unsigned int>(look.width), static_cast<unsigned int>(look.height)};
    parameters_.maximized = look.maximized;
    parameters_.fullscreen = look.fullscreen;
    parameters_.samples = 0;
    parameters_.depthBuffer = 0;
}

std::shared_ptr<qor::Window> WindowManager::CreateWindow() {
    if (!parameters_.fullscreen) {
        FitToMonitors(qor::Window::GetMonitorWorkAreas());
    }
    record_.x = parameters_.position.x;
    record_.y = parameters_.position.y;
    record_.width = static_cast<std::int32_t>(parameters_.resolution.x);
    record_.height = static_cast<std::int32_t>(parameters_.resolution.y);
    record_.maximized = parameters_.maximized ? 1 : 0;
    // Where the window opens is not the user's change: a "window.bin" of another version stays as it is.
    KeepForeignFileWithCurrentValues();
    window_ = std::make_shared<qor::Window>(parameters_);
    window_->ObserverRegister(this, qor::WindowEventObserver::AllEvents);
    return window_;
}

void WindowManager::FitToMonitors(const std::vector<qor::ScreenRect>& workAreas) {
    // Sizes beyond the int range count as the largest int: the placement shrinks them anyway.
    const auto toInt = [](unsigned int value) { return static_cast<int>(std::min<unsigned int>(value, INT_MAX)); };
    qor::ScreenRect requested;
    requested.position = parameters_.position;
    requested.size = {toInt(parameters_.resolution.x), toInt(parameters_.resolution.y)};
    const qor::ScreenRect placed = qor::PlaceWindow(requested, storedPlacement_, workAreas);
    if (placed.size != requested.size || placed.position != requested.position) {
        ulog::Info("The window of " + std::to_string(requested.size.x) + " x " + std::to_string(requested.size.y) +
                       " at (" + std::to_string(requested.position.x) + ", " + std::to_string(requested.position.y) +
                       ") opens as " + std::to_string(placed.size.x) + " x " + std::to_string(placed.size.y) +
                       " at (" + std::to_string(placed.position.x) + ", " + std::to_string(placed.position.y) +
                       ") to fit the screen.",
                   "nevo::WindowManager::CreateWindow");
    }
    parameters_.position = placed.position;
    parameters_.resolution = {static_cast<unsigned int>(placed.size.x), static_cast<unsigned int>(placed.size.y)};
}

bool WindowManager::Import(std::istream& stream) {
    WindowRecord stored;
    // A record cut short, or a size that is not positive (a negative one would wrap to a huge window), is
    // damage that Load reports.
    if (!utils::ReadBinary(stored, stream) || stored.width <= 0 || stored.height <= 0) {
        return false;
    }
    if (stored.width < SMALLEST_WINDOW.x || stored.height < SMALLEST_WINDOW.y) {
        ulog::Warn(GetFileName() + ": window size " + std::to_string(stored.width) + " x " +
                       std::to_string(stored.height) + " is below the smallest usable " +
                       std::to_string(SMALLEST_WINDOW.x) + " x " + std::to_string(SMALLEST_WINDOW.y) +
                       "; the default is used.",
                   "nevo::WindowManager::Import");
        return true;
    }
    parameters_.position = {stored.x, stored.y};
    parameters_.resolution = {static_cast<unsigned int>(stored.width), static_cast<unsigned int>(stored.height)};
    parameters_.maximized = stored.maximized != 0;
    storedPlacement_ = true;
    return true;
}

void WindowManager::Export(std::ostream& stream) {
    utils::WriteBinary(record_, stream);
}

std::string WindowManager::GetFileName() const {
    return "window.bin";
}

std::int32_t WindowManager::GetVersion() const {
    return 0;
}

void WindowManager::OnWindowMove(int, int) {
    if (!window_) {
        return;
    }
    glfwGetWindowPos(window_->GetWindowPtr(), &record_.x, &record_.y);
    SetDirty();
}

void WindowManager::OnWindowResize(int, int) {
    // Some systems report an iconified window as 0 x 0: the record keeps the size it is restored to.
    if (!window_ || window_->IsIconified()) {
        return;
    }
    record_.maximized = window_->IsMaximized() ? 1 : 0;
    const glm::uvec2 size = window_->GetUnscaledResolution();
    record_.width = static_cast<std::int32_t>(size.x);
    record_.height = static_cast<std::int32_t>(size.y);
    SetDirty();
}

const WindowManager::WindowRecord& WindowManager::GetRecord() const {
    return record_;
}

const qor::Window::InitParameters& WindowManager::GetParameters() const {
    return parameters_;
}

const std::shared_ptr<qor::Window>& WindowManager::GetWindow() const {
    return window_;
}

}  // namespace nevo
