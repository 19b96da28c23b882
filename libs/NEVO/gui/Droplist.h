#pragma once
// A drop-down list linked to an int field of a gadget or style: each item stands for a value (a drawing
// mode, a colour map). Made by GuiGenerator::AddDroplist and nevo::AddGuiColorMap.

#include <string>
#include <utility>
#include <vector>

#include "NEVO/gui/LinkedElement.h"
#include "NEVO/gui/detail/WidgetSubscriptions.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
}

namespace daxo {
class Combobox;
}

namespace nevo::gui {

class NEVO_EXPORT Droplist : public LinkedElement<int, Droplist> {
public:
    explicit Droplist(daxo::Combobox* combobox);
    Droplist(const Droplist&) = default;
    Droplist(Droplist&&) = default;

    // Selects the item holding the value without notifying anyone; a value no item has leaves the
    // selection as it is.
    Droplist* Set(int value) override;
    // The selected item's value, -1 while nothing is selected.
    int Get() const override;
    std::string GetText() const;

    Droplist* AddItem(const std::string& text, int value);
    // The item's value is its position in the list.
    Droplist* AddItemIndexed(const std::string& text);
    Droplist* AddItems(const std::vector<std::pair<std::string, int>>& items);
    Droplist* AddItemsIndexed(const std::vector<std::string>& texts);

private:
    bool OnSelectionChange(const CEGUI::EventArgs& args);

    daxo::Combobox* combobox_;
    detail::WidgetSubscriptions subscriptions_;
};

}  // namespace nevo::gui
