#pragma once
// What the tests of the GUI elements, the generator and the shared controls use: the toolkit on its null
// renderer with the real skin (from the GUI library's headless fixture), widgets of the skin's types and
// the user's gestures on them.

#include <string>

#include <CEGUI/widgets/ComboDropList.h>
#include <CEGUI/widgets/Combobox.h>
#include <CEGUI/widgets/PushButton.h>
#include <CEGUI/widgets/Slider.h>
#include <CEGUI/widgets/Spinner.h>
#include <CEGUI/widgets/Thumb.h>
#include <CEGUI/widgets/ToggleButton.h>

#include "DAXO/src/ArrayPanel.h"
#include "DAXO/src/Combobox.h"
#include "DAXO/tests/HeadlessGui.h"
#include "GadgetPanelRows.h"

namespace nevo::testing {

using rows::Height;

class GuiTest : public daxo::testing::HeadlessGui {
public:
    // Public, so that tables of cases can make widgets.
    std::string NextName() { return "widget" + std::to_string(count_++); }

    CEGUI::ToggleButton* MakeCheckbox() {
        return static_cast<CEGUI::ToggleButton*>(Add("DarkNevo/Checkbox", NextName(), 0, 0, 200, 26));
    }
    CEGUI::Spinner* MakeSpinner() {
        return static_cast<CEGUI::Spinner*>(Add("DarkNevo/Spinner", NextName(), 0, 0, 200, 26));
    }
    CEGUI::Slider* MakeSlider() {
        return static_cast<CEGUI::Slider*>(Add("DarkNevo/Slider", NextName(), 0, 0, 200, 26));
    }
    daxo::Combobox* MakeCombobox() {
        return static_cast<daxo::Combobox*>(Add("DarkNevo/Combobox", NextName(), 0, 0, 200, 100));
    }
    CEGUI::PushButton* MakeButton() {
        return static_cast<CEGUI::PushButton*>(Add("DarkNevo/PushButton", NextName(), 0, 0, 200, 26));
    }
    daxo::ArrayPanel* MakePanel(float width = 300.0f) {
        return static_cast<daxo::ArrayPanel*>(Add("DarkNevo/ArrayPanel", NextName(), 0, 0, width, 10));
    }

    // The user picks the item at this position in the open list and accepts it; -1 accepts the list
    // with nothing selected.
    static void ChooseItem(CEGUI::Combobox* combobox, int position) {
        CEGUI::ComboDropList* list = combobox->getDropList();
        list->clearAllSelections();
        if (position >= 0) list->setItemSelectState(static_cast<size_t>(position), true);
        CEGUI::WindowEventArgs args(list);
        list->fireEvent(CEGUI::ComboDropList::EventListSelectionAccepted, args);
    }

    static void Click(CEGUI::Window* button) {
        CEGUI::WindowEventArgs args(button);
        button->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    }

    // The thumb of a slider tells it was dragged (position changed) or let go (track ended).
    static void ThumbEvent(CEGUI::Slider* slider, const CEGUI::String& event) {
        CEGUI::Window* thumb = slider->getChild("__auto_thumb__");
        CEGUI::WindowEventArgs args(thumb);
        thumb->fireEvent(event, args, CEGUI::Thumb::EventNamespace);
    }

private:
    int count_ = 0;
};

}  // namespace nevo::testing
