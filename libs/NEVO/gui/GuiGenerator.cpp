#include "NEVO/gui/GuiGenerator.h"

#include <functional>
#include <stdexcept>
#include <vector>

#include <CEGUI/Font.h>
#include <CEGUI/WindowManager.h>
#include <CEGUI/widgets/Editbox.h>
#include <CEGUI/widgets/PushButton.h>
#include <CEGUI/widgets/Slider.h>
#include <CEGUI/widgets/Spinner.h>
#include <CEGUI/widgets/ToggleButton.h>

#include "DAXO/src/ArrayPanel.h"
#include "DAXO/src/Combobox.h"
#include "DAXO/src/WidgetHelpers.h"
#include "NEVO/internal/EngineLink.h"
#include "NEVO/gui/internal/ToolkitText.h"

namespace nevo {

namespace {
const float LABEL_ROW_HEIGHT = 20.0f;
const float CONTROL_ROW_HEIGHT = 26.0f;
const float SEPARATOR_ROW_HEIGHT = 15.0f;
const float CONTENT_ROW_HEIGHT = 0.0f;
const float ROW_MARGIN = 20.0f;
// The skin's combo box fills its own height with the edit box and hangs its list below: it is as high
// as its row, so that the row does not cut the edit box.
const float COMBO_HEIGHT = CONTROL_ROW_HEIGHT;
// The skin's check box draws its text this far right of its left edge, after the box.
const float CHECKBOX_TEXT_INSET = 20.0f;
const double PANEL_PADDING = 10.0;
const double PANEL_SPACING = 2.0;
const char* const ROW_PREFIX = "generated_element_";

CEGUI::Window* CreateRowWindow(const char* type, const std::string& name, CEGUI::uint id)
{
    CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(type, name);
    window->setMouseInputPropagationEnabled(true);
    window->setID(id);
    return window;
}

void SetLeftAlignedText(CEGUI::Window* window, const std::string& text)
{
    window->setText(gui::internal::ToToolkitString(text));
    window->setProperty("HorzFormatting", "LeftAligned");
}

// A text that the narrow sidebar cuts shows whole as the window's tooltip; a text that fits has none.
// textInset: the pixels left of the text (a check box's box).
void ShowCutTextAsTooltip(CEGUI::Window* window, float textInset)
{
    const auto update = [window, textInset](const CEGUI::EventArgs&) {
        const CEGUI::Font* font = window->getFont();
        const float room = window->getPixelSize().d_width - textInset;
        const bool cut = font != nullptr && font->getTextExtent(window->getText()) > room;
        window->setTooltipText(cut ? window->getText() : CEGUI::String());
        return false;
    };
    window->subscribeEvent(CEGUI::Element::EventSized, update);
    window->subscribeEvent(CEGUI::Window::EventTextChanged, update);
}

void SetUpPanel(daxo::ArrayPanel* panel)
{
    panel->SetPadding(PANEL_PADDING);
    panel->SetElementSpacing(PANEL_SPACING);
}
}  // namespace

struct GuiGenerator::Impl {
    struct GeneratedItem {
        std::shared_ptr<gui::Element> element;
        CEGUI::Window* control = nullptr;
        CEGUI::Window* row = nullptr;
    };

    ResourceId resourceId;
    bool autoTest = false;
    std::vector<std::unique_ptr<GeneratedItem>> items;
    daxo::ArrayPanel* root = nullptr;
    daxo::ArrayPanel* current = nullptr;
    // The generator's own subscription on every listening element.
    std::function<void(const gui::Element*)> onChange;

    // The row window in the current panel and its control window; a labelled row puts the label in the
    // left half and the control in the right half.
    GeneratedItem& AddRow(float height, const char* controlType, const std::string* label)
    {
        auto item = std::make_unique<GeneratedItem>();
        const std::size_t index = items.size();
        const auto id = static_cast<CEGUI::uint>(index);

        item->row = CreateRowWindow("DefaultWindow", ROW_PREFIX + std::to_string(index), id);
        daxo::SetSize(item->row, 1.0f, -ROW_MARGIN, 0.0f, height);
        current->addChild(item->row);

        item->control = CreateRowWindow(controlType, "dynamic_control", id);
        const float controlLeft = label ? 0.5f : 0.0f;
        daxo::SetPosition(item->control, controlLeft, 0.0f, 0.0f, 0.0f);
        daxo::SetSize(item->control, 1.0f - controlLeft, 0.0f, 0.0f, height);
        item->row->addChild(item->control);

        if (label) {
            CEGUI::Window* labelWindow =
                CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/Label", "dynamic_label");
            daxo::SetPosition(labelWindow, 0.0f, 0.0f, 0.0f, 0.0f);
            daxo::SetSize(labelWindow, 0.5f, 0.0f, 0.0f, height);
            SetLeftAlignedText(labelWindow, *label);
            ShowCutTextAsTooltip(labelWindow, 0.0f);
            item->row->addChild(labelWindow);
        }
        items.push_back(std::move(item));
        return *items.back();
    }

    // Makes the element on its widget and stores it in the item; a listening element gets the
    // generator's subscription first, so that it runs before the caller's own callbacks.
    template <typename E, typename Widget>
    E* Make(GeneratedItem& item, Widget* widget, bool listen)
    {
        auto element = std::make_shared<E>(widget);
        item.element = element;
        if (listen) {
            element->Subscribe([handler = onChange](const E* changed) { handler(changed); });
        }
        return element.get();
    }
};

GuiGenerator::GuiGenerator(const ResourceId& id, CEGUI::Window* panel) : impl_(std::make_unique<Impl>())
{
    auto* root = dynamic_cast<daxo::ArrayPanel*>(panel);
    if (!root) throw std::invalid_argument("GuiGenerator needs a daxo::ArrayPanel to fill.");
    impl_->resourceId = id;
    impl_->root = root;
    impl_->current = root;
    impl_->onChange = [this](const gui::Element* element) { OnValueChange(element); };
    root->SetAutoUpdateLayoutEnabled(false);
    SetUpPanel(root);
}

GuiGenerator::GuiGenerator(CEGUI::Window* panel) : GuiGenerator(ResourceId::INVALID, panel) {}

GuiGenerator::~GuiGenerator() = default;

void GuiGenerator::SetAutoTestConditionsEnabled(bool on)
{
    impl_->autoTest = on;
    impl_->root->SetAutoUpdateLayoutEnabled(on);
    if (on) impl_->root->UpdateLayout();
}

// A nested panel lays itself out as soon as a row inside it changes height, so its own row takes the
// content's height after the rows inside were tested, in the same pass.
// The rows change height one after the other: the panel is laid out once for all of them, not after each.
void GuiGenerator::TestElementConditions()
{
    impl_->root->SetAutoUpdateLayoutEnabled(false);
    std::vector<bool> shown;
    shown.reserve(impl_->items.size());
    for (const auto& item : impl_->items) {
        shown.push_back(item->element->TestCondition());
        const float height = shown.back() ? item->control->getPixelSize().d_height : 0.0f;
        daxo::SetSize(item->row, 1.0f, -ROW_MARGIN, 0.0f, height);
    }
    for (std::size_t i = 0; i < impl_->items.size(); ++i) {
        const auto& item = impl_->items[i];
        if (shown[i] && dynamic_cast<daxo::ArrayPanel*>(item->control)) {
            daxo::SetSize(item->row, 1.0f, -ROW_MARGIN, 0.0f, item->control->getPixelSize().d_height);
        }
    }
    impl_->root->SetAutoUpdateLayoutEnabled(impl_->autoTest);
    impl_->root->UpdateLayout();
}

gui::Label* GuiGenerator::AddLabel(const std::string& text)
{
    Impl::GeneratedItem& item = impl_->AddRow(LABEL_ROW_HEIGHT, "DarkNevo/Label", nullptr);
    SetLeftAlignedText(item.control, text);
    item.control->setEnabled(false);
    return impl_->Make<gui::Label>(item, item.control, true);
}

gui::Button* GuiGenerator::AddButton(const std::string& caption)
{
    Impl::GeneratedItem& item = impl_->AddRow(CONTROL_ROW_HEIGHT, "DarkNevo/PushButton", nullptr);
    gui::Button* button = impl_->Make<gui::Button>(item, static_cast<CEGUI::PushButton*>(item.control), true);
    button->SetCaption(caption);
    return button;
}

gui::Checkbox* GuiGenerator::AddCheckbox(const std::string& text)
{
    Impl::GeneratedItem& item = impl_->AddRow(CONTROL_ROW_HEIGHT, "DarkNevo/Checkbox", nullptr);
    ShowCutTextAsTooltip(item.control, CHECKBOX_TEXT_INSET);
    item.control->setText(gui::internal::ToToolkitString(text));
    daxo::SetSize(item.control, 0.5f, 15.0f, 0.0f, CONTROL_ROW_HEIGHT);
    return impl_->Make<gui::Checkbox>(item, static_cast<CEGUI::ToggleButton*>(item.control), true);
}

gui::Droplist* GuiGenerator::AddDroplist(const std::string& label)
{
    Impl::GeneratedItem& item = impl_->AddRow(CONTROL_ROW_HEIGHT, "DefaultWindow", &label);
    auto* combo = static_cast<daxo::Combobox*>(
        CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/Combobox", "combo_element"));
    daxo::SetSize(combo, 1.0f, 0.0f, 0.0f, COMBO_HEIGHT);
    // The wheel over a closed drop-down scrolls the sidebar, as over the rest of the row.
    for (CEGUI::Window* part : {static_cast<CEGUI::Window*>(combo), static_cast<CEGUI::Window*>(combo->getEditbox()),
                                static_cast<CEGUI::Window*>(combo->getPushButton())}) {
        part->setMouseInputPropagationEnabled(true);
    }
    item.control->addChild(combo);
    return impl_->Make<gui::Droplist>(item, combo, true);
}

gui::NumericInt* GuiGenerator::AddNumericInt(const std::string& label)
{
    Impl::GeneratedItem& item = impl_->AddRow(CONTROL_ROW_HEIGHT, "DarkNevo/Spinner", &label);
    return impl_->Make<gui::NumericInt>(item, static_cast<CEGUI::Spinner*>(item.control), true);
}

gui::NumericFloat* GuiGenerator::AddNumericFloat(const std::string& label)
{
    Impl::GeneratedItem& item = impl_->AddRow(CONTROL_ROW_HEIGHT, "DarkNevo/Spinner", &label);
    return impl_->Make<gui::NumericFloat>(item, static_cast<CEGUI::Spinner*>(item.control), true);
}

gui::SlidingFloat* GuiGenerator::AddSlidingFloat(const std::string& label)
{
    Impl::GeneratedItem& item = impl_->AddRow(CONTROL_ROW_HEIGHT, "DarkNevo/Slider", &label);
    return impl_->Make<gui::SlidingFloat>(item, static_cast<CEGUI::Slider*>(item.control), true);
}

gui::SlidingInt* GuiGenerator::AddSlidingInt(const std::string& label)
{
    Impl::GeneratedItem& item = impl_->AddRow(CONTROL_ROW_HEIGHT, "DarkNevo/Slider", &label);
    return impl_->Make<gui::SlidingInt>(item, static_cast<CEGUI::Slider*>(item.control), true);
}

gui::CheckboxList* GuiGenerator::AddCheckboxList()
{
    Impl::GeneratedItem& item = impl_->AddRow(CONTENT_ROW_HEIGHT, "DarkNevo/ArrayPanel", nullptr);
    return impl_->Make<gui::CheckboxList>(item, static_cast<daxo::ArrayPanel*>(item.control), true);
}

gui::Separator* GuiGenerator::AddSeparator()
{
    Impl::GeneratedItem& item = impl_->AddRow(SEPARATOR_ROW_HEIGHT, "DarkNevo/SeparatorHor", nullptr);
    return impl_->Make<gui::Separator>(item, item.control, false);
}

gui::Panel* GuiGenerator::PanelBegin()
{
    if (impl_->current != impl_->root) return nullptr;  // a nested panel is open
    Impl::GeneratedItem& item = impl_->AddRow(CONTENT_ROW_HEIGHT, "DarkNevo/ArrayPanel", nullptr);
    auto* panel = static_cast<daxo::ArrayPanel*>(item.control);
    SetUpPanel(panel);
    gui::Panel* element = impl_->Make<gui::Panel>(item, item.control, false);
    impl_->current = panel;
    return element;
}

void GuiGenerator::PanelEnd()
{
    impl_->current = impl_->root;
}

// The element that changed is not consulted: every change of a resource's panel counts alike.
void GuiGenerator::OnValueChange(const gui::Element*)
{
    if (!impl_->autoTest || !impl_->resourceId.IsValid()) return;
    internal::Notify(NotifierId::GuiValueChanged, impl_->resourceId);
    TestElementConditions();
}

}  // namespace nevo
