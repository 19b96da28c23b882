#pragma once
// A test fixture with the toolkit started on its null renderer, the real skin loaded, the library's
// widget types registered and a root window: widget logic runs without a window or GL context.
// The toolkit exists once per process; CTest runs every test in a process of its own.

#include <memory>
#include <string>

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>
#include <gtest/gtest.h>

#include "DAXO/src/internal/LoggerProxy.h"
#include "DAXO/src/internal/Toolkit.h"
#include "Utils/tests/LogTestSupport.h"

namespace daxo::testing {

inline std::string ResourceDirectory() {
    return std::string(NEVO_ASSET_DIR) + "resources/";
}

// The toolkit's messages reach the system log as in the running system.
inline void InstallLoggerProxy() {
    if (CEGUI::Logger::getSingletonPtr() == nullptr) {
        static GuiSystem::LoggerProxy proxy;
    }
}

class HeadlessGui : public ::testing::Test {
protected:
    void SetUp() override {
        InstallLoggerProxy();
        CEGUI::NullRenderer::bootstrapSystem();
        context_ = &CEGUI::System::getSingleton().getDefaultGUIContext();
        CEGUI::System::getSingleton().notifyDisplaySizeChanged(CEGUI::Sizef(800.0f, 600.0f));
        ASSERT_TRUE(internal::LoadSkin(*context_, ResourceDirectory()));
        internal::RegisterWidgetTypes();
        root_ = internal::CreateRoot(*context_);
    }
    void TearDown() override { CEGUI::NullRenderer::destroySystem(); }

    // A window of the type, named, added to the root at the pixel rectangle.
    CEGUI::Window* Add(const std::string& type, const std::string& name, float x, float y, float w, float h) {
        CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(type, name);
        window->setPosition(CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, y)));
        window->setSize(CEGUI::USize(CEGUI::UDim(0, w), CEGUI::UDim(0, h)));
        root_->addChild(window);
        return window;
    }

    // The top-left colour of a colour property (the skin's colours are one colour per rectangle).
    static CEGUI::argb_t ColourOf(const CEGUI::Window* window, const CEGUI::String& property) {
        return CEGUI::PropertyHelper<CEGUI::ColourRect>::fromString(window->getProperty(property)).d_top_left.getARGB();
    }

    CEGUI::GUIContext* context_ = nullptr;
    CEGUI::Window* root_ = nullptr;
};

}  // namespace daxo::testing
