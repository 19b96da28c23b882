/*
 * Holds an action either as a finished object in built_ or as flat arrays in held_, and copies it
 * out the same way for both. A non-null built_ decides which form applies. CopyTo rebuilds the
 * bone channels from held_, with TakeTrack looking up each track by its index.
 */
#include "ZOLT/src/io/assimp/internal/ImportedAction.h"

#include <utility>

namespace ai_utils {

namespace {

template <typename Value>
void TakeTrack(const std::vector<zolt::Interpolator<Value>>& tracks, std::uint32_t held, zolt::Interpolator<Value>& track)
{
    // Without keys the track stays as BoneChannels made it.
    if (held != HeldChannel::NO_KEYS) track = tracks[held];
}

}  // namespace

ImportedAction::ImportedAction(zolt::SkeletonAction built)
    : built_(std::make_unique<zolt::SkeletonAction>(std::move(built)))
{
}

ImportedAction::ImportedAction(HeldAction held) : held_(std::move(held)) {}

ImportedAction::ImportedAction(const ImportedAction& other)
    : built_(other.built_ != nullptr ? std::make_unique<zolt::SkeletonAction>(*other.built_) : nullptr),
      held_(other.held_)
{
}

ImportedAction& ImportedAction::operator=(const ImportedAction& other)
{
    // The copy is completed in a temporary and then moved in, so a copy that throws leaves this
    // action unchanged.
    if (this != &other) *this = ImportedAction(other);
    return *this;
}

ImportedAction::~ImportedAction() = default;

void ImportedAction::CopyTo(zolt::SkeletonAction& out) const
{
    if (built_ != nullptr) {
        out = *built_;
        return;
    }
    out.name = held_.name;
    out.skeleton_name = held_.skeleton_name;
    out.frame_rate = held_.frame_rate;
    out.root_rotation = held_.root_rotation;
    out.root_position = held_.root_position;
    // `out` may hold another action's bones, which must not remain among the new ones.
    out.bone_channels.clear();
    for (const HeldChannel& held : held_.channels) {
        // Names in order go in at the end without a search.
        const auto channels = out.bone_channels.emplace_hint(
            out.bone_channels.end(), held_.names.substr(held.name_offset, held.name_size),
            zolt::SkeletonAction::BoneChannels());
        TakeTrack(held_.rotations, held.rotation, channels->second.rotation);
        TakeTrack(held_.positions, held.position, channels->second.position);
        TakeTrack(held_.scales, held.scale, channels->second.scale);
        TakeTrack(held_.lengths, held.length, channels->second.length);
    }
}

}  // namespace ai_utils
