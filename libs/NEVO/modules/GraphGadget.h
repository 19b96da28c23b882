#pragma once
// Shows a GraphResource in one view: a renderer made from the resource's points when the gadget starts,
// with a style of this view's own (title, line width, point size). Keeps no state file.

#include <memory>

#include "NEVO/Gadget.h"
#include "nevo_export.h"

namespace nevo::draw {
struct GraphStyle;
}

namespace nevo::modules {

class GraphResource;

class NEVO_EXPORT GraphGadget : public Gadget {
public:
    // The graph's title is the resource's display name.
    explicit GraphGadget(const GraphResource* resource);
    ~GraphGadget() override;

    // Makes the renderer from a copy of the resource's current points; the scene instance owns it.
    void Initialize() override;
    void GenerateGui(GuiGenerator& generator) override;

    const draw::GraphStyle& GetStyle() const { return *style_; }

private:
    const GraphResource* graphResource_;
    std::shared_ptr<draw::GraphStyle> style_;
};

}  // namespace nevo::modules
