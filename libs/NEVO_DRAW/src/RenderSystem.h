#pragma once
// Draws every registered scene into the frame buffer bound by the caller: a geometry buffer, deferred
// lighting, multisample resolve or FXAA, then the queued texts. The framework keeps one per window.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "NEVO_DRAW/src/AntiAliasing.h"
#include "NEVO_DRAW/src/GroundGrid.h"
#include "NEVO_DRAW/src/TextRenderer.h"
#include "NEVO_DRAW/src/TransMat.h"
#include "NEVO_DRAW/src/shader/Light.h"
#include "ZOLT/src/Color.h"
#include "nevo_draw_export.h"

namespace qor {
class ArrayObject;
class FrameBuffer;
class ProgramList;
class Texture2D;
template <typename T>
class UniformBuffer;
}  // namespace qor

namespace nevo::draw {

class Renderer;
class Scene;
struct Style;

namespace internal {
struct SceneDataRecord;
}

class NEVO_DRAW_EXPORT RenderSystem {
public:
    enum class Mode : std::uint32_t {
        // The whole frame ends in the caller's frame buffer.
        Visualization = 0,
        // The frame ends with the geometry buffer filled; its attachments are handed out as textures.
        GBufferOnly = 1,
    };

    // Per-scene record of the scene-data buffer (binding point 2), read by the shaders under std140;
    // defined beside the functions that fill it.
    using SceneData = internal::SceneDataRecord;

    // Answer of AddLight and AddScene when the table is full: an index that names nothing.
    static constexpr unsigned int INVALID_INDEX = std::numeric_limits<unsigned int>::max();

    // Needs a current OpenGL context. Uses the given program list, or a list of its own when it is empty.
    RenderSystem(const glm::uvec2& size, const std::shared_ptr<qor::ProgramList>& programs, Mode mode);
    RenderSystem(const glm::uvec2& size, Mode mode);
    ~RenderSystem();
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    // Shader file names are read relative to this directory (the asset directory plus "shaders/").
    void SetShaderBuildDirectory(const std::string& directory);

    // Rebuilds the frame buffers when the size changes, each side at least 1 pixel.
    void SetFramebufferSize(const glm::uvec2& size);
    glm::uvec2 GetFrameBufferSize() const;
    // Clear colour of the image, from the next frame; stored as bytes (each channel times 255, truncated).
    void SetBackgroundColor(const zolt::Color3f& color);
    zolt::Color3b GetBackgroundColor() const;

    // Valid as long as the render system; texts queued here are drawn at the end of the next frame.
    TextRenderer* GetTextRenderer();

    // Registers the scene, loads its renderers' programs and returns its index. An empty scene or a
    // seventeenth is refused with a message and INVALID_INDEX.
    unsigned int AddScene(const std::shared_ptr<Scene>& scene);
    // Removes the first entry holding this scene; later scenes move down one index.
    void RemoveScene(const std::shared_ptr<Scene>& scene);
    // Empty pointer (logged) for an index beyond the list.
    std::shared_ptr<Scene> GetScene(unsigned int index) const;

    // Builds the programs of every scene's renderers, of the text renderer and of the system that the
    // list does not hold yet.
    void LoadShaders();
    // Deletes every program of the list and loads them again.
    void ReloadShaders();

    // Rebuilds buffers and programs for the method. A method needing more samples than the driver
    // offers is reported and replaced by the multisampling method with the most samples that fits.
    void SetAntiAliasingMethod(AntiAliasing method);
    // The method in use.
    AntiAliasing GetAntiAliasingMethod() const;

    // Draws one frame of every scene. Needs LoadShaders.
    void Render();

    unsigned char GetAxisLayer() const;
    void SetAxisLayer(unsigned char layer);
    unsigned char GetGroundLayer() const;
    void SetGroundLayer(unsigned char layer);

    // Appends the light to the table of 16 and returns its index; a full table is reported and answered
    // with INVALID_INDEX, which no light has.
    unsigned int AddLight(const shader::Light& light);
    // Replaces light index. An index not below the light count is reported; the write is still tried
    // and the light buffer refuses indices beyond its 16 elements.
    void SetLight(unsigned int index, const shader::Light& light);

    // Renders a depth map of layer 0 from each scene's first shadow-casting light before every frame.
    // whiteBorder: outside the map counts as lit, otherwise as shadowed.
    void EnableShadowing(const glm::uvec2& size, bool whiteBorder);
    void DisableShadowing();
    bool IsShadowingEnabled() const;

    // Attachments of the geometry buffer; empty pointers (logged) in visualization mode.
    std::shared_ptr<qor::Texture2D> GetPositionsAndShininessTex() const;
    std::shared_ptr<qor::Texture2D> GetNormalsAndSpecularTex() const;
    std::shared_ptr<qor::Texture2D> GetColorsAndLightingTex() const;
    std::shared_ptr<qor::Texture2D> GetLabelTex() const;
    std::shared_ptr<qor::Texture2D> GetShadowMaskTex() const;
    // Depth texture of the shadow map; empty pointer (logged) while shadowing is off.
    std::shared_ptr<qor::Texture2D> GetShadowmapTex() const;

private:
    using DrawFunction = void (RenderSystem::*)(unsigned int sceneIndex, unsigned char layer, const std::string& programName);
    // A visible instance of a scene, as the passes of a frame visit it.
    struct VisibleInstance {
        Renderer* renderer;
        const Style* style;
        unsigned char layer;
    };

    void ResetFrameBuffers();
    void LoadSceneShaders(unsigned int sceneIndex);
    void CreateGridBuffer();

    void InitDeferredRendering();
    void UpdateOccupiedLayers();
    void UpdateCameraBuffers(bool is2D);
    void UpdateSceneDataBuffers(bool is2D);
    SceneData GetSceneData(unsigned int sceneIndex, bool is2D) const;
    void RenderPassAllLayers(const DrawFunction& draw);
    void RenderPassLayer(unsigned char layer, const DrawFunction& draw);
    void PrepareSceneForRender(unsigned int sceneIndex);
    void Render3D(unsigned int sceneIndex, unsigned char layer, const std::string& programName);
    void Render2D(unsigned int sceneIndex, unsigned char layer, const std::string& programName);
    void QueueTexts();
    // Every pass of every program visits the visible instances: they are gathered once per frame, so that
    // the passes do not each walk the scene's instances and read every style.
    void GatherVisibleInstances();
    // Points the renderer of every visible instance of the layer at its style and the scene, then calls
    // call(renderer, style).
    template <typename Call>
    void ForEachVisibleInstance(unsigned int sceneIndex, unsigned char layer, const Call& call);
    // Asks every visible instance of the layer once, in the order of the instances, with which of the
    // programs it may draw in the pass (MayDraw2D for the 2D pass): a pass per program would otherwise
    // visit every instance's renderer, style and array again for each program.
    void AskWhichMayDraw(unsigned char layer, const std::vector<std::string>& programNames, bool is2D);
    // ForEachVisibleInstance for the instances that may draw with the pass's current program.
    template <typename Call>
    void ForEachInstanceThatMayDraw(unsigned int sceneIndex, unsigned char layer, const std::string& programName,
                                    bool is2D, const Call& call);
    void RenderBufferPass(qor::FrameBuffer& source, const std::string& programName);
    void RenderGrid(GroundGrid kind, float size);
    void RenderAxes(const Scene& scene);
    std::shared_ptr<qor::Texture2D> GetDeferredTexture(std::size_t attachment, const std::string& message,
                                                       const std::string& caller) const;

    // How far a scene's instances were asked for their programs: every instance up to the one with this
    // id and renderer (ids grow in the order of addition and are never reused), unless the program list
    // lost a program since. A load asks only the instances added after it.
    struct ProgramsAsked {
        bool any = false;
        int lastId = 0;
        const Renderer* lastRenderer = nullptr;
        std::uint64_t lossCount = 0;
    };

    TextRenderer textRenderer_;
    std::shared_ptr<qor::ProgramList> programs_;
    std::shared_ptr<qor::FrameBuffer> deferredBuffer_;
    std::shared_ptr<qor::FrameBuffer> combinedBuffer_;
    std::shared_ptr<qor::FrameBuffer> fxaaBuffer_;
    std::shared_ptr<qor::FrameBuffer> shadowMapBuffer_;
    AntiAliasing antiAliasing_ = AntiAliasing::None;
    Mode mode_;
    glm::uvec2 frameBufferSize_{1, 1};
    zolt::Color3b backgroundColor_{255, 255, 255};
    std::vector<std::shared_ptr<Scene>> scenes_;
    // One per scene, in the order of scenes_.
    std::vector<ProgramsAsked> programsAsked_;
    std::unique_ptr<qor::UniformBuffer<glm_ext::TransMat<4>>> cameraBuffer_;
    std::uint8_t axisLayer_ = 128;
    std::uint8_t groundLayer_ = 0;
    std::uint32_t lightCount_ = 0;
    std::unique_ptr<qor::UniformBuffer<shader::Light>> lightBuffer_;
    std::unique_ptr<qor::UniformBuffer<SceneData>> sceneDataBuffer_;
    std::shared_ptr<qor::ArrayObject> gridLines_;
    std::vector<std::uint8_t> occupiedLayers_;
    // Per scene, this frame's visible instances in the order of the scene.
    std::vector<std::vector<VisibleInstance>> visibleInstances_;
    // Per scene and visible instance, bit p: it may draw with program p of the current pass's list (the
    // first 64 programs; instances are asked for the others as they are drawn).
    std::vector<std::vector<std::uint64_t>> mayDraw_;
    // The index of the program the current pass draws with, in the pass's list.
    std::size_t passProgram_ = 0;
    // The programs of the pass that instances are asked about; kept for its storage.
    std::vector<std::size_t> askedPrograms_;
    // The run of alike instances that Render3D gathers and the ones it hands to the first; kept between
    // runs and frames so that their storage is not allocated again for each.
    std::vector<Renderer*> run_;
    std::vector<Renderer*> alike_;
    std::uint32_t shadowPass_ = 0;
    std::uint32_t shadowKind_ = 0;
    // Bound for the full-screen passes, which take their corners from the vertex index.
    std::shared_ptr<qor::ArrayObject> fullScreenArray_;
    // Identity instance matrices at binding 0, so the simple program's instance block is always backed.
    std::unique_ptr<qor::UniformBuffer<glm::mat4>> defaultInstances_;

    friend struct RenderSystemProbe;
};

}  // namespace nevo::draw
