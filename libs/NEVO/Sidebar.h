#pragma once
// The column at a view's edge: the resource inspector, the global options and one styling panel per
// gadget of the view in a scrollable list, with the options and camera-animator toolbar. Each view area owns one.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "NEVO/ResourceId.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class Scrollbar;
class ScrollablePane;
class SequentialLayoutContainer;
class Window;
}  // namespace CEGUI

namespace nevo {

namespace internal {
class ToolkitConnections;
}  // namespace internal

class Gadget;
class GadgetManager;
class GuiGlobalOptions;
class GuiResourceInspector;
class GuiStylingPanel;
class ResourceRegistry;

class NEVO_EXPORT Sidebar {
public:
    // The window is the view-area layout's "sidebar"; it must hold "scroll_panel" as a direct child and
    // "toolbar", "toggle_options" and "toggle_video" below it (std::runtime_error, logged, otherwise).
    Sidebar(CEGUI::Window* window, std::shared_ptr<GadgetManager> gadgetManager);
    // The quoted names of the windows that a sidebar window lacks, comma-separated; empty when complete.
    static std::string MissingWindows(const CEGUI::Window* window);
    // The panels destroy their windows.
    ~Sidebar();
    Sidebar(const Sidebar&) = delete;
    Sidebar& operator=(const Sidebar&) = delete;

    void SetToolbar(bool animatorButtonShown, bool optionsButtonShown);
    void SetVisible(bool visible);
    bool IsVisible() const;
    float GetWidth() const;
    // Once per frame, from the view area's update.
    void Update();

    ResourceId GetActiveResource() const;
    // Replaces the gadget of the previously active resource by the new one's, unless the view holds
    // that resource permanently; a resource the view already shows keeps its gadget and its panel
    // becomes the active one. The view's first selectable gadget frames the camera.
    void SelectResource(const ResourceId& id);
    void DisableSelection(const ResourceId& id);
    void DisableGui(const ResourceId& id);
    const std::set<ResourceId>& GetSelectionDisabled() const { return selectionDisabled_; }
    const std::set<ResourceId>& GetGuiDisabled() const { return guiDisabled_; }

    std::function<void(bool)> onVisibilityChanged;
    std::function<void(const ResourceId&)> onPinned;
    // Called with the newly selected resource, also when its gadget was already shown; the view area
    // sets it.
    std::function<void(const ResourceId&)> onActiveChanged;
    // Whether the view shows the resource whatever is selected; the view area sets it.
    std::function<bool(const ResourceId&)> isPermanent;

private:
    using Inspector = GuiResourceInspector;

    // Holds the places of consecutive waiting panels; defined with the sidebar's code.
    struct Spacer;
    struct Slot;
    using Slots = std::unordered_map<ResourceId, Slot>;
    using SlotEntry = std::pair<const ResourceId, Slot>;
    // A shown gadget's panel: built, or waiting to be built until it comes in sight.
    struct Slot {
        // Null while the panel waits.
        std::unique_ptr<GuiStylingPanel> panel;
        // The spacer the panel waits in, null when it does not wait; its row in the spacer's list.
        Spacer* spacer = nullptr;
        std::size_t row = 0;
        // The waiting panel's height, margins included, as the last panel built for its kind of gadget had it.
        float height = 0.0f;
        bool highlighted = false;
    };

    void OnGadgetCreated(const ResourceId& id);
    void OnGadgetRemoved(const ResourceId& id);
    // The gadget's styling panel with its controls and callbacks, added at the end of the list.
    GuiStylingPanel& BuildPanel(SlotEntry& entry, Gadget& gadget, bool highlighted);
    // The waiting panel is built in its place, between what remains of its spacer above and below it.
    void BuildWaitingPanel(SlotEntry& entry);
    // A new, empty spacer at the end of the list.
    Spacer& AddSpacer();
    // The slot's panel, which is not waiting yet, waits at the spacer's end.
    void AppendToSpacer(Spacer& spacer, SlotEntry& entry);
    // The spacer's window takes its new height at the next look at the list: the toolkit lays the list
    // out again for every height given, so the many adds or removals between two looks pay for it once.
    void Resize(Spacer& spacer);
    // Gives the resized spacers' windows their heights; before anything lays out or measures the list.
    void ShowSpacerHeights();
    // The spacer that ends the list, if it is one: new waiting panels extend it.
    Spacer* SpacerAtEnd() const;
    // Takes the waiting panel out of its spacer, which shrinks, or goes when it held no other; the slot stays.
    void TakeWaitingPanel(SlotEntry& entry);
    void DestroySpacer(Spacer& spacer);
    // The waiting panel goes into a spacer of its own right under the inspector, built at once when it
    // lies in sight there.
    void WaitUnderInspector(SlotEntry& entry);
    void PlaceActivePanel(CEGUI::Window* window, bool active);
    // Marks the panel of a shown gadget, built or waiting, as the active one or not.
    void SetPanelHighlighted(const ResourceId& id, bool highlighted);
    // Whether the band of the window from `offset` down `height` pixels lies in the visible part of the
    // list, laid out first when needed.
    bool InSight(CEGUI::Window* window, float offset, float height);
    // Builds every waiting panel that lies in the visible part of the list, when the list was scrolled,
    // resized or changed since the last look.
    void BuildPanelsInSight();
    // The first waiting panel in the visible part of the list; null when none is.
    SlotEntry* FirstWaitingInSight();
    // The spacer's waiting panels above or below the one at `row` wait in a new spacer instead.
    Spacer& MoveToNewSpacer(Spacer& spacer, std::size_t row, bool above);
    std::array<float, 3> CurrentSight();
    // The slots of built panels in the order of their ids, the order the panels are visited in.
    std::vector<SlotEntry*> BuiltInIdOrder();
    void Pin(const ResourceId& id);
    void ToggleGlobalOptions();
    void ToggleAnimator();
    bool OnOptionsClicked(const CEGUI::EventArgs& args);
    bool OnAnimatorClicked(const CEGUI::EventArgs& args);
    bool OnScrolled(const CEGUI::EventArgs& args);
    bool OnScrollbarSized(const CEGUI::EventArgs& args);
    // Scrolls the list just far enough to show the whole panel (its top when it is taller than the
    // list): a panel that opens is seen at once, wherever in the list it lands.
    void ScrollIntoView(CEGUI::Window* panel);
    const ResourceId& AnimatorId() const;

    std::shared_ptr<GadgetManager> gadgetManager_;
    CEGUI::Window* window_;
    CEGUI::Window* optionsButton_ = nullptr;
    CEGUI::Window* animatorButton_ = nullptr;
    CEGUI::ScrollablePane* scrollPane_ = nullptr;
    // The pane's vertical bar, which it finds by name each time it is asked for it.
    CEGUI::Scrollbar* scrollbar_ = nullptr;
    CEGUI::SequentialLayoutContainer* layoutContainer_ = nullptr;
    std::unique_ptr<Inspector> inspector_;
    std::unique_ptr<GuiGlobalOptions> globalOptions_;
    // Every shown gadget's panel, built or waiting: one look-up tells both, and a new gadget's is made
    // where the look-up found none.
    Slots slots_;
    // How many of the panels wait; the spacers that hold their places.
    std::size_t waitingCount_ = 0;
    std::map<const CEGUI::Window*, std::unique_ptr<Spacer>> spacers_;
    // Some spacer's window does not have its height yet.
    bool spacersResized_ = false;
    std::map<std::type_index, float> panelHeights_;
    int spacerCounter_ = 0;
    // A waiting panel appended since the last update or removal lies below the visible part of the list.
    bool endBelowSight_ = false;
    // Gadgets went since the last update: the pane tells its windows of their new places once, at the
    // next update, however many went.
    bool scrollResetPending_ = false;
    // Where the list was scrolled to, how tall the pane and the list were when waiting panels were last
    // looked for in sight: while these stay, so does what is in sight. A new waiting panel or a removal
    // forgets them.
    std::array<float, 3> lastSight_{-1.0f, -1.0f, -1.0f};
    // The first panel created since the previous update; the update scrolls it into view.
    ResourceId scrollTarget_;
    ResourceId activeResource_;
    // The camera animator's id and the registry it was read from: looked up again only when the
    // engine's registry changes, not for every gadget made or removed.
    mutable const ResourceRegistry* animatorRegistry_ = nullptr;
    mutable ResourceId animatorId_;
    std::set<ResourceId> selectionDisabled_;
    std::set<ResourceId> guiDisabled_;
    // The gadget manager keeps its listeners for its whole life, which may outlast this sidebar.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // Dropped first when the sidebar goes.
    std::unique_ptr<internal::ToolkitConnections> connections_;
};

}  // namespace nevo
