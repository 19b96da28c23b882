#pragma once
// A window test with the framework started on the project's assets and a fresh intermediate directory,
// its first view at hand. The point-cloud, scan and camera-animator window tests build on it.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../tests/Recorders.h"
#include "NEVO/Engine.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/Nevo.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "QOR/Window.h"

namespace nevo::test {

class StartedFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
        ASSERT_TRUE(Initialize());
        window = Engine::GetInstance().GetWindow();
        ASSERT_NE(View(), nullptr);
    }
    void TearDown() override
    {
        window.reset();
        Terminate();
    }

    static std::shared_ptr<Viewarea> View(unsigned char id = 0)
    {
        return Engine::GetInstance().GetViewControl()->GetViewarea(id);
    }
    static std::shared_ptr<GadgetManager> Gadgets(unsigned char id = 0) { return View(id)->GetGadgetManager(); }

    std::string StatePath(const std::string& file) const { return state.Path() + file; }

    Recorders recorders;
    FreshDirectory state;
    std::shared_ptr<qor::Window> window;
};

}  // namespace nevo::test
