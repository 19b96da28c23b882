#pragma once
// Placement relative to the camera's eye, for the programs that take differences of positions (the
// faces program's flat normals, culling and projection). Far from the world origin a float keeps too
// few digits for those differences; the eye's offset is taken out here, in double, so that the GPU
// only ever sees the small numbers between the model and the eye. Used by the render system.

#include <glm/glm.hpp>

namespace nevo::draw::internal {

// Uniform location of the model matrix with the eye taken out (mat4) in the faces and points programs.
// The render system sets it for every program of the 3D pass: no other program may use the location.
inline constexpr int MODEL_FROM_EYE_LOCATION = 3;

// The model matrix followed by a move that brings the eye to the origin: applied to a vertex, a position
// relative to the eye, which the view's linear part turns into view space. The eye is the camera's own
// position: the one a float view matrix implies has lost the digits that matter here.
inline glm::mat4 ModelFromEye(const glm::mat4& model, const glm::vec3& eyePosition)
{
    const glm::dvec3 eye(eyePosition);
    glm::dmat4 fromEye(model);
    for (int column = 0; column < 4; ++column) {
        const double w = fromEye[column][3];
        fromEye[column] -= glm::dvec4(eye * w, 0.0);
    }
    return glm::mat4(fromEye);
}

}  // namespace nevo::draw::internal
