/*
 * Keeps no state of its own, since Get and Set go straight to the toggle button. A click and a Set
 * share one path to the subscribers: the widget's state event, then OnStateChange, then
 * NotifyChange.
 */
#include "NEVO/gui/Checkbox.h"

#include <CEGUI/widgets/ToggleButton.h>

namespace nevo::gui {

Checkbox::Checkbox(CEGUI::ToggleButton* button) : LinkedElement<bool, Checkbox>(button), button_(button)
{
    button_->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                            subscriptions_.Bind(&Checkbox::OnStateChange, this));
}

Checkbox* Checkbox::Set(bool selected)
{
    button_->setSelected(selected);
    return this;
}

bool Checkbox::Get() const
{
    return button_->isSelected();
}

bool Checkbox::OnStateChange(const CEGUI::EventArgs&)
{
    NotifyChange();
    return true;
}

}  // namespace nevo::gui
