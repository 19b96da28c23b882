/*
 * Turns a node subtree into a skeleton whose bones run along their own +x, and animation channels
 * and mesh weights into data for those bones. The sets from UnevenlyScaledNodes and NamedJoints
 * are meant for AddBones, where they decide which bones may be turned towards their child and
 * which leaf nodes are bones. AddBones notes each turn it makes in BoneTurns, and
 * FillSkeletonAction needs those same turns, or its keys would lie in other frames than the bones'
 * rest transforms. Tracks and weights find their bones by name, so the skeleton must be complete
 * before either is filled.
 */
#include "ZOLT/src/io/assimp/internal/AssimpSkeletons.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "ZOLT/src/internal/ShortestArc.h"
#include "ZOLT/src/io/assimp/internal/AssimpConversions.h"
#include "ZOLT/src/io/assimp/internal/HeldMessages.h"

namespace ai_utils {

namespace {

// Key tracks: every key's time in seconds, its value converted by `convert`.
template <typename Key, typename Value, typename Convert>
void FillTrack(const Key* keys, unsigned int count, double ticks_per_second, zolt::Interpolator<Value>& track,
               Convert convert)
{
    if (keys == nullptr || count == 0) return;
    // Keys are appended, so the room asked for includes those the track already holds.
    track.keyframes.reserve(track.keyframes.size() + count);
    for (unsigned int i = 0; i < count; ++i) {
        // Key times are in ticks: tick 48 at 24 ticks per second becomes 2 seconds. The rate must
        // not be 0, which the AiAction constructor sees to.
        track.AddKeyframe(static_cast<float>(keys[i].mTime / ticks_per_second), convert(keys[i].mValue));
    }
}

// Equal scale on all three axes (within float noise), so that a rotation commutes with it.
bool IsUniform(const glm::vec3& scale)
{
    const float largest = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    // The tolerance grows with the scale: at 100 the axes may differ by 0.001, at 1 by 0.00001.
    // Signs count, so the mirroring scale (1, -1, 1) is not uniform.
    const float tolerance = 1e-5f * largest;
    return std::isfinite(largest) && std::abs(scale.y - scale.x) <= tolerance &&
           std::abs(scale.z - scale.x) <= tolerance;
}

// The first child that lies on the node's x axis, which the bone reaches along its own +x; null when
// none does.
const aiNode* ChildOnXAxis(const aiNode& node)
{
    for (unsigned int i = 0; node.mChildren != nullptr && i < node.mNumChildren; ++i) {
        const aiNode* child = node.mChildren[i];
        if (child == nullptr) continue;
        // Translation is the last column of Assimp's row-major matrix.
        const aiMatrix4x4& own = child->mTransformation;
        // Only y and z are tested, in the node's own units; how far along x the child lies becomes
        // the bone's length in GetBoneRest.
        if (std::abs(own.b4) < 0.001f && std::abs(own.c4) < 0.001f) return child;
    }
    return nullptr;
}

}  // namespace

bool IsSkeletonNode(const aiNode& node)
{
    // A node that carries meshes is taken as an object, not a joint, and so is a node whose
    // children are all missing or carry meshes themselves.
    if (node.mNumMeshes > 0 || node.mChildren == nullptr) return false;
    for (unsigned int i = 0; i < node.mNumChildren; ++i) {
        if (node.mChildren[i] != nullptr && node.mChildren[i]->mNumMeshes == 0) return true;
    }
    return false;
}

std::unordered_set<std::string> UnevenlyScaledNodes(const aiScene& scene)
{
    std::unordered_set<std::string> nodes;
    for (unsigned int a = 0; scene.mAnimations != nullptr && a < scene.mNumAnimations; ++a) {
        const aiAnimation* animation = scene.mAnimations[a];
        for (unsigned int c = 0; animation != nullptr && animation->mChannels != nullptr && c < animation->mNumChannels;
             ++c) {
            const aiNodeAnim* channel = animation->mChannels[c];
            if (channel == nullptr || channel->mScalingKeys == nullptr) continue;
            for (unsigned int k = 0; k < channel->mNumScalingKeys; ++k) {
                // AddBones puts a bone's turn between its rotation and its scale. That leaves the
                // bone's shape alone only while the scale commutes with rotations, so a single
                // uneven key bars the node from being turned.
                if (!IsUniform(ToGlm(channel->mScalingKeys[k].mValue))) {
                    nodes.insert(channel->mNodeName.C_Str());
                    break;
                }
            }
        }
    }
    return nodes;
}

glm::quat TurnOf(const BoneTurns& turns, const std::string& bone_name)
{
    const auto found = turns.find(bone_name);
    // The identity, w first. AddBones notes only bones it turned, so a name not found here means
    // an unturned frame.
    return found != turns.end() ? found->second : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
}

BoneRest GetBoneRest(const aiNode& node, bool may_turn)
{
    BoneRest rest;
    const aiNode* onAxis = ChildOnXAxis(node);
    // A bone with no child to reach for gets the length 1.
    rest.length = onAxis != nullptr ? onAxis->mTransformation.a4 : 1.0f;
    // A child on the x axis keeps the plain rule.
    if (!may_turn || onAxis != nullptr || node.mChildren == nullptr) return rest;
    const aiNode* aimed = nullptr;
    for (unsigned int i = 0; i < node.mNumChildren && aimed == nullptr; ++i) {
        const aiNode* child = node.mChildren[i];
        // Children carrying meshes do not become bones, so the bone is not aimed at them. The
        // first of the others decides, even where the node branches.
        if (child != nullptr && child->mNumMeshes == 0) aimed = child;
    }
    if (aimed == nullptr) return rest;
    const glm::vec3 offset(aimed->mTransformation.a4, aimed->mTransformation.b4, aimed->mTransformation.c4);
    const float distance = glm::length(offset);
    // Without a finite, positive distance there is no direction to aim in, and the bone keeps its
    // frame and the length 1.
    if (!(distance > 0.0f) || !std::isfinite(distance)) return rest;
    rest.length = distance;
    // A child at (0, 3, 4) gives the length 5 and a turn that takes +x to (0, 0.6, 0.8), so the
    // bone's tail lands on the child.
    rest.turn = zolt::internal::ShortestArc(glm::vec3(1.0f, 0.0f, 0.0f), offset / distance);
    rest.turned = true;
    return rest;
}

std::unordered_set<std::string> NamedJoints(const aiScene& scene)
{
    std::unordered_set<std::string> names;
    for (unsigned int m = 0; scene.mMeshes != nullptr && m < scene.mNumMeshes; ++m) {
        const aiMesh* mesh = scene.mMeshes[m];
        for (unsigned int b = 0; mesh != nullptr && mesh->mBones != nullptr && b < mesh->mNumBones; ++b) {
            if (mesh->mBones[b] != nullptr) names.insert(mesh->mBones[b]->mName.C_Str());
        }
    }
    // Channels count as well as bones, so an animated leaf that weighs no vertex is still known as
    // a joint.
    for (unsigned int a = 0; scene.mAnimations != nullptr && a < scene.mNumAnimations; ++a) {
        const aiAnimation* animation = scene.mAnimations[a];
        for (unsigned int c = 0; animation != nullptr && animation->mChannels != nullptr && c < animation->mNumChannels;
             ++c) {
            if (animation->mChannels[c] != nullptr) names.insert(animation->mChannels[c]->mNodeName.C_Str());
        }
    }
    return names;
}

void AddBones(const aiNode& node, bool is_root, float parent_length, const std::unordered_set<std::string>& unturnable,
              zolt::Skeleton& skeleton, BoneTurns& turns, const std::unordered_set<std::string>& named_joints)
{
    // What a node needs from its parent bone: the length and turn the parent was given, since the
    // child's transform is expressed from the parent's tail in the parent's turned frame.
    struct Pending {
        const aiNode* node;
        bool is_root;
        float parent_length;
        glm::quat parent_turn;
    };
    // Depth first with an explicit stack, a parent before its children, so bone ids follow the node order.
    std::vector<Pending> pending{{&node, is_root, parent_length, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)}};
    while (!pending.empty()) {
        const Pending current = pending.back();
        pending.pop_back();
        const aiNode& bone_node = *current.node;
        const bool leaf = bone_node.mChildren == nullptr || bone_node.mNumChildren == 0;
        // Skipping a node here skips its whole subtree, as its children are pushed only further
        // down. A leaf named by no bone or channel gives no bone of its own, but GetBoneRest has
        // already used it to aim and measure its parent.
        if (bone_node.mNumMeshes > 0 || (leaf && named_joints.count(bone_node.mName.C_Str()) == 0)) continue;

        zolt::BoneTransform transform;
        transform.Set(ToGlm(bone_node.mTransformation));
        // Both the rest scale and the animated scales must be uniform; the set covers only the
        // animated ones.
        const bool may_turn = unturnable.count(bone_node.mName.C_Str()) == 0 && IsUniform(transform.GetScaling());
        const BoneRest rest = GetBoneRest(bone_node, may_turn);
        // Into the parent's turned frame, and this bone's frame turned towards its tail.
        const glm::quat into_parent = glm::conjugate(current.parent_turn);
        // The parent's turn is undone on the left and the bone's own added on the right, so the
        // turns change the frames but not where the joints lie.
        transform.SetRotation(into_parent * transform.GetRotation() * rest.turn);
        transform.SetPosition(into_parent * transform.GetPosition());
        // Positions count from the parent's tail, not its head. Under a parent of length 5 turned
        // towards this node at (0, 3, 4), the line above gives (5, 0, 0) and this one (0, 0, 0).
        // Subtracting before turning would take the length off along the wrong axis.
        transform.SetPosition(transform.GetPosition() - glm::vec3(current.parent_length, 0.0f, 0.0f));
        transform.SetLength(rest.length);
        // The parent is looked up by name, which works because the walk adds a parent before its
        // children. The starting node goes to the root even if it has a parent in the file.
        const zolt::Bone* added =
            current.is_root || bone_node.mParent == nullptr
                ? skeleton.AddBoneToRoot(bone_node.mName.C_Str(), transform)
                : skeleton.AddBone(bone_node.mName.C_Str(), bone_node.mParent->mName.C_Str(), transform);
        // Noted only for a bone the skeleton accepted, so that keys are not turned for a frame
        // that was not.
        if (added != nullptr && rest.turned) turns[bone_node.mName.C_Str()] = rest.turn;
        for (unsigned int i = bone_node.mNumChildren; i > 0; --i) {
            const aiNode* child = bone_node.mChildren[i - 1];
            // The child gets this bone's own turn alone, not the product of its ancestors' turns,
            // because its transform is relative to this node only.
            if (child != nullptr) pending.push_back({child, false, transform.GetLength(), rest.turn});
        }
    }
}

AiAction::AiAction(const aiAnimation& animation)
{
    const double ticks = animation.mTicksPerSecond;
    // Times are divided by the rate and the rate becomes the action's float frame rate: both must stay finite.
    if (ticks > 0.0 && std::isfinite(static_cast<float>(ticks))) {
        ticks_per_second_ = ticks;
    } else {
        ReportWarning("Animation " + Quoted(animation.mName) + " has no usable ticks per second (" +
                          std::to_string(ticks) + "); " + std::to_string(DEFAULT_TICKS_PER_SECOND) +
                          " are assumed.",
                      "ai_utils::AiAction::AiAction");
    }
    for (unsigned int i = 0; animation.mChannels != nullptr && i < animation.mNumChannels; ++i) {
        const aiNodeAnim* channel = animation.mChannels[i];
        // The first channel of a node name is kept and later ones are ignored. The map holds
        // pointers into the animation, which must therefore outlive this object.
        if (channel != nullptr) channels_.emplace(channel->mNodeName.C_Str(), channel);
    }

    name_ = animation.mName.C_Str();
    std::vector<std::string> parts;
    std::string part;
    // The added '|' closes the last part. "Rig|Walk|Base" gives the skeleton "Rig" and the name
    // "Walk", and the third part is dropped; a plain "Walk" has one part and stays the name, tied
    // to no skeleton.
    for (const char c : name_ + "|") {
        if (c != '|') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(std::move(part));
            // A moved-from string has no guaranteed content, so it is emptied before the next part
            // begins.
            part.clear();
        }
    }
    if (parts.size() >= 2) {
        skeleton_name_ = parts[0];
        name_ = parts[1];
    }
}

bool AiAction::AppliesTo(const std::string& skeleton_name) const
{
    // An action whose name gave no skeleton fits whichever one is asked about.
    return skeleton_name_.empty() || skeleton_name_ == skeleton_name;
}

void AiAction::FillSkeletonAction(const zolt::Skeleton& skeleton, float import_scale, zolt::SkeletonAction& action,
                                  const BoneTurns& turns) const
{
    action.frame_rate = static_cast<float>(ticks_per_second_);
    action.name = name_;
    action.skeleton_name = skeleton.GetName();
    const double ticks = ticks_per_second_;
    const auto rotation = [](const aiQuaternion& value) { return ToGlm(value); };

    // A channel with the skeleton's own name moves the skeleton as a whole. Its positions take the
    // import scale here, while the bones' keys below keep the file's units, as their rest
    // positions do in AddBones.
    const auto root = channels_.find(skeleton.GetName());
    if (root != channels_.end()) {
        const aiNodeAnim& channel = *root->second;
        FillTrack(channel.mPositionKeys, channel.mNumPositionKeys, ticks, action.root_position,
                  [import_scale](const aiVector3D& value) { return ToGlm(value) * import_scale; });
        FillTrack(channel.mRotationKeys, channel.mNumRotationKeys, ticks, action.root_rotation, rotation);
    }

    for (const zolt::Bone* bone : skeleton.GetAllBones()) {
        const auto found = channels_.find(bone->GetName());
        if (found == channels_.end()) continue;
        const aiNodeAnim& channel = *found->second;
        // The entry is created only after a channel was found, so bones without keys get no empty
        // tracks.
        zolt::SkeletonAction::BoneChannels& tracks = action.bone_channels[bone->GetName()];
        const glm::vec3 offset(bone->GetParent() != nullptr ? bone->GetParent()->GetLength() : 0.0f, 0.0f, 0.0f);
        const glm::quat own_turn = TurnOf(turns, bone->GetName());
        const glm::quat parent_turn = bone->GetParent() != nullptr ? TurnOf(turns, bone->GetParent()->GetName())
                                                                   : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        // The keys move the node; the bone holds them in the turned frames, as its rest transform.
        const glm::quat into_parent = glm::conjugate(parent_turn);
        // The same steps in the same order as for the rest position in AddBones. Under a parent of
        // length 5 turned towards (0, 3, 4), a key at that place becomes (0, 0, 0), and one at (0,
        // 6, 8) becomes (10, 0, 0) - (5, 0, 0) = (5, 0, 0).
        FillTrack(channel.mPositionKeys, channel.mNumPositionKeys, ticks, tracks.position,
                  [offset, into_parent](const aiVector3D& value) { return into_parent * ToGlm(value) - offset; });
        FillTrack(channel.mRotationKeys, channel.mNumRotationKeys, ticks, tracks.rotation,
                  [into_parent, own_turn](const aiQuaternion& value) { return into_parent * ToGlm(value) * own_turn; });
        // Scales need no turning: a bone with an uneven scale was not turned in the first place.
        FillTrack(channel.mScalingKeys, channel.mNumScalingKeys, ticks, tracks.scale,
                  [](const aiVector3D& value) { return ToGlm(value); });
    }
}

void ImportSkinWeights(const aiMesh& mesh, const zolt::Skeleton& skeleton, std::vector<zolt::VertexSkinData>& skin)
{
    std::uint64_t skipped = 0;
    for (unsigned int b = 0; mesh.mBones != nullptr && b < mesh.mNumBones; ++b) {
        const aiBone* ai_bone = mesh.mBones[b];
        if (ai_bone == nullptr || ai_bone->mWeights == nullptr) continue;
        const zolt::Bone* bone = skeleton.GetBone(std::string(ai_bone->mName.C_Str()));
        // Bones the skeleton lacks are passed over without a report.
        if (bone == nullptr) continue;
        for (unsigned int w = 0; w < ai_bone->mNumWeights; ++w) {
            const aiVertexWeight& weight = ai_bone->mWeights[w];
            // `skin` must already have one entry per vertex; it is not grown here. Bad weights are
            // only counted, so that a broken mesh gives one message instead of thousands.
            if (weight.mVertexId >= skin.size()) {
                ++skipped;
                continue;
            }
            zolt::VertexSkinData& slots = skin[weight.mVertexId];
            for (int slot = 0; slot < 4; ++slot) {
                // A slot counts as free while its weight is practically 0, so the entries must
                // start out zeroed. Slots fill in the order of the mesh's bones, not by size: a
                // fifth bone finds no free slot and is left out, and the four kept weights are not
                // rescaled here.
                if (slots.weights[slot] <= FLT_EPSILON) {
                    slots.bone_ids[slot] = static_cast<int>(bone->GetId());
                    slots.weights[slot] = weight.mWeight;
                    break;
                }
            }
        }
    }
    if (skipped > 0) {
        ReportError("Object " + Quoted(mesh.mName) + " has " + std::to_string(skipped) +
                        " bone weights for vertices it does not hold. These weights have been ignored.",
                    "ai_utils::ImportSkinWeights");
    }
}

}  // namespace ai_utils
