#pragma once
// The sidebar panel of one resource: titled with its display name and filled by the resource's gadget
// through the panel's own generator, whose changes announce GUI value changes of that resource.

#include <memory>

#include "NEVO/ResourceId.h"
#include "NEVO/gui/GuiPanel.h"
#include "nevo_export.h"

namespace nevo {

class GuiGenerator;

class NEVO_EXPORT GuiStylingPanel : public GuiPanel {
public:
    // Header colours (AARRGGBB) of the view's active resource and of every other panel.
    static const char* const HIGHLIGHT_COLOR;
    static const char* const NORMAL_COLOR;

    explicit GuiStylingPanel(const ResourceId& id);
    ~GuiStylingPanel() override;

    // Owned by the panel; the sidebar hands it to the gadget.
    GuiGenerator* GetGenerator() const { return generator_.get(); }
    const ResourceId& GetResourceId() const { return id_; }

    // The highlighted panel shows its pin button and the highlight colour.
    void SetHighlighted(bool highlighted);

private:
    ResourceId id_;
    std::unique_ptr<GuiGenerator> generator_;
};

}  // namespace nevo
