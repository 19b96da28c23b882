#pragma once
// The window-wide settings of the global options panel and the layout chooser, kept in "options.bin"
// and applied to the render system, the camera controller and the view control.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "NEVO/FileStorage.h"
#include "NEVO/GeneralLook.h"
#include "NEVO/ViewLayout.h"
#include "NEVO/ViewareaLook.h"
#include "ZOLT/src/Color.h"
#include "nevo_export.h"

namespace nevo {

class CameraController;

class NEVO_EXPORT GeneralOptions : public FileStorage {
public:
    // What the options drive. The anti-aliasing method and the mouse sensitivity live in the render
    // system and the camera controller; the view list in the view control. Empty parts are skipped.
    struct Targets {
        std::function<void(std::uint8_t)> setAntiAliasing;
        std::function<std::uint8_t()> getAntiAliasing;
        std::function<void(const zolt::Color3f&)> setBackgroundColor;
        std::shared_ptr<CameraController> cameraController;
        std::function<std::vector<ViewareaLook>()> getViewLayout;
        std::function<void(const std::vector<ViewareaLook>&)> applyViewLayout;
        // The engine's commands behind the global options panel's two buttons.
        std::function<void()> showLayoutChooser;
        std::function<void()> requestShaderReload;
    };

    static constexpr std::uint8_t MAX_ANTI_ALIASING = 5;

    // Applies the look's background and marks itself dirty, so "options.bin" is written in the first frame.
    GeneralOptions(Targets targets, const GeneralLook& look);

    std::string GetFileName() const override { return "options.bin"; }
    int GetVersion() const override { return 2; }
    // The whole 9-byte body is read first: a body cut short applies nothing and gives false. Then each
    // field goes through its setter; a field out of range is refused with a warning and keeps its value,
    // so the next save writes only valid values.
    bool Import(std::istream& stream) override;
    void Export(std::ostream& stream) override;

    // A method above 5 is refused with a warning. The render system may use a nearer one that its
    // driver gives; the chosen method is still the one stored.
    void SetAntiAliasing(std::uint8_t method);
    // The method in use.
    std::uint8_t GetAntiAliasing() const;
    void SetWhiteBackground(bool white);
    bool IsWhiteBackground() const { return whiteBackground_; }
    // A sensitivity that is not finite is refused with a warning.
    void SetMouseSensitivity(float sensitivity);
    float GetMouseSensitivity() const;
    void SetOptimizedRendering(bool optimized);
    bool IsOptimizedRendering() const { return optimizedRendering_; }
    void SetShortcutsEnabled(bool enabled);
    bool AreShortcutsEnabled() const { return shortcutsEnabled_; }

    // The look's colour, also while the white background is on.
    zolt::Color3b GetBackgroundColor() const { return background_; }
    void ApplyBackground();

    // Reshapes the view control's list by the choice and hands it back; a choice above 4 is refused.
    void SetViewLayout(std::uint8_t choice);
    std::uint8_t GetViewLayout() const { return static_cast<std::uint8_t>(viewLayout_); }
    // Has the engine show the view-layout overlay.
    void ShowLayoutChooser();
    // Has the engine mark the views' shaders for loading in the next frame's view update.
    void RequestShaderReload();

    // In place: as many views as the choice, placed by its table; kept views keep their settings.
    void ReshapeViewLooks(std::vector<ViewareaLook>& views) const;

private:
    Targets targets_;
    // As chosen, which the render system's may differ from.
    std::uint8_t antiAliasing_ = 0;
    zolt::Color3b background_;
    bool whiteBackground_ = false;
    bool optimizedRendering_ = true;
    bool shortcutsEnabled_ = true;
    ViewLayout viewLayout_ = ViewLayout::None;
};

}  // namespace nevo
