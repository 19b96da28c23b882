/*
 * Maps whole numbers onto a slider that holds float offsets from minimum_. Set clamps to the range
 * and subtracts the minimum; Get rounds the offset and adds it back. Thumb events go through Set
 * to snap the slider, while its value events mark the GUI dirty and notify subscribers.
 */
#include "NEVO/gui/SlidingInt.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <CEGUI/widgets/Slider.h>
#include <CEGUI/widgets/Thumb.h>

#include "NEVO/gui/internal/WidgetRanges.h"

namespace nevo::gui {

namespace {
const char* const THUMB_NAME = "__auto_thumb__";
const int INITIAL_MAXIMUM = 10;

// Rounded half away from zero and kept inside int.
int RoundedToInt(double value)
{
    // A NaN passes through clamp unchanged, and casting it to int is undefined.
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(std::round(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}
}  // namespace

SlidingInt::SlidingInt(CEGUI::Slider* slider) : LinkedElement<int, SlidingInt>(slider), slider_(slider)
{
    slider_->setMaxValue(static_cast<float>(INITIAL_MAXIMUM - std::min(minimum_, INITIAL_MAXIMUM)));
    slider_->setClickStep(1.0f);
    slider_->subscribeEvent(CEGUI::Slider::EventValueChanged, subscriptions_.Bind(&SlidingInt::OnValueChange, this));
    CEGUI::Window* thumb = slider_->getChild(THUMB_NAME);
    for (const CEGUI::String& event : {CEGUI::Thumb::EventThumbTrackEnded, CEGUI::Thumb::EventThumbPositionChanged}) {
        thumb->subscribeEvent(event, subscriptions_.Bind(&SlidingInt::OnThumbMoved, this));
    }
}

SlidingInt* SlidingInt::Set(int value)
{
    const int limited = std::clamp(value, GetMin(), GetMax());
    // Subtracted in double because the difference of two ints can exceed int, as with INT_MAX and
    // a minimum of -1.
    slider_->setCurrentValue(static_cast<float>(static_cast<double>(limited) - minimum_));
    return this;
}

int SlidingInt::Get() const
{
    // The offset is rounded before the minimum is added: 2.5 with a minimum of -3 gives 3 - 3 = 0.
    return RoundedToInt(std::round(static_cast<double>(slider_->getCurrentValue())) + minimum_);
}

SlidingInt* SlidingInt::SetMin(int minimum)
{
    // Read before minimum_ changes, since both getters depend on it.
    const int maximum = GetMax();
    const int value = Get();
    minimum_ = std::min(LowestAllowed(minimum), maximum);
    internal::SetSliderRange(slider_, static_cast<double>(maximum) - minimum_, static_cast<double>(value) - minimum_);
    return this;
}

SlidingInt* SlidingInt::SetMax(int maximum)
{
    slider_->setMaxValue(static_cast<float>(static_cast<double>(std::max(minimum_, maximum)) - minimum_));
    return this;
}

SlidingInt* SlidingInt::SetMinMax(int minimum, int maximum)
{
    const int value = Get();
    maximum = LowestAllowed(maximum);
    minimum_ = std::min(LowestAllowed(minimum), maximum);
    internal::SetSliderRange(slider_, static_cast<double>(maximum) - minimum_, static_cast<double>(value) - minimum_);
    return this;
}

SlidingInt* SlidingInt::SetStep(int step)
{
    slider_->setClickStep(static_cast<float>(step));
    return this;
}

int SlidingInt::GetMin() const
{
    return minimum_;
}

int SlidingInt::GetMax() const
{
    // A fractional width counts only up to its last whole step. The cap below is needed because
    // float rounds a width of INT_MAX up to 2147483648, which int cannot hold.
    const double offset = std::trunc(static_cast<double>(slider_->getMaxValue()));
    return static_cast<int>(std::min(static_cast<double>(minimum_) + offset, static_cast<double>(INT_MAX)));
}

int SlidingInt::GetStep() const
{
    return static_cast<int>(slider_->getClickStep());
}

float SlidingInt::GetAsFloat() const
{
    return static_cast<float>(minimum_) + slider_->getCurrentValue();
}

bool SlidingInt::OnValueChange(const CEGUI::EventArgs&)
{
    internal::MarkGuiDirty();
    NotifyChange();
    return true;
}

bool SlidingInt::OnThumbMoved(const CEGUI::EventArgs&)
{
    // With a minimum of 5 and an offset of 2.4, 7.4 becomes 7 and the slider goes back to offset
    // 2.
    Set(RoundedToInt(GetAsFloat()));
    return true;
}

}  // namespace nevo::gui
