/*
 * Holds the general options, applies the background and anti-aliasing to the render system, and
 * reads and writes them all as a small binary body. Import goes through the setters, so loaded
 * values take effect at once and mark the options dirty like any other change.
 */
#include "NEVO/internal/GeneralOptionsStandIn.h"

#include "NEVO/internal/ViewControlStandIn.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "Utils/BinaryStream.h"

namespace nevo {

GeneralOptions::GeneralOptions(std::shared_ptr<ViewControl> viewControl, const GeneralLook& look)
    : renderSystem_(viewControl->GetRenderSystem()),
      viewControl_(std::move(viewControl)),
      backgroundColor_(zolt::Color3hex(look.background.c_str())),
      shortcutsEnabled_(look.keyShortcutsEnabled) {
    ApplyBackground();
    SetDirty();
}

std::string GeneralOptions::GetFileName() const {
    return "options.bin";
}

std::int32_t GeneralOptions::GetVersion() const {
    return 2;
}

bool GeneralOptions::Import(std::istream& stream) {
    // The order and sizes must match Export: two bytes, a 4-byte float, three bytes, 9 in all.
    SetAntiAliasing(utils::ReadByte(stream));
    SetWhiteBackground(utils::ReadByte(stream) != 0);
    float sensitivity = mouseSensitivity_;
    utils::ReadBinary(sensitivity, stream);
    SetMouseSensitivity(sensitivity);
    SetOptimizedRendering(utils::ReadByte(stream) != 0);
    SetShortcutsEnabled(utils::ReadByte(stream) != 0);
    viewLayout_ = utils::ReadByte(stream);
    return true;
}

void GeneralOptions::Export(std::ostream& stream) {
    // The render system holds the only copy of the method, so it is asked here.
    utils::WriteByte(static_cast<std::uint8_t>(renderSystem_->GetAntiAliasingMethod()), stream);
    utils::WriteByte(whiteBackground_ ? 1 : 0, stream);
    utils::WriteBinary(mouseSensitivity_, stream);
    utils::WriteByte(optimizedRendering_ ? 1 : 0, stream);
    utils::WriteByte(shortcutsEnabled_ ? 1 : 0, stream);
    utils::WriteByte(viewLayout_, stream);
}

void GeneralOptions::SetAntiAliasing(std::uint8_t method) {
    // No comparison with the current method: setting the same one again marks the options dirty
    // too.
    renderSystem_->SetAntiAliasingMethod(static_cast<draw::AntiAliasing>(method));
    SetDirty();
}

void GeneralOptions::SetWhiteBackground(bool white) {
    if (white != whiteBackground_) {
        // The flag must change first, as ApplyBackground reads it.
        whiteBackground_ = white;
        ApplyBackground();
        SetDirty();
    }
}

void GeneralOptions::SetMouseSensitivity(float sensitivity) {
    mouseSensitivity_ = sensitivity;
    SetDirty();
}

void GeneralOptions::SetOptimizedRendering(bool optimized) {
    if (optimized != optimizedRendering_) {
        optimizedRendering_ = optimized;
        SetDirty();
    }
}

void GeneralOptions::SetShortcutsEnabled(bool enabled) {
    if (enabled != shortcutsEnabled_) {
        shortcutsEnabled_ = enabled;
        SetDirty();
    }
}

bool GeneralOptions::IsOptimizedRendering() const {
    return optimizedRendering_;
}

bool GeneralOptions::AreShortcutsEnabled() const {
    return shortcutsEnabled_;
}

zolt::Color3b GeneralOptions::GetBackgroundColor() const {
    return backgroundColor_;
}

void GeneralOptions::ApplyBackground() {
    // White only covers the configured color, which backgroundColor_ keeps, so switching white off
    // brings it back.
    renderSystem_->SetBackgroundColor(whiteBackground_ ? zolt::Color3f(zolt::Color3b(255, 255, 255))
                                                       : zolt::Color3f(backgroundColor_));
}

void GeneralOptions::ReshapeViewLooks(std::vector<ViewareaLook>&) const {}

}  // namespace nevo
