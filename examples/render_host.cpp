// A small host of the render system: one scene with the ground grid and the coordinate axes, drawn
// with each anti-aliasing method in turn (off, MSAA 4x, FXAA) into PNG files in the working directory.
// Needs a display (run it under xvfb-run on a machine without one). Optional argument: the asset
// directory holding "shaders/".

#include <iostream>
#include <memory>
#include <string>

#include "NEVO_DRAW/src/AntiAliasing.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/Scene.h"
#include "QOR/FrameBuffer.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/Texture2D.h"
#include "QOR/Window.h"
#include "OffscreenTarget.h"
#include "Utils/Log.h"

int main(int argc, char** argv) {
    const std::string assetDirectory = argc > 1 ? std::string(argv[1]) + "/" : std::string(NEVO_ASSET_DIR);
    const glm::uvec2 size(640, 480);

    const std::unique_ptr<qor::Window> window = examples::OpenHiddenWindow(size, "render host");
    if (!window) {
        return 1;
    }
    auto output = examples::CreateColorTarget(size);

    {
        nevo::draw::RenderSystem renderSystem(size, nevo::draw::RenderSystem::Mode::Visualization);
        renderSystem.SetShaderBuildDirectory(assetDirectory + "shaders/");
        renderSystem.SetBackgroundColor(zolt::Color3f(0.93f, 0.94f, 0.96f));

        auto scene = std::make_shared<nevo::draw::Scene>(0, 0, static_cast<int>(size.x), static_cast<int>(size.y));
        scene->GetCamera()->SetPositionAndLookAt({6.0f, -8.0f, 5.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
        scene->groundGrid = nevo::draw::GROUND_GRID_XY;
        scene->showAxes = true;
        renderSystem.AddScene(scene);

        const struct {
            nevo::draw::AntiAliasing method;
            const char* file;
        } runs[] = {
            {nevo::draw::AntiAliasing::None, "grid_axes_aa0.png"},
            {nevo::draw::AntiAliasing::Msaa4, "grid_axes_aa2.png"},
            {nevo::draw::AntiAliasing::Fxaa, "grid_axes_aa5.png"},
        };
        for (const auto& run : runs) {
            renderSystem.SetAntiAliasingMethod(run.method);
            renderSystem.LoadShaders();
            if (!examples::RenderToPng(renderSystem, *output, run.file)) {
                return 1;
            }
            std::cout << "anti-aliasing " << static_cast<int>(renderSystem.GetAntiAliasingMethod()) << ": " << run.file
                      << "\n";
        }
    }
    return 0;
}
