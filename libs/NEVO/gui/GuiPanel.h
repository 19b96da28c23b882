#pragma once
// Base of the collapsible panels that a view's sidebar stacks: a header with focus, title, pin and
// remove controls over a content window that the derived panel fills. Used by the sidebar's panels.

#include <functional>
#include <memory>
#include <string>

#include <CEGUI/SubscriberSlot.h>

#include "ZOLT/src/Color.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class SequentialLayoutContainer;
class Window;
}  // namespace CEGUI

namespace nevo {

class NEVO_EXPORT GuiPanel {
public:
    // Height of the header in pixels; the panel is this high when collapsed.
    static constexpr float HEADER_HEIGHT = 24.0f;
    // Panel windows are named this followed by a process-wide running number.
    static const char* const WINDOW_NAME_PREFIX;

    GuiPanel();
    // Destroys the panel window and everything in it, shown or hidden: the toolkit owns the windows, so
    // a panel that left its container would otherwise leave them behind. May run inside the panel's own
    // pin or remove callback.
    virtual ~GuiPanel();
    GuiPanel(const GuiPanel&) = delete;
    GuiPanel& operator=(const GuiPanel&) = delete;

    // The panel becomes content plus header high; while collapsed the height is kept for expanding.
    virtual void SetContentHeight(unsigned contentHeight);

    void SetRemoveCallback(const std::function<void()>& callback);
    void SetPinCallback(const std::function<void()>& callback);

    // The sidebar's vertical layout container (not owned). A panel without content gets the default
    // content first; a visible panel is added to the container.
    void SetParent(CEGUI::Window* parent);
    // With a parent, a shown panel moves to the top of the container and a hidden one leaves it.
    void SetVisible(bool visible);
    bool IsVisible() const;
    bool IsCollapsed() const { return collapsed_; }

    void SubscribeFocusClicked(const CEGUI::SubscriberSlot& slot);

    CEGUI::Window* GetWindow() const { return window_; }
    // Null until content is set.
    CEGUI::Window* GetContent() const { return content_; }

    void SetTitle(const std::string& title);
    void SetFocusButtonVisible(bool visible);
    void SetPinButtonVisible(bool visible);
    void SetRemoveButtonVisible(bool visible);
    void SetHeaderColor(const zolt::Color4hex& color);

    // An empty text gives an empty "DarkNevo/ArrayPanel"; otherwise the window the toolkit loads from
    // the layout text (its load errors are thrown).
    void SetContent(const std::string& layoutText);
    // The window becomes the panel's "client_window" below the header.
    void SetContent(CEGUI::Window* content);

    // Left and bottom margins in pixels; the container spaces its children by their margins.
    void SetMargins(float left, float bottom);
    // Pixels kept free right of the panel: the sidebar's scroll bar while it shows.
    void SetRightInset(float inset);

private:
    // The panel spans the pane less its left margin and the right inset.
    void UpdateWidth();
    // The title spans the header from its left position to the first shown button at the right.
    void FitTitle();
    // Shows the title, shortened to the title's width when it does not fit.
    void ShowTitle();
    bool OnTitleSized(const CEGUI::EventArgs& args);
    bool OnHeaderClicked(const CEGUI::EventArgs& args);
    bool OnPinClicked(const CEGUI::EventArgs& args);
    bool OnRemoveClicked(const CEGUI::EventArgs& args);
    bool OnContentSized(const CEGUI::EventArgs& args);

    void Collapse();
    void Expand();
    void LayoutParent();
    CEGUI::Window* HeaderChild(const char* name) const;
    // A subscriber that calls the handler only while this panel lives: the toolkit may still be
    // delivering an event of a window that the panel's destruction handed back to it.
    CEGUI::SubscriberSlot WhileAlive(bool (GuiPanel::*handler)(const CEGUI::EventArgs&));

    CEGUI::Window* header_ = nullptr;
    // The header's children, found by name once.
    CEGUI::Window* focusButton_ = nullptr;
    CEGUI::Window* title_ = nullptr;
    CEGUI::Window* pinButton_ = nullptr;
    CEGUI::Window* removeButton_ = nullptr;
    CEGUI::Window* content_ = nullptr;
    // The title as given; the header may show it shortened.
    std::string fullTitle_;
    CEGUI::Window* window_ = nullptr;
    bool visible_ = true;
    bool collapsed_ = false;
    float panelHeight_ = HEADER_HEIGHT;
    float leftMargin_ = 0.0f;
    float rightInset_ = 0.0f;
    CEGUI::Window* parent_ = nullptr;
    // The parent as the container that stacks it, when it is one.
    CEGUI::SequentialLayoutContainer* container_ = nullptr;
    std::function<void()> removeCallback_;
    std::function<void()> pinCallback_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nevo
