/*
 * Stacks child windows from top to bottom and sets the panel's height from the result. Changes
 * reach the layout through events: a child added, removed, resized, shown or hidden calls
 * HandleContentChanged, which runs UpdateLayout while the automatic layout is on, and the padding
 * and spacing setters end in the same check. childConnections_ records the subscriptions made on
 * the children, so that they can be cut when a child leaves or the panel is destroyed.
 */
#include "DAXO/src/ArrayPanel.h"

#include <algorithm>
#include <cmath>

#include <CEGUI/Exceptions.h>
#include <CEGUI/TplWindowProperty.h>

namespace daxo {

const CEGUI::String ArrayPanel::WidgetTypeName = "DarkNevo/ArrayPanel";

namespace {

using PanelProperty = CEGUI::TplWindowProperty<ArrayPanel, double>;

// Shared by every panel; made with the first one.
PanelProperty& PaddingProperty() {
    static PanelProperty property("Padding",
                                  "Property to get/set the empty space near borders of panel. Value is a float.",
                                  ArrayPanel::WidgetTypeName, &ArrayPanel::SetPadding, &ArrayPanel::GetPadding, 0.0);
    return property;
}

PanelProperty& ElementSpacingProperty() {
    static PanelProperty property("ElementSpacing",
                                  "Property to get/set the empty between individual array elements. Value is a float.",
                                  ArrayPanel::WidgetTypeName, &ArrayPanel::SetElementSpacing,
                                  &ArrayPanel::GetElementSpacing, 0.0);
    return property;
}

}  // namespace

ArrayPanel::ArrayPanel(const CEGUI::String& type, const CEGUI::String& name) : CEGUI::Window(type, name) {
    subscribeEvent(EventChildAdded, CEGUI::Event::Subscriber(&ArrayPanel::HandleContentChanged, this));
    subscribeEvent(EventChildRemoved, CEGUI::Event::Subscriber(&ArrayPanel::HandleContentChanged, this));
    addProperty(&PaddingProperty());
    addProperty(&ElementSpacingProperty());
}

ArrayPanel::~ArrayPanel() {
    // Once the base destructor runs, virtual calls no longer reach this class's removeChild_impl,
    // so the connections are cut here.
    for (ChildConnections& child : childConnections_) {
        for (CEGUI::Event::Connection& connection : child.connections) {
            connection->disconnect();
        }
    }
}

void ArrayPanel::SetElementSpacing(double spacing) {
    elementSpacing_ = static_cast<float>(spacing);
    OnContentChanged();
}

double ArrayPanel::GetElementSpacing() const {
    return elementSpacing_;
}

void ArrayPanel::SetPadding(double padding) {
    padding_ = static_cast<float>(padding);
    OnContentChanged();
}

double ArrayPanel::GetPadding() const {
    return padding_;
}

void ArrayPanel::SetAutoUpdateLayoutEnabled(bool enabled) {
    autoUpdateLayout_ = enabled;
}

bool ArrayPanel::IsAutoUpdateLayoutEnabled() const {
    return autoUpdateLayout_;
}

void ArrayPanel::UpdateLayout() {
    if (layingOut_) {
        layoutRequested_ = true;
        return;
    }
    layingOut_ = true;
    do {
        layoutRequested_ = false;
        // With padding 4, spacing 2 and children 10 and 20 high, the tops are 4 and 16, y ends at
        // 36 and the panel becomes 40 high; without children it is 8 high.
        float y = padding_;
        for (size_t i = 0; i < getChildCount(); ++i) {
            CEGUI::Window* child = getChildAtIdx(i);
            if (i > 0) {
                y += elementSpacing_;
            }
            // The width is relative to the panel's, so children follow a resized panel without a
            // new layout. It is set before the height is read below, since a child's height may
            // depend on its width.
            child->setWidth(CEGUI::UDim(1.0f, -2.0f * padding_));
            child->setPosition(CEGUI::UVector2(CEGUI::UDim(0.0f, padding_), CEGUI::UDim(0.0f, y)));
            y += child->getPixelSize().d_height;
        }
        // When this changes the height of a panel inside another ArrayPanel, the outer one hears
        // its EventSized and lays out in turn.
        setHeight(CEGUI::UDim(0.0f, y + padding_));
    } while (layoutRequested_);
    layingOut_ = false;
}

void ArrayPanel::addChild_impl(CEGUI::Element* element) {
    const float heightScale = element->getSize().d_height.d_scale;
    // The panel's height comes from its children, so a child height taken from the panel would be
    // circular. Checking before the base call leaves the panel unchanged when a child is refused.
    if (heightScale != 0.0f || std::isnan(heightScale)) {
        CEGUI_THROW(CEGUI::InvalidRequestException("Child elements may not have a relative height."));
    }
    const bool wasChild = isChild(element);
    CEGUI::Window::addChild_impl(element);
    // A second entry for the same child would outlast its removal, because ReleaseChild drops only
    // the first it finds.
    if (wasChild || !isChild(element)) {
        return;
    }
    // Each subscription owns its subscriber: the toolkit deletes it with the subscription.
    ChildConnections child{element, {}};
    for (const CEGUI::String& event : {CEGUI::Element::EventSized, CEGUI::Window::EventShown, CEGUI::Window::EventHidden}) {
        child.connections.push_back(
            element->subscribeEvent(event, CEGUI::Event::Subscriber(&ArrayPanel::HandleContentChanged, this)));
    }
    childConnections_.push_back(std::move(child));
}

void ArrayPanel::removeChild_impl(CEGUI::Element* element) {
    ReleaseChild(element);
    CEGUI::Window::removeChild_impl(element);
}

void ArrayPanel::ReleaseChild(CEGUI::Element* child) {
    const auto found = std::find_if(childConnections_.begin(), childConnections_.end(),
                                    [child](const ChildConnections& entry) { return entry.child == child; });
    if (found == childConnections_.end()) {
        return;
    }
    for (CEGUI::Event::Connection& connection : found->connections) {
        connection->disconnect();
    }
    childConnections_.erase(found);
}

void ArrayPanel::OnContentChanged() {
    if (autoUpdateLayout_) {
        UpdateLayout();
    }
}

bool ArrayPanel::HandleContentChanged(const CEGUI::EventArgs&) {
    OnContentChanged();
    return true;
}

}  // namespace daxo
