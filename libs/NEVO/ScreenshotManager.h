#pragma once
// Captures a scene into a PNG file of a chosen pixel size with a render system of its own, and keeps the
// capture settings in a dialog and in "screenshot_settings.local.bin". Hosts create it and trigger it.

#include <ctime>
#include <memory>
#include <string>

#include "NEVO/ScreenshotSettings.h"
#include "nevo_export.h"

namespace CEGUI {
class Combobox;
class Editbox;
class EventArgs;
class Spinner;
class ToggleButton;
class Window;
}  // namespace CEGUI

namespace nevo {

namespace draw {
class Scene;
}

class NEVO_EXPORT ScreenshotManager {
public:
    // Name of the settings file in the intermediate directory.
    static const char* const SETTINGS_FILE;
    // Shown in the name box while files are named by date and time.
    static const char* const TIMESTAMP_PLACEHOLDER;

    // Settings at their defaults, then the dialog is built and filled from the settings file; it is not
    // shown. The toolkit must be running; a dialog layout that cannot be read leaves by the toolkit's
    // exception.
    ScreenshotManager();
    // Destroys the dialog, so none of its handlers outlives the manager.
    ~ScreenshotManager();
    ScreenshotManager(const ScreenshotManager&) = delete;
    ScreenshotManager& operator=(const ScreenshotManager&) = delete;

    // Adds the dialog to the root window of the toolkit's default context / takes it away again.
    void Show();
    void Hide();

    // Captures the scene at the settings' size and background into the next file name (the dialog's check
    // boxes decide time-stamped names and overwriting). Needs the window's context current. Returns the
    // path written, or "" when nothing was written.
    std::string TakeScreenshot(std::shared_ptr<draw::Scene> scene);
    // Captures with the given size and background and writes to the given name as a complete path.
    std::string TakeScreenshot(std::shared_ptr<draw::Scene> scene, ScreenshotSettings settings);

    // Reads the settings file; a missing file or one of another version leaves the settings, a corrupt
    // one is logged and leaves them too.
    void LoadSettings();
    // Writes the whole file anew; a file that cannot be written is skipped.
    void SaveSettings();

    // Replaces the dialog with a new one from "resources/ScreenshotSettings.layout" and fills it.
    void BuildDialog();
    // Fills the controls from the settings file, then subscribes them, so filling never writes the file.
    void LoadDialog();
    // Takes the dialog's values into the settings and saves them.
    void Apply();

    const ScreenshotSettings& GetSettings() const { return settings_; }
    // Null until built.
    CEGUI::Window* GetDialog() const { return dialog_; }

    // The path for a capture of the settings at `now`: the directory and the local time
    // ("%Y_%m_%d_%H_%M_%S") or the name, with ".png", made unique unless overwriting a named file.
    static std::string NextFilePath(const ScreenshotSettings& settings, std::time_t now);
    // The path when no file is there (a directory counts as none); otherwise the first free
    // "<path without .png>(1).png", "(2)" and so on.
    static std::string MakePathUnique(const std::string& path);

private:
    bool OnTimestampToggled(const CEGUI::EventArgs& args);
    bool OnChanged(const CEGUI::EventArgs& args);
    void ShowTimestampState(bool useTimestamp);
    void DestroyDialog();
    // Nulls every control pointer, once the dialog is gone or lacks one of them.
    void ForgetControls();
    std::string Capture(const std::shared_ptr<draw::Scene>& scene, const ScreenshotSettings& settings,
                        const std::string& path);

    CEGUI::Window* dialog_ = nullptr;
    ScreenshotSettings settings_;
    CEGUI::Editbox* filenameEntry_ = nullptr;
    CEGUI::Editbox* pathEntry_ = nullptr;
    CEGUI::Spinner* widthEntry_ = nullptr;
    CEGUI::Spinner* heightEntry_ = nullptr;
    CEGUI::Combobox* backgroundCombo_ = nullptr;
    CEGUI::ToggleButton* useTimestamp_ = nullptr;
    CEGUI::ToggleButton* overwriteAllowed_ = nullptr;
};

}  // namespace nevo
