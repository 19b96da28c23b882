#pragma once
// Reading a generated settings panel back by its rows: the captions of the rows that have height, the
// control of a row by its caption, a drop-down's items, and the user's choice of an item. Used by the
// panel tests of the geometry, mesh and texture gadgets, headless and in a running framework.

#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>

#include "DAXO/src/Combobox.h"

namespace nevo::testing::rows {

inline bool IsGenerated(const CEGUI::Window* window) { return window->getName().find("generated_element_") == 0; }

inline float Height(const CEGUI::Window* window) { return window->getPixelSize().d_height; }

// The captions of the rows with height, nested panels entered only when they have height; "-" for a
// separator, "[checkboxes]" for a check-box list.
inline void CollectShown(const CEGUI::Window* panel, std::vector<std::string>& captions)
{
    for (size_t i = 0; i < panel->getChildCount(); ++i) {
        CEGUI::Window* row = panel->getChildAtIdx(i);
        if (!IsGenerated(row) || Height(row) <= 0.0f) continue;
        CEGUI::Window* control = row->getChild("dynamic_control");
        const bool nested = control->getType() == "DarkNevo/ArrayPanel";
        if (nested && control->isChild("button-control-wrapper")) {
            captions.push_back("[checkboxes]");
        } else if (nested) {
            CollectShown(control, captions);
        } else if (control->getType() == "DarkNevo/SeparatorHor") {
            captions.push_back("-");
        } else {
            CEGUI::Window* caption = row->isChild("dynamic_label") ? row->getChild("dynamic_label") : control;
            captions.push_back(caption->getText().c_str());
        }
    }
}

inline std::vector<std::string> Shown(const CEGUI::Window* panel)
{
    std::vector<std::string> captions;
    CollectShown(panel, captions);
    return captions;
}

// The control of the first row (at any depth) with this caption; null without one.
inline CEGUI::Window* FindControl(const CEGUI::Window* panel, const std::string& caption)
{
    for (size_t i = 0; i < panel->getChildCount(); ++i) {
        CEGUI::Window* row = panel->getChildAtIdx(i);
        if (!IsGenerated(row)) continue;
        CEGUI::Window* control = row->getChild("dynamic_control");
        CEGUI::Window* label = row->isChild("dynamic_label") ? row->getChild("dynamic_label") : control;
        if (label->getText() == caption) return control;
        if (control->getType() == "DarkNevo/ArrayPanel") {
            if (CEGUI::Window* found = FindControl(control, caption)) return found;
        }
    }
    return nullptr;
}

inline daxo::Combobox* FindCombobox(const CEGUI::Window* panel, const std::string& caption)
{
    CEGUI::Window* control = FindControl(panel, caption);
    return control ? static_cast<daxo::Combobox*>(control->getChild("combo_element")) : nullptr;
}

inline std::vector<std::string> ItemTexts(const daxo::Combobox* combobox)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < combobox->getItemCount(); ++i) {
        texts.push_back(combobox->getListboxItemFromIndex(i)->getText().c_str());
    }
    return texts;
}

// The user picks the item at this position in the open list and accepts it.
inline void ChooseItem(CEGUI::Combobox* combobox, size_t position)
{
    CEGUI::ComboDropList* list = combobox->getDropList();
    list->clearAllSelections();
    list->setItemSelectState(position, true);
    CEGUI::WindowEventArgs args(list);
    list->fireEvent(CEGUI::ComboDropList::EventListSelectionAccepted, args);
}

}  // namespace nevo::testing::rows
