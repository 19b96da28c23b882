/*
 * Keeps the state of one view and turns it into matrices. The projection is cached in projection_,
 * and the setters that change its inputs end in RecalculateProjection, so a new setter of that
 * sort must do the same; a custom kind opts out. The view matrix is instead read from the camera
 * on each call, so camera moves need no such step.
 */
#include "NEVO_DRAW/src/Scene.h"

#include <climits>

#include <glm/gtc/matrix_transform.hpp>

#include "NEVO_DRAW/src/Renderer.h"
#include "NEVO_DRAW/src/Style.h"
#include "Utils/Log.h"

namespace nevo::draw {

Scene::Scene(int x, int y, int width, int height)
{
    SetViewport(x, y, width, height);
    RecalculateProjection();
}

int Scene::AddInstance(std::shared_ptr<Renderer> renderer, std::shared_ptr<Style> style, unsigned char layer)
{
    const char* caller = "nevo::draw::Scene::AddInstance";
    if (!renderer) {
        ulog::Fail("Renderer can not be nullptr.", caller);
        return INVALID_INSTANCE_INDEX;
    }
    if (!style) {
        ulog::Fail("Style can not be nullptr.", caller);
        return INVALID_INSTANCE_INDEX;
    }
    // Renderers static_cast the style when they draw, as SkeletonRenderer::OnRenderSimple does, so
    // a mismatched pair has to be stopped here.
    if (!renderer->IsCompatibileWithStyle(style.get())) {
        ulog::Fail("Renderer is not compatible with Style.", caller);
        return INVALID_INSTANCE_INDEX;
    }
    if (nextInstanceId_ == INT_MAX) {
        ulog::Fail("Too many instances were registered during current session, try restarting program.", caller);
        return INVALID_INSTANCE_INDEX;
    }
    // Appending with a growing id keeps the deque sorted by id, which the render system's record
    // of instances already asked relies on. INT_MAX itself is never handed out, so the increment
    // cannot overflow.
    const int id = nextInstanceId_++;
    instances_.push_back(Instance{id, std::move(renderer), std::move(style), layer});
    return id;
}

void Scene::RemoveInstance(int id)
{
    for (auto it = instances_.begin(); it != instances_.end(); ++it) {
        if (it->id == id) {
            // Erasing invalidates the deque's iterators, so the loop must end here.
            instances_.erase(it);
            return;
        }
    }
}

void Scene::ClearInstances()
{
    instances_.clear();
}

void Scene::AddLight(const unsigned int& index)
{
    lights_.push_back(index);
}

void Scene::SetLights(const std::vector<unsigned int>& indices)
{
    lights_ = indices;
}

void Scene::SetProjectionPersp(float fovY, float nearDistance, float farDistance)
{
    projectionKind_ = PERSPECTIVE;
    fovY_ = fovY;
    near_ = nearDistance;
    far_ = farDistance;
    RecalculateProjection();
}

void Scene::SetProjectionOrtho(float size, float nearDistance, float farDistance)
{
    projectionKind_ = ORTHOGRAPHIC;
    orthoSize_ = size;
    near_ = nearDistance;
    far_ = farDistance;
    RecalculateProjection();
}

void Scene::SetProjectionCustom(const glm::mat4& matrix)
{
    projectionKind_ = CUSTOM;
    projection_ = matrix;
}

void Scene::SetProjectionCameraParams(const glm::uvec2& resolution, float fx, float fy, float cx, float cy,
                                      float nearDistance, float farDistance)
{
    const float w = static_cast<float>(resolution.x);
    const float h = static_cast<float>(resolution.y);
    glm::mat4 m(0.0f);
    m[0][0] = 2.0f * fx / w;
    // The negative sign makes image rows, counted downwards, land at 2 * row / h - 1, so row 0 is
    // at y = -1.
    m[1][1] = -2.0f * fy / h;
    // This entry is multiplied by z and later divided by -z. With w = 640 and cx = 160 it is 0.5,
    // so a point on the camera axis lands at x = -0.5, which is pixel 160.
    m[2][0] = 1.0f - 2.0f * cx / w;
    m[2][1] = 1.0f - 2.0f * cy / h;
    m[2][2] = (farDistance + nearDistance) / (nearDistance - farDistance);
    m[2][3] = -1.0f;
    m[3][2] = 2.0f * farDistance * nearDistance / (nearDistance - farDistance);
    projectionKind_ = CUSTOM;
    projection_ = m;
}

void Scene::SetProjMatrix(const glm::mat4& matrix)
{
    projection_ = matrix;
}

glm_ext::TransMat<4> Scene::GetViewMat() const
{
    return glm_ext::TransMat<4>(camera_.GetViewMatrix().mat);
}

glm_ext::TransMat<4> Scene::GetViewProjMat() const
{
    return glm_ext::TransMat<4>(projection_.mat * camera_.GetViewMatrix().mat);
}

float Scene::GetFovX() const
{
    return GetAspectRatio() * fovY_;
}

float Scene::GetAspectRatio() const
{
    const int height = viewport_.height();
    if (height == 0) {
        return 1.0f;
    }
    return static_cast<float>(viewport_.width()) / static_cast<float>(height);
}

void Scene::SetViewport(int x, int y, int width, int height)
{
    viewport_ = geom::TRect<int>(x, y, x + width, y + height);
    RecalculateProjection();
}

ProjectionParams Scene::GetProjectionParams() const
{
    ProjectionParams params;
    params.viewportY0 = viewport_.min.y;
    params.viewportX0 = viewport_.min.x;
    params.viewportY1 = viewport_.max.y;
    params.viewportX1 = viewport_.max.x;
    // The angles and distances are the stored values, so under a custom matrix they need not match
    // projectionMatrix.
    params.fovX = GetFovX();
    params.fovY = fovY_;
    params.nearDistance = near_;
    params.farDistance = far_;
    params.viewMatrix = GetViewMat();
    params.projectionMatrix = projection_;
    params.viewportWidth = static_cast<float>(viewport_.width());
    params.viewportHeight = static_cast<float>(viewport_.height());
    params.aspectRatio = GetAspectRatio();
    return params;
}

glm::vec3 Scene::MoveInProjectionSpace(const glm::vec3& point, const glm::vec2& from, const glm::vec2& to) const
{
    const glm::mat4 clipToWorld = camera_.GetViewMatrix().inv * projection_.inv;
    const glm::vec2 size(static_cast<float>(viewport_.width()), static_cast<float>(viewport_.height()));
    const auto onNearPlane = [&](const glm::vec2& pixel) {
        // In an 800 by 600 viewport pixel (400, 0) gives (0, -1), and negating y below puts it at
        // the top edge. Both viewport sides must be non-zero.
        const glm::vec2 n = 2.0f * pixel / size - 1.0f;
        const glm::vec4 q = clipToWorld * glm::vec4(n.x, -n.y, -1.0f, 1.0f);
        return glm::vec3(q) / q.w;
    };
    const glm::vec3 a = onNearPlane(from);
    const glm::vec3 b = onNearPlane(to);
    const glm::vec3 eye = camera_.GetPosition();
    // Similar triangles scale the near-plane step to the depth of the point: in perspective, with
    // the point 10 units from the eye and a at 0.01, k is 1000 and a step of 0.002 becomes 2
    // units.
    const float k = glm::distance(eye, point) / glm::distance(eye, a);
    return (b - a) * k;
}

void Scene::RecalculateProjection()
{
    if (projectionKind_ == CUSTOM) {
        return;
    }
    const float aspect = GetAspectRatio();
    if (projectionKind_ == ORTHOGRAPHIC) {
        float halfWidth = 0.0f;
        float halfHeight = 0.0f;
        // The longer side grows with the aspect ratio. Size 10 gives half extents of 10 by 5 on
        // 800 by 400, and of 5 by 10 on 400 by 800.
        if (viewport_.width() > viewport_.height()) {
            halfHeight = orthoSize_ / 2.0f;
            halfWidth = aspect * orthoSize_ / 2.0f;
        } else {
            halfWidth = orthoSize_ / 2.0f;
            halfHeight = orthoSize_ / (2.0f * aspect);
        }
        projection_ = glm::orthoRH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, near_, far_);
        return;
    }
    projection_ = glm::perspectiveRH_NO(fovY_, aspect, near_, far_);
}

}  // namespace nevo::draw
