#include "ZOLT/src/io/assimp/internal/ImportedSkeleton.h"

#include <cstring>
#include <utility>

#include "ZOLT/src/BoneTransform.h"

namespace ai_utils {

namespace {

template <typename T>
bool SameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

ImportedSkeleton::ImportedSkeleton() : built_(std::make_unique<zolt::Skeleton>()) {}

ImportedSkeleton::ImportedSkeleton(HeldSkeleton held) : held_(std::move(held)) {}

ImportedSkeleton::ImportedSkeleton(const ImportedSkeleton& other)
    : built_(other.built_ != nullptr ? std::make_unique<zolt::Skeleton>(*other.built_) : nullptr), held_(other.held_)
{
}

ImportedSkeleton& ImportedSkeleton::operator=(const ImportedSkeleton& other)
{
    if (this != &other) *this = ImportedSkeleton(other);
    return *this;
}

ImportedSkeleton::~ImportedSkeleton() = default;

std::string ImportedSkeleton::GetName() const { return built_ != nullptr ? built_->GetName() : held_.name; }

void ImportedSkeleton::CopyTo(zolt::Skeleton& out) const
{
    if (built_ != nullptr) {
        out = *built_;
        return;
    }
    // What assigning the skeleton that the record's steps build gives: its name and root, taken from a
    // skeleton without bones (the values alone, whatever `out` held), then its bones, bind pose the current one.
    zolt::Skeleton root;
    root.SetName(held_.name);
    root.root_transform_.Set(held_.root_matrix);
    // A root placed by its parts rather than by a matrix.
    if (!SameBits(held_.root_position, root.root_transform_.GetPosition()) ||
        !SameBits(held_.root_rotation, root.root_transform_.GetRotation()) ||
        !SameBits(held_.root_scale, root.root_transform_.GetScaling())) {
        root.root_transform_.SetPosition(held_.root_position);
        root.root_transform_.SetRotation(held_.root_rotation);
        root.root_transform_.SetScaling(held_.root_scale);
    }
    out = root;
    // The record's bones are sound (read in id order, parents first, names of their own): built at once.
    zolt::Skeleton::BoneBuild build(out, held_.bones.size());
    for (const HeldBone& held : held_.bones) {
        zolt::BoneTransform transform;
        transform.SetPosition(held.position);
        transform.SetRotation(held.rotation);
        transform.SetScaling(held.scale);
        transform.SetLength(held.length);
        zolt::Bone& bone = build.Add(held_.NameOf(held),
                                     held.parent == HeldBone::ROOT ? zolt::Skeleton::BoneBuild::NO_PARENT : held.parent,
                                     transform);
        if ((held.radii & HeldBone::HEAD_RADIUS) != 0) bone.SetProperty(zolt::Bone::HeadRadius, held.head_radius);
        if ((held.radii & HeldBone::TAIL_RADIUS) != 0) bone.SetProperty(zolt::Bone::TailRadius, held.tail_radius);
    }
    build.Finish();
}

}  // namespace ai_utils
