#include "NEVO/gui/NumericInt.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <CEGUI/widgets/Spinner.h>

namespace nevo::gui {

namespace {
// Truncated toward zero; the spinner's double may lie beyond int (a NaN reads 0).
int TruncatedToInt(double value)
{
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}
}  // namespace

NumericInt::NumericInt(CEGUI::Spinner* spinner) : LinkedElement<int, NumericInt>(spinner), spinner_(spinner)
{
    spinner_->setTextInputMode(CEGUI::Spinner::Integer);
    subscriptions_.Add(spinner_->subscribeEvent(CEGUI::Spinner::EventValueChanged,
                                                CEGUI::Event::Subscriber(&NumericInt::OnValueChange, this)));
}

NumericInt* NumericInt::SetLink(int* variable)
{
    unsignedLink_ = false;
    return LinkedElement<int, NumericInt>::SetLink(variable);
}

NumericInt* NumericInt::SetLink(unsigned int* variable)
{
    unsignedLink_ = variable != nullptr;
    if (unsignedLink_) SetMinMax(GetMin(), GetMax());
    LinkUnsigned(variable);
    return this;
}

NumericInt* NumericInt::SetLink(std::nullptr_t)
{
    return SetLink(static_cast<int*>(nullptr));
}

NumericInt* NumericInt::Set(int value)
{
    const double limited = std::clamp(static_cast<double>(value), spinner_->getMinimumValue(),
                                      std::max(spinner_->getMinimumValue(), spinner_->getMaximumValue()));
    spinner_->setCurrentValue(limited);
    return this;
}

int NumericInt::Get() const
{
    return TruncatedToInt(spinner_->getCurrentValue());
}

NumericInt* NumericInt::SetMin(int minimum)
{
    spinner_->setMinimumValue(Allowed(minimum));
    return this;
}

NumericInt* NumericInt::SetMax(int maximum)
{
    spinner_->setMaximumValue(Allowed(maximum));
    return this;
}

NumericInt* NumericInt::SetMinMax(int minimum, int maximum)
{
    spinner_->setMinimumValue(Allowed(minimum));
    spinner_->setMaximumValue(Allowed(maximum));
    return this;
}

NumericInt* NumericInt::SetStep(int step)
{
    spinner_->setStepSize(step);
    return this;
}

int NumericInt::GetMin() const
{
    return TruncatedToInt(spinner_->getMinimumValue());
}

int NumericInt::GetMax() const
{
    return TruncatedToInt(spinner_->getMaximumValue());
}

int NumericInt::GetStep() const
{
    return TruncatedToInt(spinner_->getStepSize());
}

bool NumericInt::OnValueChange(const CEGUI::EventArgs&)
{
    NotifyChange();
    return true;
}

int NumericInt::Allowed(int minimum) const
{
    return unsignedLink_ ? std::max(minimum, 0) : minimum;
}

}  // namespace nevo::gui
