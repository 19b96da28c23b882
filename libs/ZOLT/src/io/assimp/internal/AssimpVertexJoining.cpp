#include "ZOLT/src/io/assimp/internal/AssimpVertexJoining.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include <assimp/mesh.h>

#include "ZOLT/src/io/assimp/internal/WorkBeside.h"

namespace ai_utils {

namespace {

constexpr unsigned int NO_VERTEX = std::numeric_limits<unsigned int>::max();

// Positions are numbered by their bits; -0 and +0 are the same coordinate. Reads the bits of a
// position, clearing its -0s in the mesh on the way: the numbering reads every position anyway, where a
// pass of its own would read and write them all once more.
inline void ReadPosition(aiVector3D& position, std::uint32_t (&bits)[3])
{
    static_assert(sizeof(aiVector3D) == sizeof bits, "positions are three floats");
    constexpr std::uint32_t NEGATIVE_ZERO = 0x80000000u;
    std::memcpy(bits, &position, sizeof bits);
    if ((bits[0] == NEGATIVE_ZERO) | (bits[1] == NEGATIVE_ZERO) | (bits[2] == NEGATIVE_ZERO)) {
        for (std::uint32_t& coordinate : bits) coordinate = coordinate == NEGATIVE_ZERO ? 0u : coordinate;
        std::memcpy(&position, bits, sizeof bits);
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

// Moves element kept[i] to slot i; kept is ascending with kept[i] >= i, so the move runs in place.
template <typename Element>
void KeepElements(Element* elements, const std::vector<unsigned int>& kept)
{
    if (elements == nullptr) return;
    for (std::size_t i = 0; i < kept.size(); ++i) elements[i] = elements[kept[i]];
}

// Attributes closer than this (Euclidean distance of the whole vector or colour) count as equal, so the
// rounding noise of text formats does not keep apart what a file meant to be one vertex.
constexpr float ATTRIBUTE_TOLERANCE = 1e-5f;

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

// A mesh of nothing but points is a cloud, whose points stay as many as the file gave, however alike.
bool HoldsOnlyPoints(const aiMesh& mesh)
{
    return mesh.mPrimitiveTypes == aiPrimitiveType_POINT;
}

}  // namespace

void GenerateSmoothNormals(aiMesh& mesh)
{
    VertexJoiner().GenerateSmoothNormals(mesh);
}

void JoinIdenticalVertices(aiMesh& mesh)
{
    VertexJoiner().JoinIdenticalVertices(mesh);
}

VertexJoiner::VertexJoiner(unsigned int small_mesh_vertices, unsigned int marked_beside_faces)
    : small_mesh_vertices_(small_mesh_vertices), marked_beside_faces_(marked_beside_faces)
{
}

void VertexJoiner::SmoothAndJoin(aiMesh& mesh)
{
    const bool numbered = Smooth(mesh);
    Join(mesh, numbered);
}

void VertexJoiner::GenerateSmoothNormals(aiMesh& mesh)
{
    Smooth(mesh);
}

void VertexJoiner::JoinIdenticalVertices(aiMesh& mesh)
{
    Join(mesh, false);
}

bool VertexJoiner::MarkUsedVertices(const aiMesh& mesh)
{
    used_.assign(mesh.mNumVertices, false);
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices > 0 && face.mIndices == nullptr) return false;
        for (unsigned int k = 0; k < face.mNumIndices; ++k) {
            if (face.mIndices[k] >= mesh.mNumVertices) return false;
            used_[face.mIndices[k]] = true;
        }
    }
    return true;
}

bool VertexJoiner::MarkAndNumber(aiMesh& mesh)
{
    if (mesh.mNumFaces < marked_beside_faces_) {
        if (!MarkUsedVertices(mesh)) return false;
        NumberPositions(mesh);
        return true;
    }
    bool marked = false;
    WorkBeside marking([&] { marked = MarkUsedVertices(mesh); });
    NumberPositions(mesh);
    marking.Wait();
    return marked;
}

// Equal positions (bit for bit, once -0 is cleared) share a number, numbered in the order of their first
// vertex.
void VertexJoiner::NumberPositions(aiMesh& mesh)
{
    position_of_.resize(mesh.mNumVertices);
    position_count_ = 0;
    if (mesh.mNumVertices <= small_mesh_vertices_) {
        NumberPositionsByScan(mesh);
    } else {
        NumberPositionsByTable(mesh);
    }
}

// One pass through an open-addressing table of first vertices, kept at most half full. The table grows
// with the positions found instead of being sized for the vertices at once: a file with a vertex per
// corner holds several times fewer positions than vertices, and a table larger than the caches costs a
// miss for every vertex. The vertices go by blocks: first those whose position a small table of recent
// ones knows, then the others, whose slots of the large table were fetched together meanwhile, so that
// their misses overlap instead of following one another. Where the first blocks show a file that names
// each position once (an indexed one), the table is sized for all its vertices at once and the recent
// positions are no longer looked at: they would only miss, and the table would grow twice. Either way the
// positions get the same numbers.
void VertexJoiner::NumberPositionsByTable(aiMesh& mesh)
{
    aiVector3D* const positions = mesh.mVertices;
    const unsigned int vertex_count = mesh.mNumVertices;
    // Beside its vertex, a slot holds as many bits of the position's hash as the vertex numbers leave
    // free, so that a probe reads the position of the slot's vertex (a miss) only when those agree. A
    // vertex field never has all its bits set, so no slot in use reads as empty.
    unsigned int vertex_bits = 1;
    while (vertex_bits < 32 && (std::uint64_t{1} << vertex_bits) <= vertex_count) ++vertex_bits;
    const std::uint32_t vertex_mask = static_cast<std::uint32_t>((std::uint64_t{1} << vertex_bits) - 1);
    const auto tag = [&](std::uint64_t hash) {
        return static_cast<std::uint32_t>((hash >> 8) << vertex_bits);
    };
    // Room for a quarter of the vertices to start with; an indexed file then grows it twice.
    unsigned int table_bits = 10;
    while ((std::size_t{1} << table_bits) < std::size_t(vertex_count) / 2) ++table_bits;
    first_vertex_.assign(std::size_t{1} << table_bits, NO_VERTEX);
    firsts_.clear();
    const auto home = [&](std::uint64_t hash) { return static_cast<std::size_t>(hash >> (64 - table_bits)); };
    // The slot of the position with these bits: its own, or the empty one where it belongs.
    const auto find = [&](const std::uint32_t (&bits)[3], std::uint64_t hash) {
        const std::size_t mask = first_vertex_.size() - 1;
        const std::uint32_t own_tag = tag(hash);
        std::size_t slot = home(hash);
        for (std::uint32_t entry = first_vertex_[slot]; entry != NO_VERTEX; entry = first_vertex_[slot]) {
            if ((entry & ~vertex_mask) == own_tag &&
                std::memcmp(&positions[entry & vertex_mask], bits, sizeof bits) == 0) {
                break;
            }
            slot = (slot + 1) & mask;
        }
        return slot;
    };
    // The positions met lately, by hash. A file with a vertex per corner names each position again a row
    // or two of triangles later; this small table answers those from the cache where the large one misses.
    std::size_t recent_slots = 64;
    while (recent_slots < 16384 && recent_slots < vertex_count / 16) recent_slots *= 2;
    recent_.assign(recent_slots, RecentPosition{{0, 0, 0}, NO_VERTEX});
    // Grows the table to 2^bits slots. The positions in it are distinct: each takes the first empty slot
    // from its own, by blocks too, their slots fetched together.
    const auto grow = [&](unsigned int bits) {
        table_bits = bits;
        first_vertex_.assign(std::size_t{1} << table_bits, NO_VERTEX);
        const std::size_t mask = first_vertex_.size() - 1;
        constexpr std::size_t MOVED_BLOCK = 256;
        std::uint64_t hashes[MOVED_BLOCK];
        for (std::size_t begin = 0; begin < firsts_.size(); begin += MOVED_BLOCK) {
            const std::size_t count = std::min(MOVED_BLOCK, firsts_.size() - begin);
            for (std::size_t i = 0; i < count; ++i) {
                std::uint32_t bits[3];
                std::memcpy(bits, &positions[firsts_[begin + i]], sizeof bits);
                hashes[i] = HashPosition(bits);
                __builtin_prefetch(&first_vertex_[home(hashes[i])]);
            }
            for (std::size_t i = 0; i < count; ++i) {
                std::size_t free_slot = home(hashes[i]);
                while (first_vertex_[free_slot] != NO_VERTEX) free_slot = (free_slot + 1) & mask;
                first_vertex_[free_slot] = tag(hashes[i]) | firsts_[begin + i];
            }
        }
    };
    const auto recent_at = [&](std::uint64_t hash) -> RecentPosition& {
        return recent_[(hash >> 20) & (recent_slots - 1)];
    };
    // A vertex of the block at hand that the table of recent positions did not know, and its hash.
    struct PendingVertex {
        std::uint64_t hash;
        unsigned int vertex;
    };
    constexpr unsigned int BLOCK = 1024;
    PendingVertex pending_vertices[BLOCK];
    // The first blocks tell an indexed file: fewer than one vertex in INDEXED_REPEATS repeats a position.
    constexpr unsigned int JUDGED_VERTICES = 4 * BLOCK;
    constexpr unsigned int INDEXED_REPEATS = 8;
    bool recent_known = true;
    // Where the recent positions are not looked at, they are not kept either.
    RecentPosition unkept{};
    // Block by block up to the last vertex, with no sum that could wrap around.
    unsigned int block_end = 0;
    for (unsigned int block = 0; block < vertex_count; block = block_end) {
        block_end = vertex_count - block < BLOCK ? vertex_count : block + BLOCK;
        PendingVertex* const pending_begin = pending_vertices;
        PendingVertex* pending_end = pending_vertices;
        for (unsigned int v = block; v < block_end; ++v) {
            std::uint32_t bits[3];
            ReadPosition(positions[v], bits);
            const std::uint64_t hash = HashPosition(bits);
            const RecentPosition& recent = recent_at(hash);
            if (recent_known && recent.number != NO_VERTEX && std::memcmp(recent.bits, bits, sizeof bits) == 0) {
                position_of_[v] = recent.number;
                continue;
            }
            __builtin_prefetch(&first_vertex_[home(hash)]);
            *pending_end++ = {hash, v};
        }
        for (const PendingVertex* pending = pending_begin; pending != pending_end; ++pending) {
            const unsigned int v = pending->vertex;
            std::uint32_t bits[3];
            std::memcpy(bits, &positions[v], sizeof bits);
            RecentPosition& recent = recent_known ? recent_at(pending->hash) : unkept;
            // An earlier vertex of the block may have brought the position.
            if (recent_known && recent.number != NO_VERTEX && std::memcmp(recent.bits, bits, sizeof bits) == 0) {
                position_of_[v] = recent.number;
                continue;
            }
            std::memcpy(recent.bits, bits, sizeof bits);
            const std::size_t slot = find(bits, pending->hash);
            if (first_vertex_[slot] != NO_VERTEX) {
                position_of_[v] = recent.number = position_of_[first_vertex_[slot] & vertex_mask];
                continue;
            }
            first_vertex_[slot] = tag(pending->hash) | v;
            position_of_[v] = recent.number = static_cast<unsigned int>(firsts_.size());
            firsts_.push_back(v);
            if (2 * firsts_.size() > first_vertex_.size()) grow(table_bits + 1);
        }
        const std::size_t repeats = std::size_t(block_end) - firsts_.size();
        if (recent_known && block_end == JUDGED_VERTICES && repeats * INDEXED_REPEATS < JUDGED_VERTICES) {
            recent_known = false;
            unsigned int bits = table_bits;
            while ((std::size_t{1} << bits) < 2 * std::size_t(vertex_count)) ++bits;
            if (bits > table_bits) grow(bits);
        }
    }
    position_count_ = firsts_.size();
}

void VertexJoiner::NumberPositionsByScan(aiMesh& mesh)
{
    const aiVector3D* positions = mesh.mVertices;
    first_vertex_.clear();
    for (unsigned int v = 0; v < mesh.mNumVertices; ++v) {
        std::uint32_t bits[3];
        ReadPosition(mesh.mVertices[v], bits);
        std::size_t number = 0;
        while (number < first_vertex_.size() &&
               std::memcmp(&positions[first_vertex_[number]], bits, sizeof bits) != 0) {
            ++number;
        }
        if (number == first_vertex_.size()) first_vertex_.push_back(v);
        position_of_[v] = static_cast<unsigned int>(number);
    }
    position_count_ = first_vertex_.size();
}

bool VertexJoiner::Smooth(aiMesh& mesh)
{
    if (mesh.mNormals != nullptr || mesh.mVertices == nullptr || mesh.mNumVertices == 0 || mesh.mFaces == nullptr) {
        return false;
    }
    if ((mesh.mPrimitiveTypes & (aiPrimitiveType_TRIANGLE | aiPrimitiveType_POLYGON)) == 0) return false;
    if (!MarkAndNumber(mesh)) return false;

    const unsigned int vertex_count = mesh.mNumVertices;
    const aiVector3D* positions = mesh.mVertices;

    // First each vertex's own normal from the triangles that name it, so that a polygon split into
    // triangles counts once at every corner; then the vertices of one position add theirs. The own
    // normals gather in the mesh's new normals (which start as zeros): an array as large again would
    // be fresh memory.
    mesh.mNormals = new aiVector3D[vertex_count];
    aiVector3D* const own = mesh.mNormals;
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
    sums_.assign(position_count_, aiVector3D(0.0f, 0.0f, 0.0f));
    for (unsigned int v = 0; v < vertex_count; ++v) {
        const float length = own[v].Length();
        if (length > 0.0f) sums_[position_of_[v]] += own[v] / length;
    }
    for (aiVector3D& sum : sums_) {
        const float length = sum.Length();
        if (length > 0.0f) sum /= length;
    }

    for (unsigned int v = 0; v < vertex_count; ++v) mesh.mNormals[v] = sums_[position_of_[v]];
    return true;
}

inline bool VertexJoiner::VerticesMatch(unsigned int a, unsigned int b) const
{
    for (const ComparedArray& array : compared_) {
        const float* first = array.values + std::size_t(a) * array.width;
        const float* second = array.values + std::size_t(b) * array.width;
        float square_distance = 0.0f;
        for (std::size_t i = 0; i < array.width; ++i) {
            square_distance += (first[i] - second[i]) * (first[i] - second[i]);
        }
        if (square_distance > ATTRIBUTE_TOLERANCE * ATTRIBUTE_TOLERANCE) return false;
    }
    return true;
}

void VertexJoiner::Join(aiMesh& mesh, bool numbered)
{
    if (mesh.mVertices == nullptr || mesh.mNumVertices == 0 || mesh.mFaces == nullptr || mesh.mNumFaces == 0 ||
        HoldsOnlyPoints(mesh)) {
        return;
    }
    const unsigned int vertex_count = mesh.mNumVertices;
    if (!numbered && !MarkAndNumber(mesh)) return;
    // Every vertex used, each at a position of its own (an indexed file's, mostly): none joins another
    // and none is dropped.
    if (position_count_ == vertex_count && std::find(used_.begin(), used_.end(), false) == used_.end()) return;
    // Vertices at one position match when every attribute but the position does, and so does every
    // morph target, its positions included. Only the arrays the mesh has are compared.
    compared_.clear();
    const auto compare = [&](const auto* elements) {
        using Element = std::remove_cv_t<std::remove_pointer_t<decltype(elements)>>;
        static_assert(sizeof(Element) % sizeof(float) == 0, "vertex attributes are made of floats");
        // Normals that smoothing has just made are the same at every position: they would always match.
        const bool smoothed = numbered && static_cast<const void*>(elements) == mesh.mNormals;
        if (elements != nullptr && !smoothed) {
            compared_.push_back({reinterpret_cast<const float*>(elements), sizeof(Element) / sizeof(float)});
        }
    };
    ForEachAttribute(static_cast<const aiMesh&>(mesh), compare, false);
    for (unsigned int a = 0; mesh.mAnimMeshes != nullptr && a < mesh.mNumAnimMeshes; ++a) {
        const aiAnimMesh* target = mesh.mAnimMeshes[a];
        if (target != nullptr && target->mNumVertices == vertex_count) ForEachAttribute(*target, compare, true);
    }

    // The kept vertices of every position, chained in the order they were kept. The new arrays go where
    // the numbering's are no longer needed, since fresh pages cost more than the work on them: a
    // vertex's new index in place of its position number, which nothing reads after it; the first kept
    // vertex of a position, by its number among the kept and as a vertex, in two entries of the table,
    // which had at least two slots for every position; the kept vertices in the list of first vertices.
    first_vertex_.assign(2 * position_count_, NO_VERTEX);
    kept_.swap(firsts_);
    next_kept_.clear();
    kept_.clear();
    kept_.reserve(position_count_);
    next_kept_.reserve(position_count_);
    std::vector<unsigned int>& new_index = position_of_;
    for (unsigned int v = 0; v < vertex_count; ++v) {
        if (!used_[v]) {
            new_index[v] = NO_VERTEX;
            continue;
        }
        unsigned int* const first_kept = &first_vertex_[2 * std::size_t(position_of_[v])];
        unsigned int match = first_kept[0];
        unsigned int last = NO_VERTEX;
        // Most positions keep one vertex, which the entry names itself.
        if (match != NO_VERTEX && !VerticesMatch(first_kept[1], v)) {
            do {
                last = match;
                match = next_kept_[match];
            } while (match != NO_VERTEX && !VerticesMatch(kept_[match], v));
        }
        if (match == NO_VERTEX) {
            match = static_cast<unsigned int>(kept_.size());
            kept_.push_back(v);
            next_kept_.push_back(NO_VERTEX);
            if (last == NO_VERTEX) {
                first_kept[0] = match;
                first_kept[1] = v;
            } else {
                next_kept_[last] = match;
            }
        }
        new_index[v] = match;
    }

    // With every vertex kept, each keeps its index: the faces stay as they are.
    if (kept_.size() == vertex_count) return;
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
        aiFace& face = mesh.mFaces[f];
        for (unsigned int k = 0; k < face.mNumIndices; ++k) face.mIndices[k] = new_index[face.mIndices[k]];
    }

    const auto keep = [&](auto* elements) { KeepElements(elements, kept_); };
    ForEachAttribute(mesh, keep);
    mesh.mNumVertices = static_cast<unsigned int>(kept_.size());
    for (unsigned int a = 0; mesh.mAnimMeshes != nullptr && a < mesh.mNumAnimMeshes; ++a) {
        aiAnimMesh* target = mesh.mAnimMeshes[a];
        if (target == nullptr || target->mNumVertices != vertex_count) continue;
        ForEachAttribute(*target, keep);
        target->mNumVertices = mesh.mNumVertices;
    }
    for (unsigned int b = 0; mesh.mBones != nullptr && b < mesh.mNumBones; ++b) {
        if (mesh.mBones[b] != nullptr) KeepBoneWeights(*mesh.mBones[b], new_index, kept_);
    }
}

}  // namespace ai_utils
