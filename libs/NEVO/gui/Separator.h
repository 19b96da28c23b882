#pragma once
// A horizontal rule between groups of rows in a settings panel. Made by GuiGenerator::AddSeparator; the
// generator does not listen to it and it never notifies.

#include "NEVO/gui/TElement.h"
#include "nevo_export.h"

namespace nevo::gui {

class NEVO_EXPORT Separator : public TElement<Separator> {
public:
    explicit Separator(CEGUI::Window* window);
    Separator(const Separator&) = default;
    Separator(Separator&&) = default;

private:
    CEGUI::Window* window_;
};

}  // namespace nevo::gui
