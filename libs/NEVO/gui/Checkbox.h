#pragma once
// A check box linked to a bool of a gadget or style: a switch in a settings panel. Made by
// GuiGenerator::AddCheckbox.

#include "NEVO/gui/LinkedElement.h"
#include "NEVO/gui/detail/WidgetSubscriptions.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class ToggleButton;
}  // namespace CEGUI

namespace nevo::gui {

class NEVO_EXPORT Checkbox : public LinkedElement<bool, Checkbox> {
public:
    explicit Checkbox(CEGUI::ToggleButton* button);
    Checkbox(const Checkbox&) = default;
    Checkbox(Checkbox&&) = default;

    // Changing the shown state notifies like a click; the state already shown raises nothing.
    Checkbox* Set(bool selected) override;
    bool Get() const override;

private:
    bool OnStateChange(const CEGUI::EventArgs& args);

    CEGUI::ToggleButton* button_;
    detail::WidgetSubscriptions subscriptions_;
};

}  // namespace nevo::gui
