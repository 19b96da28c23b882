#pragma once
// Pieces of the render-system GL tests: a flat coloured square renderer that counts its calls, a render
// system at 64 x 48 drawing into a plain colour target, projection of world points to target pixels.

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "NEVO_DRAW/src/ProgramNames.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/Style.h"
#include "NEVO_DRAW/src/TextRenderer.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "QOR/ArrayObject.h"
#include "QOR/FrameBuffer.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/Uniforms.h"
#include "QOR/tests/GlTestSupport.h"

namespace nevo::draw {

// Reads the render system's private buffers.
struct RenderSystemProbe {
    static std::shared_ptr<qor::FrameBuffer> Deferred(const RenderSystem& system) { return system.deferredBuffer_; }
    static std::shared_ptr<qor::FrameBuffer> Combined(const RenderSystem& system) { return system.combinedBuffer_; }
    static std::shared_ptr<qor::FrameBuffer> Fxaa(const RenderSystem& system) { return system.fxaaBuffer_; }
};

namespace testing {

struct SquareStyle : Style {};

// A square from (-h, -h) to (h, h) in the plane z = depth, drawn in one colour by the simple program;
// in the 2D pass a square of `pixels` at the viewport's top-left corner. Counts every call.
class SquareRenderer : public Renderer {
public:
    SquareRenderer(float halfSize, float depth, const glm::vec3& color) : halfSize_(halfSize), color_(color) {
        const std::vector<glm::vec3> corners = {
            {-halfSize, -halfSize, depth}, {halfSize, -halfSize, depth}, {-halfSize, halfSize, depth},
            {halfSize, halfSize, depth}};
        square_ = qor::ArrayObject::Create(4);
        square_->SetDrawMode(qor::DrawMode::TriangleStrip);
        square_->Bind();
        square_->AddBufferBinding3f(0, corners.data());
        square_->Unbind();
    }

    bool IsCompatibileWithStyle(const Style* style) override {
        return dynamic_cast<const SquareStyle*>(style) != nullptr;
    }

    float pixels2D = 0.0f;
    // Printed at pixel (2, 2) of the viewport in every frame's text pass when not empty.
    std::string text;
    int simpleCalls = 0;
    int fillTextCalls = 0;
    std::map<std::string, int> renderCalls;

protected:
    void Render(const std::string& programName) override { ++renderCalls[programName]; }
    void OnRenderSimple() override {
        ++simpleCalls;
        Draw(glm::mat4(1.0f), false);
    }
    void OnRenderSimple2D() override {
        if (pixels2D > 0.0f) {
            // From pixel (0, 0) to (pixels2D, pixels2D) of the viewport.
            const glm::mat4 toPixels = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(pixels2D / 2.0f, pixels2D / 2.0f, 0.0f)),
                                                  glm::vec3(pixels2D / 2.0f / halfSize_, pixels2D / 2.0f / halfSize_, 0.0f));
            Draw(toPixels, true);
        }
    }
    void FillTextRenderer(TextRenderer* texts) override {
        ++fillTextCalls;
        if (!text.empty()) {
            texts->Print({2, 2}, text);
        }
    }

    // The square alone, with whatever program is in use.
    void DrawSquare() {
        square_->Bind();
        square_->Draw();
        square_->Unbind();
    }

private:
    void Draw(const glm::mat4& extra, bool replaceModel) {
        if (replaceModel) {
            qor::SetUniform(2, extra);
        }
        qor::SetUniform(internal::INSTANCING_LOCATION, 0u);
        qor::SetUniform(12, 1);
        qor::SetUniform(13, color_);
        DrawSquare();
    }

    float halfSize_;
    glm::vec3 color_;
    std::shared_ptr<qor::ArrayObject> square_;
};

constexpr int WIDTH = 64;
constexpr int HEIGHT = 48;

class RenderSystemTest : public qor::testing::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        qor::FrameBuffer::Settings settings;
        settings.width = WIDTH;
        settings.height = HEIGHT;
        settings.depthKind = qor::FrameBuffer::NoDepth;
        settings.colorFormats = {qor::ColorFormat(qor::ColorType::UNorm8, 4)};
        output_ = qor::FrameBuffer::Create(settings);
    }
    void TearDown() override {
        gl::glBindFramebuffer(gl::GL_FRAMEBUFFER, 0);
        GlTest::TearDown();
    }

    static std::string ShaderDirectory() { return std::string(NEVO_ASSET_DIR) + "/shaders/"; }

    std::unique_ptr<RenderSystem> MakeSystem(RenderSystem::Mode mode = RenderSystem::Mode::Visualization) {
        auto system = std::make_unique<RenderSystem>(glm::uvec2(WIDTH, HEIGHT), mode);
        system->SetShaderBuildDirectory(ShaderDirectory());
        return system;
    }

    // Camera 10 units above the origin looking down -Z, Y up; no axes, no grid.
    static std::shared_ptr<Scene> MakeScene(int x = 0, int y = 0, int width = WIDTH, int height = HEIGHT) {
        auto scene = std::make_shared<Scene>(x, y, width, height);
        scene->GetCamera()->SetPositionAndLookAt({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        scene->showAxes = false;
        return scene;
    }

    // Renders one frame into the output target, which stays bound; no GL error may be left.
    void RenderFrame(RenderSystem& system) {
        output_->Bind();
        gl::glViewport(0, 0, WIDTH, HEIGHT);
        gl::glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl::glClear(gl::GL_COLOR_BUFFER_BIT);
        system.Render();
        EXPECT_EQ(qor::GetError(), "") << LogText();
    }

    // The GL name of the output target.
    gl::GLuint OutputId() {
        output_->Bind();
        gl::GLint id = 0;
        gl::glGetIntegerv(gl::GL_DRAW_FRAMEBUFFER_BINDING, &id);
        return static_cast<gl::GLuint>(id);
    }

    // Target pixel (from the bottom-left) of a world point seen by the scene, in a full-size viewport.
    static glm::ivec2 PixelOf(const Scene& scene, const glm::vec3& world) {
        const auto& viewport = scene.GetViewport();
        const glm::vec3 window = glm::project(world, scene.GetViewMat().mat, scene.GetProjectionMat().mat,
                                              glm::vec4(viewport.min.x, HEIGHT - viewport.max.y,
                                                        viewport.width(), viewport.height()));
        return {static_cast<int>(window.x), static_cast<int>(window.y)};
    }

    // The output pixel at (x, y) from the bottom-left, alpha dropped.
    glm::ivec3 Pixel(int x, int y) {
        output_->Bind();
        const auto rgba = qor::testing::ReadPixel(x, y);
        return {rgba[0], rgba[1], rgba[2]};
    }

    // Whether a pixel within `radius` of (x, y) has the colour (each channel within tolerance).
    bool ColourNear(int x, int y, const glm::ivec3& colour, int radius = 1, int tolerance = 2) {
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const glm::ivec3 d = glm::abs(Pixel(x + dx, y + dy) - colour);
                if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) {
                    return true;
                }
            }
        }
        return false;
    }

    // Whether a pixel within `radius` of (x, y) is the colour drawn over the white background with a
    // coverage of at least minCoverage, as multisampling and FXAA leave thin lines.
    bool CoveredBy(int x, int y, const glm::ivec3& colour, float minCoverage, int radius = 1) {
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const glm::vec3 covered = glm::vec3(255 - Pixel(x + dx, y + dy)) / glm::vec3(255 - colour);
                const float low = std::min({covered.x, covered.y, covered.z});
                const float high = std::max({covered.x, covered.y, covered.z});
                if (low >= minCoverage && high - low <= 0.15f) {
                    return true;
                }
            }
        }
        return false;
    }

    // Output pixels brighter than half in every channel within the rectangle (from the top-left corner).
    int BrightPixels(int x0, int y0, int width, int height) {
        int bright = 0;
        for (int y = y0; y < y0 + height; ++y) {
            for (int x = x0; x < x0 + width; ++x) {
                const glm::ivec3 p = Pixel(x, HEIGHT - 1 - y);
                bright += p.x > 128 && p.y > 128 && p.z > 128 ? 1 : 0;
            }
        }
        return bright;
    }

    void SavePng(const std::string& name) {
        output_->GetTexture2D(0)->SaveToFile(name);
    }

    std::shared_ptr<qor::FrameBuffer> output_;
};

}  // namespace testing
}  // namespace nevo::draw
