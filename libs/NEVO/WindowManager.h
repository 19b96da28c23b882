#pragma once
// Makes the framework's window from its defaults, the look and the stored "window.bin", and records
// every move and resize of it for the next run. The engine owns one as the window's first observer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "NEVO/FileStorage.h"
#include "QOR/Window.h"
#include "QOR/WindowEventObserver.h"
#include "nevo_export.h"

namespace nevo {

struct WindowLook;

class NEVO_EXPORT WindowManager : public qor::WindowEventObserver, public FileStorage {
public:
    // The body of "window.bin": 20 bytes, little-endian, the last three padding.
    struct WindowRecord {
        std::int32_t x = 100;
        std::int32_t y = 100;
        // The window's unscaled resolution.
        std::int32_t width = 1600;
        std::int32_t height = 700;
        std::uint8_t maximized = 0;
        std::uint8_t padding[3] = {0, 0, 0};
    };
    static_assert(sizeof(WindowRecord) == 20, "the window record is stored raw");

    WindowManager();
    // Stops observing the window; the window itself goes when its last owner lets it go.
    ~WindowManager() override;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Title, size, maximized and full-screen state from the look's window part.
    void ApplyWindowLook(const WindowLook& look);
    // Creates the window from the parameters, fitted to the monitors, records its start geometry and
    // observes it first. Throws std::runtime_error when no window can be made.
    std::shared_ptr<qor::Window> CreateWindow();
    // Fits the parameters' position and size to monitors with these work areas: a stored placement is
    // kept unless it is larger than all monitors together or lies off them; any other window fits
    // into the work area it starts on.
    void FitToMonitors(const std::vector<qor::ScreenRect>& workAreas);

    // Takes the stored position, size and maximized flag when the record is whole and its size is
    // positive; otherwise changes nothing and returns false (Load reports the damage). A positive size
    // too small for a usable window changes nothing either, with a warning of its own.
    bool Import(std::istream& stream) override;
    void Export(std::ostream& stream) override;
    std::string GetFileName() const override;
    std::int32_t GetVersion() const override;

    void OnWindowMove(int x, int y) override;
    void OnWindowResize(int width, int height) override;

    const WindowRecord& GetRecord() const;
    const qor::Window::InitParameters& GetParameters() const;
    const std::shared_ptr<qor::Window>& GetWindow() const;

private:
    WindowRecord record_;
    qor::Window::InitParameters parameters_;
    std::shared_ptr<qor::Window> window_;
    // Position and size came from "window.bin": where the user left the window.
    bool storedPlacement_ = false;
};

}  // namespace nevo
