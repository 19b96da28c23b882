/*
 * Two gates around Assimp: one walks the body of a PLY file against its parsed header, the other
 * walks a scene that has been read and looks for missing arrays, bad indices and costly polygons.
 * Each check returns the text of the first problem it meets, and an empty string means that none
 * was found. CheckPlyBody picks the text or the binary walk by the header's format; both carry a
 * read position forward from element to element. CheckSceneBeforeProcessing goes through meshes,
 * polygons, materials, animations and nodes in that order, since later steps rely on what earlier
 * ones have established.
 */
#include "ZOLT/src/io/assimp/internal/AssimpInputChecks.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include <assimp/scene.h>

#include "Utils/CLocaleSpace.h"
#include "ZOLT/src/io/assimp/internal/PlyHeader.h"
#include "ZOLT/src/io/internal/MappedFile.h"

namespace ai_utils {

namespace {

// Bytes of a property's value, or of a list's length (its items follow).
std::size_t HeadSize(const PlyProperty& property)
{
    // A list of ints counted by a uchar has a head of one byte, a plain float a head of four.
    return PlyTypeSize(property.is_list ? property.count_type : property.type);
}

// Walks the binary body row by row; the reason it does not hold what the header declares, or empty.
std::string CheckPlyBinaryBody(const char* data, std::size_t size, const PlyHeader& header, const PlyListRow& visit)
{
    const bool big_endian = header.format == PlyFormat::BinaryBigEndian;
    // Stays at or below `size` through the whole walk, because each advance is first compared with
    // the bytes left; that keeps the unsigned `size - position` from wrapping.
    std::size_t position = header.body_offset;
    for (const PlyElement& element : header.elements) {
        bool has_list = false;
        std::uint64_t row_size = 0;  // fixed part; each list adds at least its length field
        for (const PlyProperty& property : element.properties) {
            has_list = has_list || property.is_list;
            row_size += HeadSize(property);
        }
        const std::uint64_t remaining = size - position;
        // Dividing avoids the overflow that `count * row_size` could hit with a huge declared
        // count. For an element with lists this is only a lower bound, so its rows are still
        // walked below. A row size of 0 is refused first, which also protects the division.
        if (element.count > 0 && (row_size == 0 || element.count > remaining / row_size)) {
            return "element \"" + element.name + "\" declares " + std::to_string(element.count) +
                   " entries, more than the file holds";
        }
        if (!has_list) {
            // Rows without lists all have the same size, so the element is skipped in one step;
            // the test above keeps the product within the remaining bytes.
            position += static_cast<std::size_t>(element.count * row_size);
            continue;
        }
        const std::size_t element_index = static_cast<std::size_t>(&element - header.elements.data());
        // One vector serves all rows: list entries are overwritten in each row and the others keep
        // their 0.
        std::vector<std::uint64_t> lengths(element.properties.size(), 0);
        for (std::uint64_t row = 0; row < element.count; ++row) {
            for (std::size_t p = 0; p < element.properties.size(); ++p) {
                const PlyProperty& property = element.properties[p];
                const std::size_t head = HeadSize(property);
                // Checked before the length is read, so that ReadPlyCount finds all of its bytes
                // inside the file.
                if (size - position < head) return "it ends inside element \"" + element.name + "\"";
                if (!property.is_list) {
                    position += head;
                    continue;
                }
                std::uint64_t length = 0;
                if (!ReadPlyCount(data + position, property.count_type, big_endian, length)) {
                    return "element \"" + element.name + "\" holds a negative list length";
                }
                position += head;
                const std::size_t item_size = PlyTypeSize(property.type);
                // With 10 bytes left and 4-byte items, a length of 2 passes and 3 is refused; no
                // product is formed until the length is known to fit.
                if (length > (size - position) / item_size) {
                    return "it ends inside element \"" + element.name + "\"";
                }
                position += static_cast<std::size_t>(length * item_size);
                lengths[p] = length;
            }
            // Reached once the whole row is known to lie in the file. The callback gets a
            // reference to the reused vector, so it must copy lengths it wants to keep. An empty
            // std::function would throw when called, hence the test.
            if (visit) visit(element_index, row, lengths);
        }
    }
    return {};
}

// Words of a text separated by the C locale's whitespace, one at a time.
class WordReader {
public:
    WordReader(const char* data, std::size_t size, std::size_t start = 0) : data_(data), size_(size), position_(start) {}

    // The word is a view into the text handed to the constructor, valid only as long as that text.
    // The position ends on the separator after the word; at the end of the text the word is empty
    // and the result false.
    bool Next(std::string_view& word)
    {
        while (position_ < size_ && utils::IsCLocaleSpace(data_[position_])) ++position_;
        const std::size_t start = position_;
        while (position_ < size_ && !utils::IsCLocaleSpace(data_[position_])) ++position_;
        word = std::string_view(data_ + start, position_ - start);
        return !word.empty();
    }
    // Where the next word is looked for.
    std::size_t Position() const { return position_; }

private:
    const char* data_;
    std::size_t size_;
    std::size_t position_;
};

// A decimal count, saturating far above any size a file can back; false when the word is not one.
bool ParseCount(std::string_view word, std::uint64_t& count)
{
    constexpr std::uint64_t saturated = std::uint64_t{1} << 62;
    if (word.empty()) return false;
    count = 0;
    for (const char c : word) {
        // Signs and decimal points are refused too, so "-3" and "3.0" are no counts. After a
        // failure `count` may hold the digits read so far: "12x" leaves 12.
        if (c < '0' || c > '9') return false;
        count = std::min(saturated, count * 10 + static_cast<std::uint64_t>(c - '0'));
    }
    return true;
}

}  // namespace

std::string PlyTextCountProblem(const PlyElement& element, std::size_t remaining)
{
    // Every value takes at least one character and one separator.
    const std::uint64_t values_per_row = element.properties.size();
    // The last value may end the file without a separator, which the `+ 1` allows for: "0 0 0" is
    // 5 bytes with 3 values per row, and 5 / 3 / 2 + 1 gives 1 entry. A list counts as one value
    // here, its length. An element without properties is refused, as its rows would use up no
    // bytes.
    if (element.count > 0 && (values_per_row == 0 || element.count > remaining / values_per_row / 2 + 1)) {
        return "element \"" + element.name + "\" declares " + std::to_string(element.count) +
               " entries, more than the file holds";
    }
    return {};
}

std::string CheckPlyTextElements(const zolt::io::MappedFile& file, const PlyHeader& header, std::size_t first,
                                 std::size_t position)
{
    const std::size_t size = file.Size();
    // One reader serves all elements, as each starts where the words of the one before end.
    WordReader values(file.Data(), size, position);
    std::string_view text;
    for (std::size_t e = first; e < header.elements.size(); ++e) {
        const PlyElement& element = header.elements[e];
        // A cheap estimate that turns away absurd counts before any row is walked; the walk below
        // then finds whether the words are really there.
        if (std::string problem = PlyTextCountProblem(element, size - values.Position()); !problem.empty()) {
            return problem;
        }
        for (std::uint64_t row = 0; row < element.count; ++row) {
            for (const PlyProperty& property : element.properties) {
                if (!property.is_list) {
                    // Only the presence of a plain value is checked, not whether the word is a
                    // number.
                    if (!values.Next(text)) return "it ends inside element \"" + element.name + "\"";
                    continue;
                }
                if (!values.Next(text)) return "it ends inside element \"" + element.name + "\"";
                std::uint64_t length = 0;
                // Nine digits at most keep the length below 1,000,000,000, far from the limits of
                // the 64-bit count.
                if (text.size() > 9 || !ParseCount(text, length)) {
                    return "element \"" + element.name + "\" holds an invalid list length";
                }
                // A length larger than the file can back stops at the first missing item, so the
                // loop is bounded by the file and not by the number it declares.
                for (; length > 0; --length) {
                    if (!values.Next(text)) return "it ends inside element \"" + element.name + "\"";
                }
            }
        }
    }
    return {};
}

namespace {

template <typename T>
bool ArrayPresent(const T* array, unsigned int count)
{
    // A null array is fine when its count is 0, as with the faces of a point cloud.
    return count == 0 || array != nullptr;
}

// Meshes and nodes are named in a message only when one fails: a file of many parts would otherwise
// format a name for every one.
std::string MeshName(unsigned int index) { return "mesh " + std::to_string(index); }

std::string NodeName(const aiNode& node) { return "node \"" + std::string(node.mName.C_Str()) + "\""; }

// Each array's presence is checked before its entries are read. Vertex indices are compared with
// mNumVertices, so a mesh without vertices cannot pass with a face or a bone weight.
std::string MeshProblem(const aiMesh& mesh, unsigned int index)
{
    if (!ArrayPresent(mesh.mVertices, mesh.mNumVertices)) return MeshName(index) + " lacks its vertices";
    if (!ArrayPresent(mesh.mFaces, mesh.mNumFaces)) return MeshName(index) + " lacks its faces";
    for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices == 0 || face.mIndices == nullptr) return MeshName(index) + " has an empty face";
        for (unsigned int i = 0; i < face.mNumIndices; ++i) {
            if (face.mIndices[i] >= mesh.mNumVertices) return MeshName(index) + " has a face naming a missing vertex";
        }
    }
    if (!ArrayPresent(mesh.mBones, mesh.mNumBones)) return MeshName(index) + " lacks its bones";
    for (unsigned int b = 0; b < mesh.mNumBones; ++b) {
        const aiBone* bone = mesh.mBones[b];
        // The null test must come first, since the second half reads through the pointer.
        if (bone == nullptr || !ArrayPresent(bone->mWeights, bone->mNumWeights)) {
            return MeshName(index) + " has a broken bone";
        }
        for (unsigned int w = 0; w < bone->mNumWeights; ++w) {
            if (bone->mWeights[w].mVertexId >= mesh.mNumVertices) {
                return MeshName(index) + " has a bone weight naming a missing vertex";
            }
        }
    }
    if (!ArrayPresent(mesh.mAnimMeshes, mesh.mNumAnimMeshes)) return MeshName(index) + " lacks its morph targets";
    for (unsigned int a = 0; a < mesh.mNumAnimMeshes; ++a) {
        const aiAnimMesh* morph = mesh.mAnimMeshes[a];
        // The morph target must have exactly as many vertices as its mesh, and positions of its
        // own unless that number is 0.
        if (morph == nullptr || morph->mNumVertices != mesh.mNumVertices ||
            !ArrayPresent(morph->mVertices, morph->mNumVertices)) {
            return MeshName(index) + " has a morph target that does not match it";
        }
    }
    return {};
}

std::string NodeProblem(const aiNode* root, unsigned int mesh_count)
{
    if (root == nullptr) return "it has no root node";
    // An explicit stack instead of recursion, so a very deep chain of nodes cannot exhaust the
    // call stack. Null pointers are refused before they are pushed, so each popped node can be
    // dereferenced.
    std::vector<const aiNode*> pending{root};
    while (!pending.empty()) {
        const aiNode* node = pending.back();
        pending.pop_back();
        if (!ArrayPresent(node->mMeshes, node->mNumMeshes)) return NodeName(*node) + " lacks its mesh list";
        for (unsigned int i = 0; i < node->mNumMeshes; ++i) {
            // With 3 meshes the valid indices are 0 to 2.
            if (node->mMeshes[i] >= mesh_count) return NodeName(*node) + " names a missing mesh";
        }
        if (!ArrayPresent(node->mChildren, node->mNumChildren)) return NodeName(*node) + " lacks its children";
        for (unsigned int i = 0; i < node->mNumChildren; ++i) {
            if (node->mChildren[i] == nullptr) return NodeName(*node) + " has a missing child";
            pending.push_back(node->mChildren[i]);
        }
    }
    return {};
}

std::string AnimationProblem(const aiAnimation& animation)
{
    const std::string which = "animation \"" + std::string(animation.mName.C_Str()) + "\"";
    if (!ArrayPresent(animation.mChannels, animation.mNumChannels)) return which + " lacks its channels";
    for (unsigned int c = 0; c < animation.mNumChannels; ++c) {
        const aiNodeAnim* channel = animation.mChannels[c];
        // Position, rotation and scaling keys are separate arrays with counts of their own, and a
        // channel may have none of a kind.
        if (channel == nullptr || !ArrayPresent(channel->mPositionKeys, channel->mNumPositionKeys) ||
            !ArrayPresent(channel->mRotationKeys, channel->mNumRotationKeys) ||
            !ArrayPresent(channel->mScalingKeys, channel->mNumScalingKeys)) {
            return which + " has a broken channel";
        }
    }
    return {};
}

}  // namespace

std::string CheckPlyBody(const zolt::io::MappedFile& file, const PlyHeader& header, const PlyListRow& visit)
{
    // `visit` is not used for a text body.
    if (header.format == PlyFormat::Ascii) return CheckPlyTextElements(file, header, 0, header.body_offset);
    return CheckPlyBinaryBody(file.Data(), file.Size(), header, visit);
}

namespace {

// Triangulating a polygon costs more than the square of its corners: one face line of a hundred
// thousand corners takes many minutes. Polygons are bounded one by one and in sum.
std::string PolygonProblem(const aiScene& scene)
{
    // Cannot overflow: the corner limit caps each addition at 4096 * 4096 = 2^24, and the sum is
    // tested after each one. 128 polygons of that size reach 2^31 exactly and still pass; one more
    // is refused.
    std::uint64_t work = 0;
    for (unsigned int m = 0; m < scene.mNumMeshes; ++m) {
        // Dereferenced without a null test, as are the faces, so this may run only after the
        // meshes have passed MeshProblem.
        const aiMesh& mesh = *scene.mMeshes[m];
        for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
            const std::uint64_t corners = mesh.mFaces[f].mNumIndices;
            if (corners <= 4) continue;
            if (corners > MAX_POLYGON_CORNERS) {
                return "face " + std::to_string(f) + " of mesh " + std::to_string(m) + " has " +
                       std::to_string(corners) + " corners, more than the " + std::to_string(MAX_POLYGON_CORNERS) +
                       " a polygon may have";
            }
            work += corners * corners;
            if (work > MAX_POLYGON_WORK) {
                return "its polygons have too many corners to be triangulated in reasonable time";
            }
        }
    }
    return {};
}

}  // namespace

std::string CheckSceneBeforeProcessing(const aiScene& scene)
{
    if (!ArrayPresent(scene.mMeshes, scene.mNumMeshes)) return "its mesh list is missing";
    for (unsigned int i = 0; i < scene.mNumMeshes; ++i) {
        if (scene.mMeshes[i] == nullptr) return "mesh " + std::to_string(i) + " is missing";
        std::string problem = MeshProblem(*scene.mMeshes[i], i);
        if (!problem.empty()) return problem;
    }
    // Placed after the loop because it reads the faces of all meshes, which must have been checked
    // by then.
    std::string polygons = PolygonProblem(scene);
    if (!polygons.empty()) return polygons;
    if (!ArrayPresent(scene.mMaterials, scene.mNumMaterials)) return "its material list is missing";
    for (unsigned int i = 0; i < scene.mNumMaterials; ++i) {
        if (scene.mMaterials[i] == nullptr) return "material " + std::to_string(i) + " is missing";
    }
    if (!ArrayPresent(scene.mAnimations, scene.mNumAnimations)) return "its animation list is missing";
    for (unsigned int i = 0; i < scene.mNumAnimations; ++i) {
        if (scene.mAnimations[i] == nullptr) return "animation " + std::to_string(i) + " is missing";
        std::string problem = AnimationProblem(*scene.mAnimations[i]);
        if (!problem.empty()) return problem;
    }
    // The mesh count bounds the indices held by the nodes; the mesh list itself was checked above.
    return NodeProblem(scene.mRootNode, scene.mNumMeshes);
}

}  // namespace ai_utils
