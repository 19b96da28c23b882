#include "ZOLT/src/io/assimp/internal/AssimpVertexJoining.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <assimp/mesh.h>

namespace ai_utils {

namespace {

constexpr unsigned int NO_VERTEX = std::numeric_limits<unsigned int>::max();

// Positions are numbered by their bytes; -0 and +0 are the same coordinate.
template <typename Element>
void ClearNegativeZeros(Element* elements, unsigned int count)
{
    if (elements == nullptr) return;
    static_assert(sizeof(Element) % sizeof(float) == 0, "vertex attributes are made of floats");
    float* values = reinterpret_cast<float*>(elements);
    const std::size_t value_count = std::size_t(count) * (sizeof(Element) / sizeof(float));
    for (std::size_t i = 0; i < value_count; ++i) {
        if (values[i] == 0.0f) values[i] = 0.0f;
    }
}

// Every per-vertex attribute array of a mesh or morph target, handed to `visit` one by one.
template <typename VertexData, typename Visit>
void ForEachAttribute(VertexData& data, Visit visit, bool with_positions = true)
{
    if (with_positions) visit(data.mVertices);
    visit(data.mNormals);
    visit(data.mTangents);
    visit(data.mBitangents);
    for (aiColor4D* colors : data.mColors) visit(colors);
    for (aiVector3D* coordinates : data.mTextureCoords) visit(coordinates);
}

// Hash of a position's bits, spread over all 64 bits.
std::uint64_t HashPosition(const std::uint32_t (&bits)[3])
{
    std::uint64_t hash = bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^ bits[2] * 0x165667B19E3779F9ull;
    hash ^= hash >> 29;
    return hash * 0xBF58476D1CE4E5B9ull;
}

// For every vertex the number of its position into `position_of`, and the number of positions; equal
// positions (bit for bit, so -0 must be cleared before) share a number, numbered in the order of their
// first vertex. One pass through an open-addressing table of first vertices, at most half full.
std::size_t NumberPositions(const aiVector3D* positions, unsigned int vertex_count,
                            std::vector<unsigned int>& position_of)
{
    static_assert(sizeof(aiVector3D) == 3 * sizeof(std::uint32_t), "positions are three floats");
    unsigned int table_bits = 1;
    while ((std::size_t{1} << table_bits) < 2 * std::size_t(vertex_count)) ++table_bits;
    const std::size_t mask = (std::size_t{1} << table_bits) - 1;
    std::vector<unsigned int> first_vertex(mask + 1, NO_VERTEX);
    position_of.resize(vertex_count);
    std::size_t position_count = 0;
    for (unsigned int v = 0; v < vertex_count; ++v) {
        std::uint32_t bits[3];
        std::memcpy(bits, &positions[v], sizeof bits);
        std::size_t slot = static_cast<std::size_t>(HashPosition(bits) >> (64 - table_bits));
        while (true) {
            const unsigned int first = first_vertex[slot];
            if (first == NO_VERTEX) {
                first_vertex[slot] = v;
                position_of[v] = static_cast<unsigned int>(position_count++);
                break;
            }
            if (std::memcmp(&positions[first], bits, sizeof bits) == 0) {
                position_of[v] = position_of[first];
                break;
            }
            slot = (slot + 1) & mask;
        }
    }
    return position_count;
}

// Moves element kept[i] to slot i; kept is ascending with kept[i] >= i, so the move runs in place.
template <typename Element>
void KeepElements(Element* elements, const std::vector<unsigned int>& kept)
{
    if (elements == nullptr) return;
    for (std::size_t i = 0; i < kept.size(); ++i) elements[i] = elements[kept[i]];
}

// Marks the vertices that faces use; false (with nothing to rely on) when a face names a vertex the mesh
// lacks, as the steps below index by them.
bool MarkUsedVertices(const aiMesh& mesh, std::vector<bool>& used)
{
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices > 0 && face.mIndices == nullptr) return false;
        for (unsigned int k = 0; k < face.mNumIndices; ++k) {
            if (face.mIndices[k] >= mesh.mNumVertices) return false;
            used[face.mIndices[k]] = true;
        }
    }
    return true;
}

// Attributes closer than this (Euclidean distance of the whole vector or colour) count as equal, so the
// rounding noise of text formats does not keep apart what a file meant to be one vertex.
constexpr float ATTRIBUTE_TOLERANCE = 1e-5f;

template <typename Element>
bool ElementsMatch(const Element* elements, unsigned int a, unsigned int b)
{
    if (elements == nullptr) return true;
    const float* first = reinterpret_cast<const float*>(elements + a);
    const float* second = reinterpret_cast<const float*>(elements + b);
    float square_distance = 0.0f;
    for (std::size_t i = 0; i < sizeof(Element) / sizeof(float); ++i) {
        square_distance += (first[i] - second[i]) * (first[i] - second[i]);
    }
    return !(square_distance > ATTRIBUTE_TOLERANCE * ATTRIBUTE_TOLERANCE);
}

// Vertices a and b (at one position) match when every attribute but the position does, and so does
// every morph target, its positions included.
bool VerticesMatch(const aiMesh& mesh, const std::vector<const aiAnimMesh*>& targets, unsigned int a, unsigned int b)
{
    bool match = true;
    const auto compare = [&](const auto* elements) { match = match && ElementsMatch(elements, a, b); };
    ForEachAttribute(mesh, compare, false);
    for (const aiAnimMesh* target : targets) ForEachAttribute(*target, compare, true);
    return match;
}

// Weights of the vertices that stay, renumbered; those of vertices joined into another are dropped.
void KeepBoneWeights(aiBone& bone, const std::vector<unsigned int>& new_index, const std::vector<unsigned int>& kept)
{
    if (bone.mWeights == nullptr) bone.mNumWeights = 0;
    unsigned int kept_weights = 0;
    for (unsigned int w = 0; w < bone.mNumWeights; ++w) {
        const aiVertexWeight weight = bone.mWeights[w];
        if (weight.mVertexId >= new_index.size()) continue;
        const unsigned int index = new_index[weight.mVertexId];
        if (index == NO_VERTEX || kept[index] != weight.mVertexId) continue;
        bone.mWeights[kept_weights++] = aiVertexWeight(index, weight.mWeight);
    }
    bone.mNumWeights = kept_weights;
    if (kept_weights == 0) {
        delete[] bone.mWeights;
        bone.mWeights = nullptr;
    }
}

}  // namespace

void GenerateSmoothNormals(aiMesh& mesh)
{
    if (mesh.mNormals != nullptr || mesh.mVertices == nullptr || mesh.mNumVertices == 0 || mesh.mFaces == nullptr) {
        return;
    }
    if ((mesh.mPrimitiveTypes & (aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON)) == 0) return;
    std::vector<bool> used(mesh.mNumVertices, false);
    if (!MarkUsedVertices(mesh, used)) return;

    const unsigned int vertex_count = mesh.mNumVertices;
    const aiVector3D* positions = mesh.mVertices;
    ClearNegativeZeros(mesh.mVertices, vertex_count);
    std::vector<unsigned int> position_of;
    const std::size_t position_count = NumberPositions(positions, vertex_count, position_of);

    // First each vertex's own normal from the triangles that name it, so that a polygon split into
    // triangles counts once at every corner; then the vertices of one position add theirs.
    std::vector<aiVector3D> own(vertex_count, aiVector3D(0.0f, 0.0f, 0.0f));
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices < 3) continue;
        const aiVector3D& first = positions[face.mIndices[0]];
        const aiVector3D cross =
            (positions[face.mIndices[1]] - first) ^ (positions[face.mIndices[face.mNumIndices - 1]] - first);
        const float length = cross.Length();
        // Degenerate triangles add nothing; neither do ones whose corners overflow.
        if (!(length > 0.0f) || !std::isfinite(length)) continue;
        const aiVector3D normal = cross / length;
        for (unsigned int k = 0; k < face.mNumIndices; ++k) own[face.mIndices[k]] += normal;
    }
    std::vector<aiVector3D> sums(position_count, aiVector3D(0.0f, 0.0f, 0.0f));
    for (unsigned int v = 0; v < vertex_count; ++v) {
        const float length = own[v].Length();
        if (length > 0.0f) sums[position_of[v]] += own[v] / length;
    }
    for (aiVector3D& sum : sums) {
        const float length = sum.Length();
        if (length > 0.0f) sum /= length;
    }

    mesh.mNormals = new aiVector3D[vertex_count];
    for (unsigned int v = 0; v < vertex_count; ++v) mesh.mNormals[v] = sums[position_of[v]];
}

void JoinIdenticalVertices(aiMesh& mesh)
{
    if (mesh.mVertices == nullptr || mesh.mNumVertices == 0 || mesh.mFaces == nullptr || mesh.mNumFaces == 0) return;
    const unsigned int vertex_count = mesh.mNumVertices;
    std::vector<bool> used(vertex_count, false);
    if (!MarkUsedVertices(mesh, used)) return;

    ClearNegativeZeros(mesh.mVertices, vertex_count);
    std::vector<unsigned int> position_of;
    const std::size_t position_count = NumberPositions(mesh.mVertices, vertex_count, position_of);
    std::vector<const aiAnimMesh*> targets;
    for (unsigned int a = 0; mesh.mAnimMeshes != nullptr && a < mesh.mNumAnimMeshes; ++a) {
        const aiAnimMesh* target = mesh.mAnimMeshes[a];
        if (target != nullptr && target->mNumVertices == vertex_count) targets.push_back(target);
    }

    // The kept vertices of every position, chained in the order they were kept.
    std::vector<unsigned int> first_kept_at(position_count, NO_VERTEX);
    std::vector<unsigned int> last_kept_at(position_count, NO_VERTEX);
    std::vector<unsigned int> next_kept;
    std::vector<unsigned int> kept;
    kept.reserve(position_count);
    next_kept.reserve(position_count);
    std::vector<unsigned int> new_index(vertex_count, NO_VERTEX);
    for (unsigned int v = 0; v < vertex_count; ++v) {
        if (!used[v]) continue;
        const unsigned int position = position_of[v];
        unsigned int match = first_kept_at[position];
        while (match != NO_VERTEX && !VerticesMatch(mesh, targets, kept[match], v)) match = next_kept[match];
        if (match == NO_VERTEX) {
            match = static_cast<unsigned int>(kept.size());
            kept.push_back(v);
            next_kept.push_back(NO_VERTEX);
            if (first_kept_at[position] == NO_VERTEX) {
                first_kept_at[position] = match;
            } else {
                next_kept[last_kept_at[position]] = match;
            }
            last_kept_at[position] = match;
        }
        new_index[v] = match;
    }

    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
        aiFace& face = mesh.mFaces[f];
        for (unsigned int k = 0; k < face.mNumIndices; ++k) face.mIndices[k] = new_index[face.mIndices[k]];
    }
    if (kept.size() == vertex_count) return;

    const auto keep = [&](auto* elements) { KeepElements(elements, kept); };
    ForEachAttribute(mesh, keep);
    mesh.mNumVertices = static_cast<unsigned int>(kept.size());
    for (unsigned int a = 0; mesh.mAnimMeshes != nullptr && a < mesh.mNumAnimMeshes; ++a) {
        aiAnimMesh* target = mesh.mAnimMeshes[a];
        if (target == nullptr || target->mNumVertices != vertex_count) continue;
        ForEachAttribute(*target, keep);
        target->mNumVertices = mesh.mNumVertices;
    }
    for (unsigned int b = 0; mesh.mBones != nullptr && b < mesh.mNumBones; ++b) {
        if (mesh.mBones[b] != nullptr) KeepBoneWeights(*mesh.mBones[b], new_index, kept);
    }
}

}  // namespace ai_utils
