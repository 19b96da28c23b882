#pragma once
// A one-scene stand-in for the render system's layer pass, for the element renderer tests: a 64 x 64
// geometry buffer, the camera, scene and light blocks of an orthographic view down -z, every program of
// the list bound in turn with the render system's uniforms, and read-back of the buffer's attachments.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <stb_image_write.h>

#include "NEVO_DRAW/src/ProgramNames.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "NEVO_DRAW/src/Style.h"
#include "NEVO_DRAW/src/TransMat.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "NEVO_DRAW/src/internal/EyeRelative.h"
#include "NEVO_DRAW/src/internal/SceneFrameData.h"
#include "NEVO_DRAW/src/shader/Light.h"
#include "QOR/FrameBuffer.h"
#include "QOR/ProgramList.h"
#include "QOR/UniformBuffer.h"
#include "QOR/Uniforms.h"
#include "QOR/tests/GlTestSupport.h"

namespace nevo::draw::testing {

// Calls a renderer's draw slots the way the render system does: style set, then the slot that fits
// when the renderer may draw with the program.
template <typename R>
class Drawn : public R {
public:
    using R::R;
    void DrawWith(const std::string& program, const Style& drawStyle) {
        this->style = &drawStyle;
        this->scene = nullptr;
        if (!this->MayDraw(program)) {
            return;
        }
        if (program == VIS_SIMPLE_COLOR) {
            this->OnRenderSimple();
        } else {
            this->Render(program);
        }
    }
    void LoadPrograms(qor::ProgramList& programs) { this->LoadRequiredShaderPrograms(&programs); }
};

// A pixel of the colour attachment: rgb 0..255, a the lighting code (0 unlit, 1 lit in scene 0).
using Code = std::array<unsigned int, 4>;

constexpr int SIZE = 64;
// Background of the colour attachment, unlit.
constexpr Code BACKGROUND = {10, 20, 30, 0};

// The pixel a world point in the z = 0 plane lands on, counted from the top-left corner.
inline glm::ivec2 PixelOf(float x, float y) {
    return glm::ivec2(static_cast<int>((x + 1.0f) * SIZE / 2.0f), static_cast<int>((1.0f - y) * SIZE / 2.0f));
}

class ElementDrawTest : public qor::testing::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        qor::SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders/");
        qor::FrameBuffer::Settings settings;
        settings.width = SIZE;
        settings.height = SIZE;
        settings.colorFormats = {qor::ColorFormat(qor::ColorType::Float32, 4), qor::ColorFormat(qor::ColorType::Float32, 4),
                                 qor::ColorFormat(qor::ColorType::UInt8, 4), qor::ColorFormat(qor::ColorType::UInt32, 1),
                                 qor::ColorFormat(qor::ColorType::UNorm8, 1)};
        gbuffer_ = qor::FrameBuffer::Create(settings);
        ASSERT_TRUE(gbuffer_->IsValid());
        blocks_ = std::make_unique<Blocks>();
        blocks_->cameras.Resize(16);
        blocks_->scenes.Resize(16);
        blocks_->lights.Resize(16);
        blocks_->instances.Resize(internal::INSTANCE_BLOCK_MATRICES);
        SetView(glm::lookAt(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    }

    // World x and y in [-1, 1] fill the target; the camera looks down -z from z = 5.
    void SetView(const glm::mat4& view) {
        eye_ = glm::vec3(glm::inverse(view)[3]);
        blocks_->cameras.SetData(glm_ext::TransMat<4>(view), 0);
        internal::SceneDataRecord record;
        record.projection = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
        record.inverseProjection = glm::inverse(record.projection);
        record.lightIndices = glm::ivec4(-1, 0, 0, 0);
        record.viewportSize = glm::ivec2(SIZE);
        blocks_->scenes.SetData(record, 0);
    }

    void Clear() {
        gbuffer_->Bind();
        gl::glViewport(0, 0, SIZE, SIZE);
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        gl::glClearBufferfv(gl::GL_COLOR, 0, zero);
        gl::glClearBufferfv(gl::GL_COLOR, 1, zero);
        gl::glClearBufferfv(gl::GL_COLOR, 4, zero);
        const gl::GLuint background[4] = {BACKGROUND[0], BACKGROUND[1], BACKGROUND[2], BACKGROUND[3]};
        gl::glClearBufferuiv(gl::GL_COLOR, 2, background);
        const gl::GLuint none[4] = {0, 0, 0, 0};
        gl::glClearBufferuiv(gl::GL_COLOR, 3, none);
        gl::glClear(gl::GL_DEPTH_BUFFER_BIT);
    }

    // Clears, then draws the renderer with the style for every program of the list, the way one layer
    // of the 3D pass does. As in the render system, the renderer's programs come before the simple one.
    template <typename R>
    void Frame(Drawn<R>& renderer, const Style& style) {
        renderer.LoadPrograms(programs_);
        if (!programs_.Exist(VIS_SIMPLE_COLOR)) {
            qor::ShaderPipeline simple;
            simple.SetVert("core/simple.vert");
            simple.SetFrag("core/simple.frag");
            ASSERT_TRUE(programs_.AddFromFile(VIS_SIMPLE_COLOR, simple, {})) << LogText();
        }
        Clear();
        DrawAll(renderer, style);
    }

    template <typename R>
    void DrawAll(Drawn<R>& renderer, const Style& style) {
        gl::glEnable(gl::GL_DEPTH_TEST);
        blocks_->cameras.Bind(1);
        blocks_->scenes.Bind(2);
        blocks_->lights.Bind(3);
        blocks_->instances.Bind(0);
        for (const std::string& name : programs_.GetAllProgramNames()) {
            programs_.Use(name);
            qor::SetUniform(0, 0u);
            qor::SetUniform(1, 0u);
            qor::SetUniform(2, style.transform.GetMat4());
            qor::SetUniform(internal::MODEL_FROM_EYE_LOCATION, internal::ModelFromEye(style.transform.GetMat4(), eye_));
            qor::SetUniform(6, 0u);
            renderer.DrawWith(name, style);
        }
        gl::glUseProgram(0);
    }

    // Pixel (x, y) counted from the top-left corner.
    Code ColorAt(int x, int y) const {
        gl::GLubyte pixel[4] = {0, 0, 0, 0};
        gl::glReadBuffer(gl::GL_COLOR_ATTACHMENT2);
        gl::glPixelStorei(gl::GL_PACK_ALIGNMENT, 1);
        gl::glReadPixels(x, SIZE - 1 - y, 1, 1, gl::GL_RGBA_INTEGER, gl::GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

    glm::vec4 NormalAt(int x, int y) const {
        glm::vec4 normal(0.0f);
        gl::glReadBuffer(gl::GL_COLOR_ATTACHMENT1);
        gl::glReadPixels(x, SIZE - 1 - y, 1, 1, gl::GL_RGBA, gl::GL_FLOAT, &normal[0]);
        return normal;
    }

    // The colour attachment as a PNG (rgb, the lighting code dropped), to look at.
    void SaveColors(const std::string& name) const {
        std::vector<std::uint8_t> rgb(SIZE * SIZE * 3);
        for (int y = 0; y < SIZE; ++y) {
            for (int x = 0; x < SIZE; ++x) {
                const Code code = ColorAt(x, y);
                for (int c = 0; c < 3; ++c) {
                    rgb[(y * SIZE + x) * 3 + c] = static_cast<std::uint8_t>(code[c]);
                }
            }
        }
        stbi_write_png(name.c_str(), SIZE, SIZE, 3, rgb.data(), SIZE * 3);
    }

    qor::ProgramList programs_;
    std::shared_ptr<qor::FrameBuffer> gbuffer_;
    // Made in SetUp, once the context is current.
    struct Blocks {
        qor::UniformBuffer<glm_ext::TransMat<4>> cameras;
        qor::UniformBuffer<internal::SceneDataRecord> scenes;
        qor::UniformBuffer<shader::Light> lights;
        qor::UniformBuffer<glm::mat4> instances;
    };
    std::unique_ptr<Blocks> blocks_;
    glm::vec3 eye_{0.0f};
};

inline Code Bytes(const zolt::Color3f& color, unsigned int lighting) {
    auto byte = [](float channel) { return static_cast<unsigned int>(std::lround(channel * 255.0f)); };
    return {byte(color.r), byte(color.g), byte(color.b), lighting};
}

}  // namespace nevo::draw::testing
