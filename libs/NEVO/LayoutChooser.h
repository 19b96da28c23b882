#pragma once
// The full-window overlay with the four view layouts: "Single View", "Dual Split", "B Split" and
// "Quad Split". The engine shows it (Tab, or the global options' button) and applies the choice.

#include <cstdint>
#include <functional>
#include <memory>

#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace nevo {

namespace internal {
class ToolkitConnections;
}  // namespace internal

class NEVO_EXPORT LayoutChooser {
public:
    // Called with the chosen view layout (1 to 4, the button's id) before the overlay hides.
    using ChoiceCallback = std::function<void(std::uint8_t)>;

    explicit LayoutChooser(ChoiceCallback onChosen);
    // Destroys the overlay's windows when it was built.
    ~LayoutChooser();
    LayoutChooser(const LayoutChooser&) = delete;
    LayoutChooser& operator=(const LayoutChooser&) = delete;

    // Builds the overlay on first use and adds it to the GUI's root window.
    void Show(CEGUI::Window* guiRoot);
    // Takes the overlay off the GUI's root window; it stays built for the next time.
    void Hide();
    bool IsShown() const;
    // The overlay's root window; null until first shown.
    CEGUI::Window* GetWindow() const { return overlay_; }

private:
    void Build();
    bool OnBackdropClicked(const CEGUI::EventArgs& args);
    bool OnLayoutChosen(const CEGUI::EventArgs& args);

    ChoiceCallback onChosen_;
    CEGUI::Window* overlay_ = nullptr;
    std::unique_ptr<internal::ToolkitConnections> connections_;
};

}  // namespace nevo
