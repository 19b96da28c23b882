#pragma once
// Stand-in for the general options until they land: "options.bin" with its 9-byte body, the
// background applied to the render system and the flags the engine reads every frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "NEVO/FileStorage.h"
#include "NEVO/internal/LookStandIn.h"
#include "ZOLT/src/Color.h"

namespace nevo::draw {
class RenderSystem;
}

namespace nevo {

class ViewControl;

class GeneralOptions : public FileStorage {
public:
    GeneralOptions(std::shared_ptr<ViewControl> viewControl, const GeneralLook& look);

    std::string GetFileName() const override;
    std::int32_t GetVersion() const override;
    bool Import(std::istream& stream) override;
    void Export(std::ostream& stream) override;

    void SetAntiAliasing(std::uint8_t method);
    void SetWhiteBackground(bool white);
    void SetMouseSensitivity(float sensitivity);
    void SetOptimizedRendering(bool optimized);
    void SetShortcutsEnabled(bool enabled);
    bool IsOptimizedRendering() const;
    bool AreShortcutsEnabled() const;
    zolt::Color3b GetBackgroundColor() const;
    void ApplyBackground();
    // Only the choice "none" is known yet: the list stays as it is.
    void ReshapeViewLooks(std::vector<ViewareaLook>& looks) const;

private:
    std::shared_ptr<draw::RenderSystem> renderSystem_;
    std::shared_ptr<ViewControl> viewControl_;
    zolt::Color3b backgroundColor_;
    bool whiteBackground_ = false;
    bool optimizedRendering_ = true;
    bool shortcutsEnabled_ = true;
    std::uint8_t viewLayout_ = 0;
    // The camera controller's sensitivity, which keeps it as a factor (0.5 is the factor 0.99999994).
    float mouseSensitivity_ = (0.99999994f - 0.2f) / 1.5999999f;
};

}  // namespace nevo
