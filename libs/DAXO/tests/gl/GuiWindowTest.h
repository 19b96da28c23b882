#pragma once
// A test fixture with a window under the display, the GUI system on it (not yet started, but already
// registered for the window's events, as an owner without input of its own does) and the log captured:
// the GL tests start the GUI with the skin, add widgets and read back what they draw.

#include <memory>
#include <string>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "DAXO/src/GuiSystem.h"
#include "GlPixels.h"
#include "QOR/ProgramList.h"
#include "QOR/Window.h"
#include "Utils/tests/LogTestSupport.h"

namespace daxo::testing {

inline std::string ResourceDirectory() {
    return std::string(NEVO_ASSET_DIR) + "resources/";
}

class GuiWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        qor::Window::InitParameters parameters;
        parameters.resolution = {320, 200};
        parameters.samples = 0;
        parameters.title = "daxo GUI test";
        window_ = std::make_shared<qor::Window>(parameters);
        window_->ObserverRegister(gui_.get());
        qor::SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "shaders/");
        log_ = std::make_unique<utils::testing::ScopedLogCapture>();
    }
    void TearDown() override {
        // A set-up that failed (no display) leaves no window.
        if (window_) {
            window_->ObserverRemove(gui_.get());
        }
        gui_.reset();
        log_.reset();
        window_.reset();
    }

    bool Logged(const std::string& caller, const std::string& fragment) const {
        for (const auto& entry : log_->Messages()) {
            if (entry.caller == caller && entry.message.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string LogText() const {
        std::string text;
        for (const auto& entry : log_->Messages()) {
            text += entry.caller + ": " + entry.message + "\n";
        }
        return text;
    }
    void ExpectNoErrorsLogged() const {
        for (const auto& entry : log_->Messages()) {
            EXPECT_LT(entry.type, ulog::Type::Error) << entry.caller << ": " << entry.message;
        }
    }

    // A window of the type with the text, added to the GUI's root at the pixel rectangle.
    CEGUI::Window* Add(const std::string& type, const std::string& text, float x, float y, float w, float h) {
        CEGUI::Window* window = CEGUI::WindowManager::getSingleton().createWindow(type);
        window->setPosition(CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, y)));
        window->setSize(CEGUI::USize(CEGUI::UDim(0, w), CEGUI::UDim(0, h)));
        window->setText(text);
        gui_->GetRoot()->addChild(window);
        return window;
    }

    glm::uvec2 Size() const { return {window_->GetWidth(), window_->GetHeight()}; }

    // The drawable follows a new window size at the next buffer swap.
    bool Resize(unsigned int width, unsigned int height) {
        window_->SetWindowedMode(static_cast<int>(width), static_cast<int>(height), 0, 0);
        for (int i = 0; i < 20 && Size() != glm::uvec2(width, height); ++i) {
            window_->PollEvents();
        }
        window_->SwapBuffers();
        return Size() == glm::uvec2(width, height);
    }

    std::shared_ptr<qor::Window> window_;
    std::unique_ptr<GuiSystem> gui_ = std::make_unique<GuiSystem>();
    std::unique_ptr<utils::testing::ScopedLogCapture> log_;
};

}  // namespace daxo::testing
