#pragma once
// One element of the render system's light buffer, uploaded byte for byte to uniform binding point 3,
// with factories for point, directional, head and shadow-casting lights.

#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"
#include "ZOLT/src/Color.h"
#include "nevo_draw_export.h"

namespace nevo::shader {

// The most scenes a render system holds; its per-scene uniform buffers have this many elements.
constexpr unsigned int MAX_SCENE_COUNT = 16;

struct NEVO_DRAW_EXPORT Light {
    // World to the light's clip space, for shadow lookups; identity unless a shadow factory sets it.
    glm::mat4 lightSpace{1.0f};
    // w = 1 a position, w = 0 a direction.
    glm::vec4 positionOrDirection{0.0f};
    zolt::Color3f color{zolt::Color3b{255, 255, 255}};
    // Handed to the lighting shader unchanged.
    float parameter = 0.1f;
    // 1.0 when positionOrDirection is given in camera space (the light moves with the camera).
    float cameraRelative = 0.0f;
    bool castsShadow = false;
    std::uint8_t reserved0 = 0;
    std::uint16_t reserved1 = 0;
    glm::vec2 reserved2{0.0f};

    static Light CreateLight(const glm::vec4& positionOrDirection, const zolt::Color3f& color, float parameter,
                             bool cameraRelative);
    static Light CreatePointLight(const glm::vec3& position, const zolt::Color3f& color, float parameter);
    // The direction is stored as given, not normalised.
    static Light CreateDirectionalLight(const glm::vec3& direction, const zolt::Color3f& color, float parameter);
    // A point light at the camera.
    static Light CreateHeadLight(const zolt::Color3f& color);
    // Directional shadow light whose orthographic box is the cube around the bounding sphere.
    static Light CreateShadowSunLight(const glm::vec3& direction, const zolt::Color3f& color, float parameter,
                                      const geom::TSphere<3, float>& bounds);
    // Point shadow light seen through the given view and projection.
    static Light CreateShadowSpotlight(const glm::vec3& position, const glm::mat4& view, const glm::mat4& projection,
                                       const zolt::Color3f& color);
    // Point shadow light whose frustum just encloses the bounding sphere; the position lies outside it.
    static Light CreateShadowPointLight(const glm::vec3& position, const zolt::Color3f& color, float parameter,
                                        const geom::TSphere<3, float>& bounds);
};

static_assert(sizeof(Light) == 112, "the shaders read 112-byte light records");
static_assert(offsetof(Light, lightSpace) == 0);
static_assert(offsetof(Light, positionOrDirection) == 64);
static_assert(offsetof(Light, color) == 80);
static_assert(offsetof(Light, parameter) == 92);
static_assert(offsetof(Light, cameraRelative) == 96);
static_assert(offsetof(Light, castsShadow) == 100);
static_assert(offsetof(Light, reserved0) == 101);
static_assert(offsetof(Light, reserved1) == 102);
static_assert(offsetof(Light, reserved2) == 104);

}  // namespace nevo::shader
