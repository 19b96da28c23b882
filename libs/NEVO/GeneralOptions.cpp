/*
 * Holds the window-wide options, checks new values and passes them on to the callbacks and the
 * camera controller in Targets. Import and Export handle the same binary record and must agree on
 * the order and type of its fields. A setter that accepts a change marks the storage dirty. Mouse
 * sensitivity has no copy here and is read back from the controller, while the anti-aliasing
 * method is kept beside the one in use. SetViewLayout fetches the current views, reshapes them and
 * hands them back, whereas Import only records the choice.
 */
#include "NEVO/GeneralOptions.h"

#include <array>
#include <cmath>

#include "NEVO/CameraController.h"
#include "NEVO/internal/RecordStream.h"
#include "Utils/Log.h"

namespace nevo {

namespace {

const char* IMPORT = "nevo::GeneralOptions::Import";
constexpr std::uint8_t MAX_VIEW_LAYOUT = static_cast<std::uint8_t>(ViewLayout::QuadSplit);
// The panel's slider spans 0 to 1, and a stored value beyond it is kept; but a huge one would turn the
// camera into NaN at the first drag (the orbit scales pixel positions by it).
constexpr float MAX_MOUSE_SENSITIVITY = 1e6f;

bool IsUsableSensitivity(float sensitivity)
{
    // Both ends are allowed. NaN fails both comparisons and is refused without a test of its own.
    return sensitivity >= 0.0f && sensitivity <= MAX_MOUSE_SENSITIVITY;
}

struct Placement {
    float x, y, width, height;
};

// Fractions of the window, y downwards, per choice 1 to 4.
const std::array<std::array<Placement, 4>, 4> PLACEMENTS{{
    {{{0.0f, 0.0f, 1.0f, 1.0f}}},
    {{{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 0.5f, 1.0f}}},
    {{{0.0f, 0.0f, 0.5f, 1.0f}, {0.5f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}},
    {{{0.0f, 0.0f, 0.5f, 0.5f}, {0.5f, 0.0f, 0.5f, 0.5f}, {0.0f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}}},
}};

void RefuseField(const std::string& field, const std::string& why)
{
    ulog::Warn("options.bin: " + field + " " + why + "; keeping the current value", IMPORT);
}

// One flag byte: 0 or 1, anything else is refused.
template <typename Setter>
void ImportFlag(std::uint8_t byte, const std::string& field, Setter set)
{
    // A refused byte such as 2 returns before the setter is called, so the flag keeps its value.
    if (byte > 1) return RefuseField(field, "holds " + std::to_string(byte) + " instead of 0 or 1");
    set(byte == 1);
}

}  // namespace

GeneralOptions::GeneralOptions(Targets targets, const GeneralLook& look)
    : targets_(std::move(targets)), background_(look.background), shortcutsEnabled_(look.keyShortcutsEnabled)
{
    // Starts from the method the render system already uses, so an Export before any choice writes
    // that one, or 0 when there is no getter.
    antiAliasing_ = GetAntiAliasing();
    ApplyBackground();
    SetDirty();
}

bool GeneralOptions::Import(std::istream& stream)
{
    // The whole body first: a file cut short applies none of its fields.
    std::uint8_t method = 0, white = 0, optimized = 0, shortcuts = 0, layout = 0;
    float sensitivity = 0.0f;
    // The order is that of Export, and the first read that fails ends the chain. The sizes add up
    // to 1 + 1 + 4 + 1 + 1 + 1 = 9 bytes.
    if (!internal::ReadField(stream, method) || !internal::ReadField(stream, white) ||
        !internal::ReadField(stream, sensitivity) || !internal::ReadField(stream, optimized) ||
        !internal::ReadField(stream, shortcuts) || !internal::ReadField(stream, layout)) {
        return false;
    }

    // The setter checks the same limit, but testing here lets the warning name the file and the
    // field.
    if (method > MAX_ANTI_ALIASING) {
        RefuseField("anti-aliasing method", std::to_string(method) + " is above 5");
    } else {
        SetAntiAliasing(method);
    }

    ImportFlag(white, "white background", [this](bool on) { SetWhiteBackground(on); });

    // The range test would refuse infinity and NaN too; they are told apart only for a clearer
    // message.
    if (!std::isfinite(sensitivity)) {
        RefuseField("mouse sensitivity", "is not a finite number");
    } else if (!IsUsableSensitivity(sensitivity)) {
        RefuseField("mouse sensitivity", "is not a number from 0 to 1000000");
    } else {
        SetMouseSensitivity(sensitivity);
    }

    ImportFlag(optimized, "optimized rendering", [this](bool on) { SetOptimizedRendering(on); });
    ImportFlag(shortcuts, "key shortcuts", [this](bool on) { SetShortcutsEnabled(on); });

    if (layout > MAX_VIEW_LAYOUT) {
        RefuseField("view layout", std::to_string(layout) + " is above 4");
    } else {
        // The choice is recorded without calling applyViewLayout, so loading the options does not
        // rearrange the views by itself.
        viewLayout_ = static_cast<ViewLayout>(layout);
    }
    // Refused fields do not make the import fail; only a body cut short does.
    return true;
}

void GeneralOptions::Export(std::ostream& stream)
{
    // The method the user chose, also when this driver gives a nearer one.
    internal::WriteField(stream, antiAliasing_);
    internal::WriteFlag(stream, whiteBackground_);
    internal::WriteField(stream, GetMouseSensitivity());
    internal::WriteFlag(stream, optimizedRendering_);
    internal::WriteFlag(stream, shortcutsEnabled_);
    internal::WriteField(stream, static_cast<std::uint8_t>(viewLayout_));
}

void GeneralOptions::SetAntiAliasing(std::uint8_t method)
{
    if (method > MAX_ANTI_ALIASING) {
        ulog::Warn("Anti-aliasing method " + std::to_string(method) + " does not exist", "nevo::GeneralOptions::SetAntiAliasing");
        return;
    }
    // Unlike the flag setters, this one has no early return for an equal value, so choosing the
    // same method again still reaches the render system.
    antiAliasing_ = method;
    if (targets_.setAntiAliasing) targets_.setAntiAliasing(method);
    SetDirty();
}

std::uint8_t GeneralOptions::GetAntiAliasing() const
{
    // May differ from antiAliasing_: if 5 was chosen and the render system reports 3, this gives 3
    // while Export writes 5.
    return targets_.getAntiAliasing ? targets_.getAntiAliasing() : 0;
}

void GeneralOptions::SetWhiteBackground(bool white)
{
    // An unchanged value neither repaints the background nor marks the options for saving.
    if (white == whiteBackground_) return;
    whiteBackground_ = white;
    ApplyBackground();
    SetDirty();
}

void GeneralOptions::SetMouseSensitivity(float sensitivity)
{
    if (!IsUsableSensitivity(sensitivity)) {
        ulog::Warn("Mouse sensitivity must be a number from 0 to 1000000", "nevo::GeneralOptions::SetMouseSensitivity");
        return;
    }
    if (targets_.cameraController) targets_.cameraController->SetMouseSensitivity(sensitivity);
    SetDirty();
}

float GeneralOptions::GetMouseSensitivity() const
{
    // Without a controller 0.5 is given, so Export still has a valid value to write.
    return targets_.cameraController ? targets_.cameraController->GetCameraSensitivity() : 0.5f;
}

void GeneralOptions::SetOptimizedRendering(bool optimized)
{
    if (optimized == optimizedRendering_) return;
    optimizedRendering_ = optimized;
    SetDirty();
}

void GeneralOptions::SetShortcutsEnabled(bool enabled)
{
    if (enabled == shortcutsEnabled_) return;
    shortcutsEnabled_ = enabled;
    SetDirty();
}

void GeneralOptions::ApplyBackground()
{
    if (!targets_.setBackgroundColor) return;
    // White only covers the look's colour, which stays in background_ and returns when the option
    // is switched off.
    targets_.setBackgroundColor(zolt::Color3f(whiteBackground_ ? zolt::Color3b(255, 255, 255) : background_));
}

void GeneralOptions::SetViewLayout(std::uint8_t choice)
{
    if (choice > MAX_VIEW_LAYOUT) {
        ulog::Warn("View layout " + std::to_string(choice) + " does not exist", "nevo::GeneralOptions::SetViewLayout");
        return;
    }
    // Must be set before ReshapeViewLooks, which reads the choice from this member. For choice 0
    // the views are handed back as they came.
    viewLayout_ = static_cast<ViewLayout>(choice);
    std::vector<ViewareaLook> views;
    if (targets_.getViewLayout) views = targets_.getViewLayout();
    ReshapeViewLooks(views);
    if (targets_.applyViewLayout) targets_.applyViewLayout(views);
    SetDirty();
}

void GeneralOptions::ShowLayoutChooser()
{
    if (targets_.showLayoutChooser) targets_.showLayoutChooser();
}

void GeneralOptions::RequestShaderReload()
{
    if (targets_.requestShaderReload) targets_.requestShaderReload();
}

void GeneralOptions::ReshapeViewLooks(std::vector<ViewareaLook>& views) const
{
    const auto choice = static_cast<std::uint8_t>(viewLayout_);
    // Choice 0 has no row in the table, and choice - 1 would index outside it.
    if (choice == 0 || choice > MAX_VIEW_LAYOUT) return;
    // Added views copy the settings of the first view but not its resources. Going from 2 views to
    // 4 keeps the first two and adds two such copies; going from 4 to 1 drops the last three.
    ViewareaLook blank = views.empty() ? ViewareaLook() : views.front();
    blank.resourceLooks.clear();
    views.resize(choice, blank);
    for (std::size_t i = 0; i < views.size(); ++i) {
        // The index stays within the row because there are as many views as the choice, at most 4.
        // For choice 2 the second view gets x 0.5, width 0.5 and the full height.
        const Placement& place = PLACEMENTS[choice - 1][i];
        views[i].position = CompositePosition{{place.x, 0.0f}, {place.y, 0.0f}};
        views[i].size = CompositeSize{{place.width, 0.0f}, {place.height, 0.0f}};
    }
}

}  // namespace nevo
