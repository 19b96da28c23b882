#include "NEVO/modules/internal/CameraAnimPlayback.h"

namespace nevo::modules::internal {

namespace {

// Pixels of orbit per second at speed 1, as a mouse drag to the left.
constexpr float ORBIT_PIXELS_PER_SECOND = 30.0f;

}  // namespace

void CameraAnimPlayback::Play(const CameraKeyframes& keyframes)
{
    if (keyframes.GetKeyframeCount() == 0) return;
    time_ = 0.0f;
    justStarted_ = true;
    playing_ = true;
    rotating_ = false;
}

void CameraAnimPlayback::Stop()
{
    playing_ = false;
    rotating_ = false;
}

void CameraAnimPlayback::Advance(float dt, float speed, bool loop, const CameraKeyframes& keyframes, Camera& camera)
{
    if (rotating_) {
        camera.ScreenRotate(glm::vec2(0.0f), glm::vec2(-ORBIT_PIXELS_PER_SECOND * dt * speed, 0.0f));
        return;
    }
    if (!playing_) return;
    // Key frames can only vanish through the panel, which stops the playback; this keeps a list
    // emptied some other way from being sampled.
    if (keyframes.GetKeyframeCount() == 0) {
        playing_ = false;
        return;
    }
    if (justStarted_) {
        justStarted_ = false;
    } else {
        time_ += dt * speed;
    }
    camera.SetPose(keyframes.GetValueAtTimeCubic(time_));
    if (time_ > keyframes.GetLastKeyframeTime()) {
        if (loop) {
            time_ = 0.0f;
        } else {
            playing_ = false;
        }
    }
}

}  // namespace nevo::modules::internal
