/*
 * Leaves the items and the selection to the combobox and keeps no copy of them. A choice accepted
 * in the open list enters OnSelectionChange, which notifies the subscribers; NotifyChange carries
 * no value, and Get reads the current one from the combobox.
 */
#include "NEVO/gui/Droplist.h"

#include "DAXO/src/Combobox.h"

namespace nevo::gui {

Droplist::Droplist(daxo::Combobox* combobox) : LinkedElement<int, Droplist>(combobox), combobox_(combobox)
{
    combobox_->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                              subscriptions_.Bind(&Droplist::OnSelectionChange, this));
}

Droplist* Droplist::Set(int value)
{
    combobox_->SetSelectedByValue(value);
    return this;
}

int Droplist::Get() const
{
    return combobox_->GetValueOfSelected();
}

std::string Droplist::GetText() const
{
    return combobox_->GetTextOfSelected();
}

// The value is independent of the position: a first item added here with value 5 makes Get return
// 5 when selected, where AddItemIndexed would have given it 0.
Droplist* Droplist::AddItem(const std::string& text, int value)
{
    combobox_->AddValueItem(text, value);
    return this;
}

Droplist* Droplist::AddItemIndexed(const std::string& text)
{
    combobox_->AddItem(text);
    return this;
}

Droplist* Droplist::AddItems(const std::vector<std::pair<std::string, int>>& items)
{
    combobox_->AddValueItems(items);
    return this;
}

Droplist* Droplist::AddItemsIndexed(const std::vector<std::string>& texts)
{
    combobox_->AddItems(texts);
    return this;
}

// The list can be accepted with nothing selected; that chooses nothing, so the linked field never
// receives the -1 of an empty selection.
bool Droplist::OnSelectionChange(const CEGUI::EventArgs&)
{
    if (combobox_->getSelectedItem() != nullptr) NotifyChange();
    return true;
}

}  // namespace nevo::gui
