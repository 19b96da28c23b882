#pragma once
// The framework's process-wide engine: owns the window, GUI, views, options and notifications, runs start-up and
// frames, and hands each window event to the GUI, then what it left to the views. nevo:: functions front it.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NEVO/Nevo.h"
#include "NEVO/NotifierId.h"
#include "NEVO/ResourceId.h"
#include "QOR/WindowEventObserver.h"
#include "nevo_export.h"

namespace qor {
class Window;
}

namespace nevo {

class GeneralOptions;
class ResourceRegistry;
class ViewControl;
class ViewareaLook;

class NEVO_EXPORT Engine : public qor::WindowEventObserver {
public:
    using NotificationCallback = std::function<void(const ResourceId&)>;

    // Creates the engine with its private state unless one exists, and returns it. Only the framework's
    // entry functions create it (and tests that need a bare engine).
    static Engine& CreateInstance();
    // The engine, or null when none exists (before the first entry call and after DestroyInstance).
    // Never creates one, so tear-down code may call it at any time.
    static Engine* GetInstance();
    // Destroys the engine and all its parts, releasing GPU objects while the window's context lives.
    static void DestroyInstance();

    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Start-up; an empty look path means no look. The window's context stays current afterwards.
    bool Initialize(const std::string& lookPath);
    // One frame: events, stored settings, updates, and the drawing when something changed.
    void Update();
    // Draws the views, the GUI and the separator lines and presents the frame.
    void Render();
    // Warns (box on the first run, log afterwards) when the driver is not the recommended one.
    void CheckGpuVersion();
    void ClearViews();

    void SetAssetDirectory(const std::string& path);
    void SetIntermediateDirectory(const std::string& path);
    const std::string& GetAssetDirectory() const;
    const std::string& GetIntermediateDirectory() const;

    bool IsWindowVisible() const;
    bool IsCloseRequested() const;
    std::shared_ptr<qor::Window> GetWindow() const;
    ResourceRegistry* GetResourceRegistry() const;
    ViewControl* GetViewControl() const;
    // Whether the start-up took its views from the stored view layout ("viewareas.bin") rather than the
    // look: the views then hold the cameras the user left.
    bool IsViewLayoutRestored() const;
    // Whether that view's camera and clipping planes are the stored ones the user left; false for a view
    // of the look or the default layout, and for one whose stored camera was refused as damaged.
    bool IsViewCameraRestored(std::size_t view) const;
    GeneralOptions* GetGeneralOptions() const;

    // Nothing to draw, nothing drawn in the last frame and no input for a while on the engine's clock:
    // the next frame waits (briefly) for an event instead of polling.
    bool IsIdle() const;

    // The next frame is drawn even with optimized rendering.
    void RequestRedraw();
    void RequestShaderReload();

    // The view-layout overlay over the whole window; a choice is stored in the general options and
    // reshapes the views at once.
    void ShowLayoutChooser();
    void HideLayoutChooser();
    bool IsLayoutChooserShown() const;

    // Notification hub: subscribers of one id are called in subscription order with the resource id.
    void Subscribe(const void* owner, NotifierId id, const NotificationCallback& callback);
    // Removes every subscription of the owner, under every id.
    void Unsubscribe(const void* owner);
    void Notify(NotifierId id, const ResourceId& resource);

    // The lines around every view, given as fractions of the window.
    void BuildSeparatorLines(const std::vector<ViewareaLook>& views);

    void SetFileDropCallback(const FileDropCallback& callback);
    void SetKeyDownCallback(const KeyCallback& callback);
    void SetKeyUpCallback(const KeyCallback& callback);

    void OnMouseMove(double x, double y) override;
    void OnMouseDown(int button, int mods) override;
    void OnMouseUp(int button, int mods) override;
    void OnMouseWheel(double x, double y) override;
    void OnCharacter(char character) override;
    void OnKeyDown(int key, int mods, bool repeat) override;
    void OnKeyUp(int key, int mods) override;
    void OnWindowRefresh() override;
    void OnWindowResize(int width, int height) override;
    void OnContentScale(float x, float y) override;
    void OnFilesDropped(const std::vector<std::string>& paths) override;

private:
    struct Impl;

    Engine();
    void NoteActivity();
    // A press, turn of the wheel or drop: what the layout holds from here on may be the user's.
    void NoteUserAction();

    FileDropCallback fileDropCallback_;
    KeyCallback keyUpCallback_;
    KeyCallback keyDownCallback_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace nevo
