#pragma once
// Turns a window's mouse and key events into motions of the cameras of a set of scenes, for hosts that
// drive the render system themselves. The owner registers it with the window and calls Update per frame.

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <glm/glm.hpp>

#include "QOR/WindowEventObserver.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

class Scene;

// Free turns in place; the others orbit the point of interest, 2 to 7 holding up to +X, -X, +Y, -Y, +Z, -Z.
enum CameraMode : int {
    CAMERA_MODE_FREE = 0,
    CAMERA_MODE_ORBIT = 1,
    CAMERA_MODE_ORBIT_POS_X = 2,
    CAMERA_MODE_ORBIT_NEG_X = 3,
    CAMERA_MODE_ORBIT_POS_Y = 4,
    CAMERA_MODE_ORBIT_NEG_Y = 5,
    CAMERA_MODE_ORBIT_POS_Z = 6,
    CAMERA_MODE_ORBIT_NEG_Z = 7,
};

class NEVO_DRAW_EXPORT VisualCameraController : public qor::WindowEventObserver {
public:
    VisualCameraController();
    // The owner removes the controller from its window first. Releases the shared scenes.
    ~VisualCameraController() override;
    VisualCameraController(const VisualCameraController&) = delete;
    VisualCameraController& operator=(const VisualCameraController&) = delete;

    // Scenes are addressed by index in the order of addition and are never removed.
    void SetScenes(const std::vector<std::shared_ptr<Scene>>& scenes);
    // Orbit mode about the origin to start with; the camera is not touched. An empty pointer is refused.
    void AddScene(const std::shared_ptr<Scene>& scene);

    // Frame time in seconds: held keys move the dragged camera in free mode.
    void Update(double dt);

    // Out-of-range indices: setters do nothing, getters give free mode and the origin.
    void SetCameraMode(unsigned int index, CameraMode mode);
    CameraMode GetCameraMode(unsigned int index) const;
    void SetCameraPoi(unsigned int index, const glm::vec3& point);
    glm::vec3 GetCameraPoi(unsigned int index) const;

    // Cameras of the group follow the one of the group that moved; indices without a scene are skipped.
    void SetCameraGroup(const std::set<unsigned int>& group);
    const std::set<unsigned int>& GetCameraGroup() const;
    void UpdateGroupedCameras(unsigned int index) const;

    // Called with the scene index when a drag ends and after a wheel step.
    void SubscribeEventCameraChanged(const std::function<void(unsigned int)>& callback);

    // 0 to 1 maps to 0.001 to 0.009 radians per pixel of rotate drag; not clamped.
    void SetCameraSensitivity(float sensitivity);
    float GetCameraSensitivity();

protected:
    void OnMouseMove(double x, double y) override;
    void OnMouseDown(int button, int mods) override;
    void OnMouseUp(int button, int mods) override;
    void OnMouseWheel(double xOffset, double yOffset) override;
    void OnKeyDown(int key, int mods, bool repeat) override;
    void OnKeyUp(int key, int mods) override;

    virtual void NotifyOnCameraChange(unsigned int index);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace nevo::draw
