#include "QOR/internal/SharedVertexArray.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "Utils/Log.h"

using namespace gl;

namespace qor::internal {

namespace {

constexpr std::uint32_t FIRST_VERTEX_CAPACITY = 256;
constexpr std::uint64_t INDEX_BYTES = sizeof(std::uint32_t);

std::uint64_t Bytes(std::uint32_t vertices, int floats) {
    return std::uint64_t{vertices} * static_cast<std::uint64_t>(floats) * sizeof(float);
}

// The smallest power of two from `floor` up that holds `needed`, capped at `limit`.
std::uint32_t Capacity(std::uint32_t current, std::uint32_t needed, std::uint32_t floor, std::uint32_t limit) {
    std::uint64_t capacity = std::max(current, floor);
    while (capacity < needed) capacity *= 2;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity, limit));
}

// Every OpenGL 3.3 or newer context offers at least this many vertex attributes; a mesh that uses others
// keeps an array of its own, which asks its context.
constexpr unsigned int MIN_MAX_VERTEX_ATTRIBS = 16;

bool IsPlaceable(const std::vector<SharedVertexArray::Attribute>& attributes, std::uint32_t vertexCount,
                 const std::uint32_t* indices, std::uint32_t indexCount) {
    if (vertexCount == 0 || vertexCount > SharedVertexArray::MAX_PLACED_VERTICES ||
        indexCount > SharedVertexArray::MAX_PLACED_INDICES || (indexCount > 0 && indices == nullptr) ||
        attributes.empty()) {
        return false;
    }
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        const SharedVertexArray::Attribute& attribute = attributes[i];
        if (attribute.floats < 1 || attribute.floats > 4 || attribute.data == nullptr ||
            attribute.attribute >= MIN_MAX_VERTEX_ATTRIBS) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (attributes[j].attribute == attribute.attribute) return false;
        }
    }
    return std::all_of(indices, indices + indexCount, [&](std::uint32_t index) { return index < vertexCount; });
}

// The layout an array serves: attribute and float count of each slot, in order, a byte each (placeable
// meshes have fewer than MIN_MAX_VERTEX_ATTRIBS attributes of at most four floats).
std::string Layout(const std::vector<SharedVertexArray::Attribute>& attributes) {
    std::string layout;
    layout.reserve(2 * attributes.size());
    for (const SharedVertexArray::Attribute& attribute : attributes) {
        layout.push_back(static_cast<char>(attribute.attribute));
        layout.push_back(static_cast<char>(attribute.floats));
    }
    return layout;
}

// The array that takes new meshes, per context and layout. Full arrays and those of gone contexts
// live on through their meshes only.
std::map<std::pair<ContextId, std::string>, std::weak_ptr<SharedVertexArray>>& OpenArrays() {
    static std::map<std::pair<ContextId, std::string>, std::weak_ptr<SharedVertexArray>> arrays;
    return arrays;
}

}  // namespace

SharedVertexArray::Placement SharedVertexArray::Place(const std::vector<Attribute>& attributes,
                                                      std::uint32_t vertexCount, const std::uint32_t* indices,
                                                      std::uint32_t indexCount) {
    if (!IsPlaceable(attributes, vertexCount, indices, indexCount)) {
        return {};
    }
    // 0 without a current context. Asked once: every ask looks the context up under the table's lock.
    const ContextId context = CurrentContextId();
    if (context == 0) {
        return {};
    }
    auto& arrays = OpenArrays();
    for (auto entry = arrays.begin(); entry != arrays.end();) {
        entry = entry->second.expired() ? arrays.erase(entry) : std::next(entry);
    }
    std::weak_ptr<SharedVertexArray>& open = arrays[{context, Layout(attributes)}];
    std::shared_ptr<SharedVertexArray> array = open.lock();
    if (!array || !array->Fits(vertexCount, indexCount)) {
        array = std::make_shared<SharedVertexArray>(context, CurrentShareGroupId(), attributes);
        if (array->GetArray() == 0) return {};
        open = array;
    }
    const std::uint32_t firstVertex = array->vertexCount_;
    const std::uint32_t firstIndex = array->indexCount_;
    array->Append(attributes, vertexCount, indices, indexCount);
    return {std::move(array), firstVertex, firstIndex};
}

SharedVertexArray::SharedVertexArray(ContextId context, ContextId shareGroup, const std::vector<Attribute>& attributes)
    : context_(context), shareGroup_(shareGroup) {
    glGenVertexArrays(1, &array_);
    for (const Attribute& attribute : attributes) {
        slots_.push_back(Slot{attribute.attribute, attribute.floats, 0, {}});
    }
}

SharedVertexArray::~SharedVertexArray() {
    if (array_ == 0) {
        return;
    }
    if (MayDelete(shareGroup_, "vertex buffer")) {
        for (const Slot& slot : slots_) {
            if (slot.buffer != 0) glDeleteBuffers(1, &slot.buffer);
        }
        if (elementBuffer_ != 0) glDeleteBuffers(1, &elementBuffer_);
    }
    if (MayDelete(context_, "vertex array")) {
        glDeleteVertexArrays(1, &array_);
    }
}

bool SharedVertexArray::Fits(std::uint32_t vertexCount, std::uint32_t indexCount) const {
    return std::uint64_t{vertexCount_} + vertexCount <= MAX_ARRAY_VERTICES &&
           std::uint64_t{indexCount_} + indexCount <= MAX_ARRAY_INDICES;
}

bool SharedVertexArray::Grow(std::uint32_t uploadedVertices, std::uint32_t uploadedIndices) {
    const bool growVertices = vertexCount_ > vertexCapacity_;
    const bool growIndices = indexCount_ > indexCapacity_ || elementBuffer_ == 0;
    if (!growVertices && !growIndices) {
        return true;
    }
    const std::uint32_t vertexCapacity =
        growVertices ? Capacity(vertexCapacity_, vertexCount_, FIRST_VERTEX_CAPACITY, MAX_ARRAY_VERTICES)
                     : vertexCapacity_;
    const std::uint32_t indexCapacity =
        growIndices ? Capacity(indexCapacity_, indexCount_, 3 * FIRST_VERTEX_CAPACITY, MAX_ARRAY_INDICES)
                    : indexCapacity_;
    // Every new buffer is made and filled before an old one goes: when one cannot be made, the others
    // are dropped and the ranges uploaded so far draw from the old buffers as before.
    std::vector<unsigned int> grown;
    if (growVertices) {
        for (const Slot& slot : slots_) {
            grown.push_back(
                CopyToNewBuffer(slot.buffer, Bytes(uploadedVertices, slot.floats), Bytes(vertexCapacity, slot.floats)));
            if (grown.back() == 0) break;
        }
    }
    if (growIndices && (grown.empty() || grown.back() != 0)) {
        grown.push_back(CopyToNewBuffer(elementBuffer_, uploadedIndices * INDEX_BYTES, indexCapacity * INDEX_BYTES));
    }
    if (grown.back() == 0) {
        for (const unsigned int buffer : grown) {
            if (buffer != 0) glDeleteBuffers(1, &buffer);
        }
        return false;
    }
    // The vertex array remembers which buffer each attribute and the indices read: it is bound while
    // they are replaced, and only then. The old buffers go once nothing reads them.
    std::vector<unsigned int> replaced;
    auto next = grown.begin();
    glBindVertexArray(array_);
    if (growVertices) {
        for (Slot& slot : slots_) {
            replaced.push_back(slot.buffer);
            slot.buffer = *next++;
            glBindBuffer(GL_ARRAY_BUFFER, slot.buffer);
            glVertexAttribPointer(slot.attribute, slot.floats, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(slot.attribute);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        vertexCapacity_ = vertexCapacity;
    }
    if (growIndices) {
        replaced.push_back(elementBuffer_);
        elementBuffer_ = *next++;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer_);
        indexCapacity_ = indexCapacity;
    }
    glBindVertexArray(0);
    for (const unsigned int buffer : replaced) {
        if (buffer != 0) glDeleteBuffers(1, &buffer);
    }
    return true;
}

void SharedVertexArray::Append(const std::vector<Attribute>& attributes, std::uint32_t vertexCount,
                               const std::uint32_t* indices, std::uint32_t indexCount) {
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        const auto* bytes = static_cast<const std::uint8_t*>(attributes[slot].data);
        slots_[slot].staged.insert(slots_[slot].staged.end(), bytes, bytes + Bytes(vertexCount, slots_[slot].floats));
    }
    // Indices name the array's vertices, not the mesh's, so that meshes placed one after the other draw
    // as one range.
    const std::uint32_t firstVertex = vertexCount_;
    for (std::uint32_t i = 0; i < indexCount; ++i) stagedIndices_.push_back(firstVertex + indices[i]);
    stagedVertices_ += vertexCount;
    vertexCount_ += vertexCount;
    indexCount_ += indexCount;
    growthFailed_ = false;
}

// The buffers grow here, once for all that was staged, keeping only what is on the GPU already.
void SharedVertexArray::Upload() {
    const std::uint32_t firstVertex = vertexCount_ - stagedVertices_;
    const auto firstIndex = static_cast<std::uint32_t>(indexCount_ - stagedIndices_.size());
    if (!Grow(firstVertex, firstIndex)) {
        growthFailed_ = true;
        ulog::Fail("The driver could not grow the buffers of a shared vertex array to hold " +
                       std::to_string(vertexCount_) + " vertices and " + std::to_string(indexCount_) +
                       " indices; the meshes placed since its last upload are not drawn until a later placement "
                       "finds room.",
                   "qor::ArrayObject::Draw");
        return;
    }
    for (Slot& slot : slots_) {
        if (!slot.staged.empty()) {
            glBindBuffer(GL_COPY_WRITE_BUFFER, slot.buffer);
            glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(Bytes(firstVertex, slot.floats)),
                            static_cast<GLsizeiptr>(slot.staged.size()), slot.staged.data());
        }
        slot.staged.clear();
        slot.staged.shrink_to_fit();
    }
    if (!stagedIndices_.empty()) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, elementBuffer_);
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(firstIndex * INDEX_BYTES),
                        static_cast<GLsizeiptr>(stagedIndices_.size() * INDEX_BYTES), stagedIndices_.data());
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    stagedIndices_.clear();
    stagedIndices_.shrink_to_fit();
    stagedVertices_ = 0;
}

void SharedVertexArray::Write(std::size_t slot, std::uint32_t firstVertex, std::uint32_t vertexCount,
                              const void* data) {
    Flush();
    Slot& target = slots_[slot];
    const std::uint32_t uploaded = vertexCount_ - stagedVertices_;
    if (firstVertex >= uploaded) {
        // Still staged, the buffers having found no room: it goes up with the rest.
        std::memcpy(target.staged.data() + Bytes(firstVertex - uploaded, target.floats), data,
                    Bytes(vertexCount, target.floats));
        return;
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, target.buffer);
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(Bytes(firstVertex, target.floats)),
                    static_cast<GLsizeiptr>(Bytes(vertexCount, target.floats)), data);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
}

}  // namespace qor::internal
