#pragma once
// Shows a SkeletonResource in one view with a renderer of its own: bone drawing options and a posing
// option (rest pose, the host's pose, or the action at a chosen time or looping). Made by the resource.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>

#include <glm/glm.hpp>

#include "GEOM/Geometry.h"
#include "NEVO/Gadget.h"
#include "ZOLT/src/SkeletonActionSampler.h"
#include "ZOLT/src/SkeletonPose.h"

namespace nevo::draw {
class SkeletonRenderer;
struct SkeletonStyle;
}  // namespace nevo::draw

namespace nevo::modules {

class SkeletonResource;

class SkeletonGadget : public Gadget {
public:
    // Values stored in the state file and carried by the "Posing Options" items.
    enum PosingOption : std::int32_t {
        REST_POSE = 0,
        ACTION_MANUAL = 1,
        ACTION_AUTO = 2,
        REALTIME = 3,
    };

    // Builds the renderer from the resource's skeleton (context current).
    explicit SkeletonGadget(const SkeletonResource* resource);
    ~SkeletonGadget() override;

    void Initialize() override;
    void GenerateGui(GuiGenerator& generator) override;
    void Update(float seconds) override;
    // Frames the box of what is shown (the skeleton over its whole action while the action plays or is
    // held, else the rest box) from its centre plus the box's size; false for a box flat on any axis.
    bool FocusCamera(glm::vec3& target, glm::vec3& position) const override;

protected:
    // After the base level: the style, version 0, animation time, posing option.
    bool ReadFromStream(std::istream& stream) override;
    void WriteToStream(std::ostream& stream) const override;

private:
    // Runs when the posing option changes: the rest pose is shown at once, other options act later.
    void OnPosingChanged();
    // Poses the renderer with the action at the animation time; nothing without an action.
    void ApplyAction();

    std::int32_t posingOption_ = REST_POSE;
    float animationTime_ = 0.0f;
    const SkeletonResource* skeletonResource_;
    std::shared_ptr<draw::SkeletonRenderer> renderer_;
    std::shared_ptr<draw::SkeletonStyle> style_;
    // The resource's action matched to its skeleton once, and the last pose it gave, kept so that a played
    // action neither matches names nor allocates a pose every frame; null without an action.
    std::unique_ptr<zolt::SkeletonActionSampler> actionSampler_;
    zolt::SkeletonPose actionPose_;
};

}  // namespace nevo::modules
