/*
 * Builds a row of two buttons in an array panel, then one row with a stripe and a checkbox for
 * each AddItem. The toggle button holds the selected state and the item's id, so the list keeps
 * only pointers to its windows. A click on an item and the two buttons take the same path: the
 * checkbox's own event enters OnItemToggle, which calls the item callbacks first and the element's
 * subscribers after them.
 */
#include "NEVO/gui/CheckboxList.h"

#include <string>

#include <CEGUI/WindowManager.h>
#include <CEGUI/widgets/PushButton.h>
#include <CEGUI/widgets/ToggleButton.h>

#include "DAXO/src/ArrayPanel.h"
#include "DAXO/src/WidgetHelpers.h"
#include "NEVO/gui/internal/ToolkitText.h"
#include "ZOLT/src/Color.h"

namespace nevo::gui {

namespace {
const float ITEM_HEIGHT = 15.0f;
const float BUTTONS_HEIGHT = 25.0f;
// The stripe and the gap together indent the checkbox by 8 + 10 = 18 pixels.
const float STRIPE_WIDTH = 8.0f;
const float STRIPE_GAP = 10.0f;

// Sized before it is added: an array panel takes no child of relative height.
CEGUI::Window* CreateChild(CEGUI::Window* parent, const char* type, const std::string& name,
                           const CEGUI::USize& size)
{
    CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(type, name);
    window->setSize(size);
    parent->addChild(window);
    return window;
}

// Each dimension is a fraction of the parent plus a pixel offset: (0.5, -1) in a parent 200 wide
// gives 99.
CEGUI::USize Size(float widthScale, float widthOffset, float heightScale, float heightOffset)
{
    return CEGUI::USize(CEGUI::UDim(widthScale, widthOffset), CEGUI::UDim(heightScale, heightOffset));
}

// Opaque ARGB text, as the skin's colour properties take it. Channels outside 0..1 saturate instead of
// spilling into their neighbours.
std::string ArgbText(const zolt::Color3f& color) { return std::string("FF") + zolt::Color3hex(color).GetPtr(); }
}  // namespace

CheckboxList::CheckboxList(daxo::ArrayPanel* panel) : TElement<CheckboxList>(panel), panel_(panel)
{
    panel_->SetElementSpacing(10);
    CEGUI::Window* wrapper =
        CreateChild(panel_, "DefaultWindow", "button-control-wrapper", Size(1.0f, 0.0f, 0.0f, BUTTONS_HEIGHT));

    // Both buttons are half the row less one pixel and the second starts one pixel past the
    // middle, which leaves a gap of two: in a row 200 wide they cover 0 to 99 and 101 to 200.
    CEGUI::Window* selectAll = CreateChild(wrapper, "DarkNevo/PushButton", "sel-all", Size(0.5f, -1.0f, 1.0f, 0.0f));
    selectAll->setText("Select all");
    daxo::SetPosition(selectAll, 0.0f, 0.0f, 0.0f, 0.0f);
    CEGUI::Window* unselectAll =
        CreateChild(wrapper, "DarkNevo/PushButton", "unsel-all", Size(0.5f, -1.0f, 1.0f, 0.0f));
    unselectAll->setText("Unselect all");
    daxo::SetPosition(unselectAll, 0.5f, 1.0f, 0.0f, 0.0f);

    selectAll->subscribeEvent(CEGUI::PushButton::EventClicked, subscriptions_.Bind(&CheckboxList::OnSelectAll, this));
    unselectAll->subscribeEvent(CEGUI::PushButton::EventClicked,
                                subscriptions_.Bind(&CheckboxList::OnUnselectAll, this));
}

std::size_t CheckboxList::AddItem(const std::string& text, bool selected, std::optional<std::size_t> id)
{
    // Read before the new item is appended, so the first item without an id gets 0.
    const std::size_t itemId = id.value_or(items_.size());
    items_.emplace_back();
    Item& item = items_.back();
    CreateNewItem(&item, itemId);
    item.checkbox->setText(internal::ToToolkitString(text));
    // Set before the handler is subscribed below; in the other order a preselected item would call
    // the callbacks while the list is being built.
    item.checkbox->setSelected(selected);
    item.checkbox->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                  subscriptions_.Bind(&CheckboxList::OnItemToggle, this));
    return itemId;
}

CheckboxList* CheckboxList::SetItemColor(std::size_t position, const zolt::Color3f& color)
{
    if (position < items_.size()) items_[position].colorStripe->setProperty("Color", ArgbText(color));
    return this;
}

CheckboxList* CheckboxList::SubscribeItems(const std::function<void(unsigned int, bool)>& callback)
{
    // Callbacks add up: a later one joins the earlier ones and they run in the order they were
    // added.
    itemCallbacks_.push_back(callback);
    return this;
}

// Sibling windows need distinct names: an item whose id another item already has gets its position
// appended to the name.
void CheckboxList::CreateNewItem(Item* item, std::size_t id)
{
    // The item is already in items_ here, hence the minus one for its position. If the first item
    // was given id 1 and the second has none, both have id 1 and their rows are named "item-1" and
    // "item-1-1".
    std::string name = "item-" + std::to_string(id);
    if (panel_->isChild(name)) name += "-" + std::to_string(items_.size() - 1);
    item->row = CreateChild(panel_, "DefaultWindow", name, Size(1.0f, 0.0f, 0.0f, ITEM_HEIGHT));

    item->checkbox = static_cast<CEGUI::ToggleButton*>(
        CreateChild(item->row, "DarkNevo/Checkbox", "checkbox", Size(0.5f, -3.0f, 1.0f, 0.0f)));
    item->checkbox->setID(static_cast<CEGUI::uint>(id));
    daxo::SetPosition(item->checkbox, 0.0f, STRIPE_WIDTH + STRIPE_GAP, 0.0f, 0.0f);

    item->colorStripe =
        CreateChild(item->row, "DarkNevo/ColorRect", "colorstripe", Size(0.0f, STRIPE_WIDTH, 1.0f, 0.0f));
    daxo::SetPosition(item->colorStripe, 0.0f, 0.0f, 0.0f, 0.0f);
}

bool CheckboxList::OnItemToggle(const CEGUI::EventArgs& args)
{
    const auto* checkbox =
        static_cast<const CEGUI::ToggleButton*>(static_cast<const CEGUI::WindowEventArgs&>(args).window);
    // One handler serves all the checkboxes, so the item is told by the event's window. Empty
    // callbacks are skipped, as calling an empty std::function throws.
    for (const auto& callback : itemCallbacks_) {
        if (callback) callback(checkbox->getID(), checkbox->isSelected());
    }
    NotifyChange();
    return true;
}

bool CheckboxList::OnSelectAll(const CEGUI::EventArgs&)
{
    SelectAll(true);
    return true;
}

bool CheckboxList::OnUnselectAll(const CEGUI::EventArgs&)
{
    SelectAll(false);
    return true;
}

void CheckboxList::SelectAll(bool selected)
{
    // Only checkboxes whose state changes raise an event. With 5 items and 3 of them selected,
    // "Select all" notifies twice, once per changed item, and a second press notifies nobody.
    for (Item& item : items_) item.checkbox->setSelected(selected);
}

}  // namespace nevo::gui
