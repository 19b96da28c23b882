#pragma once
// Turns the mouse into motions of the views' cameras: a press over a view picks orbit, pan, roll or dolly
// by button and held keys, moves drive it until release, the wheel zooms; grouped views share one view.

#include <cstddef>
#include <memory>
#include <optional>
#include <set>

#include "NEVO/ModKeys.h"
#include "NEVO/MouseButton.h"
#include "nevo_export.h"

namespace nevo {

namespace draw {
class Scene;
}
class Camera;

class NEVO_EXPORT CameraController {
public:
    // The motion a press starts; the values are the controller's own.
    enum class Motion : int { None = 0, Orbit = 1, Pan = 2, Roll = 3, Dolly = 4 };

    CameraController();
    ~CameraController();
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    // The scene's index is its position in the list (its view's id).
    void AddScene(const std::shared_ptr<draw::Scene>& scene, std::shared_ptr<Camera> camera);
    // Erases the last count scenes.
    void RemoveScenes(std::size_t count);

    // Every member takes the view of the smallest index at once. Indices of no registered scene are
    // skipped.
    void SetCameraGroup(const std::set<unsigned>& group);
    const std::set<unsigned>& GetCameraGroup() const;

    // 0 gives the orbit factor 0.2, 0.5 gives 0.99999994, 1 gives 1.8.
    void SetMouseSensitivity(float sensitivity);
    float GetCameraSensitivity() const;

    // The pressed button and the modifier keys held with it pick the motion: left orbits, left with
    // Control rolls, middle pans, right dollies. Any other held key or mouse button starts nothing.
    void ActivateSceneUnderMouse(MouseButton button, const ModKeys& mods, bool otherButtonHeld = false);
    // The index of the scene whose motion ended, if one was active.
    std::optional<unsigned> DeactivateArea();
    // Cursor position in window pixels, y downwards.
    void InjectMouseMove(double x, double y);
    // The index of the zoomed scene; nothing during a motion or outside every view.
    std::optional<unsigned> ZoomSceneUnderMouse(float wheelChange);

    Motion GetMotion() const;

private:
    struct Impl;

    int GetSceneUnderMousePos() const;
    void OnCameraChange(unsigned index);
    void UpdateGroupedCameras(unsigned index) const;

    std::unique_ptr<Impl> impl_;
};

}  // namespace nevo
