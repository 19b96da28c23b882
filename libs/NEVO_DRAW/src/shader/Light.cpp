/*
 * Fills light records for the shaders. The factories all go through CreateLight, which sets the
 * common fields and leaves castsShadow off and lightSpace at identity. The shadow factories also
 * derive a view and a projection, from a bounding sphere or from the caller's matrices, and pass
 * the plain record through WithShadow.
 */
#include "NEVO_DRAW/src/shader/Light.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace nevo::shader {

namespace {

// Up direction for the look-at of the shadow lights: off every axis, so few directions are parallel to it.
const glm::vec3 SHADOW_UP_HINT(0.1f, 0.98f, 0.295f);

Light WithShadow(Light light, const glm::mat4& projection, const glm::mat4& view)
{
    // The view applies first, then the projection, so a world position p maps to clip space as
    // lightSpace * p.
    light.lightSpace = projection * view;
    light.castsShadow = true;
    return light;
}

}  // namespace

Light Light::CreateLight(const glm::vec4& positionOrDirection, const zolt::Color3f& color, float parameter,
                         bool cameraRelative)
{
    Light light;
    light.positionOrDirection = positionOrDirection;
    light.color = color;
    light.parameter = parameter;
    light.cameraRelative = cameraRelative ? 1.0f : 0.0f;
    return light;
}

Light Light::CreatePointLight(const glm::vec3& position, const zolt::Color3f& color, float parameter)
{
    return CreateLight(glm::vec4(position, 1.0f), color, parameter, false);
}

Light Light::CreateDirectionalLight(const glm::vec3& direction, const zolt::Color3f& color, float parameter)
{
    return CreateLight(glm::vec4(direction, 0.0f), color, parameter, false);
}

Light Light::CreateHeadLight(const zolt::Color3f& color)
{
    return CreateLight(glm::vec4(0.0f, 0.0f, 0.0f, 1.0f), color, 0.0f, true);
}

Light Light::CreateShadowSunLight(const glm::vec3& direction, const zolt::Color3f& color, float parameter,
                                  const geom::TSphere<3, float>& bounds)
{
    const glm::vec3& c = bounds.center;
    const float r = bounds.radius;
    // The direction must be non-zero and not parallel to SHADOW_UP_HINT, or the look-at has no
    // defined axes.
    const glm::mat4 view = glm::lookAtRH(c, c + direction, SHADOW_UP_HINT);
    // The eye sits at the sphere's centre, so the near plane is -r to keep the half behind it.
    const glm::mat4 projection = glm::orthoRH_NO(-r, r, -r, r, -r, r);
    return WithShadow(CreateLight(glm::vec4(direction, 0.0f), color, parameter, false), projection, view);
}

Light Light::CreateShadowSpotlight(const glm::vec3& position, const glm::mat4& view, const glm::mat4& projection,
                                   const zolt::Color3f& color)
{
    return WithShadow(CreateLight(glm::vec4(position, 1.0f), color, 0.0f, false), projection, view);
}

Light Light::CreateShadowPointLight(const glm::vec3& position, const zolt::Color3f& color, float parameter,
                                    const geom::TSphere<3, float>& bounds)
{
    const glm::vec3& c = bounds.center;
    const float r = bounds.radius;
    const glm::mat4 view = glm::lookAtRH(position, c, SHADOW_UP_HINT);
    const float d = glm::distance(position, c);
    // The tangent cone has half-angle asin(r / d), which needs d > r: with r = 1 and d = 2 it is
    // 30 degrees, so fov is 60 degrees and depth runs from 1 to 3.
    const float fov = 2.0f * std::asin(r / d);
    const glm::mat4 projection = glm::perspectiveRH_NO(fov, 1.0f, d - r, d + r);
    return WithShadow(CreateLight(glm::vec4(position, 1.0f), color, parameter, false), projection, view);
}

}  // namespace nevo::shader
