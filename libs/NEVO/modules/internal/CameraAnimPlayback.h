#pragma once
// The camera animator's motion: orbiting on its own or playing key frames back as a camera flight,
// advanced once per frame. The camera animation gadget drives its view's camera through it.

#include "NEVO/Camera.h"
#include "NEVO/modules/internal/CameraAnimKeyframeFile.h"
#include "nevo_export.h"

namespace nevo::modules::internal {

class NEVO_EXPORT CameraAnimPlayback {
public:
    // Starts from time 0 and ends the orbit; nothing happens without key frames.
    void Play(const CameraKeyframes& keyframes);
    // Ends both the playback and the orbit.
    void Stop();
    void StartRotation() { rotating_ = true; }
    // Ends the playback alone, as when the last key frame is removed.
    void StopPlayback() { playing_ = false; }

    // One frame of dt seconds at the given speed. An orbit takes precedence and freezes a running
    // playback at its time. A playback shows the pose at time 0 first, then advances; the frame that
    // passes the last key shows the last pose and stops the playback, or restarts it at 0 with loop.
    void Advance(float dt, float speed, bool loop, const CameraKeyframes& keyframes, Camera& camera);

    bool IsPlaying() const { return playing_; }
    bool IsRotating() const { return rotating_; }
    bool IsJustStarted() const { return justStarted_; }
    float GetTime() const { return time_; }

private:
    bool justStarted_ = false;
    bool playing_ = false;
    bool rotating_ = false;
    float time_ = 0.0f;
};

}  // namespace nevo::modules::internal
