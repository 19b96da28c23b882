/*
 * Connects a panel of buttons and fields to a list of timed camera poses and to the playback
 * object that moves the camera. The buttons edit the list or start and stop motion; Update then
 * hands the playback the frame time, the panel's speed and loop settings, the list and the view's
 * camera. The list belongs to the gadget and is passed in anew each frame, so code that empties it
 * also stops the playback.
 */
#include "NEVO/modules/CameraAnimGadget.h"

#include <string>

#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/internal/EngineLink.h"
#include "NEVO/modules/internal/CameraAnimKeyframeFile.h"
#include "NEVO/modules/internal/CameraAnimPlayback.h"
#include "Utils/Log.h"

namespace nevo::modules {

namespace {

// Appended as it stands to the directory, so it brings its own separator.
const char* const KEYFRAME_FILE = "/AnimationSequence01.json";
// Above zero, so that each added key frame lies later than the one before it.
constexpr float DELTA_TIME_MIN = 0.01f;
// An hour between two key frames is more than any flight needs.
constexpr float DELTA_TIME_MAX = 3600.0f;
constexpr float DELTA_TIME_INITIAL = 3.0f;
constexpr float SPEED_MIN = 0.01f;
constexpr float SPEED_MAX = 100.0f;
constexpr float SPEED_STEP = 0.1f;
constexpr float SPEED_INITIAL = 1.0f;

}  // namespace

CameraAnimGadget::CameraAnimGadget(const Resource* resource)
    : Gadget(resource), playback_(std::make_unique<internal::CameraAnimPlayback>())
{
}

// Defined here, where CameraAnimPlayback is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
CameraAnimGadget::~CameraAnimGadget() = default;

void CameraAnimGadget::GenerateGui(GuiGenerator& generator)
{
    Gadget::GenerateGui(generator);
    generator.AddButton("Rotate around")->Subscribe([this](const gui::Button*) { playback_->StartRotation(); });
    // Created empty and filled at once by RefreshCountLabel, so a panel built again shows the
    // count of key frames that are already there.
    countLabel_ = generator.AddLabel("");
    RefreshCountLabel();
    generator.AddButton("Play animation")->Subscribe([this](const gui::Button*) { playback_->Play(keyframes_); });
    generator.AddButton("Stop animation")->Subscribe([this](const gui::Button*) { playback_->Stop(); });
    generator.AddButton("Add new keyframe")->Subscribe([this](const gui::Button*) { AddKeyframe(); });
    deltaField_ = generator.AddNumericFloat("Keyframe delta time")
                      ->SetMinMax(DELTA_TIME_MIN, DELTA_TIME_MAX)
                      ->Set(DELTA_TIME_INITIAL);
    speedField_ = generator.AddNumericFloat("Playback speed")
                      ->SetMinMax(SPEED_MIN, SPEED_MAX)
                      ->SetStep(SPEED_STEP)
                      ->Set(SPEED_INITIAL);
    loopCheckbox_ = generator.AddCheckbox("Loop playback")->Set(false);
    generator.AddButton("Remove last keyframe")->Subscribe([this](const gui::Button*) { RemoveLastKeyframe(); });
    generator.AddButton("Remove all keyframes")->Subscribe([this](const gui::Button*) { RemoveAllKeyframes(); });
    generator.AddSeparator();
    generator.AddButton("Save keyframes")->Subscribe([this](const gui::Button*) { SaveAnimation(); });
    generator.AddButton("Load keyframes")->Subscribe([this](const gui::Button*) { LoadAnimation(); });
}

void CameraAnimGadget::Update(float seconds)
{
    Camera* camera = GetCamera();
    // Without a camera the frame's time is dropped, and a running motion goes on from the same
    // point once there is one.
    if (!camera) return;
    // Motion only starts from the panel's buttons, so the panel's fields exist whenever it runs.
    const float speed = speedField_ ? speedField_->Get() : SPEED_INITIAL;
    // Speed and loop are read every frame, so a change in the panel acts on a flight already under
    // way.
    const bool loop = loopCheckbox_ && loopCheckbox_->Get();
    playback_->Advance(seconds, speed, loop, keyframes_, *camera);
}

void CameraAnimGadget::SaveAnimation()
{
    if (!internal::SaveCameraKeyframes(GetKeyframeFileName(), keyframes_)) {
        ulog::Fail("Camera animation save failed!", "nevo::modules::CameraAnimGadget::SaveAnimation");
    }
}

void CameraAnimGadget::LoadAnimation()
{
    // Emptied before reading, so the file's key frames replace the old ones instead of joining
    // them.
    keyframes_.RemoveAllKeyframes();
    std::string error;
    if (!internal::LoadCameraKeyframes(GetKeyframeFileName(), keyframes_, error)) {
        ulog::Fail("Camera animation load failed: " + error, "nevo::modules::CameraAnimGadget::LoadAnimation");
    }
    // A playback of the old key frames never samples an emptied list.
    if (keyframes_.GetKeyframeCount() == 0) playback_->StopPlayback();
    RefreshCountLabel();
}

bool CameraAnimGadget::IsPlaying() const { return playback_->IsPlaying(); }

bool CameraAnimGadget::IsRotating() const { return playback_->IsRotating(); }

void CameraAnimGadget::RefreshCountLabel()
{
    // Loading can be called before a panel was built, when there is no label to set yet.
    if (countLabel_) countLabel_->Set("Key-frame count: " + std::to_string(keyframes_.GetKeyframeCount()));
}

void CameraAnimGadget::AddKeyframe()
{
    Camera* camera = GetCamera();
    if (!camera) return;
    const float delta = deltaField_ ? deltaField_->Get() : DELTA_TIME_INITIAL;
    // The first key frame is at 0 whatever the field says; later ones follow the last by the
    // delta. Three presses at 3 seconds give 0, 3 and 6. After the last is removed, a press at 5
    // seconds gives 3 + 5 = 8.
    const float time = keyframes_.GetKeyframeCount() == 0 ? 0.0f : keyframes_.GetLastKeyframeTime() + delta;
    keyframes_.AddKeyframe(time, camera->GetPose());
    RefreshCountLabel();
}

void CameraAnimGadget::RemoveLastKeyframe()
{
    keyframes_.RemoveLastKeyframe();
    // A flight goes on over the shortened list and ends only when no key frame is left.
    if (keyframes_.GetKeyframeCount() == 0) playback_->StopPlayback();
    RefreshCountLabel();
}

void CameraAnimGadget::RemoveAllKeyframes()
{
    // Stopped without a look at the count, since the list is certain to be empty afterwards.
    playback_->StopPlayback();
    keyframes_.RemoveAllKeyframes();
    RefreshCountLabel();
}

std::string CameraAnimGadget::GetKeyframeFileName() const
{
    return nevo::internal::IntermediateDirectory() + KEYFRAME_FILE;
}

}  // namespace nevo::modules
