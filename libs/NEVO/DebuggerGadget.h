#pragma once
// The debugger's presenter in one view: adds the debugger's shared shapes to the view's scene and
// prints its message at the view's bottom left. Made by nevo::Debugger for every view.

#include "NEVO/Gadget.h"
#include "nevo_export.h"

namespace nevo {

class Debugger;

class NEVO_EXPORT DebuggerGadget : public Gadget {
public:
    explicit DebuggerGadget(const Debugger* debugger);
    ~DebuggerGadget() override;

    // Adds the box, the sphere and the lines, in that order, on layer 0.
    void Initialize() override;
    void RenderTexts(draw::TextRenderer& textRenderer) override;

private:
    const Debugger* debugger_;
};

}  // namespace nevo
