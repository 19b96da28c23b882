#pragma once
// The sidebar panel "Resource Inspector": the registered resources as a browsable, searchable tree of
// display-name folders; picking one tells the sidebar. Each view's sidebar has one. Its list has windows
// only for the rows in sight, whatever the number of resources.

#include <functional>
#include <memory>

#include "NEVO/ResourceId.h"
#include "NEVO/gui/GuiPanel.h"
#include "NEVO/gui/ResourceInspectorTree.h"
#include "nevo_export.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace nevo {

class NEVO_EXPORT GuiResourceInspector : public GuiPanel {
public:
    using Node = ResourceInspectorTree::Node;
    enum Mode : int { Browse = 0, Search = 1 };

    // Fills itself from the registry and keeps up to date through the engine's resource notifications.
    GuiResourceInspector();
    // Leaves the notifications; the list's blink animations go with their items.
    ~GuiResourceInspector() override;

    // Rebuilds the list when anything changed since the last update; the sidebar calls it once per frame.
    void Update();
    // Marks the resource's entry selected (by its text), scrolls it into sight (at the next update when the
    // list is out of date) and joins the panel below without a gap.
    void SelectResource(const ResourceId& id);
    // Clears the selection unless another resource's entry is the selected one.
    void DeselectResource(const ResourceId& id);
    // Takes the resource out for good: later notifications about it are ignored.
    void RemoveResource(const ResourceId& id);

    // For resource added and resource changed.
    void OnResourceAdded(const ResourceId& id);
    // For resource removed: the inspector goes back to browsing the root.
    void OnResourceRemoved(const ResourceId& id);
    // In browse mode a given folder becomes the one listed; the list is rebuilt at the next update.
    void SetView(Mode mode, Node* folder);

    Mode GetMode() const;
    const Node* GetCurrentFolder() const;
    const ResourceInspectorTree& GetTree() const;

    // Called with a copy of the id of the resource the user picks; empty by default.
    std::function<void(const ResourceId&)> onSelect;

private:
    struct Impl;

    bool OnListSelection(const CEGUI::EventArgs& args);
    bool OnHomeClicked(const CEGUI::EventArgs& args);
    bool OnUpClicked(const CEGUI::EventArgs& args);
    bool OnSearchClearClicked(const CEGUI::EventArgs& args);
    bool OnSearchText(const CEGUI::EventArgs& args);
    void Rebuild();

    std::unique_ptr<Impl> impl_;
};

}  // namespace nevo
