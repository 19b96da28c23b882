/*
 * Runs renderers through a hand-made frame and returns its pixels. Adding a renderer loads its
 * programs into a shared list and stores it as a draw call beside its style and scene index. Each
 * pass then goes over every program, scene and matching entry, and the renderer picks its draw
 * slot by program name and pass. The scene index ties the parts together: it selects the camera,
 * the scene record, the viewport and the entries. The frame size must be set before a frame is
 * rendered, because that call creates both buffers.
 */
#pragma once
// A small stand-in for the render system's frame for the element renderer tests: a geometry buffer
// laid out as the core programs write it, the camera and scene-data blocks, a 3D and a 2D pass over
// scenes with their viewports flipped to GL's origin, then the colour attachment copied into an
// RGBA target with the queued texts drawn over it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glbinding/gl/gl.h>

#include "NEVO_DRAW/gl_tests/DrawTestSupport.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/Style.h"
#include "NEVO_DRAW/src/TextRenderer.h"
#include "NEVO_DRAW/src/TransMat.h"
#include "NEVO_DRAW/src/internal/EyeRelative.h"
#include "NEVO_DRAW/src/internal/SceneFrameData.h"
#include "QOR/ArrayObject.h"
#include "QOR/FrameBuffer.h"
#include "QOR/ProgramList.h"
#include "QOR/ShaderPipeline.h"
#include "QOR/Uniforms.h"
#include "QOR/UniformBuffer.h"

namespace nevo::draw::testing {

// SetUp registers the program under this name and Driven::Draw compares against it to choose the
// simple slots, so both have to use the same constant.
inline const std::string SIMPLE_COLOR = "VIS_SIMPLE_COLOR";

// Opens a renderer's protected draw slots to the test frame, as the render system's friendship does.
template <typename R>
class Driven : public R {
public:
    using R::R;
    void Load(qor::ProgramList* programs) { this->LoadRequiredShaderPrograms(programs); }
    // The draw slots take no style or scene, so both are stored in the renderer before a slot
    // runs. They are raw pointers and stay set afterwards; the caller keeps the objects alive.
    void Draw(const Style* style, const Scene* scene, const std::string& program, bool is2D, TextRenderer& text) {
        this->style = style;
        this->scene = scene;
        if (is2D) {
            program == SIMPLE_COLOR ? this->OnRenderSimple2D() : this->Render2D(program);
            // Texts are only queued here. RenderFrame draws them after the copy, which would
            // otherwise paint over them.
            this->FillTextRenderer(&text);
        } else {
            program == SIMPLE_COLOR ? this->OnRenderSimple() : this->Render(program);
        }
    }
};

// Copies the geometry buffer's integer colour attachment into a normalised target.
inline const char* const COPY_VERT = R"(#version 450 core
void main() {
    const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
}
)";
// An integer attachment cannot be read through a normalising sampler, hence usampler2D and the
// division: a stored 51 becomes 0.2. The fourth component is dropped and alpha set to 1.
// texelFetch at the fragment's own position copies pixel for pixel, so source and target must have
// the same size.
inline const char* const COPY_FRAG = R"(#version 450 core
layout(binding = 0) uniform usampler2D colors;
out vec4 color;
void main() { color = vec4(vec3(texelFetch(colors, ivec2(gl_FragCoord.xy), 0).rgb) / 255.0, 1.0); }
)";

class ElementFrame : public qor::testing::GlTest {
protected:
    using DrawCall = std::function<void(const Style*, const Scene*, const std::string&, bool, TextRenderer&)>;

    // The scene is an index into scenes_, in the order of the AddScene calls.
    struct Entry {
        std::size_t scene;
        std::shared_ptr<Style> style;
        DrawCall draw;
    };

    void SetUp() override {
        GlTest::SetUp();
        qor::SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders");
        qor::ShaderPipeline simple;
        simple.SetVert("core/simple.vert");
        simple.SetFrag("core/simple.frag");
        ASSERT_TRUE(programs_.AddFromFile(SIMPLE_COLOR, simple, {})) << LogText();
        qor::ShaderPipeline copy;
        copy.SetVert(COPY_VERT);
        copy.SetFrag(COPY_FRAG);
        // Kept out of programs_ because Pass draws the elements with every program in that list.
        ASSERT_TRUE(copyProgram_.AddFromSource("COPY", copy, {})) << LogText();
        fontId_ = text_.LoadFont(FontPath(), 12.0f);
        // The text programs go into the separate list for the same reason; RenderFrame hands this
        // list back when it draws the texts.
        TextRendererAccess::LoadShaderPrograms(text_, &copyProgram_);
        // Made once the context is current.
        cameras_ = std::make_unique<qor::UniformBuffer<glm_ext::TransMat<4>>>();
        sceneData_ = std::make_unique<qor::UniformBuffer<internal::SceneDataRecord>>();
        // Pass writes one record per scene at the scene's index, so 16 is the upper limit on
        // scenes in both blocks.
        cameras_->Resize(16);
        sceneData_->Resize(16);
        // Four vertices without attributes are enough, since COPY_VERT takes its corners from
        // gl_VertexID.
        quad_ = qor::ArrayObject::Create(4);
    }

    void UseFrameSize(unsigned int width, unsigned int height) {
        qor::FrameBuffer::Settings settings;
        settings.width = width;
        settings.height = height;
        // The order matters: RenderFrame clears and copies attachment 2, the 8-bit integer colour,
        // by its index.
        settings.colorFormats = {qor::ColorFormat(qor::ColorType::Float32, 4), qor::ColorFormat(qor::ColorType::Float32, 4),
                                 qor::ColorFormat(qor::ColorType::UInt8, 4), qor::ColorFormat(qor::ColorType::UInt32, 1),
                                 qor::ColorFormat(qor::ColorType::Float32, 1)};
        geometry_ = qor::FrameBuffer::Create(settings);
        ASSERT_TRUE(geometry_->IsValid()) << LogText();
        target_ = ColorTarget(width, height);
        ASSERT_TRUE(target_->IsValid()) << LogText();
    }

    // The position is counted from the frame's top-left corner; Pass converts it for GL. The first
    // scene added has index 0, the number Add expects.
    std::shared_ptr<Scene> AddScene(int x, int y, int width, int height) {
        scenes_.push_back(std::make_shared<Scene>(x, y, width, height));
        return scenes_.back();
    }

    // Adds the renderer's programs and draws it with the style in the scene of that index.
    template <typename R>
    void Add(std::size_t scene, const std::shared_ptr<Driven<R>>& renderer, const std::shared_ptr<Style>& style) {
        renderer->Load(&programs_);
        // The lambda hides the renderer type, so entries of different renderers fit in one vector,
        // and its copy of the shared pointer keeps the renderer alive as long as the entry.
        entries_.push_back({scene, style, [renderer](const Style* s, const Scene* sc, const std::string& program,
                                                     bool is2D, TextRenderer& text) {
                                renderer->Draw(s, sc, program, is2D, text);
                            }});
    }

    // One frame: 3D pass, 2D pass, copy to the target, texts. Leaves the target bound and returns its pixels.
    Image RenderFrame() {
        const int width = static_cast<int>(geometry_->GetWidth());
        const int height = static_cast<int>(geometry_->GetHeight());
        geometry_->Bind();
        gl::glViewport(0, 0, width, height);
        gl::glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl::glClear(gl::GL_COLOR_BUFFER_BIT | gl::GL_DEPTH_BUFFER_BIT);
        const gl::GLuint background[4] = {0, 0, 0, 0};
        // glClear with a float clear colour is undefined for integer attachments, so the colour
        // attachment gets its zeros through the unsigned call.
        gl::glClearBufferuiv(gl::GL_COLOR, 2, background);
        gl::glEnable(gl::GL_DEPTH_TEST);
        cameras_->Bind(1);
        sceneData_->Bind(2);
        for (bool is2D : {false, true}) {
            Pass(is2D, height);
        }
        // The copy and the texts have to cover the target in drawing order, whatever their depth.
        gl::glDisable(gl::GL_DEPTH_TEST);
        target_->Bind();
        gl::glViewport(0, 0, width, height);
        copyProgram_.Use("COPY");
        // Unit 0 is the binding that COPY_FRAG declares for its sampler.
        geometry_->GetTexture2D(2)->Bind(0);
        quad_->DrawVertices(qor::DrawMode::TriangleStrip);
        TextRendererAccess::Render(text_, &copyProgram_, glm::uvec2(width, height));
        gl::glEnable(gl::GL_DEPTH_TEST);
        gl::glUseProgram(0);
        return ReadImage(width, height);
    }

    // Uploads the records of all scenes first, then draws. The uniforms are set again for each
    // program and scene because their values belong to the program in use.
    void Pass(bool is2D, int frameHeight) {
        std::vector<glm_ext::TransMat<4>> cameras;
        for (std::size_t i = 0; i < scenes_.size(); ++i) {
            cameras.push_back(is2D ? glm_ext::TransMat<4>() : scenes_[i]->GetCamera()->GetViewMatrix());
            sceneData_->SetData(internal::MakeSceneData(*scenes_[i], static_cast<unsigned int>(i), is2D),
                               static_cast<unsigned int>(i));
        }
        cameras_->SetData(cameras, 0);
        // Drops the depth of the 3D pass so that it cannot hide 2D elements. glClear ignores the
        // viewport, so this covers all scenes at once.
        gl::glClear(gl::GL_DEPTH_BUFFER_BIT);
        for (const std::string& program : programs_.GetAllProgramNames()) {
            programs_.Use(program);
            for (std::size_t i = 0; i < scenes_.size(); ++i) {
                const geom::TRect<int>& viewport = scenes_[i]->GetViewport();
                // GL counts y from the bottom: in a frame 192 high, a viewport at y 10 with height
                // 50 starts at 192 - 10 - 50 = 132.
                gl::glViewport(viewport.min.x, frameHeight - viewport.min.y - viewport.height(), viewport.width(),
                               viewport.height());
                qor::SetUniform(0, 0u);
                qor::SetUniform(1, 0u);
                qor::SetUniform(6, static_cast<unsigned int>(i));
                // Set before the entries draw, since they queue their texts into text_ during the
                // 2D pass.
                text_.SetSceneContext(scenes_[i]);
                for (const Entry& entry : entries_) {
                    if (entry.scene != i || !entry.style->visible) {
                        continue;
                    }
                    // The style's transform reaches this uniform in the 3D pass only; 2D elements
                    // get the identity.
                    const glm::mat4 model = is2D ? glm::mat4(1.0f) : entry.style->transform.GetMat4();
                    qor::SetUniform(2, model);
                    if (!is2D) {
                        const glm::vec3 eye = scenes_[i]->GetCamera()->GetPosition();
                        qor::SetUniform(internal::MODEL_FROM_EYE_LOCATION, internal::ModelFromEye(model, eye));
                    }
                    entry.draw(entry.style.get(), scenes_[i].get(), program, is2D, text_);
                }
            }
        }
    }

    qor::ProgramList programs_;
    qor::ProgramList copyProgram_;
    TextRenderer text_;
    std::size_t fontId_ = 0;
    std::unique_ptr<qor::UniformBuffer<glm_ext::TransMat<4>>> cameras_;
    std::unique_ptr<qor::UniformBuffer<internal::SceneDataRecord>> sceneData_;
    std::shared_ptr<qor::ArrayObject> quad_;
    std::shared_ptr<qor::FrameBuffer> geometry_;
    std::shared_ptr<qor::FrameBuffer> target_;
    std::vector<std::shared_ptr<Scene>> scenes_;
    std::vector<Entry> entries_;
};

// Alpha 255 matches the alpha of 1 that COPY_FRAG writes.
inline Rgba ToRgba(const zolt::Color3f& color) {
    const zolt::Color3b bytes(color);
    return {bytes.r, bytes.g, bytes.b, 255};
}

}  // namespace nevo::draw::testing
