#pragma once
// The arithmetic of a render-system frame that needs no GPU: grid lines, grid and axes matrices, the
// per-scene light slots, the 2D projection, the viewport flip and the anti-aliasing sample counts.

#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "NEVO_DRAW/src/AntiAliasing.h"

namespace nevo::draw::internal {

// 22 segments one unit apart covering the square -5..5 in the plane z = 0: for i = 0..10 and t = i - 5
// the pairs (-5, t, 0)-(5, t, 0) and (t, -5, 0)-(t, 5, 0), in that order.
std::vector<glm::vec3> GridLineVertices();

// Scale by size, then (kind 2) a quarter turn about Y or (kind 3) about X; any other kind: no turn.
glm::mat4 GridModelMatrix(int kind, float size);

// Scale that makes a unit axis a quarter of the half viewport height at the depth of the world origin:
// 0.25 * dot(forward, -position) * tan(fovY / 2). Negative behind the camera, 0 at the origin's depth.
float AxesScale(float fovY, const glm::vec3& forward, const glm::vec3& position);

// The four light slots of a scene record: the first four indices in order, -1 after the last when there
// are fewer than four, 0 in the slots after that. Indices beyond four are left out.
glm::ivec4 SceneLightSlots(const std::vector<unsigned int>& indices);

// Pixels of a width x height viewport from its top-left corner, y down, to clip space.
glm::mat4 PixelProjection(float width, float height);

// glViewport arguments (x, y, width, height) for a rectangle given from the top-left corner of a frame
// buffer of the given height.
glm::ivec4 BottomLeftViewport(int x0, int y0, int width, int height, unsigned int frameBufferHeight);

// Samples per pixel of a method: 1, 2, 4, 8, 16 for methods 0 to 4, 1 for FXAA and unknown values.
int SampleCount(AntiAliasing method);

// The method itself when its sample count is within the driver's limit, else the multisampling method
// with the most samples that fits (no anti-aliasing when none does).
AntiAliasing SupportedMethod(AntiAliasing method, int maxSamples);

}  // namespace nevo::draw::internal
