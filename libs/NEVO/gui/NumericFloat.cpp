/*
 * Uses a CEGUI spinner as the only store of value, range and step, so the getters read the widget.
 * A change, typed or made by Set, raises the spinner's event, and OnValueChange passes it to
 * NotifyChange, which updates the linked variable before the subscribers run.
 */
#include "NEVO/gui/NumericFloat.h"

#include <algorithm>

#include <CEGUI/widgets/Spinner.h>

#include "NEVO/gui/internal/WidgetRanges.h"

namespace nevo::gui {

NumericFloat::NumericFloat(CEGUI::Spinner* spinner) : LinkedElement<float, NumericFloat>(spinner), spinner_(spinner)
{
    spinner_->setTextInputMode(CEGUI::Spinner::FloatingPoint);
    spinner_->setStepSize(0.1);
    spinner_->setMinimumValue(0.0);
    spinner_->setMaximumValue(1.0);
    // Subscribed after the range is set, so a value moved by these first limits notifies nobody.
    spinner_->subscribeEvent(CEGUI::Spinner::EventValueChanged,
                             subscriptions_.Bind(&NumericFloat::OnValueChange, this));
}

NumericFloat* NumericFloat::Set(float value)
{
    internal::SetSpinnerValue(spinner_, value);
    return this;
}

float NumericFloat::Get() const
{
    return static_cast<float>(spinner_->getCurrentValue());
}

NumericFloat* NumericFloat::SetMin(float minimum)
{
    spinner_->setMinimumValue(minimum);
    return this;
}

NumericFloat* NumericFloat::SetMax(float maximum)
{
    spinner_->setMaximumValue(maximum);
    return this;
}

NumericFloat* NumericFloat::SetMinMax(float minimum, float maximum)
{
    // CEGUI moves a value outside the new range to its bound and raises the change event: at 0.5,
    // SetMinMax(0, 0.2) also writes 0.2 to a linked field.
    spinner_->setMinimumValue(minimum);
    spinner_->setMaximumValue(maximum);
    return this;
}

NumericFloat* NumericFloat::SetStep(float step)
{
    spinner_->setStepSize(step);
    return this;
}

float NumericFloat::GetMin() const
{
    return static_cast<float>(spinner_->getMinimumValue());
}

float NumericFloat::GetMax() const
{
    return static_cast<float>(spinner_->getMaximumValue());
}

float NumericFloat::GetStep() const
{
    return static_cast<float>(spinner_->getStepSize());
}

bool NumericFloat::OnValueChange(const CEGUI::EventArgs&)
{
    NotifyChange();
    return true;
}

}  // namespace nevo::gui
