/*
 * Draws the registered scenes by deferred shading. One frame clears a geometry buffer, optionally
 * fills a shadow map, runs a 3D pass and then a 2D pass over the occupied layers, and in
 * visualization mode lights the result and resolves it into the frame buffer the caller had bound.
 * Scenes, camera slots, scene-data slots, visible lists and program masks share one index, the
 * scene's position in scenes_. The lists gathered at the start of a frame serve its passes, so
 * scenes must stay unchanged until the frame ends. LoadShaders has to put the system programs into
 * the program list before a scene is rendered, and the calls need a current OpenGL context.
 */
#include "NEVO_DRAW/src/RenderSystem.h"

#include <algorithm>

#include <glbinding/gl/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "NEVO_DRAW/src/ProgramNames.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/Style.h"
#include "NEVO_DRAW/src/internal/AntiAliasingSamples.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "NEVO_DRAW/src/internal/EyeRelative.h"
#include "NEVO_DRAW/src/internal/ReferenceDrawings.h"
#include "NEVO_DRAW/src/internal/SceneFrameData.h"
#include "NEVO_DRAW/src/internal/TextShaders.h"
#include "QOR/ArrayObject.h"
#include "QOR/FrameBuffer.h"
#include "QOR/LineWidth.h"
#include "QOR/ProgramList.h"
#include "QOR/Texture2D.h"
#include "QOR/UniformBuffer.h"
#include "QOR/Uniforms.h"
#include "Utils/Log.h"

using namespace gl;

namespace nevo::draw {

namespace {

// Uniform locations the render system sets in the programs of the layer passes.
constexpr int SHADOW_PASS_LOCATION = 0;
constexpr int SHADOW_KIND_LOCATION = 1;
constexpr int MODEL_LOCATION = 2;
constexpr int SCENE_INDEX_LOCATION = 6;
// In the simple program: colour mode and single colour; in the full-screen passes: source resolution.
constexpr int COLOR_MODE_LOCATION = 12;
// Shares the number 12 with COLOR_MODE_LOCATION without a clash, because a uniform location
// belongs to one program and the two are set on different programs.
constexpr int RESOLUTION_LOCATION = 12;
constexpr int SINGLE_COLOR_LOCATION = 13;

// Programs of a pass whose answers an instance gives once for the whole pass: the bits of a mask.
constexpr std::size_t MAY_DRAW_BITS = 64;

// Uniform-block binding points.
constexpr unsigned int INSTANCE_BINDING = 0;
constexpr unsigned int CAMERA_BINDING = 1;
constexpr unsigned int SCENE_DATA_BINDING = 2;
constexpr unsigned int LIGHT_BINDING = 3;

// The shadow map's own texture unit: units 0 to 2 carry the element renderers' colour, normal and
// material-capture textures.
constexpr unsigned int SHADOW_MAP_UNIT = 3;

// Matrices of the simple program's instance block.
constexpr std::size_t INSTANCE_BLOCK_MATRICES = 256;

// Fixes the length of the light buffer at construction, so AddLight can hand out the indices 0 to
// 15.
constexpr std::uint32_t MAX_LIGHT_COUNT = 16;

// Geometry-buffer attachments.
constexpr std::size_t POSITIONS_ATTACHMENT = 0;
// These indices must follow the order of deferred.colorFormats in ResetFrameBuffers. The clears
// and the texture getters address attachments by them, and an integer clear on a float attachment
// has undefined results.
constexpr std::size_t NORMALS_ATTACHMENT = 1;
constexpr std::size_t COLORS_ATTACHMENT = 2;
constexpr std::size_t LABEL_ATTACHMENT = 3;
constexpr std::size_t SHADOW_MASK_ATTACHMENT = 4;

const std::string VISUALIZATION_MODE_MESSAGE =
    "Render system must not be in 'visualization' mode to use this feature.";

// Takes the smallest of three limits because the geometry buffer mixes float, normalised and
// integer attachments that must share one sample count. With limits of 8, 8 and 4 the answer is 4.
// The values start at 1, so a query that writes nothing still yields a usable count.
int MaxSupportedSamples() {
    GLint samples = 1;
    GLint colorSamples = 1;
    GLint integerSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &samples);
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &colorSamples);
    glGetIntegerv(GL_MAX_INTEGER_SAMPLES, &integerSamples);
    return std::max(1, std::min({samples, colorSamples, integerSamples}));
}

}  // namespace

// A null program list is replaced by a new one; a given list is shared, and programs already in it
// are reused by LoadShaders. No program is loaded here.
RenderSystem::RenderSystem(const glm::uvec2& size, const std::shared_ptr<qor::ProgramList>& programs, Mode mode)
    : programs_(programs ? programs : std::make_shared<qor::ProgramList>()),
      mode_(mode),
      cameraBuffer_(std::make_unique<qor::UniformBuffer<glm_ext::TransMat<4>>>()),
      lightBuffer_(std::make_unique<qor::UniformBuffer<shader::Light>>()),
      sceneDataBuffer_(std::make_unique<qor::UniformBuffer<SceneData>>()),
      defaultInstances_(std::make_unique<qor::UniformBuffer<glm::mat4>>()) {
    cameraBuffer_->Resize(shader::MAX_SCENE_COUNT);
    lightBuffer_->Resize(MAX_LIGHT_COUNT);
    sceneDataBuffer_->Resize(shader::MAX_SCENE_COUNT);
    scenes_.reserve(shader::MAX_SCENE_COUNT);
    // Identity matrices leave a draw that supplies no instance matrices of its own untransformed.
    // 256 matrices of 64 bytes make 16384 bytes, the smallest uniform block size that OpenGL
    // guarantees.
    defaultInstances_->Reset(std::vector<glm::mat4>(INSTANCE_BLOCK_MATRICES, glm::mat4(1.0f)));
    // Four vertices for the full-screen passes, with no attribute attached here; RenderBufferPass
    // draws them as a fan of two triangles.
    fullScreenArray_ = qor::ArrayObject::Create(4);
    CreateGridBuffer();
    // No geometry buffer exists yet, so the early return in SetFramebufferSize cannot apply and
    // the buffers are made here.
    SetFramebufferSize(size);
}

RenderSystem::RenderSystem(const glm::uvec2& size, Mode mode) : RenderSystem(size, nullptr, mode) {}

RenderSystem::~RenderSystem() = default;

void RenderSystem::SetShaderBuildDirectory(const std::string& directory) {
    qor::SetShaderBuildDirectory(directory);
}

void RenderSystem::SetFramebufferSize(const glm::uvec2& size) {
    // A minimised window can report a zero side, and a frame buffer attachment needs at least one
    // pixel each way: 0 by 600 becomes 1 by 600.
    const glm::uvec2 clamped = glm::max(size, glm::uvec2(1));
    // The buffers of an unchanged size are kept: making them anew clears tens of megabytes, and a start
    // asks for the window's size twice (when the system is made and when the views are laid out).
    if (deferredBuffer_ && clamped == frameBufferSize_) {
        return;
    }
    // The size must be stored first, since ResetFrameBuffers reads it from the member.
    frameBufferSize_ = clamped;
    ResetFrameBuffers();
}

glm::uvec2 RenderSystem::GetFrameBufferSize() const {
    return frameBufferSize_;
}

void RenderSystem::SetBackgroundColor(const zolt::Color3f& color) {
    // Kept as bytes because the colour attachment holds 8-bit integers and is cleared with integer
    // values. The new colour shows with the next Render.
    backgroundColor_ = zolt::Color3b(color);
}

zolt::Color3b RenderSystem::GetBackgroundColor() const {
    return backgroundColor_;
}

TextRenderer* RenderSystem::GetTextRenderer() {
    // The text renderer is a member, so the pointer is valid as long as this render system and
    // must not be deleted by the caller.
    return &textRenderer_;
}

// Returns the scene's position in scenes_, or INVALID_INDEX when the scene is null or the list is
// full. The position is not a lasting handle, because RemoveScene moves later scenes down.
unsigned int RenderSystem::AddScene(const std::shared_ptr<Scene>& scene) {
    if (!scene) {
        ulog::Fail("Scene can not be nullptr.", "nevo::draw::RenderSystem::AddScene");
        return INVALID_INDEX;
    }
    // The camera and scene-data buffers were sized for MAX_SCENE_COUNT entries, so one scene more
    // would have no slot in them.
    if (scenes_.size() >= shader::MAX_SCENE_COUNT) {
        ulog::Fail("Can not add next scene, exceeding maximal scene count which is " +
                       std::to_string(shader::MAX_SCENE_COUNT) + ".",
                   "nevo::draw::RenderSystem::AddScene");
        return INVALID_INDEX;
    }
    scenes_.push_back(scene);
    // The record must exist before LoadSceneShaders runs, which looks it up under the new scene's
    // index.
    programsAsked_.emplace_back();
    const auto index = static_cast<unsigned int>(scenes_.size() - 1);
    LoadSceneShaders(index);
    return index;
}

// Removes the first match and ignores a scene that is not registered. Later indices drop by one:
// after removing A from A, B, C, index 1 means C.
void RenderSystem::RemoveScene(const std::shared_ptr<Scene>& scene) {
    const auto found = std::find(scenes_.begin(), scenes_.end(), scene);
    if (found != scenes_.end()) {
        // The matching record goes first, because its offset is computed from the iterator that
        // erasing from scenes_ would invalidate.
        programsAsked_.erase(programsAsked_.begin() + (found - scenes_.begin()));
        scenes_.erase(found);
    }
}

std::shared_ptr<Scene> RenderSystem::GetScene(unsigned int index) const {
    if (index >= scenes_.size()) {
        ulog::Fail("Scene index " + std::to_string(index) + " is out of range, " + std::to_string(scenes_.size()) +
                       " scenes are registered.",
                   "nevo::draw::RenderSystem::GetScene");
        return nullptr;
    }
    return scenes_[index];
}

// Adds what is absent from the program list, so repeated calls are cheap. A program that exists
// keeps the defines it was built with, which is why a changed sample count needs ReloadShaders.
void RenderSystem::LoadShaders() {
    for (unsigned int i = 0; i < scenes_.size(); ++i) {
        LoadSceneShaders(i);
    }
    textRenderer_.LoadShaderPrograms(programs_.get());

    // The shaders must be built for the same sample count that ResetFrameBuffers gives the
    // buffers, because the count decides the sampler type they read with.
    const qor::ProgramList::Defines samples = {
        {"_SHADER_SAMPLES_", std::to_string(internal::SampleCount(antiAliasing_))}};
    struct SystemProgram {
        const std::string& name;
        const char* vertex;
        const char* fragment;
        // Set for the passes that read buffers made with the chosen sample count. The FXAA pass
        // reads a one-sample buffer and needs no define.
        bool withSamples;
    };
    const SystemProgram systemPrograms[] = {
        {VIS_SIMPLE_COLOR, "core/simple.vert", "core/simple.frag", false},
        {VIS_DEFERRED, "fullscreen_quad.vert", "system/lighting_pass.frag", true},
        {AVG_MSAA, "fullscreen_quad.vert", "system/msaa.frag", true},
        {VIS_FXAA, "fullscreen_quad.vert", "system/fxaa.frag", false},
    };
    for (const auto& program : systemPrograms) {
        if (programs_->Exist(program.name)) {
            continue;
        }
        qor::ShaderPipeline pipeline;
        pipeline.SetVert(program.vertex);
        pipeline.SetFrag(program.fragment);
        programs_->AddFromFile(program.name, pipeline, program.withSamples ? samples : qor::ProgramList::Defines{});
    }
}

void RenderSystem::ReloadShaders() {
    // Emptying the list first makes the Exist test in LoadShaders fail for the old programs.
    // Renderers asked before are asked again when the list's loss count has moved.
    programs_->ClearAll();
    LoadShaders();
}

// Works with the method the driver can carry out, not the one requested. If a request needs 8
// samples and the driver offers 4, the fallback is stored and reported, and GetAntiAliasingMethod
// returns that fallback.
void RenderSystem::SetAntiAliasingMethod(AntiAliasing method) {
    const int maxSamples = MaxSupportedSamples();
    const AntiAliasing supported = internal::SupportedMethod(method, maxSamples);
    if (supported != method) {
        ulog::Fail("Anti-aliasing method " + std::to_string(static_cast<int>(method)) + " needs " +
                       std::to_string(internal::SampleCount(method)) +
                       " samples per pixel, the graphics driver offers at most " + std::to_string(maxSamples) +
                       "; method " + std::to_string(static_cast<int>(supported)) + " is used instead.",
                   "nevo::draw::RenderSystem::SetAntiAliasingMethod");
    }
    // Compares the fallback, so a refused request that ends at the current method rebuilds
    // nothing.
    if (supported == antiAliasing_) {
        return;
    }
    // Buffers and shaders both derive their sample count from this member. It has to be set before
    // either is rebuilt, and both must be rebuilt together, or a shader would read a texture of
    // the wrong sampler type.
    antiAliasing_ = supported;
    ResetFrameBuffers();
    ReloadShaders();
}

AntiAliasing RenderSystem::GetAntiAliasingMethod() const {
    return antiAliasing_;
}

// Makes the buffers anew from the current size, mode and method. Textures handed out earlier by
// the getters belong to the replaced buffer, so callers must fetch them again.
void RenderSystem::ResetFrameBuffers() {
    qor::FrameBuffer::Settings common;
    common.width = frameBufferSize_.x;
    common.height = frameBufferSize_.y;
    common.samples = internal::SampleCount(antiAliasing_);
    // One sample per pixel goes into plain textures: software rasterisers take their per-sample path for
    // multisample textures even with one sample, which made drawing big clouds up to twice as slow.
    // The full-screen passes pick their sampler type from the same count ("_SHADER_SAMPLES_").
    common.multisample = mode_ == Mode::Visualization && common.samples > 1;

    qor::FrameBuffer::Settings deferred = common;
    // The order defines the attachment indices; a format moved or inserted here needs the same
    // change in the attachment constants and in the fragment shaders' outputs.
    deferred.colorFormats = {
        qor::ColorFormat(qor::ColorType::Float32, 4),  // positions and shininess
        qor::ColorFormat(qor::ColorType::Float32, 4),  // normals and specular
        qor::ColorFormat(qor::ColorType::UInt8, 4),    // colours and lighting code
        qor::ColorFormat(qor::ColorType::UInt32, 1),   // label
        qor::ColorFormat(qor::ColorType::UNorm8, 1),   // shadow mask
    };
    deferredBuffer_ = qor::FrameBuffer::Create(deferred);
    // Other modes stop after the geometry pass, so they need neither the combined nor the FXAA
    // buffer.
    if (mode_ != Mode::Visualization) {
        return;
    }

    qor::FrameBuffer::Settings combined = common;
    // The lighting pass covers the whole buffer with depth testing off, so a depth attachment
    // would be unused memory.
    combined.depthKind = qor::FrameBuffer::NoDepth;
    combined.colorFormats = {qor::ColorFormat(qor::ColorType::UNorm8, 3)};
    combinedBuffer_ = qor::FrameBuffer::Create(combined);

    if (antiAliasing_ == AntiAliasing::Fxaa) {
        // FXAA draws one sample, so the combined buffer's settings already make a plain texture.
        fxaaBuffer_ = qor::FrameBuffer::Create(combined);
    }
}

// A renderer's programs follow from what it was made with, so each instance is asked once; all are asked
// again after the list lost a program, which a failed build also counts as, so that it is tried again.
void RenderSystem::LoadSceneShaders(unsigned int sceneIndex) {
    const auto& instances = scenes_[sceneIndex]->GetInstances();
    ProgramsAsked& asked = programsAsked_[sceneIndex];
    // Starts from a full round; the block below shortens it when the earlier answers still hold.
    auto first = instances.begin();
    if (asked.any && asked.lossCount == programs_->GetLossCount()) {
        // Walks back from the end to the first instance newer than the last one asked, which
        // relies on ids rising along the list. With ids 3, 5, 8, 9 and lastId 5, the loop stops at
        // 8, and 8 and 9 are asked. If 5 has been removed, it still stops at 8.
        auto next = instances.end();
        while (next != instances.begin() && std::prev(next)->id > asked.lastId) {
            --next;
        }
        // The same id with another renderer: the scene was assigned another's instances.
        const bool replaced = next != instances.begin() && std::prev(next)->id == asked.lastId &&
                              std::prev(next)->renderer.get() != asked.lastRenderer;
        first = replaced ? instances.begin() : next;
    }
    // Read before the loop so that a program lost while loading is noticed. The record then stays
    // empty and the next call asks the whole scene again.
    const std::uint64_t lossesBefore = programs_->GetLossCount();
    for (auto instance = first; instance != instances.end(); ++instance) {
        instance->renderer->LoadRequiredShaderPrograms(programs_.get());
    }
    // Cleared first, so an empty scene or a loss leaves no record that could skip instances later.
    asked = ProgramsAsked{};
    if (!instances.empty() && programs_->GetLossCount() == lossesBefore) {
        asked = {true, instances.back().id, instances.back().renderer.get(), lossesBefore};
    }
}

// The line vertices are built once. Kind and size of a scene's grid come in through the model
// matrix in RenderGrid, so scenes with different grids share this array.
void RenderSystem::CreateGridBuffer() {
    const auto positions = internal::GridLineVertices();
    gridLines_ = qor::ArrayObject::Create(static_cast<std::uint32_t>(positions.size()));
    gridLines_->SetDrawMode(qor::DrawMode::Lines);
    gridLines_->Bind();
    gridLines_->AddBufferBinding3f(0, positions.data());
    gridLines_->Unbind();
}

void RenderSystem::Render() {
    // The caller may draw into a frame buffer other than 0, as some window toolkits do. The
    // binding is read before the passes below bind their own buffers, so that the final image can
    // go back to it.
    GLint outputTarget = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &outputTarget);
    const auto bindOutputTarget = [outputTarget] {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(outputTarget));
    };

    // Comes before the test for scenes, so that with no scenes the geometry buffer is still
    // cleared and does not keep the last frame's image.
    InitDeferredRendering();
    if (scenes_.empty()) {
        // Nothing to draw: the caller's frame buffer stays the target and no text waits for a later frame.
        bindOutputTarget();
        textRenderer_.DiscardQueued();
        return;
    }

    glEnable(GL_DEPTH_TEST);
    cameraBuffer_->Bind(CAMERA_BINDING);
    lightBuffer_->Bind(LIGHT_BINDING);
    sceneDataBuffer_->Bind(SCENE_DATA_BINDING);
    defaultInstances_->Bind(INSTANCE_BINDING);

    // The passes and QueueTexts read both lists, so they are gathered once, before the first draw.
    UpdateOccupiedLayers();
    GatherVisibleInstances();
    UpdateCameraBuffers(false);
    UpdateSceneDataBuffers(false);

    // RenderPassLayer compares the function with Render2D to tell which question to ask the
    // renderers; a further draw function would be treated as 3D.
    const DrawFunction render3D = &RenderSystem::Render3D;
    const DrawFunction render2D = &RenderSystem::Render2D;

    // The shadow map is filled from layer 0 alone, before the main pass that samples it. Both the
    // kind and a valid buffer are required, since a kind can be set while the buffer is unusable.
    if (shadowKind_ != 0 && shadowMapBuffer_ && shadowMapBuffer_->IsValid()) {
        // Passed on to the shaders by PrepareSceneForRender, which also switches to the shadow
        // map's viewport while this is non-zero. It must be back at 0 before the main pass.
        shadowPass_ = 1;
        shadowMapBuffer_->Bind();
        glClear(GL_DEPTH_BUFFER_BIT);
        RenderPassLayer(0, render3D);
        shadowPass_ = 0;
        // The shadow map was the draw target until here; without this bind the main pass would
        // draw into the map it samples.
        deferredBuffer_->Bind();
        if (auto shadowMap = shadowMapBuffer_->GetDepthTexture2D()) {
            shadowMap->Bind(SHADOW_MAP_UNIT);
        }
    }

    RenderPassAllLayers(render3D);

    // The 2D pass draws into the same geometry buffer after the 3D pass, with default-made view
    // matrices in place of the scenes' cameras.
    UpdateCameraBuffers(true);
    UpdateSceneDataBuffers(true);
    RenderPassAllLayers(render2D);
    QueueTexts();

    if (mode_ != Mode::Visualization) {
        // The caller's frame buffer gets nothing; texts are not drawn in this mode and not kept either.
        bindOutputTarget();
        glUseProgram(0);
        textRenderer_.DiscardQueued();
        return;
    }

    // The full-screen quads must reach every pixel, whatever depth values the target holds.
    glDisable(GL_DEPTH_TEST);
    // The 2D pass replaced the buffers' contents; the lighting pass must see the 3D cameras and
    // scene data again.
    UpdateCameraBuffers(false);
    UpdateSceneDataBuffers(false);
    combinedBuffer_->Bind();
    RenderBufferPass(*deferredBuffer_, VIS_DEFERRED);

    // The method is tested along with the pointer, because a buffer made for FXAA stays allocated
    // after switching to another method. Here the texts are drawn before the filter and are
    // smoothed with the image.
    if (antiAliasing_ == AntiAliasing::Fxaa && fxaaBuffer_) {
        fxaaBuffer_->Bind();
        RenderBufferPass(*combinedBuffer_, AVG_MSAA);
        textRenderer_.Render(programs_.get(), frameBufferSize_);
        bindOutputTarget();
        RenderBufferPass(*fxaaBuffer_, VIS_FXAA);
    } else {
        bindOutputTarget();
        // Texts follow the resolve and go straight to the caller's frame buffer, so they are not
        // part of the sample averaging.
        RenderBufferPass(*combinedBuffer_, AVG_MSAA);
        textRenderer_.Render(programs_.get(), frameBufferSize_);
    }

    // Depth testing is left on and no program in use, whatever the caller had set before.
    glEnable(GL_DEPTH_TEST);
    glUseProgram(0);
}

void RenderSystem::InitDeferredRendering() {
    // Bound before the validity test, because the passes that follow expect this buffer as their
    // target. An incomplete buffer cannot be cleared, so the clears are skipped for it.
    deferredBuffer_->Bind();
    if (!deferredBuffer_->IsValid()) {
        return;
    }
    // Float attachments take the context's clear colour; integer attachments can only be cleared with
    // integer values: the colour attachment with the background (lighting code 0), the label with 0.
    GLfloat clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glClearBufferfv(GL_COLOR, static_cast<GLint>(POSITIONS_ATTACHMENT), clearColor);
    glClearBufferfv(GL_COLOR, static_cast<GLint>(NORMALS_ATTACHMENT), clearColor);
    glClearBufferfv(GL_COLOR, static_cast<GLint>(SHADOW_MASK_ATTACHMENT), clearColor);
    const GLuint background[4] = {backgroundColor_.r, backgroundColor_.g, backgroundColor_.b, 0u};
    glClearBufferuiv(GL_COLOR, static_cast<GLint>(COLORS_ATTACHMENT), background);
    const GLuint noLabel[4] = {0u, 0u, 0u, 0u};
    glClearBufferuiv(GL_COLOR, static_cast<GLint>(LABEL_ATTACHMENT), noLabel);
    // Clearing depth obeys the depth mask. If an earlier draw had left the mask off, the last
    // frame's depths would remain and hide new geometry.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

void RenderSystem::UpdateOccupiedLayers() {
    occupiedLayers_ = internal::OccupiedLayers(scenes_, groundLayer_, axisLayer_);
}

// Writes one matrix per scene from slot 0 on, so slot i belongs to scene i, the index the shaders
// get through SCENE_INDEX_LOCATION.
void RenderSystem::UpdateCameraBuffers(bool is2D) {
    std::vector<glm_ext::TransMat<4>> cameras;
    cameras.reserve(scenes_.size());
    for (const auto& scene : scenes_) {
        cameras.push_back(is2D ? glm_ext::TransMat<4>() : scene->GetCamera()->GetViewMatrix());
    }
    cameraBuffer_->SetData(cameras, 0);
}

void RenderSystem::UpdateSceneDataBuffers(bool is2D) {
    for (unsigned int i = 0; i < scenes_.size(); ++i) {
        sceneDataBuffer_->SetData(GetSceneData(i, is2D), i);
    }
}

RenderSystem::SceneData RenderSystem::GetSceneData(unsigned int sceneIndex, bool is2D) const {
    return internal::MakeSceneData(*scenes_[sceneIndex], sceneIndex, is2D);
}

void RenderSystem::RenderPassAllLayers(const DrawFunction& draw) {
    for (const auto layer : occupiedLayers_) {
        // Starting each layer with empty depth puts it over the layers before it, even where its
        // objects lie farther away. The clear covers the whole buffer, not one scene's viewport.
        glClear(GL_DEPTH_BUFFER_BIT);
        RenderPassLayer(layer, draw);
    }
}

// Programs are the outer loop and scenes the inner one, so a program is switched to once per layer
// instead of once per scene.
void RenderSystem::RenderPassLayer(unsigned char layer, const DrawFunction& draw) {
    // One copy of the names serves the whole layer, because a program's position in it is also its
    // bit in the masks.
    const std::vector<std::string> names = programs_->GetAllProgramNames();
    AskWhichMayDraw(layer, names, draw == &RenderSystem::Render2D);
    for (std::size_t program = 0; program < names.size(); ++program) {
        const std::string& name = names[program];
        // The text renderer uses this program itself, after the image has been resolved.
        if (name == internal::TEXT_RENDER_PROGRAM) {
            continue;
        }
        programs_->Use(name);
        passProgram_ = program;
        for (unsigned int i = 0; i < scenes_.size(); ++i) {
            // Uniform values belong to a program, so viewport and scene index are set after Use,
            // again for each program and scene.
            PrepareSceneForRender(i);
            (this->*draw)(i, layer, name);
        }
    }
}

// Collects each visible instance's answers into a 64-bit mask before drawing, so the later loops
// test a bit instead of calling the renderer. An instance that may draw with programs 1 and 3 gets
// 2 + 8 = 10. Programs from position 64 on have no bit; ForEachInstanceThatMayDraw asks about them
// directly.
void RenderSystem::AskWhichMayDraw(unsigned char layer, const std::vector<std::string>& programNames, bool is2D) {
    askedPrograms_.clear();
    for (std::size_t program = 0; program < std::min<std::size_t>(programNames.size(), MAY_DRAW_BITS); ++program) {
        if (programNames[program] != internal::TEXT_RENDER_PROGRAM) askedPrograms_.push_back(program);
    }
    mayDraw_.resize(scenes_.size());
    for (unsigned int i = 0; i < scenes_.size(); ++i) {
        const Scene* scene = scenes_[i].get();
        const std::vector<VisibleInstance>& visible = visibleInstances_[i];
        std::vector<std::uint64_t>& masks = mayDraw_[i];
        // The masks run parallel to the visible list. Instances of other layers keep 0, and
        // answers from the previous layer are wiped.
        masks.assign(visible.size(), 0);
        for (std::size_t j = 0; j < visible.size(); ++j) {
            const VisibleInstance& instance = visible[j];
            if (instance.layer != layer) {
                continue;
            }
            Renderer& renderer = *instance.renderer;
            // Style and scene are set before asking, because the answer may depend on them and the
            // renderer may still hold another instance's.
            renderer.style = instance.style;
            renderer.scene = scene;
            std::uint64_t mask = 0;
            for (const std::size_t program : askedPrograms_) {
                const std::string& name = programNames[program];
                if (is2D ? renderer.MayDraw2D(name) : renderer.MayDraw(name)) {
                    mask |= std::uint64_t{1} << program;
                }
            }
            masks[j] = mask;
        }
    }
}

void RenderSystem::PrepareSceneForRender(unsigned int sceneIndex) {
    // A shadow pass covers the whole map whichever scene is drawn; otherwise the scene's own
    // viewport is used, turned over against the buffer height for OpenGL's lower-left origin.
    if (shadowPass_ != 0 && shadowMapBuffer_) {
        glViewport(0, 0, static_cast<GLsizei>(shadowMapBuffer_->GetWidth()),
                   static_cast<GLsizei>(shadowMapBuffer_->GetHeight()));
    } else {
        const glm::ivec4 flipped =
            internal::GlViewport(scenes_[sceneIndex]->GetViewport(), static_cast<int>(frameBufferSize_.y));
        glViewport(flipped.x, flipped.y, flipped.z, flipped.w);
    }
    qor::SetUniform(SHADOW_PASS_LOCATION, shadowPass_);
    qor::SetUniform(SHADOW_KIND_LOCATION, shadowKind_);
    qor::SetUniform(SCENE_INDEX_LOCATION, sceneIndex);
}

// Draws one scene's instances of a layer with the program in use, merging neighbours where it can.
// Merging only neighbours keeps the drawing order of the scene.
void RenderSystem::Render3D(unsigned int sceneIndex, unsigned char layer, const std::string& programName) {
    const Scene& scene = *scenes_[sceneIndex];
    const bool simple = programName == VIS_SIMPLE_COLOR;
    // Axes and grid are drawn with the simple program alone, so that the loop over programs draws
    // them once per layer pass.
    if (simple) {
        if (scene.showAxes && layer == axisLayer_) {
            RenderAxes(scene);
        }
        if (scene.groundGrid != GROUND_GRID_NONE && layer == groundLayer_) {
            RenderGrid(scene.groundGrid, scene.gridSize);
        }
    }
    const glm::vec3 eye = scene.GetCamera()->GetPosition();
    // Instances in a row that draw alike under one model matrix (the parts of one file, say) go in one
    // draw call; the first one's style is its own again when the run is drawn.
    run_.clear();
    const Style* runStyle = nullptr;
    glm::mat4 runModel(1.0f);
    const auto drawRun = [&] {
        if (run_.empty()) {
            return;
        }
        Renderer& first = *run_.front();
        // The loop sets a renderer's style before the callback runs. If the next instance shares
        // this renderer, the style is already the next one's, so the run's own is put back.
        first.style = runStyle;
        qor::SetUniform(MODEL_LOCATION, runModel);
        qor::SetUniform(internal::MODEL_FROM_EYE_LOCATION, internal::ModelFromEye(runModel, eye));
        // The simple program is excluded from merging below, so a run holds a single renderer
        // here.
        if (simple) {
            first.OnRenderSimple();
        } else if (run_.size() == 1) {
            first.Render(programName);
        } else {
            // The first renderer draws on behalf of the run and gets the others as a list without
            // itself.
            alike_.assign(run_.begin() + 1, run_.end());
            first.RenderAlike(programName, alike_);
        }
        // Emptied so that the closing call does not draw the same run twice.
        run_.clear();
    };
    ForEachInstanceThatMayDraw(sceneIndex, layer, programName, false, [&](Renderer& renderer, const Style& style) {
        const glm::mat4 model = style.transform.GetMat4();
        // The matrices must be exactly equal, since one model matrix serves the whole run. Take A,
        // B, C under one matrix where B draws like A but C does not: C's arrival draws A with B in
        // one call, and C starts a new run.
        if (!run_.empty() && !simple && model == runModel && renderer.DrawsAlike(*run_.front(), programName)) {
            run_.push_back(&renderer);
            return;
        }
        drawRun();
        run_.push_back(&renderer);
        runStyle = &style;
        runModel = model;
    });
    // A run is drawn when its successor arrives, and the last one has none.
    drawRun();
}

void RenderSystem::Render2D(unsigned int sceneIndex, unsigned char layer, const std::string& programName) {
    const std::shared_ptr<Scene>& scene = scenes_[sceneIndex];
    if (scene->GetInstanceCount() == 0 && !scene->showAxes) {
        return;
    }
    textRenderer_.SetSceneContext(scene);
    const bool simple = programName == VIS_SIMPLE_COLOR;
    ForEachInstanceThatMayDraw(sceneIndex, layer, programName, true, [&](Renderer& renderer, const Style&) {
        // The 2D pass uses an identity model matrix, so the style's transform is not applied
        // through this uniform.
        qor::SetUniform(MODEL_LOCATION, glm::mat4(1.0f));
        if (simple) {
            renderer.OnRenderSimple2D();
        } else {
            renderer.Render2D(programName);
        }
    });
}

// Texts are queued once per frame, layer by layer and scene by scene, whatever the number of programs.
void RenderSystem::QueueTexts() {
    for (const auto layer : occupiedLayers_) {
        for (unsigned int i = 0; i < scenes_.size(); ++i) {
            // A scene without instances has no renderer that could queue text.
            if (scenes_[i]->GetInstanceCount() == 0) {
                continue;
            }
            textRenderer_.SetSceneContext(scenes_[i]);
            ForEachVisibleInstance(i, layer, [this](Renderer& renderer, const Style&) {
                renderer.FillTextRenderer(&textRenderer_);
            });
        }
    }
}

// Keeps plain pointers to the visible instances' renderers and styles for this frame. An instance
// removed from its scene before the next gathering would leave them dangling. Hidden instances
// drop out here, so the passes and the text queue need no visibility test.
void RenderSystem::GatherVisibleInstances() {
    visibleInstances_.resize(scenes_.size());
    for (std::size_t i = 0; i < scenes_.size(); ++i) {
        std::vector<VisibleInstance>& visible = visibleInstances_[i];
        visible.clear();
        for (const auto& instance : scenes_[i]->GetInstances()) {
            if (instance.style->visible) {
                visible.push_back({instance.renderer.get(), instance.style.get(), instance.layer});
            }
        }
    }
}

template <typename Call>
void RenderSystem::ForEachVisibleInstance(unsigned int sceneIndex, unsigned char layer, const Call& call) {
    const Scene* scene = scenes_[sceneIndex].get();
    for (const VisibleInstance& instance : visibleInstances_[sceneIndex]) {
        if (instance.layer != layer) {
            continue;
        }
        // Points the renderer at this instance before the call; a renderer used by several
        // instances would otherwise work with the previous one's style.
        instance.renderer->style = instance.style;
        instance.renderer->scene = scene;
        call(*instance.renderer, *instance.style);
    }
}

template <typename Call>
void RenderSystem::ForEachInstanceThatMayDraw(unsigned int sceneIndex, unsigned char layer,
                                              const std::string& programName, bool is2D, const Call& call) {
    const Scene* scene = scenes_[sceneIndex].get();
    const std::vector<VisibleInstance>& visible = visibleInstances_[sceneIndex];
    const std::vector<std::uint64_t>& masks = mayDraw_[sceneIndex];
    // Shifting a 64-bit value by 64 or more is undefined, so a program beyond the mask gets no bit
    // and takes the direct question below. For program 2 the bit is 4, and a mask of 6 passes.
    const bool asked = passProgram_ < MAY_DRAW_BITS;
    const std::uint64_t bit = asked ? std::uint64_t{1} << passProgram_ : 0;
    for (std::size_t j = 0; j < visible.size(); ++j) {
        const VisibleInstance& instance = visible[j];
        if (instance.layer != layer || (asked && (masks[j] & bit) == 0)) {
            continue;
        }
        Renderer& renderer = *instance.renderer;
        renderer.style = instance.style;
        renderer.scene = scene;
        // Asked after style and scene are set, as in AskWhichMayDraw.
        if (!asked && !(is2D ? renderer.MayDraw2D(programName) : renderer.MayDraw(programName))) {
            continue;
        }
        call(renderer, *instance.style);
    }
}

// Draws the source's textures over the target the caller has bound. The viewport takes the
// source's size from the lower-left corner, so the target should be at least as large. The text
// renderer draws after such a pass with this viewport still in force.
void RenderSystem::RenderBufferPass(qor::FrameBuffer& source, const std::string& programName) {
    glViewport(0, 0, static_cast<GLsizei>(source.GetWidth()), static_cast<GLsizei>(source.GetHeight()));
    programs_->Use(programName);
    qor::SetUniform(RESOLUTION_LOCATION, source.GetResolution());
    source.BindTextures();
    fullScreenArray_->Bind();
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    fullScreenArray_->Unbind();
}

// Needs the simple program in use, since the uniforms go to its locations.
void RenderSystem::RenderGrid(GroundGrid kind, float size) {
    qor::SetLineWidth(1.0f);
    // Uniforms keep their values between draws, so instancing is switched off in case an earlier
    // draw left it on.
    qor::SetUniform(internal::INSTANCING_LOCATION, 0u);
    qor::SetUniform(MODEL_LOCATION, internal::GridModelMatrix(kind, size));
    // Mode 1 goes with the single colour set next; RenderAxes uses mode 0 and sets no colour.
    qor::SetUniform(COLOR_MODE_LOCATION, 1);
    qor::SetUniform(SINGLE_COLOR_LOCATION, glm::vec3(internal::GRID_COLOR.r, internal::GRID_COLOR.g, internal::GRID_COLOR.b));
    gridLines_->Bind();
    gridLines_->Draw();
    gridLines_->Unbind();
}

void RenderSystem::RenderAxes(const Scene& scene) {
    // The axes' length is worked out anew for each draw from the field of view and the camera, so
    // it follows the view.
    const float scale = internal::AxesScale(scene.GetFovY(), *scene.GetCamera());
    qor::SetLineWidth(2.0f);
    qor::SetUniform(internal::INSTANCING_LOCATION, 0u);
    qor::SetUniform(MODEL_LOCATION, glm::scale(glm::mat4(1.0f), glm::vec3(scale)));
    qor::SetUniform(COLOR_MODE_LOCATION, 0);
    PrimitiveDatabase::GetSingleton().Draw(PrimitiveName::Axes);
}

unsigned char RenderSystem::GetAxisLayer() const {
    return axisLayer_;
}

void RenderSystem::SetAxisLayer(unsigned char layer) {
    // Takes effect with the next Render, which works out the occupied layers anew from this value
    // and the ground layer.
    axisLayer_ = layer;
}

unsigned char RenderSystem::GetGroundLayer() const {
    return groundLayer_;
}

void RenderSystem::SetGroundLayer(unsigned char layer) {
    groundLayer_ = layer;
}

// Writes the light into the next unused slot and returns that slot's index: with three lights
// present it fills slot 3, returns 3 and leaves the count at 4. INVALID_INDEX is returned when the
// buffer is full.
unsigned int RenderSystem::AddLight(const shader::Light& light) {
    if (lightCount_ >= MAX_LIGHT_COUNT) {
        ulog::Crash("Can not add next light, exceeding maximal light cout which is " +
                        std::to_string(MAX_LIGHT_COUNT),
                    "");
        return INVALID_INDEX;
    }
    lightBuffer_->SetData(light, lightCount_);
    return lightCount_++;
}

void RenderSystem::SetLight(unsigned int index, const shader::Light& light) {
    if (index >= lightCount_) {
        ulog::Crash("Can not set light, light index '" + std::to_string(index) + "'out of bounds.",
                    "nevo::draw::RenderSystem::SetLight");
    }
    lightBuffer_->SetData(light, index);
}

void RenderSystem::EnableShadowing(const glm::uvec2& size, bool whiteBorder) {
    // Kind 0 means no shadows; 1 and 2 tell the shaders which border the map has. Calling this
    // again replaces the map with one of the new size.
    shadowKind_ = whiteBorder ? 1 : 2;
    qor::FrameBuffer::Settings settings;
    settings.width = size.x;
    settings.height = size.y;
    settings.depthKind = qor::FrameBuffer::DepthTexture;
    settings.depthFormat = GL_DEPTH_COMPONENT32F;
    shadowMapBuffer_ = qor::FrameBuffer::Create(settings);
    auto depth = shadowMapBuffer_->GetDepthTexture2D();
    if (!depth) {
        return;
    }
    // Lookups outside the map read this border as their depth: 1.0, the far end of the range, for
    // white and 0.0, the near end, for black.
    const zolt::Color4f border(whiteBorder ? zolt::Color3f(1.0f, 1.0f, 1.0f) : zolt::Color3f(0.0f, 0.0f, 0.0f));
    depth->Bind();
    depth->SetFiltering(GL_LINEAR);
    depth->SetWrapping(GL_CLAMP_TO_BORDER);
    depth->SetParameterfv(GL_TEXTURE_BORDER_COLOR, border.GetPtr());
    depth->Unbind();
}

void RenderSystem::DisableShadowing() {
    // Render skips the shadow pass at 0, and PrepareSceneForRender passes the 0 on to the shaders.
    shadowKind_ = 0;
    shadowMapBuffer_.reset();
}

bool RenderSystem::IsShadowingEnabled() const {
    return shadowKind_ != 0;
}

// Common path of the geometry-buffer getters; it returns null with a logged failure in
// visualization mode. In other modes the buffer is made without multisample textures. The result
// belongs to the current buffer, so fetch it again after a change of size or anti-aliasing method.
std::shared_ptr<qor::Texture2D> RenderSystem::GetDeferredTexture(std::size_t attachment, const std::string& message,
                                                                 const std::string& caller) const {
    if (mode_ == Mode::Visualization) {
        ulog::Fail(message + " " + VISUALIZATION_MODE_MESSAGE, "nevo::draw::RenderSystem::" + caller);
        return nullptr;
    }
    return deferredBuffer_->GetTexture2D(attachment);
}

std::shared_ptr<qor::Texture2D> RenderSystem::GetPositionsAndShininessTex() const {
    return GetDeferredTexture(POSITIONS_ATTACHMENT, "Can not obtain deferred texture.", "GetPositionsAndShininessTex");
}

std::shared_ptr<qor::Texture2D> RenderSystem::GetNormalsAndSpecularTex() const {
    return GetDeferredTexture(NORMALS_ATTACHMENT, "Can not obtain deferred texture.", "GetNormalsAndSpecularTex");
}

std::shared_ptr<qor::Texture2D> RenderSystem::GetColorsAndLightingTex() const {
    return GetDeferredTexture(COLORS_ATTACHMENT, "Can not obtain deferred texture.", "GetColorsAndLightingTex");
}

std::shared_ptr<qor::Texture2D> RenderSystem::GetLabelTex() const {
    return GetDeferredTexture(LABEL_ATTACHMENT, "Can not obtain label texture.", "GetLabelTex");
}

std::shared_ptr<qor::Texture2D> RenderSystem::GetShadowMaskTex() const {
    return GetDeferredTexture(SHADOW_MASK_ATTACHMENT, "Can not obtain shadow mask buffer texture.", "GetShadowMaskTex");
}

std::shared_ptr<qor::Texture2D> RenderSystem::GetShadowmapTex() const {
    // Unlike the geometry-buffer getters this one works in visualization mode too; it depends on
    // EnableShadowing having made the map.
    if (!shadowMapBuffer_) {
        ulog::Fail("Can not obtain shadowmap buffer texture. Render system does not have shadowmapping enabled.",
                   "nevo::draw::RenderSystem::GetShadowmapTex");
        return nullptr;
    }
    return shadowMapBuffer_->GetDepthTexture2D();
}

}  // namespace nevo::draw
