#include "ZOLT/src/Skeleton.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "Utils/Log.h"

namespace zolt {

namespace {

std::string NameTakenMessage(const std::string& name)
{
    return "Bone with name '" + name + "' already exists in skeleton";
}

std::string MissingParentMessage(const std::string& parent_name)
{
    return "Parent bone with specified name '" + parent_name + "' do not exist in skeleton";
}

// Makes room for one more element ahead of a change, so that the push_back completing the change cannot
// throw halfway through it. Grows geometrically like push_back itself.
template <typename T>
void ReserveOneMore(std::vector<T>& list)
{
    if (list.size() == list.capacity()) {
        list.reserve(std::max<std::size_t>(4, list.capacity() * 2));
    }
}

} // namespace

Skeleton::BaseProperty::~BaseProperty() = default;

Skeleton::Skeleton() : self_(std::make_shared<Skeleton*>(this))
{
    // Copies of the root transform carry the callback along; they must not reach a destroyed skeleton.
    root_transform_.change_callback_ = [self = std::weak_ptr<Skeleton*>(self_)] {
        if (const std::shared_ptr<Skeleton*> skeleton = self.lock()) {
            (*skeleton)->OnTransformChange();
        }
    };
}

Skeleton::Skeleton(const Skeleton& other) : Skeleton()
{
    MakeCloneOf(other);
}

Skeleton& Skeleton::operator=(const Skeleton& other)
{
    MakeCloneOf(other);
    return *this;
}

Skeleton::~Skeleton()
{
    Clear();
}

std::vector<Bone*> Skeleton::GetAllBones() const
{
    std::vector<Bone*> bones;
    bones.reserve(bones_.size());
    for (const auto& bone : bones_) {
        bones.push_back(bone.get());
    }
    return bones;
}

Bone* Skeleton::GetBone(unsigned int id) const
{
    return id < bones_.size() ? bones_[id].get() : nullptr;
}

Bone* Skeleton::GetBone(const std::string& name) const
{
    const auto it = bone_for_name_.find(name);
    return it == bone_for_name_.end() ? nullptr : it->second;
}

std::vector<Bone*> Skeleton::GetBones(const std::vector<std::string>& names) const
{
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    std::vector<Bone*> bones;
    for (const auto& bone : bones_) {
        if (wanted.count(bone->name_) != 0) {
            bones.push_back(bone.get());
        }
    }
    return bones;
}

std::vector<std::string> Skeleton::GetAllBoneCaptions() const
{
    std::vector<std::string> captions;
    captions.reserve(bones_.size());
    for (const auto& bone : bones_) {
        captions.push_back(bone->name_);
    }
    return captions;
}

SkeletonPose Skeleton::GetCurrentPose() const
{
    SkeletonPose pose;
    FillCurrentPose(pose);
    return pose;
}

void Skeleton::FillCurrentPose(SkeletonPose& pose) const
{
    // The values only: whatever callback the pose's root had goes, as when a fresh pose is assigned.
    Transform root;
    root.CopyValuesFrom(root_transform_);
    pose.root_transform = root;
    pose.bone_transforms.resize(bones_.size());
    for (std::size_t id = 0; id < bones_.size(); ++id) {
        pose.bone_transforms[id] = bones_[id]->transform_;
    }
}

SkeletonPose Skeleton::GetCurrentPose(const std::vector<std::string>& bone_names) const
{
    SkeletonPose pose;
    pose.root_transform.CopyValuesFrom(root_transform_);
    pose.bone_transforms.reserve(bone_names.size());
    for (const std::string& bone_cap : bone_names) {
        const Bone* bone = GetBone(bone_cap);
        // An unknown name keeps its place with a default transform, so later entries stay aligned.
        pose.bone_transforms.push_back(bone != nullptr ? bone->transform_ : BoneTransform());
    }
    return pose;
}

Skeleton::BaseProperty* Skeleton::GetProperty(const std::string& name) const
{
    const auto it = properties_.find(name);
    if (it == properties_.end()) {
        throw std::out_of_range("invalid unordered_map<K, T> key");
    }
    return it->second.get();
}

bool Skeleton::HasProperty(const std::string& name) const
{
    return properties_.count(name) != 0;
}

Bone* Skeleton::AddBone(const std::string& name, const std::string& parent_name, const BoneTransform& transform)
{
    if (bone_for_name_.count(name) != 0) {
        ulog::Fail(NameTakenMessage(name), "zolt::Skeleton::AddBone");
        return nullptr;
    }
    const auto parent = bone_for_name_.find(parent_name);
    if (parent == bone_for_name_.end()) {
        ulog::Fail(MissingParentMessage(parent_name), "zolt::Skeleton::AddBone");
        return nullptr;
    }
    ReserveOneMore(parent->second->children_);
    Bone* bone = CreateNewBone(name);
    bone->parent_ = parent->second;
    parent->second->children_.push_back(bone);
    bone->ResetBindposeTransform(transform);
    return bone;
}

Bone* Skeleton::AddBone(const std::string& name, const std::string& parent_name, const glm::vec3& tail)
{
    // Refuse before building: a transform aimed from a missing parent is never used.
    if (bone_for_name_.count(name) != 0 || bone_for_name_.count(parent_name) == 0) {
        return AddBone(name, parent_name, BoneTransform());
    }
    const Bone* parent = bone_for_name_.at(parent_name);
    return AddBone(name, parent_name, BoneTransform(tail, parent->global_tail_, 0.0f));
}

Bone* Skeleton::AddBoneToRoot(const std::string& name, const BoneTransform& transform)
{
    if (bone_for_name_.count(name) != 0) {
        ulog::Fail(NameTakenMessage(name), "zolt::Skeleton::AddBoneToRoot");
        return nullptr;
    }
    ReserveOneMore(root_bones_);
    Bone* bone = CreateNewBone(name);
    bone->ResetBindposeTransform(transform);
    root_bones_.push_back(bone);
    return bone;
}

Bone* Skeleton::AddBoneToRoot(const std::string& name, const glm::vec3& tail)
{
    if (bone_for_name_.count(name) != 0) {
        return AddBoneToRoot(name, BoneTransform());
    }
    return AddBoneToRoot(name, BoneTransform(tail, root_transform_.GetMat4(), 0.0f));
}

void Skeleton::Clear()
{
    root_bones_.clear();
    bone_for_name_.clear();
    bones_.clear();
    properties_.clear();
    bone_count_ = 0;
}

void Skeleton::RollBasis(const std::string& bone_name, float roll)
{
    Bone* bone = GetBone(bone_name);
    if (bone == nullptr) {
        return;
    }
    const glm::mat4 frame = bone->IsRoot() ? root_transform_.GetMat4() : bone->parent_->global_tail_;
    bone->ResetBindposeTransformRecursive(BoneTransform(bone->tail_, frame, roll));
}

void Skeleton::ApplyBoneLengths(const std::vector<float>& bone_lengths)
{
    const std::size_t count = std::min(bone_lengths.size(), bones_.size());
    for (std::size_t id = 0; id < bones_.size(); ++id) {
        Bone* bone = bones_[id].get();
        if (id < count) {
            bone->transform_.SetLength(bone_lengths[id]);
        }
        bone->UpdateTransformCache();
    }
}

void Skeleton::SortBySkeleton(const Skeleton& ref_skeleton)
{
    // Renumbering against a skeleton that does not match would lose or duplicate bones: check everything
    // before touching the lists.
    if (bone_count_ != ref_skeleton.bone_count_ || root_bones_.size() != ref_skeleton.root_bones_.size()) {
        return;
    }
    std::vector<std::uint32_t> old_ids;
    std::vector<Bone*> roots;
    old_ids.reserve(bones_.size());
    for (const auto& ref_bone : ref_skeleton.bones_) {
        Bone* bone = GetBone(ref_bone->name_);
        if (bone == nullptr || bone->IsRoot() != ref_bone->IsRoot()) {
            return;
        }
        old_ids.push_back(bone->id_);
        if (ref_bone->IsRoot()) {
            roots.push_back(bone);
        }
    }
    // Names are unique and the counts equal, so the old ids are a permutation: every bone moves once.
    std::vector<std::unique_ptr<Bone>> sorted(bones_.size());
    for (std::size_t i = 0; i < old_ids.size(); ++i) {
        sorted[i] = std::move(bones_[old_ids[i]]);
        sorted[i]->id_ = static_cast<std::uint32_t>(i);
    }
    bones_ = std::move(sorted);
    root_bones_ = std::move(roots);
}

void Skeleton::InterpolateTo(const Skeleton& target_skel, float t, Skeleton* out_skeleton) const
{
    if (out_skeleton == nullptr || bone_count_ != target_skel.bone_count_ ||
        bone_count_ != out_skeleton->bone_count_) {
        return;
    }
    for (const auto& bone : bones_) {
        if (target_skel.GetBone(bone->name_) == nullptr) {
            return;
        }
    }
    const SkeletonPose from = GetCurrentPose();
    const SkeletonPose to = target_skel.GetCurrentPose(GetAllBoneCaptions());
    SkeletonPose blended;
    from.InterpolateWith(to, t, &blended);
    out_skeleton->ApplyPose(blended, false);
}

void Skeleton::ApplyPose(const SkeletonPose& pose, bool keep_root)
{
    if (!keep_root) {
        root_transform_.CopyValuesFrom(pose.root_transform);
    }
    // A pose with fewer transforms than bones poses the bones it has; the others keep their transforms.
    const std::size_t posed = std::min(pose.bone_transforms.size(), bones_.size());
    for (std::size_t id = 0; id < bones_.size(); ++id) {
        Bone* bone = bones_[id].get();
        if (id < posed) {
            bone->transform_ = pose.bone_transforms[id];
        }
        bone->UpdateTransformCache();
    }
}

void Skeleton::ApplyBindpose()
{
    root_transform_.CopyValuesFrom(bind_root_transform_);
    for (const auto& bone : bones_) {
        bone->ApplyBindpose();
    }
}

void Skeleton::ApplyCurrentPoseAsBindpose()
{
    bind_root_transform_.CopyValuesFrom(root_transform_);
    for (const auto& bone : bones_) {
        bone->ApplyCurrentPoseAsBindpose();
    }
}

Bone* Skeleton::CreateNewBone(const std::string& name)
{
    // Everything that may throw comes before the bone is listed anywhere.
    ReserveOneMore(bones_);
    std::unique_ptr<Bone> bone = MakeBone(bone_count_, name);
    Bone* created = bone.get();
    bone_for_name_[name] = created;
    bones_.push_back(std::move(bone));
    ++bone_count_;
    return created;
}

Bone* Skeleton::CreateBoneClone(const Bone* source)
{
    if (bone_for_name_.count(source->name_) != 0) {
        ulog::Fail(NameTakenMessage(source->name_), "zolt::Skeleton::CreateBoneClone");
        return nullptr;
    }
    Bone* parent = nullptr;
    if (source->parent_ != nullptr) {
        parent = GetBone(source->parent_->name_);
        if (parent == nullptr) {
            ulog::Fail(MissingParentMessage(source->parent_->name_), "zolt::Skeleton::CreateBoneClone");
            return nullptr;
        }
    }
    ReserveOneMore(parent == nullptr ? root_bones_ : parent->children_);
    Bone* bone = CreateNewBone(source->name_);
    bone->parent_ = parent;
    if (parent == nullptr) {
        root_bones_.push_back(bone);
    } else {
        parent->children_.push_back(bone);
    }
    bone->transform_ = source->transform_;
    bone->bindpose_transform_ = source->bindpose_transform_;
    bone->properties_ = source->properties_;
    bone->UpdateTransformCache();
    return bone;
}

void Skeleton::MakeCloneOf(const Skeleton& other)
{
    if (&other == this) {
        return;
    }
    name_ = other.name_;
    root_transform_.CopyValuesFrom(other.root_transform_);
    bind_root_transform_.CopyValuesFrom(other.bind_root_transform_);
    Clear();
    CloneBones(other);
    for (const auto& [name, property] : other.properties_) {
        properties_[name] = property->Clone();
    }
}

void Skeleton::CloneBones(const Skeleton& other)
{
    // Each bone finds its parent's clone at the parent's id, and the names come already sorted, so that
    // neither needs a search: what CreateBoneClone gives for each bone in id order. Renumbering after
    // another skeleton may put a child before its parent; such a bone is kept too, with its caches
    // refreshed from the roots down instead of in id order.
    bool parents_first = true;
    for (const auto& bone : other.bones_) {
        parents_first = parents_first && (bone->parent_ == nullptr || bone->parent_->id_ < bone->id_);
    }
    bones_.reserve(other.bones_.size());
    for (const auto& source : other.bones_) {
        std::unique_ptr<Bone> bone = MakeBone(bone_count_, source->name_);
        bone->transform_ = source->transform_;
        bone->bindpose_transform_ = source->bindpose_transform_;
        bone->properties_ = source->properties_;
        bones_.push_back(std::move(bone));
        ++bone_count_;
    }
    for (const auto& bone : bones_) {
        const Bone* source_parent = other.bones_[bone->id_]->parent_;
        if (source_parent != nullptr) bone->parent_ = bones_[source_parent->id_].get();
        if (bone->parent_ == nullptr) {
            root_bones_.push_back(bone.get());
        } else {
            bone->parent_->children_.push_back(bone.get());
        }
        if (parents_first) bone->UpdateTransformCache();
    }
    if (!parents_first) OnTransformChange();
    for (const auto& [name, bone] : other.bone_for_name_) {
        bone_for_name_.emplace_hint(bone_for_name_.end(), name, bones_[bone->id_].get());
    }
}

std::unique_ptr<Bone> Skeleton::MakeBone(std::uint32_t id, std::string name)
{
    auto bone = std::unique_ptr<Bone>(new Bone(id, std::move(name)));
    bone->skeleton_ = this;
    return bone;
}

Skeleton::BoneBuild::BoneBuild(Skeleton& skeleton, std::size_t count) : skeleton_(skeleton)
{
    bones_.reserve(count);
    names_.reserve(count);
}

Bone& Skeleton::BoneBuild::Add(std::string_view name, std::uint32_t parent, const BoneTransform& transform)
{
    std::unique_ptr<Bone> bone = skeleton_.MakeBone(static_cast<std::uint32_t>(bones_.size()), std::string(name));
    Bone& made = *bone;
    if (parent != NO_PARENT) made.parent_ = bones_[parent].get();
    bones_.push_back(std::move(bone));
    (made.parent_ == nullptr ? root_bones_ : made.parent_->children_).push_back(&made);
    names_.emplace_back(name, &made);
    // The parent's caches are already fresh: it came first.
    made.ResetBindposeTransform(transform);
    return made;
}

void Skeleton::BoneBuild::Finish()
{
    // Sorted once, each name goes in at the end of the list, where no search is needed. A merge sort:
    // names numbered in order ("b0", "b1", ...) drive a quicksort to its slow fallback.
    std::stable_sort(names_.begin(), names_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::map<std::string, Bone*> names;
    for (const auto& [name, bone] : names_) {
        names.emplace_hint(names.end(), name, bone);
    }
    // Nothing below can fail: the skeleton takes the bones whole, and its former ones go with the build.
    skeleton_.bones_.swap(bones_);
    skeleton_.root_bones_.swap(root_bones_);
    skeleton_.bone_for_name_.swap(names);
    skeleton_.bone_count_ = static_cast<std::uint32_t>(skeleton_.bones_.size());
    // Each bone's bind pose is its transform already.
    skeleton_.bind_root_transform_.CopyValuesFrom(skeleton_.root_transform_);
}

void Skeleton::OnTransformChange()
{
    for (Bone* bone : root_bones_) {
        bone->UpdateTransformCacheRecursive();
    }
}

std::vector<geom::LineSegment3> ToLineSegments(const Skeleton& skeleton)
{
    std::vector<geom::LineSegment3> segments;
    segments.reserve(skeleton.GetBoneCount());
    for (const Bone* bone : skeleton.GetAllBones()) {
        segments.push_back(bone->ToLineSegment());
    }
    return segments;
}

std::vector<Skeleton> SplitIntoSingleBoneSkeletons(const Skeleton& skeleton)
{
    std::vector<Skeleton> result;
    result.reserve(skeleton.GetBoneCount());
    for (const Bone* bone : skeleton.GetAllBones()) {
        Skeleton single;
        single.root_transform_.SetPosition(bone->GetHead());
        Bone* copy = single.AddBoneToRoot(bone->GetName(), bone->GetTail());
        copy->SetProperty(Bone::HeadRadius, bone->GetProperty(Bone::HeadRadius));
        copy->SetProperty(Bone::TailRadius, bone->GetProperty(Bone::TailRadius));
        result.push_back(single);
    }
    return result;
}

geom::TAabb<3, float> GetAabb3(const Skeleton& skeleton)
{
    const glm::vec3 root = skeleton.root_transform_.GetPosition();
    geom::TAabb<3, float> box(root, root);
    for (const Bone* bone : skeleton.GetAllBones()) {
        box.Extend(bone->GetTail());
    }
    return box;
}

} // namespace zolt
