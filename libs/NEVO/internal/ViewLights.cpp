/*
 * Builds a fresh list of lights at each call, so a caller owns its copy and may change it without
 * affecting another render system.
 */
#include "NEVO/internal/ViewLights.h"

namespace nevo::internal {

std::vector<shader::Light> ViewLights()
{
    // Byte colours are converted to float ones, which the mixing and the 0.4 factor work on.
    const zolt::Color3f white(zolt::Color3b(255, 255, 255));
    return {
        shader::Light::CreateLight(glm::vec4(-1.0f, 0.0f, -1.0f, 0.0f),
                                   zolt::Color3f(zolt::Color3b(252, 223, 78)).Mix(white, 0.95f), 0.0f, true),
        shader::Light::CreateLight(glm::vec4(1.0f, 0.0f, -0.5f, 0.0f),
                                   0.4f * zolt::Color3f(zolt::Color3b(5, 157, 255)).Mix(white, 0.9f), 0.0f, true),
        shader::Light::CreateLight(glm::vec4(1.0f, -1.0f, 1.0f, 0.0f), zolt::Color3f(zolt::Color3b(204, 204, 204)),
                                   0.0f, true),
    };
}

}  // namespace nevo::internal
