#pragma once
// A row of text in a settings panel that the gadget may rewrite (a count, a file name, a unit). Made by
// GuiGenerator::AddLabel; it never notifies.

#include <string>

#include "NEVO/gui/TElement.h"
#include "nevo_export.h"

namespace nevo::gui {

class NEVO_EXPORT Label : public TElement<Label> {
public:
    explicit Label(CEGUI::Window* window);
    Label(const Label&) = default;
    Label(Label&&) = default;

    Label* Set(const std::string& text);
    std::string Get() const;

private:
    CEGUI::Window* window_;
};

}  // namespace nevo::gui
