#pragma once
// A spinner linked to a float field of a gadget or style: a number typed or stepped in a settings panel,
// 0 to 1 in steps of 0.1 until the caller sets its own. Made by GuiGenerator::AddNumericFloat.

#include "NEVO/gui/LinkedElement.h"
#include "NEVO/gui/detail/WidgetSubscriptions.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class Spinner;
}  // namespace CEGUI

namespace nevo::gui {

class NEVO_EXPORT NumericFloat : public LinkedElement<float, NumericFloat> {
public:
    explicit NumericFloat(CEGUI::Spinner* spinner);
    NumericFloat(const NumericFloat&) = default;
    NumericFloat(NumericFloat&&) = default;

    // The value is limited to the range first, so a value that shows as the current one raises nothing.
    NumericFloat* Set(float value) override;
    float Get() const override;

    NumericFloat* SetMin(float minimum);
    NumericFloat* SetMax(float maximum);
    NumericFloat* SetMinMax(float minimum, float maximum);
    NumericFloat* SetStep(float step);
    float GetMin() const;
    float GetMax() const;
    float GetStep() const;

private:
    bool OnValueChange(const CEGUI::EventArgs& args);

    CEGUI::Spinner* spinner_;
    detail::WidgetSubscriptions subscriptions_;
};

}  // namespace nevo::gui
