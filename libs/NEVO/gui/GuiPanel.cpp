#include "NEVO/gui/GuiPanel.h"

#include <algorithm>

#include <CEGUI/Font.h>
#include <CEGUI/WindowManager.h>
#include <CEGUI/widgets/PushButton.h>
#include <CEGUI/widgets/ScrollablePane.h>
#include <CEGUI/widgets/SequentialLayoutContainer.h>

#include "NEVO/CeguiWindows.h"
#include "NEVO/gui/internal/TextFit.h"
#include "NEVO/gui/internal/ToolkitText.h"
#include "NEVO/internal/LayoutText.h"
#include "NEVO/internal/WindowLifetime.h"

namespace nevo {
namespace {

const float DEFAULT_MARGIN = 7.0f;
const float TITLE_X_WITH_FOCUS = 28.0f;
const float TITLE_X_WITHOUT_FOCUS = 8.0f;
// The skin's label keeps this many pixels free left and right of its text together.
const float TITLE_TEXT_PADDING = 8.0f;
// A shortened title ends in the ellipsis character where the title's font has one.
const CEGUI::utf32 ELLIPSIS = 0x2026;

// The header's buttons are 24 pixels wide; the pin button sits left of the remove button, or at the
// right edge when the remove button is hidden.
const float HEADER_BUTTON_WIDTH = 24.0f;
const float PIN_X_BESIDE_REMOVE = -2.0f * HEADER_BUTTON_WIDTH;
const float PIN_X_AT_EDGE = -HEADER_BUTTON_WIDTH;

const char* const PANEL_LAYOUT = R"(<?xml version="1.0" encoding="UTF-8"?>
<GUILayout version="4">
    <Window type="DarkNevo/Panel" name="SidePanel">
        <Property name="Area" value="{{0,0},{0,0},{1,0},{0,50}}" />
        <Property name="Color" value="00454545" />
        <Window type="DarkNevo/Panel" name="panel_header">
            <Property name="Area" value="{{0,0},{0,0},{1,0},{0,24}}" />
            <Property name="Color" value="FF5D5D5D" />
            <Window type="DarkNevo/PushButton" name="btn_focus">
                <Property name="Area" value="{{0,0},{0,0},{0,24},{1,0}}" />
                <Property name="Glyph" value="Icons16px/zoom" />
                <Property name="RenderBackground" value="false" />
            </Window>
            <Window type="DarkNevo/Label" name="lab_title">
                <Property name="Area" value="{{0,28},{0,0},{0,248},{0,20}}" />
                <Property name="Font" value="InriaSans-12-Normal" />
                <Property name="Text" value="Title" />
                <Property name="HorzFormatting" value="LeftAligned" />
                <Property name="VertFormatting" value="BottomAligned" />
            </Window>
            <Window type="DarkNevo/PushButton" name="btn_pin">
                <Property name="Area" value="{{1,-48},{0,0},{1,-24},{1,0}}" />
                <Property name="Glyph" value="Icons16px/pin" />
                <Property name="RenderBackground" value="false" />
            </Window>
            <Window type="DarkNevo/PushButton" name="btn_remove">
                <Property name="Area" value="{{1,-24},{0,0},{1,0},{1,0}}" />
                <Property name="Glyph" value="Icons16px/close" />
                <Property name="RenderBackground" value="false" />
            </Window>
        </Window>
    </Window>
</GUILayout>
)";

// The layout every panel deep-clones, and the counter that numbers the panel windows of every sidebar;
// both start afresh with each toolkit.
internal::LayoutTemplate& PanelTemplate() {
    static internal::LayoutTemplate panelTemplate(PANEL_LAYOUT);
    return panelTemplate;
}

int NextPanelNumber() {
    static int counter = 0;
    if (!PanelTemplate().IsLoaded()) {
        counter = 0;
    }
    return counter++;
}

CEGUI::UDim Pixels(float offset) {
    return CEGUI::UDim(0.0f, offset);
}

const CEGUI::USize NO_MAXIMUM_SIZE(CEGUI::UDim(0.0f, 0.0f), CEGUI::UDim(0.0f, 0.0f));

}  // namespace

const char* const GuiPanel::WINDOW_NAME_PREFIX = "sidebar_panel_win_";

GuiPanel::GuiPanel() {
    const int number = NextPanelNumber();
    window_ = PanelTemplate().Get()->clone(true);
    window_->setMaxSize(NO_MAXIMUM_SIZE);
    SetMargins(DEFAULT_MARGIN, DEFAULT_MARGIN);
    window_->setHeight(Pixels(panelHeight_));
    window_->setZOrderingEnabled(true);
    window_->setMouseInputPropagationEnabled(true);
    window_->setName(WINDOW_NAME_PREFIX + std::to_string(number));

    header_ = GetChildWindow("panel_header", window_);
    focusButton_ = HeaderChild("btn_focus");
    title_ = HeaderChild("lab_title");
    fullTitle_ = gui::internal::FromToolkitString(title_->getText());
    pinButton_ = HeaderChild("btn_pin");
    removeButton_ = HeaderChild("btn_remove");
    // The wheel over a header (its title lets the mouse through) scrolls the sidebar, as over the rest of
    // the panel; the clicks that the header takes stay with it.
    header_->setMouseInputPropagationEnabled(true);
    header_->subscribeEvent(CEGUI::Window::EventMouseButtonUp, WhileAlive(&GuiPanel::OnHeaderClicked));
    pinButton_->subscribeEvent(CEGUI::PushButton::EventClicked, WhileAlive(&GuiPanel::OnPinClicked));
    removeButton_->subscribeEvent(CEGUI::PushButton::EventClicked, WhileAlive(&GuiPanel::OnRemoveClicked));
    // The title takes the mouse, so that the tooltip of a shortened one shows, and hands the header its
    // clicks and the wheel.
    title_->setMousePassThroughEnabled(false);
    title_->setMouseInputPropagationEnabled(true);
    title_->subscribeEvent(CEGUI::Element::EventSized, WhileAlive(&GuiPanel::OnTitleSized));

    SetFocusButtonVisible(false);
    SetPinButtonVisible(false);  // fits the title to the buttons left
}

// The subscriptions stay with the windows: cutting one while its event is being delivered (a remove
// click that destroys this panel) would break the toolkit's walk over the event's subscribers.
GuiPanel::~GuiPanel() {
    alive_.reset();
    removeCallback_ = nullptr;
    pinCallback_ = nullptr;

    internal::DestroyCeguiWindow(window_, parent_);
}

void GuiPanel::SetContentHeight(unsigned contentHeight) {
    panelHeight_ = static_cast<float>(contentHeight) + HEADER_HEIGHT;
    if (collapsed_) {
        return;
    }
    window_->setHeight(Pixels(panelHeight_));
    LayoutParent();
    window_->notifyScreenAreaChanged(true);
}

void GuiPanel::SetRemoveCallback(const std::function<void()>& callback) {
    removeCallback_ = callback;
}

void GuiPanel::SetPinCallback(const std::function<void()>& callback) {
    pinCallback_ = callback;
}

void GuiPanel::SetParent(CEGUI::Window* parent) {
    parent_ = parent;
    container_ = dynamic_cast<CEGUI::SequentialLayoutContainer*>(parent);
    if (content_ == nullptr) {
        SetContent(std::string());
    }
    if (visible_ && parent_ != nullptr) {
        parent_->addChild(window_);
        LayoutParent();
    }
}

void GuiPanel::SetVisible(bool visible) {
    visible_ = visible;
    if (parent_ == nullptr) {
        return;
    }
    if (visible) {
        if (!parent_->isChild(window_)) {
            parent_->addChild(window_);
        }
        if (container_ != nullptr) {
            container_->moveChildToPosition(window_, 0);
        }
    } else if (parent_->isChild(window_)) {
        parent_->removeChild(window_);
    }
}

bool GuiPanel::IsVisible() const {
    return visible_;
}

void GuiPanel::SubscribeFocusClicked(const CEGUI::SubscriberSlot& slot) {
    focusButton_->subscribeEvent(CEGUI::PushButton::EventClicked, slot);
}

void GuiPanel::SetTitle(const std::string& title) {
    fullTitle_ = title;
    ShowTitle();
}

// A title the header cannot hold is shortened with an ellipsis, whole in its tooltip.
void GuiPanel::ShowTitle() {
    const CEGUI::String title = gui::internal::ToToolkitString(fullTitle_);
    const CEGUI::Font* font = title_->getFont();
    if (font == nullptr) {
        title_->setText(title);
        return;
    }
    const CEGUI::String ellipsis = font->isCodepointAvailable(ELLIPSIS) ? CEGUI::String(1, ELLIPSIS) : "...";
    const CEGUI::String shown = gui::internal::ShortenToFit(
        title, title_->getPixelSize().d_width - TITLE_TEXT_PADDING, ellipsis,
        [font](const CEGUI::String& text) { return font->getTextExtent(text); });
    title_->setText(shown);
    title_->setTooltipText(shown == title ? CEGUI::String() : title);
}

void GuiPanel::SetFocusButtonVisible(bool visible) {
    CEGUI::Window* button = focusButton_;
    if (button->isVisible() == visible) {
        return;
    }
    button->setVisible(visible);
    title_->setXPosition(Pixels(visible ? TITLE_X_WITH_FOCUS : TITLE_X_WITHOUT_FOCUS));
    FitTitle();
    if (visible) {
        button->activate();
    }
}

void GuiPanel::SetPinButtonVisible(bool visible) {
    pinButton_->setVisible(visible);
    FitTitle();
}

void GuiPanel::SetRemoveButtonVisible(bool visible) {
    CEGUI::Window* button = removeButton_;
    if (button->isVisible() == visible) {
        return;
    }
    button->setVisible(visible);
    pinButton_->setXPosition(CEGUI::UDim(1.0f, visible ? PIN_X_BESIDE_REMOVE : PIN_X_AT_EDGE));
    FitTitle();
    if (visible) {
        button->activate();
    }
}

void GuiPanel::SetHeaderColor(const zolt::Color4hex& color) {
    header_->setProperty("Color", color.GetPtr());
}

void GuiPanel::SetContent(const std::string& layoutText) {
    CEGUI::Window* content = layoutText.empty()
                                 ? CreateCeguiWindow("DarkNevo/ArrayPanel", "unnamed", nullptr)
                                 : CEGUI::WindowManager::getSingleton().loadLayoutFromString(layoutText);
    SetContent(content);
}

void GuiPanel::SetContent(CEGUI::Window* content) {
    // A second content replaces the first, which would otherwise clash with it by name.
    if (content_ != nullptr && content_ != content && window_->isChild(content_)) {
        window_->destroyChild(content_);
    }
    content_ = content;
    content->setName("client_window");
    content->setPosition(CEGUI::UVector2(Pixels(0.0f), Pixels(HEADER_HEIGHT)));
    content->setSize(CEGUI::USize(CEGUI::UDim(1.0f, 0.0f), CEGUI::UDim(1.0f, -HEADER_HEIGHT)));
    content->setMaxSize(NO_MAXIMUM_SIZE);
    content->setZOrderingEnabled(true);
    content->setMouseInputPropagationEnabled(true);
    window_->addChild(content);
    content->subscribeEvent(CEGUI::Element::EventSized, WhileAlive(&GuiPanel::OnContentSized));
}

void GuiPanel::SetMargins(float left, float bottom) {
    window_->setMargin(CEGUI::UBox(Pixels(0.0f), Pixels(left), Pixels(bottom), Pixels(0.0f)));
    leftMargin_ = left;
    UpdateWidth();
}

void GuiPanel::SetRightInset(float inset) {
    if (inset == rightInset_) {
        return;
    }
    rightInset_ = inset;
    UpdateWidth();
}

// A long title is cut where the buttons at the header's right end begin, instead of running under them.
void GuiPanel::FitTitle() {
    float buttons = 0.0f;
    for (const CEGUI::Window* button : {pinButton_, removeButton_}) {
        if (button->isVisible()) buttons += HEADER_BUTTON_WIDTH;
    }
    title_->setWidth(CEGUI::UDim(1.0f, -title_->getXPosition().d_offset - buttons));
}

void GuiPanel::UpdateWidth() {
    window_->setWidth(CEGUI::UDim(1.0f, -leftMargin_ - rightInset_));
}

bool GuiPanel::OnHeaderClicked(const CEGUI::EventArgs&) {
    if (collapsed_) {
        Expand();
    } else {
        Collapse();
    }
    LayoutParent();
    return true;
}

// The callbacks run from copies: they may destroy this panel, and with it the stored ones.
bool GuiPanel::OnPinClicked(const CEGUI::EventArgs&) {
    if (const std::function<void()> callback = pinCallback_) {
        callback();
    }
    return true;
}

bool GuiPanel::OnRemoveClicked(const CEGUI::EventArgs&) {
    if (const std::function<void()> callback = removeCallback_) {
        callback();
    }
    return true;
}

bool GuiPanel::OnTitleSized(const CEGUI::EventArgs&) {
    ShowTitle();
    return true;
}

bool GuiPanel::OnContentSized(const CEGUI::EventArgs&) {
    const float height = std::max(0.0f, content_->getPixelSize().d_height);
    SetContentHeight(static_cast<unsigned>(height));
    return true;
}

// Muting the content while the panel resizes keeps its relative height from feeding a new size back
// into the panel height.
void GuiPanel::Collapse() {
    collapsed_ = true;
    CEGUI::Window* scrolled = parent_ != nullptr ? parent_->getParent() : nullptr;
    if (auto* pane = dynamic_cast<CEGUI::ScrollablePane*>(scrolled != nullptr ? scrolled->getParent() : nullptr)) {
        pane->setVerticalScrollPosition(0.0f);
    }
    if (content_ == nullptr) {
        window_->setHeight(Pixels(HEADER_HEIGHT));
        return;
    }
    content_->hide();
    content_->setMutedState(true);
    window_->setHeight(Pixels(HEADER_HEIGHT));
    content_->setMutedState(false);
}

void GuiPanel::Expand() {
    collapsed_ = false;
    if (content_ != nullptr) {
        content_->setMutedState(true);
    }
    window_->setHeight(Pixels(panelHeight_));
    if (content_ != nullptr) {
        content_->setMutedState(false);
        content_->show();
        content_->activate();
    }
    window_->notifyScreenAreaChanged(true);
}

void GuiPanel::LayoutParent() {
    if (container_ != nullptr) {
        container_->layout();
    }
}

CEGUI::SubscriberSlot GuiPanel::WhileAlive(bool (GuiPanel::*handler)(const CEGUI::EventArgs&)) {
    const std::weak_ptr<bool> alive = alive_;
    return CEGUI::SubscriberSlot([this, alive, handler](const CEGUI::EventArgs& args) {
        return !alive.expired() && (this->*handler)(args);
    });
}

CEGUI::Window* GuiPanel::HeaderChild(const char* name) const {
    return GetChildWindow(name, header_);
}

}  // namespace nevo
