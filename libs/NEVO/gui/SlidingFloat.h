#pragma once
// A slider linked to a float field of a gadget or style (a colour channel, a strength): a bounded
// number dragged in a settings panel. Made by GuiGenerator::AddSlidingFloat.

#include "NEVO/gui/LinkedElement.h"
#include "NEVO/gui/detail/WidgetSubscriptions.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class Slider;
}  // namespace CEGUI

namespace nevo::gui {

// The slider's own range starts at 0: the element keeps the minimum and the slider holds offsets from it.
class NEVO_EXPORT SlidingFloat : public LinkedElement<float, SlidingFloat> {
public:
    explicit SlidingFloat(CEGUI::Slider* slider);
    SlidingFloat(const SlidingFloat&) = default;
    SlidingFloat(SlidingFloat&&) = default;

    // Limited to [GetMin(), GetMax()].
    SlidingFloat* Set(float value) override;
    float Get() const override;

    // The shown value keeps its absolute value as far as the new range allows.
    SlidingFloat* SetMin(float minimum);
    SlidingFloat* SetMax(float maximum);
    SlidingFloat* SetMinMax(float minimum, float maximum);
    SlidingFloat* SetStep(float step);
    float GetMin() const;
    float GetMax() const;
    float GetStep() const;

private:
    bool OnValueChange(const CEGUI::EventArgs& args);

    float minimum_ = 0.0f;
    CEGUI::Slider* slider_;
    detail::WidgetSubscriptions subscriptions_;
};

}  // namespace nevo::gui
