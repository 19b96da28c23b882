#pragma once
// The sidebar panel "Global Options": generated controls that show the general options when built and
// write each change straight into them, plus the layout and shader-reload commands. Each sidebar has one.

#include <memory>

#include "NEVO/gui/GuiPanel.h"
#include "nevo_export.h"

namespace nevo {

class GeneralOptions;
class GuiGenerator;

class NEVO_EXPORT GuiGlobalOptions : public GuiPanel {
public:
    // Over the engine's general options; without them (no running engine) the panel stays empty.
    GuiGlobalOptions();
    // Over the given options, which must outlive the panel.
    explicit GuiGlobalOptions(GeneralOptions& options);
    ~GuiGlobalOptions() override;

private:
    void Build(GeneralOptions* options);

    std::unique_ptr<GuiGenerator> generator_;
};

}  // namespace nevo
