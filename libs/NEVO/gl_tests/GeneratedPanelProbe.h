#pragma once
// The toolkit side of the data-module window tests: a panel for a gadget's generator and the user's
// gestures on its rows, found by their texts, so that a test source never includes CEGUI itself.

#include <string>
#include <vector>

namespace CEGUI {
class Window;
}

namespace nevo::test {

// An empty array panel under the GUI root, 300 pixels wide and off the window; the toolkit owns it.
CEGUI::Window* MakeGeneratedPanel();
// The GUI's root: the functions below given it look through every generated row on the screen, such as
// those of the sidebar's styling panels.
CEGUI::Window* GuiRootWindow();

// Every row's text in panel order, nested panels included (rows of other windows inside are found too): a label's text, a labelled control's
// label, a button's caption or a check box's text; separators and nested panels give "".
std::vector<std::string> RowTexts(CEGUI::Window* panel);
// The texts of the rows whose conditions hold (height above 0, with every enclosing panel's row).
std::vector<std::string> ShownRowTexts(CEGUI::Window* panel);

// The item texts of the drop list labelled so; empty without such a row.
std::vector<std::string> DroplistItems(CEGUI::Window* panel, const std::string& label);
// The user picks the item of that text and accepts it. False without such a row or item.
bool ChooseDroplistItem(CEGUI::Window* panel, const std::string& label, const std::string& item);
// False without a button of that caption.
bool ClickButton(CEGUI::Window* panel, const std::string& caption);
// The spinner labelled so takes the value as if typed. False without such a row.
bool SetSpinnerValue(CEGUI::Window* panel, const std::string& label, double value);
// The check box of that text takes the state as if clicked. False without such a row.
bool SetCheckbox(CEGUI::Window* panel, const std::string& text, bool selected);

}  // namespace nevo::test
