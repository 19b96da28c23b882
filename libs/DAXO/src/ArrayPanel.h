#pragma once
// A toolkit window that stacks its children vertically at the panel's inner width and fits its own
// height to them. The GUI generator builds its settings panels and check-box lists from these.

#include <vector>

#include <CEGUI/Event.h>
#include <CEGUI/Window.h>

#include "daxo_export.h"

namespace daxo {

class DAXO_EXPORT ArrayPanel : public CEGUI::Window {
public:
    static const CEGUI::String WidgetTypeName;

    ArrayPanel(const CEGUI::String& type, const CEGUI::String& name);
    // Lets go of every child's events, so a child that outlives the panel never calls back into it.
    ~ArrayPanel() override;

    // Vertical gap in pixels between neighbouring children; lays out again when automatic.
    void SetElementSpacing(double spacing);
    double GetElementSpacing() const;
    // Empty space in pixels at all four edges; lays out again when automatic.
    void SetPadding(double padding);
    double GetPadding() const;

    // With the automatic layout off nothing moves until UpdateLayout; switching it on does not lay
    // out by itself.
    void SetAutoUpdateLayoutEnabled(bool enabled);
    bool IsAutoUpdateLayoutEnabled() const;

    // Every child, hidden ones included, gets the inner width and its place in the stack; the panel's
    // height becomes the stack's height plus the padding at both ends.
    void UpdateLayout();

protected:
    // Refuses a child whose height is relative (CEGUI::InvalidRequestException); otherwise adds it and
    // follows its size and visibility.
    void addChild_impl(CEGUI::Element* element) override;
    // A child that leaves stops reporting its changes to the panel.
    void removeChild_impl(CEGUI::Element* element) override;

private:
    struct ChildConnections {
        CEGUI::Element* child;
        std::vector<CEGUI::Event::Connection> connections;
    };

    void OnContentChanged();
    bool HandleContentChanged(const CEGUI::EventArgs& args);
    void ReleaseChild(CEGUI::Element* child);

    float elementSpacing_ = 0.0f;
    float padding_ = 0.0f;
    bool autoUpdateLayout_ = true;
    // A child resized by the layout itself asks for another pass instead of a nested one.
    bool layingOut_ = false;
    bool layoutRequested_ = false;
    std::vector<ChildConnections> childConnections_;
};

}  // namespace daxo
