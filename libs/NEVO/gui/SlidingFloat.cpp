/*
 * Shows a float range on a slider that counts from 0: minimum_ is kept here and the slider holds
 * the value minus minimum_. Get and GetMax add minimum_ back, so the slider's maximum is the width
 * of the range. Slider value events reach OnValueChange, which marks the GUI dirty and then
 * notifies subscribers.
 */
#include "NEVO/gui/SlidingFloat.h"

#include <algorithm>

#include <CEGUI/widgets/Slider.h>

#include "NEVO/gui/internal/WidgetRanges.h"

namespace nevo::gui {

SlidingFloat::SlidingFloat(CEGUI::Slider* slider) : LinkedElement<float, SlidingFloat>(slider), slider_(slider)
{
    slider_->setClickStep(0.1f);
    slider_->subscribeEvent(CEGUI::Slider::EventValueChanged, subscriptions_.Bind(&SlidingFloat::OnValueChange, this));
}

SlidingFloat* SlidingFloat::Set(float value)
{
    slider_->setCurrentValue(std::clamp(value, GetMin(), GetMax()) - minimum_);
    return this;
}

float SlidingFloat::Get() const
{
    return minimum_ + slider_->getCurrentValue();
}

SlidingFloat* SlidingFloat::SetMin(float minimum)
{
    // Both are read before minimum_ changes, as each is computed from it: with 0 to 10 at 4,
    // SetMin(2) passes a width of 8 and an offset of 2.
    const float maximum = GetMax();
    const float value = Get();
    minimum_ = std::min(minimum, maximum);
    internal::SetSliderRange(slider_, maximum - minimum_, value - minimum_);
    return this;
}

SlidingFloat* SlidingFloat::SetMax(float maximum)
{
    slider_->setMaxValue(std::max(minimum_, maximum) - minimum_);
    return this;
}

SlidingFloat* SlidingFloat::SetMinMax(float minimum, float maximum)
{
    const float value = Get();
    // Reversed limits collapse to the given maximum, a width of 0.
    minimum_ = std::min(minimum, maximum);
    internal::SetSliderRange(slider_, maximum - minimum_, value - minimum_);
    return this;
}

SlidingFloat* SlidingFloat::SetStep(float step)
{
    slider_->setClickStep(step);
    return this;
}

float SlidingFloat::GetMin() const
{
    return minimum_;
}

float SlidingFloat::GetMax() const
{
    return minimum_ + slider_->getMaxValue();
}

float SlidingFloat::GetStep() const
{
    return slider_->getClickStep();
}

bool SlidingFloat::OnValueChange(const CEGUI::EventArgs&)
{
    internal::MarkGuiDirty();
    NotifyChange();
    return true;
}

}  // namespace nevo::gui
