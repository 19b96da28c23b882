#pragma once
// A push button in a settings panel: its subscribers run when it is clicked. Made by
// GuiGenerator::AddButton for actions such as resetting a view or reloading data.

#include <string>

#include "NEVO/gui/TElement.h"
#include "NEVO/gui/detail/WidgetSubscriptions.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class PushButton;
}  // namespace CEGUI

namespace nevo::gui {

class NEVO_EXPORT Button : public TElement<Button> {
public:
    explicit Button(CEGUI::PushButton* button);
    Button(const Button&) = default;
    Button(Button&&) = default;

    Button* SetCaption(const std::string& caption);
    std::string GetCaption() const;

private:
    bool OnPressed(const CEGUI::EventArgs& args);

    CEGUI::PushButton* button_;
    detail::WidgetSubscriptions subscriptions_;
};

}  // namespace nevo::gui
