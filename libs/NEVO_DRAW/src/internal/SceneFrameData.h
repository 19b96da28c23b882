#pragma once
// What the render system derives from its scenes each frame, kept free of GL so tests can check it:
// the per-scene uniform record, the occupied layers and the GL viewport of a scene.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "GEOM/Geometry.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/Style.h"

namespace nevo::draw::internal {

// One element of the scene-data uniform buffer (binding point 2), as the shaders read it.
struct SceneDataRecord {
    glm::mat4 projection{1.0f};
    glm::mat4 inverseProjection{1.0f};
    std::uint32_t sceneIndex = 0;
    glm::vec3 reserved0{0.0f};
    // The scene's lights in order; -1 after the last when there are fewer than four, then 0.
    glm::ivec4 lightIndices{0};
    glm::ivec2 viewportSize{0};
    glm::vec2 reserved1{0.0f};
};

static_assert(sizeof(SceneDataRecord) == 176, "the shaders read 176-byte scene records");
static_assert(offsetof(SceneDataRecord, inverseProjection) == 64);
static_assert(offsetof(SceneDataRecord, sceneIndex) == 128);
static_assert(offsetof(SceneDataRecord, lightIndices) == 144);
static_assert(offsetof(SceneDataRecord, viewportSize) == 160);
static_assert(offsetof(SceneDataRecord, reserved1) == 168);

constexpr std::size_t SCENE_LIGHT_SLOTS = 4;

// The 2D pass projects pixels from the viewport's top-left corner with y growing downwards; the 3D pass
// uses the scene's projection. A scene with more than four lights gives the first four.
inline SceneDataRecord MakeSceneData(const Scene& scene, unsigned int sceneIndex, bool is2D)
{
    SceneDataRecord record;
    const geom::TRect<int>& viewport = scene.GetViewport();
    if (is2D) {
        const float w = static_cast<float>(viewport.width());
        const float h = static_cast<float>(viewport.height());
        record.projection = glm::orthoRH_NO(0.0f, w, h, 0.0f, -1.0f, 1.0f);
        record.inverseProjection = glm::inverse(record.projection);
    } else {
        record.projection = scene.GetProjectionMat().mat;
        record.inverseProjection = scene.GetProjectionMat().inv;
    }
    record.sceneIndex = sceneIndex;
    record.viewportSize = glm::ivec2(viewport.width(), viewport.height());
    const std::vector<unsigned int>& lights = scene.GetLights();
    const std::size_t used = std::min(lights.size(), SCENE_LIGHT_SLOTS);
    for (std::size_t slot = 0; slot < used; ++slot) {
        record.lightIndices[static_cast<glm::length_t>(slot)] = static_cast<int>(lights[slot]);
    }
    if (used < SCENE_LIGHT_SLOTS) {
        record.lightIndices[static_cast<glm::length_t>(used)] = -1;
    }
    return record;
}

// Ascending layers drawn this frame: the ground and axis layers always, and the layer of every
// instance, visible or not.
inline std::vector<unsigned char> OccupiedLayers(const std::vector<std::shared_ptr<Scene>>& scenes,
                                                 unsigned char groundLayer, unsigned char axisLayer)
{
    bool occupied[256] = {};
    occupied[groundLayer] = true;
    occupied[axisLayer] = true;
    for (const auto& scene : scenes) {
        for (const Scene::Instance& instance : scene->GetInstances()) {
            occupied[instance.layer] = true;
        }
    }
    std::vector<unsigned char> layers;
    for (int layer = 0; layer < 256; ++layer) {
        if (occupied[layer]) {
            layers.push_back(static_cast<unsigned char>(layer));
        }
    }
    return layers;
}

// (x, y, width, height) for glViewport: the top-left origin of scene viewports turned into GL's
// bottom-left origin in a frame buffer of the given height.
inline glm::ivec4 GlViewport(const geom::TRect<int>& viewport, int framebufferHeight)
{
    return glm::ivec4(viewport.min.x, framebufferHeight - viewport.min.y - viewport.height(), viewport.width(),
                      viewport.height());
}

}  // namespace nevo::draw::internal
