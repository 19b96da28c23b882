#include "NEVO/LayoutChooser.h"

#include <string>

#include <CEGUI/WindowManager.h>
#include <CEGUI/widgets/PushButton.h>

#include "NEVO/CeguiWindows.h"

namespace nevo {
namespace {

const int LAYOUT_COUNT = 4;

// The buttons carry their view layout as id; each holds a label and small panels that picture it.
const char* const CHOOSER_LAYOUT = R"(<?xml version="1.0" encoding="UTF-8"?>
<GUILayout version="4">
    <Window type="DarkNevo/Panel" name="over-background">
        <Property name="MaxSize" value="{{1,0},{1,0}}" />
        <Property name="Area" value="{{0,0},{0,-1},{1,0},{1,-1}}" />
        <Property name="Color" value="AA000000" />
        <Property name="AlwaysOnTop" value="true" />
        <Property name="MouseInputPropagationEnabled" value="false" />
        <Window type="DarkNevo/PushButton" name="layout0">
            <Property name="ID" value="1" />
            <Property name="Area" value="{{-0.2,0},{-0.2,0},{0.05,0},{0.05,0}}" />
            <Property name="BackColorPushed" value="FF16DF67" />
            <Property name="BackColorHovered" value="FF11B252" />
            <Property name="VerticalAlignment" value="Centre" />
            <Property name="HorizontalAlignment" value="Centre" />
            <Window type="DarkNevo/Label" name="Label">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,0},{0,40},{0,200},{0,72}}" />
                <Property name="Font" value="InriaSans-12-Normal" />
                <Property name="ClippedByParent" value="false" />
                <Property name="VerticalAlignment" value="Bottom" />
                <Property name="HorizontalAlignment" value="Centre" />
                <Property name="Text" value="Single View" />
            </Window>
            <Window type="DarkNevo/Panel" name="Panel">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,0},{0,-1},{1,-40},{1,-41}}" />
                <Property name="Color" value="55FFFFFF" />
                <Property name="MousePassThroughEnabled" value="true" />
                <Property name="VerticalAlignment" value="Centre" />
                <Property name="HorizontalAlignment" value="Centre" />
            </Window>
        </Window>
        <Window type="DarkNevo/PushButton" name="layout1">
            <Property name="ID" value="2" />
            <Property name="Area" value="{{0.2,0},{-0.2,0},{0.45,0},{0.05,0}}" />
            <Property name="BackColorPushed" value="FF16DF67" />
            <Property name="BackColorHovered" value="FF11B252" />
            <Property name="VerticalAlignment" value="Centre" />
            <Property name="HorizontalAlignment" value="Centre" />
            <Window type="DarkNevo/Label" name="Label">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,0},{0,40},{0,200},{0,72}}" />
                <Property name="Font" value="InriaSans-12-Normal" />
                <Property name="ClippedByParent" value="false" />
                <Property name="VerticalAlignment" value="Bottom" />
                <Property name="HorizontalAlignment" value="Centre" />
                <Property name="Text" value="Dual Split" />
            </Window>
            <Window type="DarkNevo/Panel" name="Panel">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,20},{0,0},{0.5,-10},{1,-40}}" />
                <Property name="Color" value="55FFFFFF" />
                <Property name="MousePassThroughEnabled" value="true" />
                <Property name="VerticalAlignment" value="Centre" />
            </Window>
            <Window type="DarkNevo/Panel" name="Panel2">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,-20},{0,0},{0.5,-50},{1,-40}}" />
                <Property name="Color" value="55FFFFFF" />
                <Property name="MousePassThroughEnabled" value="true" />
                <Property name="VerticalAlignment" value="Centre" />
                <Property name="HorizontalAlignment" value="Right" />
            </Window>
        </Window>
        <Window type="DarkNevo/PushButton" name="layout2">
            <Property name="ID" value="3" />
            <Property name="Area" value="{{-0.2,0},{0.2,0},{0.05,0},{0.45,0}}" />
            <Property name="BackColorPushed" value="FF16DF67" />
            <Property name="BackColorHovered" value="FF11B252" />
            <Property name="VerticalAlignment" value="Centre" />
            <Property name="HorizontalAlignment" value="Centre" />
            <Window type="DarkNevo/Label" name="Label">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,0},{0,40},{0,200},{0,72}}" />
                <Property name="Font" value="InriaSans-12-Normal" />
                <Property name="ClippedByParent" value="false" />
                <Property name="VerticalAlignment" value="Bottom" />
                <Property name="HorizontalAlignment" value="Centre" />
                <Property name="Text" value="B Split" />
            </Window>
            <Window type="DarkNevo/Panel" name="Panel2">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,-20},{0,20},{0.5,-50},{0.5,-10}}" />
                <Property name="Color" value="55FFFFFF" />
                <Property name="MousePassThroughEnabled" value="true" />
                <Property name="HorizontalAlignment" value="Right" />
            </Window>
            <Window type="DarkNevo/Panel" name="Panel22">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,-20},{0,-20},{0.5,-50},{0.5,-50}}" />
                <Property name="Color" value="55FFFFFF" />
                <Property name="MousePassThroughEnabled" value="true" />
                <Property name="VerticalAlignment" value="Bottom" />
                <Property name="HorizontalAlignment" value="Right" />
            </Window>
            <Window type="DarkNevo/Panel" name="Panel">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,20},{0,0},{0.5,-10},{1,-40}}" />
                <Property name="Color" value="55FFFFFF" />
                <Property name="MousePassThroughEnabled" value="true" />
                <Property name="VerticalAlignment" value="Centre" />
            </Window>
        </Window>
        <Window type="DarkNevo/PushButton" name="layout3">
            <Property name="ID" value="4" />
            <Property name="Area" value="{{0.2,0},{0.2,0},{0.45,0},{0.45,0}}" />
            <Property name="BackColorPushed" value="FF16DF67" />
            <Property name="BackColorHovered" value="FF11B252" />
            <Property name="VerticalAlignment" value="Centre" />
            <Property name="HorizontalAlignment" value="Centre" />
            <Window type="DarkNevo/Label" name="Label">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,0},{0,40},{0,200},{0,72}}" />
                <Property name="Font" value="InriaSans-12-Normal" />
                <Property name="ClippedByParent" value="false" />
                <Property name="VerticalAlignment" value="Bottom" />
                <Property name="HorizontalAlignment" value="Centre" />
                <Property name="Text" value="Quad Split" />
            </Window>
            <Window type="DarkNevo/Panel" name="Panel">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,20},{0,20},{0.5,-10},{0.5,-10}}" />
                <Property name="Color" value="55FFFFFF" />
                <Property name="MousePassThroughEnabled" value="true" />
            </Window>
            <Window type="DarkNevo/Panel" name="Panel2">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,-20},{0,20},{0.5,-50},{0.5,-10}}" />
                <Property name="Color" value="55FFFFFF" />
                <Property name="MousePassThroughEnabled" value="true" />
                <Property name="HorizontalAlignment" value="Right" />
            </Window>
            <Window type="DarkNevo/Panel" name="Panel3">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,20},{0,-20},{0.5,-10},{0.5,-50}}" />
                <Property name="Color" value="55FFFFFF" />
                <Property name="MousePassThroughEnabled" value="true" />
                <Property name="VerticalAlignment" value="Bottom" />
            </Window>
            <Window type="DarkNevo/Panel" name="Panel22">
                <Property name="MaxSize" value="{{1,0},{1,0}}" />
                <Property name="Area" value="{{0,-20},{0,-20},{0.5,-50},{0.5,-50}}" />
                <Property name="Color" value="55FFFFFF" />
                <Property name="MousePassThroughEnabled" value="true" />
                <Property name="VerticalAlignment" value="Bottom" />
                <Property name="HorizontalAlignment" value="Right" />
            </Window>
        </Window>
    </Window>
</GUILayout>
)";

}  // namespace

LayoutChooser::LayoutChooser(ChoiceCallback onChosen) : onChosen_(std::move(onChosen)) {}

LayoutChooser::~LayoutChooser() {
    for (CEGUI::Event::Connection& connection : connections_) {
        connection->disconnect();
    }
    CEGUI::WindowManager* windows = CEGUI::WindowManager::getSingletonPtr();
    if (windows != nullptr && overlay_ != nullptr && windows->isAlive(overlay_)) {
        windows->destroyWindow(overlay_);
    }
}

void LayoutChooser::Show(CEGUI::Window* guiRoot) {
    if (overlay_ == nullptr) {
        Build();
    }
    guiRoot->addChild(overlay_);
}

void LayoutChooser::Hide() {
    if (overlay_ != nullptr && overlay_->getParent() != nullptr) {
        overlay_->getParent()->removeChild(overlay_);
    }
}

bool LayoutChooser::IsShown() const {
    return overlay_ != nullptr && overlay_->getParent() != nullptr;
}

void LayoutChooser::Build() {
    overlay_ = CEGUI::WindowManager::getSingleton().loadLayoutFromString(CHOOSER_LAYOUT);
    connections_.push_back(overlay_->subscribeEvent(CEGUI::Window::EventMouseClick,
                                                    CEGUI::Event::Subscriber(&LayoutChooser::OnBackdropClicked, this)));
    for (int i = 0; i < LAYOUT_COUNT; ++i) {
        CEGUI::Window* button = GetChildRecursive("layout" + std::to_string(i), overlay_);
        connections_.push_back(button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                                      CEGUI::Event::Subscriber(&LayoutChooser::OnLayoutChosen, this)));
    }
}

bool LayoutChooser::OnBackdropClicked(const CEGUI::EventArgs&) {
    Hide();
    return true;
}

bool LayoutChooser::OnLayoutChosen(const CEGUI::EventArgs& args) {
    const CEGUI::Window* button = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    if (onChosen_) {
        onChosen_(static_cast<std::uint8_t>(button->getID()));
    }
    Hide();
    return true;
}

}  // namespace nevo
