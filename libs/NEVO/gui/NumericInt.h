#pragma once
// A spinner linked to an int (or unsigned) field of a gadget or style: a whole number typed or stepped in
// a settings panel. Made by GuiGenerator::AddNumericInt.


#include "NEVO/gui/LinkedElement.h"
#include "NEVO/gui/detail/WidgetSubscriptions.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class Spinner;
}  // namespace CEGUI

namespace nevo::gui {

class NEVO_EXPORT NumericInt : public LinkedElement<int, NumericInt> {
public:
    explicit NumericInt(CEGUI::Spinner* spinner);
    NumericInt(const NumericInt&) = default;
    NumericInt(NumericInt&&) = default;


    // The value is limited to the range first, so a value that shows as the current one raises nothing.
    NumericInt* Set(int value) override;
    // The spinner's value truncated toward zero.
    int Get() const override;

    NumericInt* SetMin(int minimum);
    NumericInt* SetMax(int maximum);
    NumericInt* SetMinMax(int minimum, int maximum);
    NumericInt* SetStep(int step);
    int GetMin() const;
    int GetMax() const;
    int GetStep() const;

private:
    bool OnValueChange(const CEGUI::EventArgs& args);

    CEGUI::Spinner* spinner_;
    detail::WidgetSubscriptions subscriptions_;
};

}  // namespace nevo::gui
