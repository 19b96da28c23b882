// The general options built on the view control: its render system keeps the anti-aliasing method and
// the background, its view list is what layouts reshape.

#include "NEVO/Engine.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/internal/ViewControlStandIn.h"
#include "NEVO_DRAW/src/RenderSystem.h"

namespace nevo {

namespace {

GeneralOptions::Targets TargetsOf(const std::shared_ptr<ViewControl>& viewControl)
{
    GeneralOptions::Targets targets;
    std::shared_ptr<draw::RenderSystem> renderSystem = viewControl->GetRenderSystem();
    if (renderSystem) {
        targets.setAntiAliasing = [renderSystem](std::uint8_t method) {
            renderSystem->SetAntiAliasingMethod(static_cast<draw::AntiAliasing>(method));
        };
        targets.getAntiAliasing = [renderSystem]() {
            return static_cast<std::uint8_t>(renderSystem->GetAntiAliasingMethod());
        };
        targets.setBackgroundColor = [renderSystem](const zolt::Color3f& color) {
            renderSystem->SetBackgroundColor(color);
        };
    }
    ViewControl* control = viewControl.get();
    targets.getViewLayout = [control]() { return control->GetViewLayout(); };
    targets.applyViewLayout = [control](const std::vector<ViewareaLook>& views) { control->ApplyViewLayout(views); };
    return targets;
}

}  // namespace

GeneralOptions::GeneralOptions(std::shared_ptr<ViewControl> viewControl, const GeneralLook& look)
    : GeneralOptions(TargetsOf(viewControl), look)
{
}

void GeneralOptions::RequestShaderReload() { Engine::GetInstance().RequestShaderReload(); }

}  // namespace nevo
