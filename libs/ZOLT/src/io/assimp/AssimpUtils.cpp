/*
 * Turns Assimp's meshes, node trees, materials and animations into the library's own containers,
 * which the caller passes in to be filled. The node walk pairs each valid mesh reference with a
 * world matrix, a matrix of that kind can then place points and normals, and faces and skin
 * weights keep Assimp's vertex indices, so they fit the points of the same mesh. Bones come from
 * node transforms, and animation channels find them again by name, so a skeleton has to be filled
 * before its actions and skin weights. Functions that meet bad indices skip the entry and log it
 * instead of stopping the import.
 */
#include "ZOLT/src/io/assimp/AssimpUtils.h"

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

#include "Utils/Log.h"
#include "ZOLT/src/io/FileTypes.h"

namespace ai_utils {

namespace {

std::string Quoted(const aiString& name) { return "\"" + std::string(name.C_Str()) + "\""; }

// Upper 3x3 part for normals: the inverse transpose, or the part itself when it cannot be inverted.
glm::mat3 NormalMatrix(const glm::mat4& transformation)
{
    // Normals have to stay perpendicular to the surface under uneven scaling. With a scale of (2,
    // 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), which is still perpendicular to the scaled
    // tangent (2, -1, 0); the plain matrix would give (2, 1, 0), which is not.
    const glm::mat3 linear(transformation);
    const float determinant = glm::determinant(linear);
    // A determinant below the smallest normal float would make the inverse overflow or divide by
    // zero. A uniform scale of 1e-13 already gets here, since its determinant is about 1e-39; the
    // plain matrix then still gives the right direction.
    if (!std::isfinite(determinant) || std::abs(determinant) < std::numeric_limits<float>::min()) return linear;
    return glm::transpose(glm::inverse(linear));
}

glm::vec3 UnitOrZero(const glm::vec3& vector)
{
    const float length = glm::length(vector);
    // Written as a negation so that a NaN length also ends here. Zero, NaN and infinite lengths
    // give the zero vector, so the division below cannot spread NaN into the cloud.
    if (!(length > 0.0f) || !std::isfinite(length)) return glm::vec3(0.0f);
    return vector / length;
}

// Key tracks: every key's time in seconds, its value converted by `convert`.
template <typename Key, typename Value, typename Convert>
void FillTrack(const Key* keys, unsigned int count, double ticks_per_second, zolt::Interpolator<Value>& track,
               Convert convert)
{
    if (keys == nullptr || count == 0) return;
    // Keys are appended to whatever the track already holds, so the room reserved counts both.
    track.keyframes.reserve(track.keyframes.size() + count);
    for (unsigned int i = 0; i < count; ++i) {
        // The rate has to be positive and finite, which the AiAction constructor sees to. A key at
        // tick 50 with a rate of 25 lands at 2 seconds.
        track.AddKeyframe(static_cast<float>(keys[i].mTime / ticks_per_second), convert(keys[i].mValue));
    }
}

}  // namespace

// The translation, which Assimp keeps in a4, b4 and c4, ends up in the last glm column, so the
// result multiplies column vectors from the left.
glm::mat4 ToGlm(const aiMatrix4x4& matrix)
{
    // glm is column-major: column c holds row c of Assimp's storage transposed.
    return glm::mat4(matrix.a1, matrix.b1, matrix.c1, matrix.d1,  //
                     matrix.a2, matrix.b2, matrix.c2, matrix.d2,  //
                     matrix.a3, matrix.b3, matrix.c3, matrix.d3,  //
                     matrix.a4, matrix.b4, matrix.c4, matrix.d4);
}

// The glm constructor takes w first, so the components are passed by name rather than in memory
// order.
glm::quat ToGlm(const aiQuaternion& rotation) { return glm::quat(rotation.w, rotation.x, rotation.y, rotation.z); }

glm::vec3 ToGlm(const aiVector3D& vector) { return glm::vec3(vector.x, vector.y, vector.z); }

void CollectMeshNodes(const aiNode* root, unsigned int mesh_count, std::vector<MeshNode>& mesh_nodes)
{
    if (root == nullptr) return;
    // An explicit stack: node trees from files may be deeper than the call stack allows.
    std::vector<std::pair<const aiNode*, glm::mat4>> pending{{root, glm::mat4(1.0f)}};
    while (!pending.empty()) {
        // Copied, not referenced: the pop below destroys the entry, and adding children may move
        // the whole stack.
        const auto [node, parent_world] = pending.back();
        pending.pop_back();
        // The parent's matrix stands on the left, so a vertex goes through the node's own
        // transform first and then through those of its ancestors.
        const glm::mat4 world = parent_world * ToGlm(node->mTransformation);
        for (unsigned int i = 0; node->mMeshes != nullptr && i < node->mNumMeshes; ++i) {
            const unsigned int mesh_index = node->mMeshes[i];
            if (mesh_index >= mesh_count) {
                ulog::Fail("Node " + Quoted(node->mName) + " names mesh " + std::to_string(mesh_index) +
                               ", but the scene holds " + std::to_string(mesh_count) + " meshes.",
                           "ai_utils::CollectMeshNodes");
                continue;
            }
            mesh_nodes.push_back({node, mesh_index, world});
        }
        if (node->mChildren == nullptr) continue;
        // Pushed last to first, so that the first child is popped next and the result follows the
        // order of the file. With children A and B, A and its whole subtree come out before B.
        for (unsigned int i = node->mNumChildren; i > 0; --i) {
            if (node->mChildren[i - 1] != nullptr) pending.emplace_back(node->mChildren[i - 1], world);
        }
    }
}

bool HasSurfaceFaces(const aiMesh& mesh)
{
    if (mesh.mFaces == nullptr || mesh.mNumFaces == 0) return false;
    if (mesh.mPrimitiveTypes != 0) {
        // One matching bit is enough, so a mesh that mixes triangles with lines counts as a
        // surface.
        return (mesh.mPrimitiveTypes & (aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON)) != 0;
    }
    for (unsigned int i = 0; i < mesh.mNumFaces; ++i) {
        if (mesh.mFaces[i].mIndices != nullptr && mesh.mFaces[i].mNumIndices >= 3) return true;
    }
    return false;
}

void ImportPoints(const aiMesh& mesh, const glm::mat4& transformation, zolt::PointCloud& cloud)
{
    // Returns before the cloud is touched, so a mesh without positions leaves its earlier contents
    // in place.
    if (mesh.mVertices == nullptr || mesh.mNumVertices == 0) {
        ulog::Fail("Object " + Quoted(mesh.mName) + " has no vertex position data.", "ai_utils::ImportPoints");
        return;
    }
    const std::uint32_t count = mesh.mNumVertices;
    // One point per Assimp vertex in the same order, with none merged or dropped. The indices kept
    // by ImportMesh and the vertex ids read by ImportSkinWeights rely on this.
    cloud.Resize(count);
    glm::vec3* positions = cloud.GetPositions();
    for (std::uint32_t i = 0; i < count; ++i) {
        // The w of 1 lets the translation take effect. The resulting w is dropped without a
        // division, so the transformation has to be affine.
        positions[i] = glm::vec3(transformation * glm::vec4(ToGlm(mesh.mVertices[i]), 1.0f));
    }
    if (mesh.mNormals != nullptr) {
        cloud.AddNormals();
        glm::vec3* normals = cloud.GetNormals();
        // A unit scale or a scaled node would otherwise shorten or skew the normals.
        const glm::mat3 normal_matrix = NormalMatrix(transformation);
        // The normal matrix changes lengths even for a plain unit scale, so each normal is brought
        // back to unit length. One without a usable direction becomes zero.
        for (std::uint32_t i = 0; i < count; ++i) normals[i] = UnitOrZero(normal_matrix * ToGlm(mesh.mNormals[i]));
    }
    if (mesh.mColors[0] != nullptr) {
        cloud.AddProperty(zolt::PointCloud::COLORS, zolt::DataType::Color3f);
        auto* colors = cloud.GetPropertyData<zolt::Color3f>(zolt::PointCloud::COLORS);
        for (std::uint32_t i = 0; i < count; ++i) {
            const aiColor4D& color = mesh.mColors[0][i];
            // Alpha is dropped, because the cloud's colour property has three channels.
            colors[i] = zolt::Color3f(color.r, color.g, color.b);
        }
    }
    if (mesh.mTextureCoords[0] == nullptr) return;
    if (mesh.GetNumUVChannels() > 1) {
        ulog::Warn("Object " + Quoted(mesh.mName) + " has more then one uv channels - only first is imported.",
                   "ai_utils::ImportPoints");
    }
    cloud.AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
    auto* uvs = cloud.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS);
    for (std::uint32_t i = 0; i < count; ++i) {
        uvs[i] = glm::vec2(mesh.mTextureCoords[0][i].x, mesh.mTextureCoords[0][i].y);
    }
}

void ImportMesh(const aiMesh& mesh, zolt::Triangulation& triangulation)
{
    // Leaves before the clear below, so a mesh without faces keeps what the triangulation held
    // before.
    if (mesh.mFaces == nullptr || mesh.mNumFaces == 0) {
        ulog::Fail("Object " + Quoted(mesh.mName) + " has no face indices.", "ai_utils::ImportMesh");
        return;
    }
    std::vector<glm::uvec3>& faces = triangulation.GetFaces();
    faces.clear();
    faces.reserve(mesh.mNumFaces);
    std::uint64_t degenerate = 0;
    std::uint64_t out_of_range = 0;
    for (unsigned int i = 0; i < mesh.mNumFaces; ++i) {
        const aiFace& face = mesh.mFaces[i];
        if (face.mIndices == nullptr || face.mNumIndices < 3) continue;
        // Only the first three indices are read, so a mesh has to arrive triangulated for its
        // whole surface to be kept.
        const glm::uvec3 triangle(face.mIndices[0], face.mIndices[1], face.mIndices[2]);
        // The range is tested before duplicates, so a face counts once. In a mesh of 5 vertices
        // the face (9, 9, 1) is reported as out of range, not as degenerate.
        if (triangle.x >= mesh.mNumVertices || triangle.y >= mesh.mNumVertices || triangle.z >= mesh.mNumVertices) {
            ++out_of_range;
        } else if (triangle.y == triangle.x || triangle.z == triangle.x || triangle.z == triangle.y) {
            ++degenerate;
        } else {
            faces.push_back(triangle);
        }
    }
    faces.shrink_to_fit();
    if (degenerate > 0) {
        ulog::Warn("Object " + Quoted(mesh.mName) + " has " + std::to_string(degenerate) +
                       " degenerated faces. These faces have been removed.",
                   "ai_utils::ImportMesh");
    }
    if (out_of_range > 0) {
        ulog::Fail("Object " + Quoted(mesh.mName) + " has " + std::to_string(out_of_range) +
                       " faces naming vertices it does not hold. These faces have been removed.",
                   "ai_utils::ImportMesh");
    }
}

std::string ResolveTexturePath(const std::string& directory, const std::string& texture_path)
{
    namespace fs = std::filesystem;
    // "*n" names a texture embedded in the file, not a file.
    if (texture_path.empty() || texture_path.front() == '*') return {};
    const std::string candidate = directory + "/" + texture_path;
    if (!file_types::FileExists(candidate)) return {};
    std::error_code error;
    // Both paths are made canonical, which resolves symbolic links and ".." parts, so the
    // comparison below sees where the file really lies. A failure on either side gives the empty
    // string.
    const fs::path folder = fs::canonical(fs::path(directory), error);
    if (error) return {};
    const fs::path file = fs::canonical(fs::path(candidate), error);
    if (error) return {};
    const fs::path relative = file.lexically_relative(folder);
    // Path components are compared, not text. For the folder /m/a the file /m/ab/x.png gives
    // ../ab/x.png and is refused, though its text starts with /m/a. An empty relative path means
    // the two have no common root.
    const bool inside = fs::path(texture_path).is_relative() && !relative.empty() && *relative.begin() != "..";
    if (!inside) {
        ulog::Warn("Texture file '" + texture_path + "' lies outside the folder of the model and is not used.",
                   "ai_utils::ImportMaterial");
        return {};
    }
    // The joined path is returned rather than the canonical one, so it keeps the form of the
    // caller's directory.
    return candidate;
}

void ImportMaterial(const aiMaterial& material, const std::string& directory, zolt::MaterialModel& model)
{
    static const std::pair<zolt::MaterialTextures, aiTextureType> texture_types[] = {
        {zolt::MaterialTextures::Diffuse, aiTextureType_DIFFUSE},
        {zolt::MaterialTextures::NormalMap, aiTextureType_NORMALS},
        {zolt::MaterialTextures::DisplacementMap, aiTextureType_DISPLACEMENT},
    };
    for (const auto& [slot, type] : texture_types) {
        std::string file;
        aiString path;
        if (material.GetTextureCount(type) > 0 && material.GetTexture(type, 0, &path) == AI_SUCCESS) {
            file = ResolveTexturePath(directory, path.C_Str());
        }
        // Set even when no texture was found: the empty string then replaces whatever file the
        // slot held. Colours and shininess differ, as a missing key leaves the model's value
        // alone.
        model.SetTextureFile(slot, file);
    }

    struct ColorKey {
        zolt::MaterialColors slot;
        const char* key;
    };
    static const ColorKey color_types[] = {
        {zolt::MaterialColors::Ambient, "$clr.ambient"},
        {zolt::MaterialColors::Diffuse, "$clr.diffuse"},
        {zolt::MaterialColors::Specular, "$clr.specular"},
    };
    for (const ColorKey& entry : color_types) {
        aiColor4D color;
        if (material.Get(entry.key, 0, 0, color) == AI_SUCCESS) {
            model.SetMaterialColor(entry.slot, zolt::Color4b(zolt::Color4f(color.r, color.g, color.b, color.a)));
        }
    }

    float shininess = 0.0f;
    if (material.Get("$mat.shininess", 0, 0, shininess) == AI_SUCCESS) {
        // Negative or non-finite values from a file would wrap around in the unsigned field.
        const float clamped = std::isfinite(shininess) ? std::max(shininess, 0.0f) : 0.0f;
        // The largest 32-bit value, 4294967295, rounds up to 4294967296 as a float. Comparing with
        // >= therefore keeps that number out of the cast, where it would not fit; the next smaller
        // float, 4294967040, does. Fractions are cut, so 12.7 becomes 12.
        const float limit = static_cast<float>(std::numeric_limits<std::uint32_t>::max());
        model.SetMaterialShininess(clamped >= limit ? std::numeric_limits<std::uint32_t>::max()
                                                    : static_cast<std::uint32_t>(clamped));
    }
}

bool IsSkeletonNode(const aiNode& node)
{
    // A null child array also covers leaves, so the loop below can index it freely.
    if (node.mNumMeshes > 0 || node.mChildren == nullptr) return false;
    for (unsigned int i = 0; i < node.mNumChildren; ++i) {
        if (node.mChildren[i] != nullptr && node.mChildren[i]->mNumMeshes == 0) return true;
    }
    return false;
}

float GetBoneLength(const aiNode& node)
{
    for (unsigned int i = 0; node.mChildren != nullptr && i < node.mNumChildren; ++i) {
        if (node.mChildren[i] == nullptr) continue;
        const aiMatrix4x4& own = node.mChildren[i]->mTransformation;
        // Translation is the last column of Assimp's row-major matrix.
        if (std::abs(own.b4) < 0.001f && std::abs(own.c4) < 0.001f) return own.a4;
    }
    return 1.0f;
}

void AddBones(const aiNode& node, bool is_root, float parent_length, zolt::Skeleton& skeleton)
{
    struct Pending {
        const aiNode* node;
        bool is_root;
        float parent_length;
    };
    // Depth first with an explicit stack, a parent before its children, so bone ids follow the node order.
    std::vector<Pending> pending{{&node, is_root, parent_length}};
    while (!pending.empty()) {
        const Pending current = pending.back();
        pending.pop_back();
        const aiNode& bone_node = *current.node;
        if (bone_node.mNumMeshes > 0 || bone_node.mChildren == nullptr || bone_node.mNumChildren == 0) continue;

        zolt::BoneTransform transform;
        transform.Set(ToGlm(bone_node.mTransformation));
        // Positions are stored relative to the parent's tip, not its origin: under a parent of
        // length 2, a child at x = 2 gets x = 0. FillSkeletonAction takes the same offset off its
        // position keys, so the two have to change together.
        transform.SetPosition(transform.GetPosition() - glm::vec3(current.parent_length, 0.0f, 0.0f));
        // Has to be set before the children are pushed below, as they receive this length as their
        // parent's.
        transform.SetLength(GetBoneLength(bone_node));
        if (current.is_root || bone_node.mParent == nullptr) {
            skeleton.AddBoneToRoot(bone_node.mName.C_Str(), transform);
        } else {
            // The parent is named, not pointed to, so it must already be in the skeleton. That
            // holds because children are pushed only after their parent has been added.
            skeleton.AddBone(bone_node.mName.C_Str(), bone_node.mParent->mName.C_Str(), transform);
        }
        for (unsigned int i = bone_node.mNumChildren; i > 0; --i) {
            const aiNode* child = bone_node.mChildren[i - 1];
            if (child != nullptr) pending.push_back({child, false, transform.GetLength()});
        }
    }
}

AiAction::AiAction(const aiAnimation& animation) : animation_(&animation)
{
    const double ticks = animation.mTicksPerSecond;
    // Times are divided by the rate and the rate becomes the action's float frame rate: both must stay finite.
    if (ticks > 0.0 && std::isfinite(static_cast<float>(ticks))) {
        ticks_per_second_ = ticks;
    } else {
        ulog::Warn("Animation " + Quoted(animation.mName) + " has no usable ticks per second (" +
                       std::to_string(ticks) + "); " + std::to_string(DEFAULT_TICKS_PER_SECOND) +
                       " are assumed.",
                   "ai_utils::AiAction::AiAction");
    }
    for (unsigned int i = 0; animation.mChannels != nullptr && i < animation.mNumChannels; ++i) {
        const aiNodeAnim* channel = animation.mChannels[i];
        // Only pointers into the animation are kept, so the Assimp scene has to outlive this
        // object. For a repeated node name, emplace leaves the earlier entry in place.
        if (channel != nullptr) channels_.emplace(channel->mNodeName.C_Str(), channel);
    }

    name_ = animation.mName.C_Str();
    std::vector<std::string> parts;
    std::string part;
    // The added bar flushes the last part. Empty parts are skipped, so "Rig||Walk" splits like
    // "Rig|Walk", while "|Walk" has a single part and stays whole as the action name. Parts after
    // the second are ignored.
    for (const char c : name_ + "|") {
        if (c != '|') {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(std::move(part));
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
    return skeleton_name_.empty() || skeleton_name_ == skeleton_name;
}

void AiAction::FillSkeletonAction(const zolt::Skeleton& skeleton, float import_scale, zolt::SkeletonAction& action) const
{
    // Keys are stored in seconds, and the rate is kept beside them, so time multiplied by frame
    // rate gives back the original tick.
    action.frame_rate = static_cast<float>(ticks_per_second_);
    action.name = name_;
    action.skeleton_name = skeleton.GetName();
    const double ticks = ticks_per_second_;
    const auto rotation = [](const aiQuaternion& value) { return ToGlm(value); };

    const auto root = channels_.find(skeleton.GetName());
    if (root != channels_.end()) {
        const aiNodeAnim& channel = *root->second;
        // The import scale is applied to root positions here, while the bone positions below stay
        // in the file's units, like the bone transforms made by AddBones.
        FillTrack(channel.mPositionKeys, channel.mNumPositionKeys, ticks, action.root_position,
                  [import_scale](const aiVector3D& value) { return ToGlm(value) * import_scale; });
        FillTrack(channel.mRotationKeys, channel.mNumRotationKeys, ticks, action.root_rotation, rotation);
    }

    for (const zolt::Bone* bone : skeleton.GetAllBones()) {
        const auto found = channels_.find(bone->GetName());
        if (found == channels_.end()) continue;
        const aiNodeAnim& channel = *found->second;
        // The lookup creates the entry, so bones without a channel, skipped above, get none in the
        // action.
        zolt::SkeletonAction::BoneChannels& tracks = action.bone_channels[bone->GetName()];
        // The parent's length along x, which AddBones also subtracted from the rest position. With
        // a parent of length 2, a key at x = 2.5 is stored as 0.5.
        const glm::vec3 offset(bone->GetParent() != nullptr ? bone->GetParent()->GetLength() : 0.0f, 0.0f, 0.0f);
        FillTrack(channel.mPositionKeys, channel.mNumPositionKeys, ticks, tracks.position,
                  [offset](const aiVector3D& value) { return ToGlm(value) - offset; });
        FillTrack(channel.mRotationKeys, channel.mNumRotationKeys, ticks, tracks.rotation, rotation);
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
        // Bones the skeleton does not know are passed over without a message, and their weights
        // are not shared out among the others.
        if (bone == nullptr) continue;
        for (unsigned int w = 0; w < ai_bone->mNumWeights; ++w) {
            const aiVertexWeight& weight = ai_bone->mWeights[w];
            if (weight.mVertexId >= skin.size()) {
                ++skipped;
                continue;
            }
            zolt::VertexSkinData& slots = skin[weight.mVertexId];
            for (int slot = 0; slot < 4; ++slot) {
                // A slot counts as free while its weight is practically zero, so skin has to start
                // with zero weights. A zero weight written here leaves its slot free for the next
                // bone. Slots fill in the order of the mesh's bones, not by size, so with five
                // weights the last one met is lost even if it is the largest.
                if (slots.weights[slot] <= FLT_EPSILON) {
                    slots.bone_ids[slot] = static_cast<int>(bone->GetId());
                    slots.weights[slot] = weight.mWeight;
                    break;
                }
            }
        }
    }
    if (skipped > 0) {
        ulog::Fail("Object " + Quoted(mesh.mName) + " has " + std::to_string(skipped) +
                       " bone weights for vertices it does not hold. These weights have been ignored.",
                   "ai_utils::ImportSkinWeights");
    }
}

}  // namespace ai_utils
