/*
 * Wraps a CEGUI push button: a click reaches OnPressed through the subscription made in the
 * constructor, and from there the element's subscribers. The caption lives in the widget alone,
 * converted on each read and write.
 */
#include "NEVO/gui/Button.h"

#include <CEGUI/widgets/PushButton.h>

#include "NEVO/gui/internal/ToolkitText.h"

namespace nevo::gui {

Button::Button(CEGUI::PushButton* button) : TElement<Button>(button), button_(button)
{
    button_->subscribeEvent(CEGUI::PushButton::EventClicked, subscriptions_.Bind(&Button::OnPressed, this));
}

Button* Button::SetCaption(const std::string& caption)
{
    button_->setText(internal::ToToolkitString(caption));
    return this;
}

std::string Button::GetCaption() const
{
    return internal::FromToolkitString(button_->getText());
}

bool Button::OnPressed(const CEGUI::EventArgs&)
{
    NotifyChange();
    return true;
}

}  // namespace nevo::gui
