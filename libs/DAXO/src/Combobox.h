#pragma once
// The toolkit's combo box holding text items that carry integer values, with padded items, text
// coloured by its enabled state and a drop list fitted to the screen. The framework's drop lists use it.

#include <string>
#include <utility>
#include <vector>

#include <CEGUI/Event.h>
#include <CEGUI/widgets/Combobox.h>

#include "daxo_export.h"

namespace daxo {

class DAXO_EXPORT Combobox : public CEGUI::Combobox {
public:
    static const CEGUI::String WidgetTypeName;

    Combobox(const CEGUI::String& type, const CEGUI::String& name);
    ~Combobox() override;

    // The item's value is its position: the number of items already held.
    void AddItem(const std::string& text);
    // Appends an item (unless the list sorts) with a 5 pixel vertical padding.
    void AddValueItem(const std::string& text, int value);
    // Values counted on from the current number of items.
    void AddItems(const std::vector<std::string>& texts);
    void AddValueItems(const std::vector<std::pair<std::string, int>>& items);
    // Removes every item and empties the edit text.
    void ClearItems();

    // Select the first item with exactly this text or value; without a match the selection stays.
    void SetSelectedByText(const std::string& text);
    void SetSelectedByValue(int value);
    // "" and -1 while nothing is selected.
    std::string GetTextOfSelected() const;
    int GetValueOfSelected() const;

protected:
    // Fits the list between the combo box and the bottom of the screen before it shows.
    void onDropListDisplayed(CEGUI::WindowEventArgs& e) override;

private:
    bool OnEnabled(const CEGUI::EventArgs& args);
    bool OnDisabled(const CEGUI::EventArgs& args);
    void SetEditTextColours(const CEGUI::String& normal, const CEGUI::String& selected);
    bool OnDropListMouseMove(const CEGUI::EventArgs& args);

    // The items' hover colour follows the mouse once this is subscribed (at the first display).
    CEGUI::Event::Connection dropListMouseMove_;
};

}  // namespace daxo
