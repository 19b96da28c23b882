/*
 * Reads and drives generated panels through their CEGUI windows. A recursive walk finds the rows
 * by their window names and reports each with its shown state; the text queries collect from that
 * walk, and the gestures use it to look up one row by its text. A gesture then works on the
 * control inside the row, by setting its value or firing its event, so no mouse or keyboard input
 * is needed. Lookups ignore the shown state, so collapsed rows can be found and operated too.
 */
#include "GeneratedPanelProbe.h"

#include <functional>

#include <CEGUI/CEGUI.h>

namespace nevo::test {
namespace {

const char* const ROW_PREFIX = "generated_element_";

// The prefix must stand at position 0: "generated_element_7" is a row, "my_generated_element_7" is
// not.
bool IsRow(const CEGUI::Window* window) { return window->getName().find(ROW_PREFIX) == 0; }

std::string RowText(const CEGUI::Window* row)
{
    // The label is tested first, so a labelled control answers with its label and not with its own
    // text, such as a spinner's number.
    if (row->isChild("dynamic_label")) return row->getChild("dynamic_label")->getText().c_str();
    const CEGUI::Window* control = row->getChild("dynamic_control");
    const CEGUI::String& type = control->getType();
    if (type == "DarkNevo/ArrayPanel" || type == "DarkNevo/SeparatorHor") return "";
    return control->getText().c_str();
}

// Calls the visitor for every row below the window in child order; shown tells whether the row and
// every row and window around it are shown. Windows that are no rows are searched through.
void VisitRows(const CEGUI::Window* window, bool shown,
               const std::function<void(CEGUI::Window*, bool)>& visitor)
{
    for (size_t i = 0; i < window->getChildCount(); ++i) {
        CEGUI::Window* child = window->getChildAtIdx(i);
        if (!IsRow(child)) {
            VisitRows(child, shown && child->isVisible(), visitor);
            continue;
        }
        // A row counts as hidden by its height, not by its visible flag. The result is handed
        // down: inside a nested panel whose row has height 0, a row 26 pixels high is still
        // reported as not shown.
        const bool rowShown = shown && child->getPixelSize().d_height > 0.0f;
        visitor(child, rowShown);
        // Each row must have a "dynamic_control" child, since getChild throws when the name is
        // missing.
        CEGUI::Window* control = child->getChild("dynamic_control");
        if (control->getType() == "DarkNevo/ArrayPanel") VisitRows(control, rowShown, visitor);
    }
}

CEGUI::Window* FindRow(CEGUI::Window* panel, const std::string& text)
{
    CEGUI::Window* found = nullptr;
    VisitRows(panel, true, [&](CEGUI::Window* row, bool) {
        // The first match in panel order wins when texts repeat. An empty text finds the first
        // separator or nested panel.
        if (!found && RowText(row) == text) found = row;
    });
    return found;
}

// The control of the row with that text, when it is of the widget type W.
template <typename W>
W* FindControl(CEGUI::Window* panel, const std::string& text)
{
    CEGUI::Window* row = FindRow(panel, text);
    return row ? dynamic_cast<W*>(row->getChild("dynamic_control")) : nullptr;
}

CEGUI::Combobox* FindCombobox(CEGUI::Window* panel, const std::string& label)
{
    CEGUI::Window* row = FindRow(panel, label);
    if (!row) return nullptr;
    CEGUI::Window* control = row->getChild("dynamic_control");
    // The combo box sits one level deeper than other controls, inside the row's control, so
    // FindControl would not reach it.
    return control->isChild("combo_element") ? dynamic_cast<CEGUI::Combobox*>(control->getChild("combo_element"))
                                             : nullptr;
}

}  // namespace

CEGUI::Window* MakeGeneratedPanel()
{
    static int count = 0;
    // The counter keeps the names unique, as CEGUI refuses two children of the same name under one
    // parent.
    CEGUI::Window* panel = CEGUI::WindowManager::getSingleton().createWindow(
        "DarkNevo/ArrayPanel", "generated_panel_probe_" + std::to_string(count++));
    panel->setSize(CEGUI::USize(CEGUI::UDim(0, 300), CEGUI::UDim(0, 10)));
    // Off the window, so that it never covers what the views draw.
    panel->setPosition(CEGUI::UVector2(CEGUI::UDim(0, -2000), CEGUI::UDim(0, 0)));
    GuiRootWindow()->addChild(panel);
    return panel;
}

CEGUI::Window* GuiRootWindow() { return CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow(); }

std::vector<std::string> RowTexts(CEGUI::Window* panel)
{
    std::vector<std::string> texts;
    VisitRows(panel, true, [&](CEGUI::Window* row, bool) { texts.push_back(RowText(row)); });
    return texts;
}

std::vector<std::string> ShownRowTexts(CEGUI::Window* panel)
{
    std::vector<std::string> texts;
    // The walk starts from true, so the visibility and height of the panel itself are not
    // considered.
    VisitRows(panel, true, [&](CEGUI::Window* row, bool shown) {
        if (shown) texts.push_back(RowText(row));
    });
    return texts;
}

std::vector<std::string> DroplistItems(CEGUI::Window* panel, const std::string& label)
{
    std::vector<std::string> items;
    if (CEGUI::Combobox* combobox = FindCombobox(panel, label)) {
        for (size_t i = 0; i < combobox->getItemCount(); ++i) {
            items.push_back(combobox->getListboxItemFromIndex(i)->getText().c_str());
        }
    }
    return items;
}

bool ChooseDroplistItem(CEGUI::Window* panel, const std::string& label, const std::string& item)
{
    CEGUI::Combobox* combobox = FindCombobox(panel, label);
    if (!combobox) return false;
    for (size_t i = 0; i < combobox->getItemCount(); ++i) {
        if (combobox->getListboxItemFromIndex(i)->getText() != item.c_str()) continue;
        CEGUI::ComboDropList* list = combobox->getDropList();
        // Clearing first leaves the chosen item as the only selected one.
        list->clearAllSelections();
        list->setItemSelectState(i, true);
        CEGUI::WindowEventArgs args(list);
        // Selecting alone does not accept: the combo box listens for this event on its list to
        // take over the selected item.
        list->fireEvent(CEGUI::ComboDropList::EventListSelectionAccepted, args);
        return true;
    }
    return false;
}

bool ClickButton(CEGUI::Window* panel, const std::string& caption)
{
    auto* button = FindControl<CEGUI::PushButton>(panel, caption);
    if (!button) return false;
    CEGUI::WindowEventArgs args(button);
    button->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    return true;
}

bool SetSpinnerValue(CEGUI::Window* panel, const std::string& label, double value)
{
    auto* spinner = FindControl<CEGUI::Spinner>(panel, label);
    // The spinner limits the value to its own range, so true means that it was found, not that it
    // holds exactly this value.
    if (spinner) spinner->setCurrentValue(value);
    return spinner != nullptr;
}

bool SetCheckbox(CEGUI::Window* panel, const std::string& text, bool selected)
{
    auto* box = FindControl<CEGUI::ToggleButton>(panel, text);
    // Listeners are notified only if the state changes; setting the present state again still
    // returns true.
    if (box) box->setSelected(selected);
    return box != nullptr;
}

}  // namespace nevo::test
