#pragma once
// Stand-in for the resource inspector until its panel lands: an empty "Resources" panel at the top of
// the sidebar that lists nothing and so never picks a resource. Each sidebar owns one.

#include <functional>

#include "NEVO/ResourceId.h"
#include "NEVO/gui/GuiPanel.h"

namespace nevo::internal {

class ResourceInspectorStandIn : public GuiPanel {
public:
    ResourceInspectorStandIn() { SetTitle("Resources"); }

    void Update() {}
    void SelectResource(const ResourceId&) {}
    void DeselectResource(const ResourceId&) {}
    void RemoveResource(const ResourceId&) {}

    // Called with the resource the user picks.
    std::function<void(const ResourceId&)> onSelect;
};

}  // namespace nevo::internal
