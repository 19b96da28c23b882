#pragma once
// Everything the render system needs to draw one view: viewport, own camera, projection, light indices,
// display switches and the renderer instances. The framework keeps one per view and shares it.

#include <deque>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"
#include "NEVO_DRAW/src/GroundGrid.h"
#include "NEVO_DRAW/src/ProjectionParams.h"
#include "NEVO_DRAW/src/TransMat.h"
#include "NEVO_DRAW/src/VisualCamera.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

class Renderer;
struct Style;

class NEVO_DRAW_EXPORT Scene {
public:
    // A renderer paired with a style on a layer (0-255, drawn in ascending order).
    struct Instance {
        int id = 0;
        std::shared_ptr<Renderer> renderer;
        std::shared_ptr<Style> style;
        unsigned char layer = 0;
    };

    static constexpr int INVALID_INSTANCE_INDEX = -1;

    bool showAxes = true;
    GroundGrid groundGrid = GROUND_GRID_NONE;
    float gridSize = 1.0f;

    // Viewport stays zero and the projection identity until the first viewport or projection setter.
    Scene() = default;
    // Viewport (x, y) to (x + width, y + height) in frame-buffer pixels, perspective projection.
    Scene(int x, int y, int width, int height);
    // Copies share the renderers and styles of the instances; the camera comes with its subscribers.
    Scene(const Scene&) = default;
    Scene& operator=(const Scene&) = default;

    // Returns the new instance's id, or INVALID_INSTANCE_INDEX after logging why the pair was refused
    // (no renderer, no style, a style the renderer cannot draw, or the ids used up). Loads no program.
    int AddInstance(std::shared_ptr<Renderer> renderer, std::shared_ptr<Style> style, unsigned char layer);
    // Erases the first instance with this id; an unknown id changes nothing.
    void RemoveInstance(int id);
    // Ids are never reused: the next id stays where it was.
    void ClearInstances();
    unsigned int GetInstanceCount() const { return static_cast<unsigned int>(instances_.size()); }
    // In the order of addition.
    const std::deque<Instance>& GetInstances() const { return instances_; }

    // Never null; lives as long as the scene.
    VisualCamera* GetCamera() { return &camera_; }
    const VisualCamera* GetCamera() const { return &camera_; }

    // Indices into the render system's light table. The scene keeps any number; the render system's
    // per-scene record uses the first four.
    void AddLight(const unsigned int& index);
    void SetLights(const std::vector<unsigned int>& indices);
    const std::vector<unsigned int>& GetLights() const { return lights_; }

    // Angles in radians. Perspective and orthographic projections follow every viewport change.
    void SetProjectionPersp(float fovY, float nearDistance, float farDistance);
    // size spans the shorter side of the viewport, in world units.
    void SetProjectionOrtho(float size, float nearDistance, float farDistance);
    // A fixed matrix that viewport changes leave alone.
    void SetProjectionCustom(const glm::mat4& matrix);
    // Fixed projection of a pinhole camera with the given intrinsics; the stored field of view, near and
    // far distances stay as they were.
    void SetProjectionCameraParams(const glm::uvec2& resolution, float fx, float fy, float cx, float cy,
                                   float nearDistance, float farDistance);
    // Replaces the matrix without changing the projection kind: a perspective or orthographic scene
    // recomputes it at its next viewport or projection change.
    void SetProjMatrix(const glm::mat4& matrix);

    const glm_ext::TransMat<4>& GetProjectionMat() const { return projection_; }
    glm_ext::TransMat<4> GetViewMat() const;
    glm_ext::TransMat<4> GetViewProjMat() const;
    float GetFovY() const { return fovY_; }
    // Aspect ratio times the vertical field of view.
    float GetFovX() const;
    float GetNearDistance() const { return near_; }
    float GetFarDistance() const { return far_; }
    // Width over height; 1 for a zero height.
    float GetAspectRatio() const;

    // A negative width or height gives the mirrored rectangle.
    void SetViewport(int x, int y, int width, int height);
    const geom::TRect<int>& GetViewport() const { return viewport_; }

    ProjectionParams GetProjectionParams() const;

    // World displacement that keeps point under a cursor moving from `from` to `to` (pixels relative to
    // the viewport corner, y downwards).
    glm::vec3 MoveInProjectionSpace(const glm::vec3& point, const glm::vec2& from, const glm::vec2& to) const;

private:
    enum ProjectionKind : int { PERSPECTIVE = 0, ORTHOGRAPHIC = 1, CUSTOM = 2 };

    void RecalculateProjection();

    int nextInstanceId_ = 0;
    std::deque<Instance> instances_;
    geom::TRect<int> viewport_;
    VisualCamera camera_;
    ProjectionKind projectionKind_ = PERSPECTIVE;
    float orthoSize_ = 1.0f;
    float fovY_ = 0.7853982f;
    float near_ = 0.01f;
    float far_ = 1000.0f;
    glm_ext::TransMat<4> projection_;
    std::vector<unsigned int> lights_;
};

}  // namespace nevo::draw
