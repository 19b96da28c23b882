#pragma once
// An action one import made: built already by an import in this process, or held in flat arrays as a
// worker's import record gave it and built only when handed out. Kept in ai_utils::ImportedParts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZOLT/src/SkeletonAction.h"

namespace ai_utils {

// The tracks of one bone as a record gives them: each track with keys by its place in the action's list of
// such tracks of its kind, NO_KEYS for one without; its name in the action's name store.
struct HeldChannel {
    std::uint64_t name_offset = 0;
    std::uint32_t name_size = 0;
    std::uint32_t rotation = NO_KEYS;
    std::uint32_t position = NO_KEYS;
    std::uint32_t scale = NO_KEYS;
    std::uint32_t length = NO_KEYS;

    static constexpr std::uint32_t NO_KEYS = 0xFFFFFFFFu;
};

// An action as a record gives it: its channels in the record's order, names of their own.
struct HeldAction {
    std::string name;
    std::string skeleton_name;
    float frame_rate = zolt::SkeletonAction::DEFAULT_FRAME_RATE;
    zolt::Interpolator<glm::quat> root_rotation;
    zolt::Interpolator<glm::vec3> root_position;
    std::vector<HeldChannel> channels;
    // Every channel's name, one after the other.
    std::string names;
    // The channels' tracks that have keys.
    std::vector<zolt::Interpolator<glm::quat>> rotations;
    std::vector<zolt::Interpolator<glm::vec3>> positions;
    std::vector<zolt::Interpolator<glm::vec3>> scales;
    std::vector<zolt::Interpolator<float>> lengths;
};

class ImportedAction {
public:
    explicit ImportedAction(zolt::SkeletonAction built);
    explicit ImportedAction(HeldAction held);
    // Copies are deep, as copies of an action are.
    ImportedAction(const ImportedAction& other);
    ImportedAction& operator=(const ImportedAction& other);
    ImportedAction(ImportedAction&&) noexcept = default;
    ImportedAction& operator=(ImportedAction&&) noexcept = default;
    ~ImportedAction();

    const std::string& GetName() const { return built_ != nullptr ? built_->name : held_.name; }
    const std::string& GetSkeletonName() const { return built_ != nullptr ? built_->skeleton_name : held_.skeleton_name; }
    // The action an import in this process made; null for one held from a record.
    const zolt::SkeletonAction* Built() const { return built_.get(); }
    // Makes `out` this action, as an assignment of the built one would, in time linear in its keys and its
    // channels (given in name order, as a record writes them).
    void CopyTo(zolt::SkeletonAction& out) const;

private:
    std::unique_ptr<zolt::SkeletonAction> built_;
    HeldAction held_;
};

}  // namespace ai_utils
