#pragma once
// Builds the controls of one settings panel, one row under the other, and hands back the element of each
// row. Gadgets fill it in GenerateGui; the styling and global options panels own one each.

#include <memory>
#include <string>

#include "NEVO/ResourceId.h"
#include "NEVO/gui/Button.h"
#include "NEVO/gui/Checkbox.h"
#include "NEVO/gui/CheckboxList.h"
#include "NEVO/gui/Droplist.h"
#include "NEVO/gui/Label.h"
#include "NEVO/gui/NumericFloat.h"
#include "NEVO/gui/NumericInt.h"
#include "NEVO/gui/Panel.h"
#include "NEVO/gui/Separator.h"
#include "NEVO/gui/SlidingFloat.h"
#include "NEVO/gui/SlidingInt.h"
#include "nevo_export.h"

namespace CEGUI {
class Window;
}

namespace nevo {

// Owns the elements it makes (the returned pointers live as long as the generator) and never destroys a
// window: the rows go with the panel window, which the panel's owner destroys.
class NEVO_EXPORT GuiGenerator {
public:
    // The panel is a daxo::ArrayPanel (std::invalid_argument otherwise). A generator of a resource
    // announces every change of its controls as GUI value changed for that resource.
    GuiGenerator(const ResourceId& id, CEGUI::Window* panel);
    // A generator without a resource never notifies.
    explicit GuiGenerator(CEGUI::Window* panel);
    virtual ~GuiGenerator();
    GuiGenerator(const GuiGenerator&) = delete;
    GuiGenerator& operator=(const GuiGenerator&) = delete;

    // Off while rows are added (the panel is not laid out per row); on lays the root panel out once and
    // makes every later change notify and re-test the conditions.
    void SetAutoTestConditionsEnabled(bool on);
    // Rows whose element's condition fails get height 0, the others their control's height; then the
    // root panel is laid out.
    void TestElementConditions();

    gui::Label* AddLabel(const std::string& text);
    gui::Button* AddButton(const std::string& caption);
    gui::Checkbox* AddCheckbox(const std::string& text);
    gui::Droplist* AddDroplist(const std::string& label);
    gui::NumericInt* AddNumericInt(const std::string& label);
    gui::NumericFloat* AddNumericFloat(const std::string& label);
    gui::SlidingFloat* AddSlidingFloat(const std::string& label);
    gui::SlidingInt* AddSlidingInt(const std::string& label);
    gui::CheckboxList* AddCheckboxList();
    gui::Separator* AddSeparator();
    // Opens a nested panel that receives the following rows until PanelEnd. Panels nest one level only:
    // while one is open this adds nothing and returns null.
    gui::Panel* PanelBegin();
    // Closes the open nested panel; without one nothing happens.
    void PanelEnd();

private:
    struct Impl;

    void OnValueChange(const gui::Element* element);

    std::unique_ptr<Impl> impl_;
};

}  // namespace nevo
