/*
 * Hooks the debugger's shared shapes into one view and prints its current message there, reading
 * both from the debugger's state.
 */
#include "NEVO/DebuggerGadget.h"

#include "NEVO/Debugger.h"
#include "NEVO/internal/DebuggerState.h"
#include "NEVO_DRAW/src/ProjectionParams.h"
#include "NEVO_DRAW/src/TextRenderer.h"

namespace nevo {
namespace {

const zolt::Color4b MESSAGE_COLOUR{83, 252, 20, 255};
constexpr int MESSAGE_MARGIN = 20;

}  // namespace

DebuggerGadget::DebuggerGadget(const Debugger* debugger) : Gadget(debugger), debugger_(debugger) {}

DebuggerGadget::~DebuggerGadget() = default;

void DebuggerGadget::Initialize()
{
    Gadget::Initialize();
    for (const auto& object : debugger_->GetState().objects) {
        // Passes on the shared pointers themselves, so later changes by the debugger show here
        // without adding anything again.
        AddRenderer(object->renderer, object->style, 0);
    }
}

void DebuggerGadget::RenderTexts(draw::TextRenderer& textRenderer)
{
    textRenderer.SetAlignment(draw::BOTTOM_LEFT);
    textRenderer.SetColor(MESSAGE_COLOUR);
    const int viewHeight = static_cast<int>(GetProjectionParams().viewportHeight);
    // A view 600 pixels high puts the text at (20, 580).
    textRenderer.Print({MESSAGE_MARGIN, viewHeight - MESSAGE_MARGIN}, debugger_->GetState().message);
}

}  // namespace nevo
