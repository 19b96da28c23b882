#pragma once
// Shared pieces of the GL tests: one hidden 64 x 64 window whose context the tests draw in, a log
// capture, and pixel read-back of the bound frame buffer.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glbinding/gl/gl.h>
#include <gtest/gtest.h>

#include "QOR/ProgramList.h"
#include "QOR/Window.h"
#include "Utils/Log.h"
#include "Utils/tests/LogTestSupport.h"

namespace qor::testing {

inline Window::InitParameters SmallHiddenWindow() {
    Window::InitParameters parameters;
    parameters.resolution = {64, 64};
    parameters.hidden = true;
    parameters.samples = 0;
    return parameters;
}

// Created on first use and kept for the whole test program; its context is made current.
inline Window& SharedWindow() {
    static std::unique_ptr<Window> window = std::make_unique<Window>(SmallHiddenWindow());
    window->SetContextConditional();
    return *window;
}

// A test fixture with the shared context current, the log captured, and no GL error left behind.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        SharedWindow();
        log_ = std::make_shared<utils::testing::CapturingHandler>();
        ulog::InstallHandler(log_);
        while (gl::glGetError() != gl::GL_NO_ERROR) {
        }
    }
    void TearDown() override { ulog::ResetHandler(); }

    // True when a logged message by the caller contains every given fragment.
    bool Logged(const std::string& caller, const std::vector<std::string>& fragments) const {
        for (const auto& entry : log_->messages) {
            bool all = entry.caller == caller;
            for (const auto& fragment : fragments) {
                all = all && entry.message.find(fragment) != std::string::npos;
            }
            if (all) {
                return true;
            }
        }
        return false;
    }

    std::string LogText() const {
        std::string text;
        for (const auto& entry : log_->messages) {
            text += entry.caller + ": " + entry.message + "\n";
        }
        return text;
    }

    std::shared_ptr<utils::testing::CapturingHandler> log_;
};

using Rgba = std::array<std::uint8_t, 4>;

// Pixel (x, y) of the bound frame buffer's first colour attachment, y counted from the bottom.
inline Rgba ReadPixel(int x, int y) {
    Rgba pixel{};
    gl::glReadBuffer(gl::GL_COLOR_ATTACHMENT0);
    gl::glPixelStorei(gl::GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(x, y, 1, 1, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

inline std::string DataPath(const std::string& name) {
    return std::string(NEVO_TEST_DATA_DIR) + "/" + name;
}

// Builds the test data's triangle program under `name`, drawing in `colour` (a GLSL vec4 expression).
inline bool AddTriangleProgram(ProgramList& programs, const std::string& name, const std::string& colour) {
    SetShaderBuildDirectory(DataPath("shaders"));
    ShaderPipeline pipeline;
    pipeline.SetVert("triangle.vert");
    pipeline.SetFrag("triangle.frag");
    return programs.AddFromFile(name, pipeline, {{"TRIANGLE_COLOR", colour}});
}

}  // namespace qor::testing
