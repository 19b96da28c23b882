#pragma once
// A window test with the framework started on the project's assets and a fresh intermediate directory,
// its first view at hand. The point-cloud, scan and camera-animator window tests build on it.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tests/Recorders.h"
#include "DAXO/tests/gl/GlPixels.h"
#include "GeneratedPanelProbe.h"
#include "NEVO/Engine.h"
#include "NEVO/Gadget.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/Nevo.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/gui/GuiGenerator.h"
#include "QOR/Window.h"

namespace nevo::test {

class StartedFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
        ASSERT_TRUE(Initialize());
        window = Engine::GetInstance()->GetWindow();
        ASSERT_NE(View(), nullptr);
    }
    void TearDown() override
    {
        window.reset();
        Terminate();
    }

    static std::shared_ptr<Viewarea> View(unsigned char id = 0)
    {
        return Engine::GetInstance()->GetViewControl()->GetViewarea(id);
    }
    static std::shared_ptr<GadgetManager> Gadgets(unsigned char id = 0) { return View(id)->GetGadgetManager(); }

    std::string StatePath(const std::string& file) const { return state.Path() + file; }

    // The gadget's panel as a sidebar builds it: generated, then laid out with its conditions tested.
    // The generator lives as long as the test.
    CEGUI::Window* GeneratePanel(Gadget& gadget)
    {
        CEGUI::Window* panel = MakeGeneratedPanel();
        generators.push_back(std::make_unique<GuiGenerator>(gadget.GetResourceId(), panel));
        gadget.GenerateGui(*generators.back());
        generators.back()->SetAutoTestConditionsEnabled(true);
        generators.back()->TestElementConditions();
        return panel;
    }

    // Runs three frames and reads the window back; the PNG goes to the intermediate directory, and to
    // the directory NEVO_KEEP_TEST_IMAGES names when it is set.
    daxo::testing::WindowFrame Draw(const std::string& name)
    {
        for (int frame = 0; frame < 3; ++frame) Update();
        daxo::testing::WindowFrame pixels(FrameSize());
        pixels.SavePng(StatePath(name));
        if (const char* keep = std::getenv("NEVO_KEEP_TEST_IMAGES")) pixels.SavePng(std::string(keep) + "/" + name);
        return pixels;
    }
    glm::uvec2 FrameSize() const { return {window->GetWidth(), window->GetHeight()}; }
    // Red, green and blue of a pixel, x from the left and y from the top.
    static glm::ivec3 Colour(const daxo::testing::WindowFrame& frame, int x, int y)
    {
        const daxo::testing::Rgba pixel = frame.At(x, y);
        return glm::ivec3(pixel[0], pixel[1], pixel[2]);
    }

    std::vector<std::unique_ptr<GuiGenerator>> generators;
    Recorders recorders;
    FreshDirectory state;
    std::shared_ptr<qor::Window> window;
};

}  // namespace nevo::test
