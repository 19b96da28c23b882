#pragma once
// The camera animator of one view: records the view's camera poses as key frames, plays them back as a
// smooth flight or orbits on its own, and saves or loads the key frames as "AnimationSequence01.json".

#include <memory>

#include "NEVO/Camera.h"
#include "NEVO/Gadget.h"
#include "ZOLT/src/Interpolator.h"
#include "nevo_export.h"

namespace nevo::gui {
class Checkbox;
class Label;
class NumericFloat;
}  // namespace nevo::gui

namespace nevo::modules {

namespace internal {
class CameraAnimPlayback;
}

// Draws nothing and keeps no state file: key frames outlive a run only through the key-frame file, and
// the panel's settings start at their defaults whenever it is built.
class NEVO_EXPORT CameraAnimGadget : public Gadget {
public:
    explicit CameraAnimGadget(const Resource* resource);
    CameraAnimGadget(const CameraAnimGadget&) = delete;
    CameraAnimGadget& operator=(const CameraAnimGadget&) = delete;
    ~CameraAnimGadget() override;

    // Rotate, play, stop, add, delta time, speed, loop, remove last, remove all, save and load.
    void GenerateGui(GuiGenerator& generator) override;
    // Orbits or plays back the view's camera by the frame time in seconds.
    void Update(float seconds) override;

    // The key frames go to the intermediate directory's key-frame file; a failure is logged.
    void SaveAnimation();
    // Replaces the key frames by the file's; a failure is logged and leaves no key frames.
    void LoadAnimation();

    const zolt::Interpolator<Camera::Pose>& GetKeyframes() const { return keyframes_; }
    bool IsPlaying() const;
    bool IsRotating() const;

private:
    void RefreshCountLabel();
    void AddKeyframe();
    void RemoveLastKeyframe();
    void RemoveAllKeyframes();
    std::string GetKeyframeFileName() const;

    zolt::Interpolator<Camera::Pose> keyframes_;
    // The elements of the last generated panel; the panel holds the speed, delta time and loop settings.
    gui::Label* countLabel_ = nullptr;
    gui::Checkbox* loopCheckbox_ = nullptr;
    gui::NumericFloat* speedField_ = nullptr;
    gui::NumericFloat* deltaField_ = nullptr;
    std::unique_ptr<internal::CameraAnimPlayback> playback_;
};

}  // namespace nevo::modules
