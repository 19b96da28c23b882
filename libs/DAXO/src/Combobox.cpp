/*
 * Fills a toolkit combo box with text items whose integer value is kept as the item's ID, and sets
 * or reports the selection by text or value. The adding methods all end in AddValueItem, which
 * gives the item its padding and selection colour. Enabled and disabled events recolour the edit
 * box child. Showing the drop list first sizes and places it, then makes sure its mouse moves
 * cause a redraw.
 */
#include "DAXO/src/Combobox.h"

#include <algorithm>

#include <CEGUI/GUIContext.h>
#include <CEGUI/System.h>
#include <CEGUI/widgets/ComboDropList.h>

#include "DAXO/src/ListboxTextItem.h"
#include "DAXO/src/internal/Text.h"

namespace daxo {

const CEGUI::String Combobox::WidgetTypeName = "DarkNevo/Combobox";

namespace {
const float ITEM_PADDING = 5.0f;
const CEGUI::Colour SELECTION_COLOUR(67 / 255.0f, 91 / 255.0f, 114 / 255.0f, 1.0f);
// The list's frame adds to the items' heights; the list opens this far below the box's top.
const float DROP_LIST_FRAME = 8.0f;
const float DROP_LIST_TOP = 22.0f;

// The screen height of the GUI: the default context's root window.
float ScreenHeight() {
    const CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
    const CEGUI::Window* root = context.getRootWindow();
    return root ? root->getPixelSize().d_height : context.getSurfaceSize().d_height;
}
}  // namespace

Combobox::Combobox(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Combobox(type, name) {
    subscribeEvent(EventDisabled, CEGUI::Event::Subscriber(&Combobox::OnDisabled, this));
    subscribeEvent(EventEnabled, CEGUI::Event::Subscriber(&Combobox::OnEnabled, this));
}

Combobox::~Combobox() = default;

void Combobox::AddItem(const std::string& text) {
    // Values can repeat when the ways of adding are mixed: AddValueItem with 1 on an empty list,
    // then AddItem, gives two items the value 1, and SetSelectedByValue takes the first in the
    // list.
    AddValueItem(text, static_cast<int>(getItemCount()));
}

void Combobox::AddValueItem(const std::string& text, int value) {
    // Negative values survive the unsigned ID: -1 is stored as 4294967295 and cast back to -1,
    // which GetValueOfSelected also returns for no selection.
    auto* item = new ListboxTextItem(text, static_cast<unsigned int>(value));
    item->SetVertPadding(ITEM_PADDING);
    item->setSelectionColours(SELECTION_COLOUR);
    addItem(item);
}

void Combobox::AddItems(const std::vector<std::string>& texts) {
    int value = static_cast<int>(getItemCount());
    for (const std::string& text : texts) {
        AddValueItem(text, value++);
    }
}

void Combobox::AddValueItems(const std::vector<std::pair<std::string, int>>& items) {
    for (const auto& [text, value] : items) {
        AddValueItem(text, value);
    }
}

void Combobox::ClearItems() {
    resetList();
    setText("");
}

void Combobox::SetSelectedByText(const std::string& text) {
    const CEGUI::String wanted = internal::ToToolkitString(text);
    for (size_t i = 0; i < getItemCount(); ++i) {
        CEGUI::ListboxItem* item = getListboxItemFromIndex(i);
        if (item->getText() == wanted) {
            setItemSelectState(item, true);
            return;
        }
    }
}

void Combobox::SetSelectedByValue(int value) {
    for (size_t i = 0; i < getItemCount(); ++i) {
        CEGUI::ListboxItem* item = getListboxItemFromIndex(i);
        if (static_cast<int>(item->getID()) == value) {
            setItemSelectState(item, true);
            return;
        }
    }
}

std::string Combobox::GetTextOfSelected() const {
    const CEGUI::ListboxItem* item = getSelectedItem();
    return item ? internal::FromToolkitString(item->getText()) : std::string();
}

int Combobox::GetValueOfSelected() const {
    const CEGUI::ListboxItem* item = getSelectedItem();
    return item ? static_cast<int>(item->getID()) : -1;
}

bool Combobox::OnEnabled(const CEGUI::EventArgs&) {
    SetEditTextColours("FFBEBEBE", "FFF0F0F0");
    return true;
}

bool Combobox::OnDisabled(const CEGUI::EventArgs&) {
    SetEditTextColours("FF828282", "FF828282");
    return true;
}

void Combobox::SetEditTextColours(const CEGUI::String& normal, const CEGUI::String& selected) {
    // getChild throws for a name it does not find, so a change of state without an edit box
    // present is ignored.
    if (!isChild(EditboxName)) {
        return;
    }
    CEGUI::Window* editbox = getChild(EditboxName);
    editbox->setProperty("NormalTextColour", normal);
    editbox->setProperty("SelectedTextColour", selected);
}

void Combobox::onDropListDisplayed(CEGUI::WindowEventArgs& e) {
    const float screenHeight = ScreenHeight();
    float listHeight = DROP_LIST_FRAME;
    for (size_t i = 0; i < getItemCount(); ++i) {
        listHeight += getListboxItemFromIndex(i)->getPixelSize().d_height;
    }

    CEGUI::ComboDropList* list = getDropList();
    // Capped at the screen height, so that the shift below cannot push the list's top off the
    // screen.
    list->setHeight(CEGUI::UDim(0.0f, std::min(listHeight, screenHeight)));
    // Each display starts again from the fixed offset; otherwise an earlier upward shift would
    // remain.
    list->setYPosition(CEGUI::UDim(0.0f, DROP_LIST_TOP));
    const float bottom = list->getPixelPosition().d_y + list->getPixelSize().d_height;
    // For a box at 500 on a screen 600 high, a 248 pixel list spans 522 to 770; the offset changes
    // by -170, from 22 to -148, and the list ends at 600, covering the box.
    if (bottom > screenHeight) {
        CEGUI::UDim y = list->getPosition().d_y;
        y.d_offset += screenHeight - bottom;
        list->setYPosition(y);
    }

    // The connection is kept, so opening the list again does not add a second handler.
    if (!dropListMouseMove_.isValid() || !dropListMouseMove_->connected()) {
        dropListMouseMove_ =
            list->subscribeEvent(EventMouseMove, CEGUI::Event::Subscriber(&Combobox::OnDropListMouseMove, this));
    }
    CEGUI::Combobox::onDropListDisplayed(e);
}

bool Combobox::OnDropListMouseMove(const CEGUI::EventArgs&) {
    invalidate(true);
    return true;
}

}  // namespace daxo
