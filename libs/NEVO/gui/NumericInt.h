#pragma once
// A spinner linked to an int (or unsigned) field of a gadget or style: a whole number typed or stepped in
// a settings panel. Made by GuiGenerator::AddNumericInt.

#include <cstddef>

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

    NumericInt* SetLink(int* variable);
    // An unsigned field: the range is raised to start at 0 at least and stays there while the link
    // lasts, so no value the spinner can show wraps around in the field.
    NumericInt* SetLink(unsigned int* variable);
    NumericInt* SetLink(std::nullptr_t);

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
    // The lowest minimum the link allows.
    int Allowed(int minimum) const;

    CEGUI::Spinner* spinner_;
    bool unsignedLink_ = false;
    detail::WidgetSubscriptions subscriptions_;
};

}  // namespace nevo::gui
