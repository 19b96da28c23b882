/*
 * Drives one view's drawing of a skeleton from a resource it only reads. The posing option picks
 * where the pose comes from: the resource's rest pose, its current pose, or the action sampled at
 * the animation time. Poses that hold still are set once when the option changes, while those that
 * move are set in Update. The widgets are linked straight to the gadget's fields and style, and
 * the state stream carries these in one fixed order.
 */
#include "NEVO/modules/SkeletonGadget.h"

#include <cmath>
#include <string>
#include <vector>

#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/internal/RecordStream.h"
#include "NEVO/modules/SkeletonResource.h"
#include "NEVO/modules/internal/SkeletonPlayback.h"
#include "NEVO_DRAW/src/SkeletonRenderer.h"
#include "NEVO_DRAW/src/SkeletonStyle.h"
#include "Utils/GlmFinite.h"
#include "Utils/Log.h"

namespace nevo::modules {

namespace {

constexpr unsigned STATE_VERSION = 0;

}  // namespace

SkeletonGadget::SkeletonGadget(const SkeletonResource* resource)
    : Gadget(resource),
      skeletonResource_(resource),
      renderer_(std::make_shared<draw::SkeletonRenderer>(resource->GetSkeleton())),
      style_(std::make_shared<draw::SkeletonStyle>())
{
    // A skeleton that comes with an action plays it from the first frame unless the view stored
    // another choice.
    if (const zolt::SkeletonAction* action = resource->GetAction()) {
        // Set together with the sampler, so a gadget that defaults to playback has something to
        // sample.
        posingOption_ = ACTION_AUTO;
        actionSampler_ = std::make_unique<zolt::SkeletonActionSampler>(*action, resource->GetSkeleton());
    }
}

SkeletonGadget::~SkeletonGadget() = default;

void SkeletonGadget::Initialize()
{
    // The renderer and style exist since construction, so stored settings can reach them before
    // the renderer is added to the view.
    LoadState();
    Gadget::Initialize();
    AddRenderer(renderer_, style_, 0);
}

void SkeletonGadget::GenerateGui(GuiGenerator& generator)
{
    Gadget::GenerateGui(generator);

    generator.AddDroplist("Render Mode")
        ->AddItemsIndexed({"Octahedron", "Wired Octahedron", "Stickman"})
        ->SetLink(&style_->renderMode);
    generator.AddCheckbox("Show Joints")->SetLink(&style_->showJoints);
    generator.AddCheckbox("Enable Lighting")->SetLink(&style_->material.useLighting);
    generator.AddCheckbox("Show Basis")->SetLink(&style_->showBasis);
    generator.AddSeparator();

    const zolt::SkeletonAction* action = skeletonResource_->GetAction();
    gui::Droplist* posing = generator.AddDroplist("Posing Options");
    posing->AddItems({{"Rest Pose", REST_POSE}, {"Realtime", REALTIME}});
    // Without an action there is no sampler and ApplyAction does nothing, so the two choices that
    // depend on it are not offered.
    if (action) {
        posing->AddItem("Action Manual", ACTION_MANUAL);
        posing->AddItem("Action Auto", ACTION_AUTO);
    }
    // The callback ignores the droplist it is handed and reads posingOption_, so it relies on the
    // link having stored the new choice first.
    posing->SetLink(&posingOption_)->Subscribe([this](const gui::Droplist*) { OnPosingChanged(); });

    // The slider and automatic playback share animationTime_, so a switch from auto to manual
    // holds the pose that playback had reached.
    if (action) {
        generator.AddSlidingFloat("Animation Time")
            ->SetMinMax(0.0f, action->GetDuration())
            ->SetLink(&animationTime_)
            ->SetConditionFunc([this] { return posingOption_ == ACTION_MANUAL; })
            ->Subscribe([this](const gui::SlidingFloat*) { ApplyAction(); });
    }
}

void SkeletonGadget::Update(float seconds)
{
    // The resource gives no signal when the host replaces its pose, so it is fetched and redrawn
    // on every update.
    if (posingOption_ == REALTIME) {
        renderer_->SetPose(skeletonResource_->GetPose());
        DrawOnNextUpdate();
        return;
    }
    const zolt::SkeletonAction* action = skeletonResource_->GetAction();
    // The action is checked as well because the option may come from a stored state while this
    // skeleton has none. The rest pose and the manual option fall through without asking for a
    // redraw.
    if (posingOption_ == ACTION_AUTO && action) {
        animationTime_ = internal::AdvanceAnimationTime(animationTime_, seconds, action->GetDuration());
        ApplyAction();
        DrawOnNextUpdate();
    }
}

bool SkeletonGadget::FocusCamera(glm::vec3& target, glm::vec3& position) const
{
    // An action box without a finite pose is empty; the rest box stands in for it.
    const geom::TAabb<3, float>& actionBox = skeletonResource_->GetActionBoundingBox();
    // The manual option uses the box of the whole action too, so the framing does not depend on
    // where the slider stands.
    const bool showsAction = skeletonResource_->GetAction() &&
                             (posingOption_ == ACTION_AUTO || posingOption_ == ACTION_MANUAL) &&
                             glm::all(glm::lessThanEqual(actionBox.min, actionBox.max));
    const geom::TAabb<3, float>& box = showsAction ? actionBox : skeletonResource_->GetBoundingBox();
    // A straight chain or a flat figure has no extent on some axis and is framed all the same; only a
    // box without any extent (no bones) or a broken one has nothing to frame.
    if (!glm_ext::IsFinite(box.min) || !glm_ext::IsFinite(box.max) ||
        !glm::all(glm::lessThanEqual(box.min, box.max)) || !glm::any(glm::lessThan(box.min, box.max))) {
        return false;
    }
    return FrameSphere(SphereAroundBox(box.min, box.max), target, position);
}

// Reads in the exact order WriteToStream writes: base, style, version, time, option. A change to
// one needs the same change to the other.
bool SkeletonGadget::ReadFromStream(std::istream& stream)
{
    if (!Gadget::ReadFromStream(stream) || !style_->ReadFromStream(stream) ||
        !ReadStateVersion(stream, STATE_VERSION)) {
        return false;
    }
    // Read into locals first, so a stream that ends between the two fields leaves both members as
    // they were.
    float time = animationTime_;
    std::int32_t option = posingOption_;
    if (!nevo::internal::ReadField(stream, time) || !nevo::internal::ReadField(stream, option)) {
        return false;
    }
    if (!std::isfinite(time)) {
        ulog::Warn("Stored animation time of \"" + GetResourceId().ToString() + "\" is not a finite number; it starts at 0.",
                   "nevo::modules::SkeletonGadget::ReadFromStream");
        time = 0.0f;
    }
    animationTime_ = time;
    posingOption_ = option;
    // A restored rest pose or manual time is applied here at once; the other two options get their
    // pose from the next Update.
    OnPosingChanged();
    return true;
}

void SkeletonGadget::WriteToStream(std::ostream& stream) const
{
    Gadget::WriteToStream(stream);
    style_->WriteToStream(stream);
    WriteStateVersion(stream, STATE_VERSION);
    nevo::internal::WriteField(stream, animationTime_);
    nevo::internal::WriteField(stream, posingOption_);
}

void SkeletonGadget::OnPosingChanged()
{
    if (posingOption_ == REST_POSE) {
        renderer_->SetPose(skeletonResource_->GetRestPose());
        DrawOnNextUpdate();
    } else if (posingOption_ == ACTION_MANUAL) {
        // The action at the slider's time at once, also when the option comes from the state file.
        ApplyAction();
        DrawOnNextUpdate();
    }
}

void SkeletonGadget::ApplyAction()
{
    if (!actionSampler_) {
        return;
    }
    // The sampled pose starts from the resource's skeleton, which holds the rest pose.
    actionSampler_->AdjustPoseToTime(animationTime_, &actionPose_);
    renderer_->SetPose(actionPose_);
}

}  // namespace nevo::modules
