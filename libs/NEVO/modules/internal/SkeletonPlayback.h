#pragma once
// Where an action played in a loop stands after one frame, and which durations can be played at all.
// The skeleton module's gadget advances its animation time with it every frame of "Action Auto".

#include <cfloat>
#include <cmath>

namespace nevo::modules::internal {

// An action can loop only over a finite period of at least FLT_EPSILON seconds.
inline bool IsPlayableDuration(float duration)
{
    return std::isfinite(duration) && duration >= FLT_EPSILON;
}

// The time advanced by the frame, wrapped back into the action's period (0, duration] by a remainder, so
// that any frame length wraps in one step; a time equal to the duration stays. Times outside the period
// on both sides wrap, a time that is not a finite number (a corrupt state file) restarts at 0, and a
// duration that cannot be played keeps the time at 0.
inline float AdvanceAnimationTime(float time, float frameSeconds, float duration)
{
    if (!IsPlayableDuration(duration)) {
        return 0.0f;
    }
    float advanced = time + frameSeconds;
    if (!std::isfinite(advanced)) {
        advanced = std::isfinite(frameSeconds) ? frameSeconds : 0.0f;
    }
    if (advanced > duration || advanced < 0.0f) {
        float wrapped = std::fmod(advanced, duration);
        if (wrapped < 0.0f) {
            wrapped += duration;
        }
        // A whole number of periods lands on the period's end, as counting down period by period does.
        advanced = (wrapped == 0.0f && advanced > 0.0f) ? duration : wrapped;
    }
    return advanced;
}

}  // namespace nevo::modules::internal
