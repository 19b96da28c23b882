#pragma once
// A slider linked to an int (or unsigned) field of a gadget or style whose thumb snaps to whole numbers
// (a line width, a level). Made by GuiGenerator::AddSlidingInt.

#include <cstdint>

#include "NEVO/gui/LinkedElement.h"
#include "NEVO/gui/detail/WidgetSubscriptions.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class Slider;
}  // namespace CEGUI

namespace nevo::gui {

// The slider's own range starts at 0: the element keeps the minimum and the slider holds offsets from it.
// It offers 0 to 10 in steps of 1 until the caller sets a range.
class NEVO_EXPORT SlidingInt : public LinkedElement<int, SlidingInt> {
public:
    explicit SlidingInt(CEGUI::Slider* slider);
    SlidingInt(const SlidingInt&) = default;
    SlidingInt(SlidingInt&&) = default;


    // Limited to [GetMin(), GetMax()].
    SlidingInt* Set(int value) override;
    // The slider's offset rounded to the nearest whole number (halves away from zero) plus the minimum.
    int Get() const override;

    // The shown value keeps its absolute value as far as the new range allows.
    SlidingInt* SetMin(int minimum);
    SlidingInt* SetMax(int maximum);
    SlidingInt* SetMinMax(int minimum, int maximum);
    SlidingInt* SetStep(int step);
    int GetMin() const;
    int GetMax() const;
    int GetStep() const;

private:
    // The minimum plus the slider's offset, unrounded (while the thumb is dragged).
    float GetAsFloat() const;
    bool OnValueChange(const CEGUI::EventArgs& args);
    // Dragged or released, the thumb snaps to the nearest whole value.
    bool OnThumbMoved(const CEGUI::EventArgs& args);

    std::int32_t minimum_ = 0;
    CEGUI::Slider* slider_;
    detail::WidgetSubscriptions subscriptions_;
};

}  // namespace nevo::gui
