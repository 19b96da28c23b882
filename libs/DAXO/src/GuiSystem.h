#pragma once
// Runs the widget toolkit on the framework's window: starts it with the skin, feeds it the window's
// input and draws the GUI over each frame. The framework's engine owns one and builds its panels on it.

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "QOR/WindowEventObserver.h"
#include "daxo_export.h"

namespace CEGUI {
class GUIContext;
class OpenGL3Renderer;
class Window;
}  // namespace CEGUI

namespace qor {
class Window;
}

namespace daxo {

namespace internal {
class GuiTarget;
}

class DAXO_EXPORT GuiSystem : public qor::WindowEventObserver {
public:
    // The toolkit's logger: forwards its errors and warnings to the system log (DAXO/src/internal/LoggerProxy.h).
    class LoggerProxy;

    GuiSystem();
    // Ends the toolkit; the window's context must still be current.
    ~GuiSystem() override;
    GuiSystem(const GuiSystem&) = delete;
    GuiSystem& operator=(const GuiSystem&) = delete;

    // Starts the toolkit on the window's current context with the skin "DarkNevo.scheme" found in
    // resourceDirectory. On failure the reason is logged, nothing of the toolkit is left running and
    // false is returned; Initialize may then be called again.
    bool Initialize(const std::string& resourceDirectory, std::shared_ptr<qor::Window> window);

    // Advances the toolkit's clock (tooltips, animations, turning widgets) by the frame time.
    void Update(float seconds);
    // Renders the GUI into its own frame buffer and blends that over the currently bound target.
    void Draw();
    // Whether the GUI changed since it was last drawn.
    bool IsDirty() const;
    // Whether an editable text field (an edit box, or the edit part of a spinner or combo box) has the
    // keyboard focus: the keys typed then belong to it, and the framework's shortcuts must not see them.
    bool IsTextFieldFocused() const;

    CEGUI::GUIContext* GetContext() const;
    CEGUI::Window* GetRoot() const;

    void OnMouseMove(double x, double y) override;
    void OnMouseDown(int button, int mods) override;
    void OnMouseUp(int button, int mods) override;
    void OnMouseWheel(double xOffset, double yOffset) override;
    void OnCharacter(char character) override;
    void OnKeyDown(int key, int mods, bool repeat) override;
    void OnKeyUp(int key, int mods) override;
    void OnWindowResize(int width, int height) override;
    void OnContentScale(float x, float y) override;

private:
    void InitializeLogging();
    bool InitializeCegui(const std::string& resourceDirectory);
    // Makes the frame buffer and the toolkit's display size follow the GUI resolution.
    void UpdateFramebuffer();
    // Ends a running toolkit and forgets the window; used by the destructor and a failed start-up.
    void Shutdown();

    // The window's drawable size in pixels.
    glm::uvec2 guiSize_{0, 0};
    // The copy program, the GUI's frame buffer and the empty vertex array of the copy (GL side).
    std::unique_ptr<internal::GuiTarget> target_;
    CEGUI::OpenGL3Renderer* renderer_ = nullptr;
    CEGUI::GUIContext* context_ = nullptr;
    CEGUI::Window* root_ = nullptr;
    std::shared_ptr<qor::Window> window_;
};

}  // namespace daxo
