/*
 * Flattens a node tree into a list of placed meshes and turns each mesh into points and triangles.
 * World transforms are handed down the walk, and points and normals then go through the
 * transformation the caller chose. For a skinned mesh, PlaceSkinnedVertices afterwards overwrites
 * the weighted vertices with their bone blend, so ImportPoints must have filled the cloud first.
 * The bone worlds gathered once per scene serve both that blend and PlacedInsideOut, whose answer
 * is meant for the `reversed` flag of the triangle functions.
 */
#include "ZOLT/src/io/assimp/internal/AssimpMeshes.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "ZOLT/src/io/assimp/internal/AssimpConversions.h"
#include "ZOLT/src/io/internal/FreshMemory.h"
#include "ZOLT/src/io/assimp/internal/HeldMessages.h"
#include "ZOLT/src/io/assimp/internal/WorkBeside.h"

namespace ai_utils {

namespace {

// Upper 3x3 part for normals: the inverse transpose, or the part itself when it cannot be inverted.
glm::mat3 NormalMatrix(const glm::mat4& transformation)
{
    const glm::mat3 linear(transformation);
    const float determinant = glm::determinant(linear);
    // A flattening scale such as (1, 1, 0) has determinant 0, and inverting it would put
    // infinities or NaN into the normals. A uniform scale of 1e-13 lands here too (its
    // determinant, 1e-39, is below the smallest normal float), which does no harm, as UnitOrZero
    // removes the length afterwards.
    if (!std::isfinite(determinant) || std::abs(determinant) < std::numeric_limits<float>::min()) return linear;
    // With scale (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the
    // scaled tangent (2, -1, 0). The plain matrix would give (2, 1, 0), which is not.
    return glm::transpose(glm::inverse(linear));
}

// Clouds of at least this many points have their colours and uvs filled on a thread of their own while
// their positions and normals are.
constexpr std::uint32_t POINTS_FILLED_BESIDE = 1u << 16;

glm::vec3 UnitOrZero(const glm::vec3& vector)
{
    const float length = glm::length(vector);
    // Written as a negation so that a NaN length fails it too; dividing by such a length would
    // spread NaN.
    if (!(length > 0.0f) || !std::isfinite(length)) return glm::vec3(0.0f);
    return vector / length;
}

}  // namespace

void CollectMeshNodes(const aiNode* root, unsigned int mesh_count, std::vector<MeshNode>& mesh_nodes)
{
    if (root == nullptr) return;
    // An explicit stack: node trees from files may be deeper than the call stack allows.
    std::vector<std::pair<const aiNode*, glm::mat4>> pending{{root, glm::mat4(1.0f)}};
    while (!pending.empty()) {
        // A copy, not a reference: the entry is popped next, and pushing the children may move the
        // vector's storage.
        const auto [node, parent_world] = pending.back();
        pending.pop_back();
        // Parent on the left: a point goes through the node's own matrix first, then through its
        // ancestors'.
        const glm::mat4 world = parent_world * ToGlm(node->mTransformation);
        for (unsigned int i = 0; node->mMeshes != nullptr && i < node->mNumMeshes; ++i) {
            const unsigned int mesh_index = node->mMeshes[i];
            if (mesh_index >= mesh_count) {
                ReportError("Node " + Quoted(node->mName) + " names mesh " + std::to_string(mesh_index) +
                                ", but the scene holds " + std::to_string(mesh_count) + " meshes.",
                            "ai_utils::CollectMeshNodes");
                // Only this mesh entry is lost; the node's other meshes and its children are still
                // visited.
                continue;
            }
            mesh_nodes.push_back({node, mesh_index, world, parent_world});
        }
        if (node->mChildren == nullptr) continue;
        // Pushed last to first, as the stack hands back the newest entry: with children A and B, A
        // and its whole subtree come out before B.
        for (unsigned int i = node->mNumChildren; i > 0; --i) {
            if (node->mChildren[i - 1] != nullptr) pending.emplace_back(node->mChildren[i - 1], world);
        }
    }
}

bool HasSurfaceFaces(const aiMesh& mesh)
{
    if (mesh.mFaces == nullptr || mesh.mNumFaces == 0) return false;
    // The flags may be combined, so a mesh of lines and triangles together counts as a surface.
    if (mesh.mPrimitiveTypes != 0) {
        return (mesh.mPrimitiveTypes & (aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON)) != 0;
    }
    for (unsigned int i = 0; i < mesh.mNumFaces; ++i) {
        if (mesh.mFaces[i].mIndices != nullptr && mesh.mFaces[i].mNumIndices >= 3) return true;
    }
    return false;
}

void ImportPoints(const aiMesh& mesh, const glm::mat4& transformation, zolt::PointCloud& cloud)
{
    if (mesh.mVertices == nullptr || mesh.mNumVertices == 0) {
        ReportError("Object " + Quoted(mesh.mName) + " has no vertex position data.", "ai_utils::ImportPoints");
        // The cloud is left unsized, which PlaceSkinnedVertices later notices by comparing sizes.
        return;
    }
    const std::uint32_t count = mesh.mNumVertices;
    // Every array the cloud gets first, as their room stays where it is while more are added.
    cloud.Resize(count);
    glm::vec3* const positions = cloud.GetPositions();
    glm::vec3* normals = nullptr;
    if (mesh.mNormals != nullptr) {
        cloud.AddNormals();
        normals = cloud.GetNormals();
    }
    zolt::Color3f* colors = nullptr;
    if (mesh.mColors[0] != nullptr) {
        cloud.AddProperty(zolt::PointCloud::COLORS, zolt::DataType::Color3f);
        colors = cloud.GetPropertyData<zolt::Color3f>(zolt::PointCloud::COLORS);
    }
    glm::vec2* uvs = nullptr;
    if (mesh.mTextureCoords[0] != nullptr) {
        if (mesh.GetNumUVChannels() > 1) {
            ReportWarning("Object " + Quoted(mesh.mName) + " has more then one uv channels - only first is imported.",
                          "ai_utils::ImportPoints");
        }
        cloud.AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
        uvs = cloud.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS);
    }

    // Colours and uvs of many points are filled beside the positions and normals.
    const auto fill_colors_and_uvs = [&] {
        if (colors != nullptr) {
            zolt::io::PrepareToFill(colors, std::size_t{count} * sizeof(zolt::Color3f));
            for (std::uint32_t i = 0; i < count; ++i) {
                const aiColor4D& color = mesh.mColors[0][i];
                // The cloud's colours have no alpha, so the fourth component is dropped.
                colors[i] = zolt::Color3f(color.r, color.g, color.b);
            }
        }
        if (uvs != nullptr) {
            zolt::io::PrepareToFill(uvs, std::size_t{count} * sizeof(glm::vec2));
            for (std::uint32_t i = 0; i < count; ++i) {
                uvs[i] = glm::vec2(mesh.mTextureCoords[0][i].x, mesh.mTextureCoords[0][i].y);
            }
        }
    };
    std::optional<WorkBeside> beside;
    // The two threads write to separate arrays and only read the mesh, so they need no lock. With
    // neither colours nor uvs there is nothing to hand over and no thread is started.
    if (count >= POINTS_FILLED_BESIDE && (colors != nullptr || uvs != nullptr)) beside.emplace(fill_colors_and_uvs);
    zolt::io::PrepareToFill(positions, std::size_t{count} * sizeof(glm::vec3));
    for (std::uint32_t i = 0; i < count; ++i) {
        // The 1 as fourth component lets the translation act on positions; the normals below go
        // through a 3x3 matrix and so ignore it.
        positions[i] = glm::vec3(transformation * glm::vec4(ToGlm(mesh.mVertices[i]), 1.0f));
    }
    if (normals != nullptr) {
        zolt::io::PrepareToFill(normals, std::size_t{count} * sizeof(glm::vec3));
        // A unit scale or a scaled node would otherwise shorten or skew the normals.
        const glm::mat3 normal_matrix = NormalMatrix(transformation);
        for (std::uint32_t i = 0; i < count; ++i) normals[i] = UnitOrZero(normal_matrix * ToGlm(mesh.mNormals[i]));
    }
    // Must come before the return: the work refers to this function's locals, and the caller
    // expects a finished cloud. Smaller clouds are filled here instead.
    if (beside) beside->Wait();
    else fill_colors_and_uvs();
}

BoneNodeWorlds CollectBoneNodeWorlds(const aiScene& scene)
{
    BoneNodeWorlds worlds;
    // Serves as a set of names; the bool is not read.
    std::unordered_map<std::string, bool> named;
    for (unsigned int m = 0; scene.mMeshes != nullptr && m < scene.mNumMeshes; ++m) {
        const aiMesh* mesh = scene.mMeshes[m];
        for (unsigned int b = 0; mesh != nullptr && mesh->mBones != nullptr && b < mesh->mNumBones; ++b) {
            if (mesh->mBones[b] != nullptr) named.emplace(mesh->mBones[b]->mName.C_Str(), true);
        }
    }
    // Without bones the tree need not be walked at all.
    if (named.empty() || scene.mRootNode == nullptr) return worlds;
    std::vector<std::pair<const aiNode*, glm::mat4>> pending{{scene.mRootNode, glm::mat4(1.0f)}};
    while (!pending.empty()) {
        const auto [node, parent_world] = pending.back();
        pending.pop_back();
        const glm::mat4 world = parent_world * ToGlm(node->mTransformation);
        // emplace leaves an existing entry alone, so of two nodes with the same name the one met
        // first keeps its place in the map.
        if (named.count(node->mName.C_Str()) > 0) worlds.emplace(node->mName.C_Str(), world);
        for (unsigned int i = node->mChildren != nullptr ? node->mNumChildren : 0; i > 0; --i) {
            if (node->mChildren[i - 1] != nullptr) pending.emplace_back(node->mChildren[i - 1], world);
        }
    }
    return worlds;
}

void PlaceSkinnedVertices(const aiMesh& mesh, const BoneNodeWorlds& worlds, const glm::mat4& placement,
                          zolt::PointCloud& cloud)
{
    // The blend writes by vertex number, so the cloud must hold exactly this mesh's vertices.
    if (mesh.mBones == nullptr || mesh.mNumBones == 0 || cloud.GetSize() != mesh.mNumVertices) return;

    // Linear blend: per vertex the weighted sum of positions and normals, and the weights' sum.
    const std::uint32_t count = mesh.mNumVertices;
    // xyz gathers the weighted positions, w the sum of the weights that took part.
    std::vector<glm::vec4> positions(count, glm::vec4(0.0f));
    std::vector<glm::vec3> normals(mesh.mNormals != nullptr ? count : 0, glm::vec3(0.0f));
    for (unsigned int b = 0; b < mesh.mNumBones; ++b) {
        const aiBone* bone = mesh.mBones[b];
        if (bone == nullptr || bone->mWeights == nullptr) continue;
        const auto world = worlds.find(bone->mName.C_Str());
        // A bone left out adds nothing to the sum of weights either, so the remaining bones share
        // the vertex: with weights 0.75 and 0.25 and the second bone missing, the division by 0.75
        // below gives the first bone full say.
        if (world == worlds.end()) continue;
        // Read from the right: the offset takes the vertex from the mesh into the bone's space,
        // the bone's world places it in the scene, and `placement` comes last.
        const glm::mat4 matrix = placement * world->second * ToGlm(bone->mOffsetMatrix);
        const glm::mat3 normal_matrix = NormalMatrix(matrix);
        for (unsigned int w = 0; w < bone->mNumWeights; ++w) {
            const aiVertexWeight& weight = bone->mWeights[w];
            // The negated test also turns away NaN weights, which would spoil the vertex's whole
            // sum.
            if (weight.mVertexId >= count || !(weight.mWeight > 0.0f)) continue;
            const glm::vec3 placed = glm::vec3(matrix * glm::vec4(ToGlm(mesh.mVertices[weight.mVertexId]), 1.0f));
            positions[weight.mVertexId] += glm::vec4(placed * weight.mWeight, weight.mWeight);
            if (!normals.empty()) {
                normals[weight.mVertexId] += normal_matrix * ToGlm(mesh.mNormals[weight.mVertexId]) * weight.mWeight;
            }
        }
    }
    glm::vec3* cloud_positions = cloud.GetPositions();
    glm::vec3* cloud_normals = cloud.HasNormals() ? cloud.GetNormals() : nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        const float total = positions[i].w;
        // A sum of 0 means that no bone took the vertex, which therefore keeps its position and
        // normal from ImportPoints.
        if (!(total > 0.0f) || !std::isfinite(total)) continue;
        // Dividing by the sum allows for weights that do not add up to 1: x = 2 at weight 0.5 and
        // x = 4 at 0.25 add up to 2, and 2 / 0.75 gives 2.67. Normals need no division, since they
        // are brought to unit length anyway.
        cloud_positions[i] = glm::vec3(positions[i]) / total;
        if (cloud_normals != nullptr && !normals.empty()) cloud_normals[i] = UnitOrZero(normals[i]);
    }
}

glm::mat4 ColladaSkinSpace(const MeshNode& mesh_node, const aiNode& root)
{
    // The root's parent_world is the identity and does not hold the root's transform, so the
    // formula below would undo something that was never applied.
    if (mesh_node.node == &root) return glm::mat4(1.0f);
    const glm::mat4 root_transform = ToGlm(root.mTransformation);
    const float determinant = glm::determinant(root_transform);
    // A root that flattens the scene leaves nothing to undo.
    if (!std::isfinite(determinant) || std::abs(determinant) < std::numeric_limits<float>::min()) return glm::mat4(1.0f);
    // With root R, armature A and a joint's world R * J, this gives R * A * inverse(R). Multiplied
    // by R * J, the inner R cancels and R * A * J remains, so the root's transform counts once.
    return mesh_node.parent_world * glm::inverse(root_transform);
}

bool TurnsInsideOut(const glm::mat4& transformation)
{
    // Mirroring one axis, (-1, 1, 1), gives -1 and true; mirroring two, (-1, -1, 1), is a half
    // turn, gives +1 and false.
    return glm::determinant(glm::mat3(transformation)) < 0.0f;
}

bool PlacedInsideOut(const aiMesh& mesh, const BoneNodeWorlds& worlds, const glm::mat4& transformation,
                     const glm::mat4& placement)
{
    for (unsigned int b = 0; mesh.mBones != nullptr && b < mesh.mNumBones; ++b) {
        const aiBone* bone = mesh.mBones[b];
        if (bone == nullptr || bone->mWeights == nullptr || bone->mNumWeights == 0) continue;
        const auto world = worlds.find(bone->mName.C_Str());
        // The matrix must be built as in PlaceSkinnedVertices, or the winding would be judged for
        // a place where the part is not drawn.
        if (world != worlds.end()) return TurnsInsideOut(placement * world->second * ToGlm(bone->mOffsetMatrix));
    }
    return TurnsInsideOut(transformation);
}

DroppedFaces CollectTriangles(const aiMesh& mesh, std::vector<glm::uvec3>& faces, bool reversed)
{
    DroppedFaces dropped;
    // Cleared before the early return, so a mesh without faces does not leave an earlier mesh's
    // triangles behind.
    faces.clear();
    if (mesh.mFaces == nullptr || mesh.mNumFaces == 0) {
        dropped.no_faces = true;
        return dropped;
    }
    faces.reserve(mesh.mNumFaces);
    zolt::io::PrepareToFill(faces.data(), std::size_t{mesh.mNumFaces} * sizeof(glm::uvec3));
    for (unsigned int i = 0; i < mesh.mNumFaces; ++i) {
        const aiFace& face = mesh.mFaces[i];
        if (face.mIndices == nullptr || face.mNumIndices < 3) continue;
        // Only the first three indices are read, so larger polygons must be triangulated
        // beforehand. Reversing keeps the first corner and swaps the other two: (4, 5, 6) becomes
        // (4, 6, 5).
        const glm::uvec3 triangle(face.mIndices[0], face.mIndices[reversed ? 2 : 1], face.mIndices[reversed ? 1 : 2]);
        // Range is tested first, so each dropped face is counted once: (9, 9, 1) in a mesh of 5
        // vertices is out of range, not degenerate.
        if (triangle.x >= mesh.mNumVertices || triangle.y >= mesh.mNumVertices || triangle.z >= mesh.mNumVertices) {
            ++dropped.out_of_range;
        } else if (triangle.y == triangle.x || triangle.z == triangle.x || triangle.z == triangle.y) {
            ++dropped.degenerate;
        } else {
            faces.push_back(triangle);
        }
    }
    faces.shrink_to_fit();
    return dropped;
}

void ReportDroppedFaces(const aiMesh& mesh, const DroppedFaces& dropped)
{
    if (dropped.no_faces) {
        ReportError("Object " + Quoted(mesh.mName) + " has no face indices.", "ai_utils::ImportMesh");
    }
    if (dropped.degenerate > 0) {
        ReportWarning("Object " + Quoted(mesh.mName) + " has " + std::to_string(dropped.degenerate) +
                          " degenerated faces. These faces have been removed.",
                      "ai_utils::ImportMesh");
    }
    if (dropped.out_of_range > 0) {
        ReportError("Object " + Quoted(mesh.mName) + " has " + std::to_string(dropped.out_of_range) +
                        " faces naming vertices it does not hold. These faces have been removed.",
                    "ai_utils::ImportMesh");
    }
}

void ImportMesh(const aiMesh& mesh, zolt::Triangulation& triangulation, bool reversed)
{
    // Fills the triangulation's own list in place, replacing the faces it held.
    ReportDroppedFaces(mesh, CollectTriangles(mesh, triangulation.GetFaces(), reversed));
}

}  // namespace ai_utils
