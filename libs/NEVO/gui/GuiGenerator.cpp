#include "NEVO/gui/GuiGenerator.h"

#include <cmath>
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
#include "NEVO/gui/internal/TextFit.h"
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
// The skin's label keeps this many pixels free left and right of its text together.
const float LABEL_TEXT_PADDING = 8.0f;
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

// The pixels the window's text takes in its own font.
float TextWidth(const CEGUI::Window* window)
{
    const CEGUI::Font* font = window->getFont();
    return font != nullptr ? std::ceil(font->getTextExtent(window->getText())) : 0.0f;
}

// A text that the narrow sidebar cuts shows whole as the window's tooltip; a text that fits has none.
// textInset: the pixels left of the text (a check box's box). The window takes the mouse, so that its
// tooltip can show, and hands on the clicks and the wheel it does not use.
void ShowCutTextAsTooltip(CEGUI::Window* window, float textInset)
{
    window->setMousePassThroughEnabled(false);
    window->setMouseInputPropagationEnabled(true);
    const auto update = [window, textInset](const CEGUI::EventArgs&) {
        const bool cut = TextWidth(window) > window->getPixelSize().d_width - textInset;
        window->setTooltipText(cut ? window->getText() : CEGUI::String());
        return false;
    };
    window->subscribeEvent(CEGUI::Element::EventSized, update);
    window->subscribeEvent(CEGUI::Window::EventTextChanged, update);
}

// A check box spans half its row and 15 pixels, or more where its text needs it, up to the whole row.
void FitCheckbox(CEGUI::Window* row, CEGUI::Window* box)
{
    const float rowWidth = row->getPixelSize().d_width;
    const float needed = CHECKBOX_TEXT_INSET + TextWidth(box);
    const CEGUI::UDim half(0.5f, 15.0f);
    box->setWidth(needed <= half.d_scale * rowWidth + half.d_offset ? half
                                                                     : CEGUI::UDim(0.0f, std::min(needed, rowWidth)));
}

// The label takes the panel's label column, the control the rest of the row.
void FitLabelColumn(CEGUI::Window* row, CEGUI::Window* label, CEGUI::Window* control, float wanted)
{
    const float column = gui::internal::LabelColumnWidth(wanted, row->getPixelSize().d_width);
    label->setWidth(CEGUI::UDim(0.0f, column));
    daxo::SetPosition(control, 0.0f, column, 0.0f, 0.0f);
    control->setWidth(CEGUI::UDim(1.0f, -column));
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
        // Labelled rows only.
        CEGUI::Window* label = nullptr;
    };

    ResourceId resourceId;
    bool autoTest = false;
    std::vector<std::unique_ptr<GeneratedItem>> items;
    daxo::ArrayPanel* root = nullptr;
    daxo::ArrayPanel* current = nullptr;
    // The generator's own subscription on every listening element.
    std::function<void(const gui::Element*)> onChange;
    // The pixels the longest label of all rows, nested ones included, takes with the label's padding;
    // shared with the rows, which fit their columns to it whenever they are resized.
    std::shared_ptr<float> labelColumn = std::make_shared<float>(0.0f);

    // The row window in the current panel and its control window; a labelled row puts the label in the
    // panel's label column and the control beside it.
    GeneratedItem& AddRow(float height, const char* controlType, const std::string* label)
    {
        auto item = std::make_unique<GeneratedItem>();
        const std::size_t index = items.size();
        const auto id = static_cast<CEGUI::uint>(index);

        item->row = CreateRowWindow("DefaultWindow", ROW_PREFIX + std::to_string(index), id);
        daxo::SetSize(item->row, 1.0f, -ROW_MARGIN, 0.0f, height);
        current->addChild(item->row);

        item->control = CreateRowWindow(controlType, "dynamic_control", id);
        daxo::SetPosition(item->control, 0.0f, 0.0f, 0.0f, 0.0f);
        daxo::SetSize(item->control, 1.0f, 0.0f, 0.0f, height);
        item->row->addChild(item->control);

        if (label) {
            item->label = CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/Label", "dynamic_label");
            daxo::SetPosition(item->label, 0.0f, 0.0f, 0.0f, 0.0f);
            daxo::SetSize(item->label, 0.0f, 0.0f, 0.0f, height);
            SetLeftAlignedText(item->label, *label);
            ShowCutTextAsTooltip(item->label, 0.0f);
            item->row->addChild(item->label);
            item->row->subscribeEvent(
                CEGUI::Element::EventSized,
                [row = item->row, labelWindow = item->label, control = item->control,
                 column = labelColumn](const CEGUI::EventArgs&) {
                    FitLabelColumn(row, labelWindow, control, *column);
                    return false;
                });
            WidenLabelColumn(TextWidth(item->label) + LABEL_TEXT_PADDING);
            FitLabelColumn(item->row, item->label, item->control, *labelColumn);
        }
        items.push_back(std::move(item));
        return *items.back();
    }

    // A longer label widens the column of every labelled row made before it.
    void WidenLabelColumn(float width)
    {
        if (width <= *labelColumn) return;
        *labelColumn = width;
        for (const auto& item : items) {
            if (item->label) FitLabelColumn(item->row, item->label, item->control, width);
        }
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
    item.row->subscribeEvent(CEGUI::Element::EventSized, [row = item.row, box = item.control](const CEGUI::EventArgs&) {
        FitCheckbox(row, box);
        return false;
    });
    FitCheckbox(item.row, item.control);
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
