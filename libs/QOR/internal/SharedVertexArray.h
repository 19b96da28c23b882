#pragma once
// One vertex array with one float buffer per attribute and an index buffer, holding the vertices and
// indices of many small meshes back to back. A driver spends a vertex array and a few buffers on each
// mesh it is given; a file of thousands of small parts would spend them thousands of times over.
// A mesh's indices are stored offset by its first vertex (32 bits reach every vertex of a full array),
// so a run of meshes placed one after the other draws as one range.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QOR/ArrayObject.h"
#include "QOR/internal/Gl.h"

namespace qor::internal {

class SharedVertexArray {
public:
    using Attribute = SharedAttribute;
    struct Placement {
        std::shared_ptr<SharedVertexArray> array;
        std::uint32_t firstVertex = 0;
        std::uint32_t firstIndex = 0;
    };

    // A mesh larger than this is better off with buffers of its own.
    static constexpr std::uint32_t MAX_PLACED_VERTICES = 1u << 14;
    static constexpr std::uint32_t MAX_PLACED_INDICES = 3u << 14;
    // An array grows up to these counts; then the next one starts. Space of released meshes is not
    // reused: an array goes with its last mesh, which bounds what released meshes can hold on to.
    static constexpr std::uint32_t MAX_ARRAY_VERTICES = 1u << 18;
    static constexpr std::uint32_t MAX_ARRAY_INDICES = 3u << 18;

    // Copies the vertices and indices into the current context's shared array for this list of
    // attributes, starting one when the others are full. Nothing (an empty array pointer) without a
    // current context, without vertices, for a mesh beyond the limits above, for attributes outside
    // 1 to 4 floats, missing data, a repeated or unsupported attribute, or an index naming no vertex:
    // the caller then gives the mesh its own buffers, which report what is wrong.
    static Placement Place(const std::vector<Attribute>& attributes, std::uint32_t vertexCount,
                           const std::uint32_t* indices, std::uint32_t indexCount);

    SharedVertexArray(ContextId context, ContextId shareGroup, const std::vector<Attribute>& attributes);
    ~SharedVertexArray();
    SharedVertexArray(const SharedVertexArray&) = delete;
    SharedVertexArray& operator=(const SharedVertexArray&) = delete;

    unsigned int GetArray() const { return array_; }
    // The attributes the array was made for, in order: a slot's buffer index in every range.
    std::size_t GetSlotCount() const { return slots_.size(); }
    unsigned int GetSlotAttribute(std::size_t slot) const { return slots_[slot].attribute; }
    int GetSlotFloats(std::size_t slot) const { return slots_[slot].floats; }
    // Overwrites `vertexCount` vertices of the attribute in slot `slot` (its position in the list the
    // array was made for) from `firstVertex` on.
    void Write(std::size_t slot, std::uint32_t firstVertex, std::uint32_t vertexCount, const void* data);
    // Uploads what was placed since the last upload; every bind and draw of a range calls it first.
    // After the buffers failed to grow, the next placement tries again, not every draw.
    void Flush() {
        if ((!stagedIndices_.empty() || stagedVertices_ > 0) && !growthFailed_) Upload();
    }
    // Whether the range placed from `firstVertex` on is on the GPU: one placed while the buffers could
    // not grow stays staged and is not drawn.
    bool IsUploaded(std::uint32_t firstVertex) const { return firstVertex < vertexCount_ - stagedVertices_; }

private:
    struct Slot {
        unsigned int attribute;
        int floats;
        unsigned int buffer = 0;
        // The bytes of the vertices placed since the last upload.
        std::vector<std::uint8_t> staged;
    };

    // Whether the counts fit beside what the array holds without outgrowing its limit.
    bool Fits(std::uint32_t vertexCount, std::uint32_t indexCount) const;
    // Grows the buffers to the counts held, keeping the uploaded vertices and indices (copied on the GPU);
    // false, with buffers, capacities and bindings as they were, when the driver cannot make one.
    bool Grow(std::uint32_t uploadedVertices, std::uint32_t uploadedIndices);
    // Stages the mesh: thousands of small parts placed one after the other are uploaded in one call per
    // buffer when they are first drawn, not in one per part.
    void Append(const std::vector<Attribute>& attributes, std::uint32_t vertexCount, const std::uint32_t* indices,
                std::uint32_t indexCount);
    void Upload();

    ContextId context_;
    ContextId shareGroup_;
    unsigned int array_ = 0;
    std::vector<Slot> slots_;
    unsigned int elementBuffer_ = 0;
    std::uint32_t vertexCapacity_ = 0;
    std::uint32_t indexCapacity_ = 0;
    std::uint32_t vertexCount_ = 0;
    std::uint32_t indexCount_ = 0;
    // Staged vertices and indices, which begin at vertexCount_ - stagedVertices_ and
    // indexCount_ - stagedIndices_.size().
    std::uint32_t stagedVertices_ = 0;
    std::vector<std::uint32_t> stagedIndices_;
    // The last upload found no room; the staged meshes wait for the next placement.
    bool growthFailed_ = false;
};

}  // namespace qor::internal
