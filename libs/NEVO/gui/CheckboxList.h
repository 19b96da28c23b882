#pragma once
// A list of check boxes with colour stripes and "Select all" / "Unselect all" buttons, for choosing
// several things at once (labels, parts). Made by GuiGenerator::AddCheckboxList.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "NEVO/gui/TElement.h"
#include "NEVO/gui/detail/WidgetSubscriptions.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class ToggleButton;
class Window;
}  // namespace CEGUI

namespace daxo {
class ArrayPanel;
}

namespace zolt {
struct Color3f;
}

namespace nevo::gui {

class NEVO_EXPORT CheckboxList : public TElement<CheckboxList> {
public:
    struct Item {
        CEGUI::Window* row = nullptr;
        CEGUI::ToggleButton* checkbox = nullptr;
        CEGUI::Window* colorStripe = nullptr;
    };

    explicit CheckboxList(daxo::ArrayPanel* panel);
    CheckboxList(const CheckboxList&) = default;
    CheckboxList(CheckboxList&&) = default;

    // The item's id is the given one, or else its position; its checkbox carries the id as window ID.
    // The initial state calls no callback. Returns the id.
    std::size_t AddItem(const std::string& text, bool selected, std::optional<std::size_t> id);
    // Colours the stripe of the item at this position in the list (not its id); a position past the end
    // is ignored.
    CheckboxList* SetItemColor(std::size_t position, const zolt::Color3f& color);
    // Called with (item id, selected) for every item that is toggled.
    CheckboxList* SubscribeItems(const std::function<void(unsigned int, bool)>& callback);

private:
    void CreateNewItem(Item* item, std::size_t id);
    bool OnItemToggle(const CEGUI::EventArgs& args);
    bool OnSelectAll(const CEGUI::EventArgs& args);
    bool OnUnselectAll(const CEGUI::EventArgs& args);
    void SelectAll(bool selected);

    std::vector<Item> items_;
    std::vector<std::function<void(unsigned int, bool)>> itemCallbacks_;
    daxo::ArrayPanel* panel_;
    detail::WidgetSubscriptions subscriptions_;
};

}  // namespace nevo::gui
