#pragma once
// Runs the widget toolkit on the framework's window: starts it with the skin, takes the window's input first,
// saying what it used, and draws the GUI over each frame. The framework's engine owns one and builds its panels on it.

#include <bitset>
#include <cstdint>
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
    // false is returned; Initialize may then be called again. The GUI does not observe the window
    // itself: its owner registers it as an observer, or hands it the events through the Handle calls.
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

    // Window input (GLFW's buttons, keys and modifier bits), each reporting whether the GUI used it;
    // an event the GUI used goes no further. Mouse events are used over a widget: any GUI window
    // except the root and windows that let the mouse pass through (a view's drawing area), and, while
    // a widget holds the mouse, anywhere. A press that is not used takes the keyboard from the GUI when
    // it is the left button, as a click into the view does. A release is used exactly when the press
    // of its button was, so press and release always reach the same receiver. A key is used while an
    // editable text field has the focus, except the function keys, which type nothing; its release, like
    // a mouse button's, is used exactly when its press was. Escape is never used: it takes the keyboard
    // from the GUI (a field keeps its text) and goes on, so that the framework closes its overlays.
    bool HandleMouseMove(double x, double y);
    bool HandleMouseDown(int button, int mods);
    bool HandleMouseUp(int button, int mods);
    bool HandleMouseWheel(double xOffset, double yOffset);
    bool HandleKeyDown(int key, int mods, bool repeat);
    bool HandleKeyUp(int key, int mods);

    // The observer slots, for an owner that registers the GUI with the window: the same as the Handle
    // calls, without the answer.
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
    // Whether the toolkit's window under the mouse, or the one holding it, is a widget.
    bool IsMouseOverWidget() const;
    bool TakesTypedKey(int key) const;
    // Whether the key has a bit in the record of used key presses.
    static bool IsRecordedKey(int key);
    // No window of the GUI keeps the keyboard focus.
    void ReleaseKeyboard();

    // The window's drawable size in pixels.
    glm::uvec2 guiSize_{0, 0};
    // The copy program, the GUI's frame buffer and the empty vertex array of the copy (GL side).
    std::unique_ptr<internal::GuiTarget> target_;
    CEGUI::OpenGL3Renderer* renderer_ = nullptr;
    CEGUI::GUIContext* context_ = nullptr;
    CEGUI::Window* root_ = nullptr;
    std::shared_ptr<qor::Window> window_;
    // One bit per window button whose press the GUI used and whose release is still to come.
    std::uint32_t pressesUsed_ = 0;
    // The window's key codes lie below this (its last key is 348); a key outside is judged at release.
    static constexpr int KEY_CODES = 349;
    // One bit per key whose press the GUI used and whose release is still to come.
    std::bitset<KEY_CODES> keysUsed_;
};

}  // namespace daxo
