/*
 * Presents a CEGUI spinner, which stores doubles, as a whole-number field. Values read from it
 * pass through TruncatedToInt, and bounds set on it pass through LowestAllowed. The spinner's
 * change event reaches NotifyChange through OnValueChange.
 */
#include "NEVO/gui/NumericInt.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <CEGUI/widgets/Spinner.h>

#include "NEVO/gui/internal/WidgetRanges.h"

namespace nevo::gui {

namespace {
// Truncated toward zero; the spinner's double may lie beyond int (a NaN reads 0).
int TruncatedToInt(double value)
{
    if (std::isnan(value)) return 0;
    // Casting a double that int cannot hold is undefined, so it is limited first: 3e9 gives
    // 2147483647, and -2.7 gives -2.
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}
}  // namespace

NumericInt::NumericInt(CEGUI::Spinner* spinner) : LinkedElement<int, NumericInt>(spinner), spinner_(spinner)
{
    spinner_->setTextInputMode(CEGUI::Spinner::Integer);
    spinner_->subscribeEvent(CEGUI::Spinner::EventValueChanged, subscriptions_.Bind(&NumericInt::OnValueChange, this));
}

NumericInt* NumericInt::Set(int value)
{
    internal::SetSpinnerValue(spinner_, value);
    return this;
}

int NumericInt::Get() const
{
    return TruncatedToInt(spinner_->getCurrentValue());
}

NumericInt* NumericInt::SetMin(int minimum)
{
    spinner_->setMinimumValue(LowestAllowed(minimum));
    return this;
}

NumericInt* NumericInt::SetMax(int maximum)
{
    spinner_->setMaximumValue(LowestAllowed(maximum));
    return this;
}

NumericInt* NumericInt::SetMinMax(int minimum, int maximum)
{
    // With an unsigned field linked, (-5, 10) becomes 0 to 10 and (-5, -1) becomes 0 to 0. SetLink
    // sends the present range through here again to raise bounds set before the link.
    spinner_->setMinimumValue(LowestAllowed(minimum));
    spinner_->setMaximumValue(LowestAllowed(maximum));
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

}  // namespace nevo::gui
