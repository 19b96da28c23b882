/*
 * Keeps a vertex array of a fixed vertex count in one of two forms: with its own GL names and
 * buffers in own_, or as a range of a shared vertex array in shared_. Adding a buffer records its
 * size, and binding an attribute records how far its reads reach, so that a later binding or
 * replacement that would make the GPU read past a buffer is refused. The draw calls funnel into
 * DrawRange, except that DrawRanges merges ranges of one shared array into a single call. Refused
 * changes are logged rather than thrown, and an array made without a current context keeps the
 * name 0 and draws nothing.
 */
#include "QOR/ArrayObject.h"

#include <algorithm>
#include <string>

#include "QOR/internal/Gl.h"
#include "QOR/internal/SharedVertexArray.h"
#include "Utils/Log.h"

using namespace gl;

namespace qor {

namespace {

// A value cast from another integer, such as 2, matches no case and gets false. Callers ask this
// before the mode is stored or handed to OpenGL as a primitive.
bool IsKnownMode(DrawMode mode) {
    switch (mode) {
        case DrawMode::Points:
        case DrawMode::Lines:
        case DrawMode::LineStrip:
        case DrawMode::Triangles:
        case DrawMode::TriangleStrip: return true;
    }
    return false;
}

// Bytes per component and whether the type binds as an integer attribute; 0 bytes for unknown types.
struct ComponentType {
    std::uint32_t bytes;
    bool integer;
};

// SetBinding takes a size of 0 as a refusal, and otherwise multiplies it by the component count:
// GL_FLOAT with 3 components gives 12 bytes per element.
ComponentType Describe(GlEnum type) {
    switch (static_cast<GLenum>(type.value)) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE: return {1, true};
        case GL_SHORT:
        case GL_UNSIGNED_SHORT: return {2, true};
        case GL_INT:
        case GL_UNSIGNED_INT: return {4, true};
        case GL_HALF_FLOAT: return {2, false};
        case GL_FLOAT: return {4, false};
        case GL_DOUBLE: return {8, false};
        default: return {0, false};
    }
}

// glBufferData with any other value fails and allocates nothing, while NewBuffer would still
// record the size as if the storage were there; AddBuffer therefore asks first.
bool IsBufferUsage(GLenum usage) {
    switch (usage) {
        case GL_STREAM_DRAW:
        case GL_STREAM_READ:
        case GL_STREAM_COPY:
        case GL_STATIC_DRAW:
        case GL_STATIC_READ:
        case GL_STATIC_COPY:
        case GL_DYNAMIC_DRAW:
        case GL_DYNAMIC_READ:
        case GL_DYNAMIC_COPY: return true;
        default: return false;
    }
}

// Vertices per primitive when every primitive stands alone, so that two ranges drawn one after the
// other draw what their joined range draws; 0 for strips, which would run on from one range into the next.
std::uint32_t JoinableUnit(DrawMode mode) {
    switch (mode) {
        case DrawMode::Points: return 1;
        case DrawMode::Lines: return 2;
        case DrawMode::Triangles: return 3;
        case DrawMode::LineStrip:
        case DrawMode::TriangleStrip: return 0;
    }
    return 0;
}

}  // namespace

// own_ is allocated even when there is no context, so the other methods can look into it without a
// null test. What marks the failure is array_ staying 0, which they check before they touch
// OpenGL.
ArrayObject::ArrayObject(std::uint32_t vertexCount)
    : vertexCount_(vertexCount), own_(std::make_unique<OwnArray>()) {
    if (!internal::HasCurrentContext()) {
        ulog::Fail("No OpenGL context is current; the vertex array is not created.", "qor::ArrayObject::ArrayObject");
        return;
    }
    // The destructor may run while another context is current, so it needs to know where the names
    // belong: the vertex array to this context, the buffers to its whole share group.
    own_->context = internal::CurrentContextId();
    own_->shareGroup = internal::CurrentShareGroupId();
    glGenVertexArrays(1, &array_);
}

std::shared_ptr<ArrayObject> ArrayObject::Create(std::uint32_t vertexCount) {
    return std::make_shared<ArrayObject>(vertexCount);
}

std::shared_ptr<ArrayObject> ArrayObject::CreateShared(const std::vector<SharedAttribute>& attributes,
                                                      std::uint32_t vertexCount, const std::uint32_t* indices,
                                                      std::uint32_t indexCount, DrawMode mode) {
    // Comes before Place, so that a refused mode takes no room in a shared array.
    if (!IsKnownMode(mode)) {
        return nullptr;
    }
    internal::SharedVertexArray::Placement placement =
        internal::SharedVertexArray::Place(attributes, vertexCount, indices, indexCount);
    if (!placement.array) {
        return nullptr;
    }
    // The range and its count in one block: thousands of small parts each hold one.
    struct Range : ArrayObject {};
    // The default constructor is private and make_shared could not call it; a struct local to this
    // member function may. array_ stays 0 and own_ null in the result, which is how the destructor
    // knows it has nothing of its own to delete.
    std::shared_ptr<ArrayObject> range = std::make_shared<Range>();
    range->vertexCount_ = vertexCount;
    range->shared_ = std::move(placement.array);
    range->firstVertex_ = placement.firstVertex;
    range->firstIndex_ = placement.firstIndex;
    range->elementCount_ = indexCount;
    // Without indices the range draws its vertices in order.
    range->indexed_ = indexCount > 0;
    range->mode_ = mode;
    return range;
}

ArrayObject::~ArrayObject() {
    // Only an array of its own has a name: a range's is the shared array's.
    if (array_ == 0) {
        // For a range the rest is done by the shared_ member, which gives up its hold on the
        // shared array when it is destroyed.
        return;
    }
    // A context sharing the buffers may delete them, but the vertex array only exists in its own.
    OwnArray& own = *own_;
    // The share group is asked about only when there is a buffer to delete. The vertex array below
    // is asked about separately, because the buffers may be deletable in a context where the
    // vertex array is not.
    if ((!own.buffers.empty() || own.elementBuffer != 0) && internal::MayDelete(own.shareGroup, "vertex buffer")) {
        for (const Buffer& buffer : own.buffers) {
            glDeleteBuffers(1, &buffer.id);
        }
        if (own.elementBuffer != 0) {
            glDeleteBuffers(1, &own.elementBuffer);
        }
    }
    if (internal::MayDelete(own.context, "vertex array")) {
        glDeleteVertexArrays(1, &array_);
    }
}

void ArrayObject::Bind() const {
    // Flush runs before the name is read, here and in DrawRange, so the name that gets bound is
    // the one that holds after it.
    if (shared_) shared_->Flush();
    glBindVertexArray(VertexArrayId());
}

void ArrayObject::Unbind() const {
    glBindVertexArray(0);
}

// Gives 0 for an array made without a context, which the draw methods take as nothing to draw.
unsigned int ArrayObject::VertexArrayId() const {
    return shared_ ? shared_->GetArray() : array_;
}

// Must be asked before own_ is used in any method that adds something, since own_ is null for a
// range.
bool ArrayObject::RefusesChange(const char* caller) const {
    if (!shared_) {
        return false;
    }
    ulog::Fail("A range of a shared vertex array takes no new buffers, bindings or indices.", caller);
    return true;
}

// The array is checked first, so that no OpenGL call is made for an array that was created without
// a context. Locations count from 0: with a limit of 16, 15 passes and 16 is refused.
bool ArrayObject::CheckAttribute(unsigned int attribute, const char* caller) const {
    if (array_ == 0) {
        ulog::Fail("The vertex array was not created.", caller);
        return false;
    }
    GLint maxAttributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &maxAttributes);
    if (attribute >= static_cast<unsigned int>(maxAttributes)) {
        ulog::Fail("Attribute " + std::to_string(attribute) + " is beyond the driver's " + std::to_string(maxAttributes) +
                       " attributes.",
                   caller);
        return false;
    }
    return true;
}

// The result is the position in own_->buffers, not the OpenGL name. Buffers are only ever
// appended, so an index once handed out keeps naming the same buffer. Callers check first that
// array_ exists.
std::uint32_t ArrayObject::NewBuffer(const void* data, std::uint64_t bytes, unsigned int usage) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, static_cast<GLenum>(usage));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    own_->buffers.push_back({buffer, bytes});
    return static_cast<std::uint32_t>(own_->buffers.size() - 1);
}

// Removing the old entry first keeps at most one binding per attribute. A stale one would make
// SetBuffer refuse sizes on account of a read that no longer happens.
void ArrayObject::Attach(unsigned int attribute, std::uint64_t buffer, std::uint64_t bytesRead) {
    Detach(attribute);
    own_->bindings.push_back({attribute, buffer, bytesRead});
}

void ArrayObject::Detach(unsigned int attribute) {
    std::vector<Binding>& bindings = own_->bindings;
    bindings.erase(std::remove_if(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.attribute == attribute; }),
                   bindings.end());
}

std::uint32_t ArrayObject::AddBufferBinding(unsigned int attribute, const void* data, int floats, const char* caller) {
    if (RefusesChange(caller) || !CheckAttribute(attribute, caller)) {
        return INVALID_BUFFER;
    }
    // With 0 vertices null data is accepted and makes an empty buffer.
    if (!data && vertexCount_ > 0) {
        ulog::Fail("No data given for attribute " + std::to_string(attribute) + ".", caller);
        return INVALID_BUFFER;
    }
    // Widened to 64 bits before multiplying: 400,000,000 vertices of 4 floats need 6,400,000,000
    // bytes, more than 32 bits hold.
    const std::uint64_t bytes = std::uint64_t{vertexCount_} * static_cast<std::uint64_t>(floats) * sizeof(float);
    const std::uint32_t index = NewBuffer(data, bytes, static_cast<unsigned int>(GL_STATIC_DRAW));
    // The layout is tightly packed, so SetBinding arrives at the same size as the buffer: for 100
    // vertices of 3 floats, 99 * 12 + 12 = 1200 bytes.
    SetBinding(Attrib{GL_FLOAT, floats}, attribute, index);
    return index;
}

std::uint32_t ArrayObject::AddBufferBinding1f(unsigned int attribute, const void* data) {
    return AddBufferBinding(attribute, data, 1, "qor::ArrayObject::AddBufferBinding1f");
}

std::uint32_t ArrayObject::AddBufferBinding2f(unsigned int attribute, const void* data) {
    return AddBufferBinding(attribute, data, 2, "qor::ArrayObject::AddBufferBinding2f");
}

std::uint32_t ArrayObject::AddBufferBinding3f(unsigned int attribute, const void* data) {
    return AddBufferBinding(attribute, data, 3, "qor::ArrayObject::AddBufferBinding3f");
}

std::uint32_t ArrayObject::AddBufferBinding4f(unsigned int attribute, const void* data) {
    return AddBufferBinding(attribute, data, 4, "qor::ArrayObject::AddBufferBinding4f");
}

// Records no binding, so SetBuffer may give the buffer any size until SetBinding lets an attribute
// read it.
std::uint32_t ArrayObject::AddBuffer(const void* data, std::uint32_t elementSize, GlEnum usage) {
    const std::string caller = "qor::ArrayObject::AddBuffer";
    if (RefusesChange(caller.c_str())) {
        return INVALID_BUFFER;
    }
    if (array_ == 0) {
        ulog::Fail("The vertex array was not created.", caller);
        return INVALID_BUFFER;
    }
    if ((!data && vertexCount_ > 0) || elementSize == 0) {
        ulog::Fail("No data or an element size of 0 given.", caller);
        return INVALID_BUFFER;
    }
    if (!IsBufferUsage(static_cast<GLenum>(usage.value))) {
        ulog::Fail("Usage " + internal::ToHex(usage.value) + " is not a buffer usage.", caller);
        return INVALID_BUFFER;
    }
    return NewBuffer(data, std::uint64_t{vertexCount_} * elementSize, usage.value);
}

// The checks below gather their reason in `refusal`, and one place acts on it: the attribute is
// switched off and its entry removed, so it does not go on reading through an earlier layout.
void ArrayObject::SetBinding(const Attrib& layout, unsigned int attribute, std::uint64_t index) {
    const char* caller = "qor::ArrayObject::SetBinding";
    if (RefusesChange(caller) || !CheckAttribute(attribute, caller)) {
        return;
    }
    // Attribute pointers and their on/off state belong to the bound vertex array, so this has to
    // come before both the refusal and the success path. The array stays bound afterwards.
    glBindVertexArray(array_);
    const ComponentType component = Describe(layout.type);
    std::string refusal;
    std::uint64_t bytesRead = 0;
    // Has to be the first check, since the size comparison further down looks into buffers[index].
    if (!IsBufferValid(index)) {
        refusal = "Buffer " + std::to_string(index) + " does not exist";
    } else if (component.bytes == 0 || layout.count < 1 || layout.count > 4) {
        refusal = "Layout of type " + internal::ToHex(layout.type.value) + " with " + std::to_string(layout.count) +
                  " components is not a vertex attribute";
    } else {
        // The last vertex's read must stay inside the buffer: the GPU does not check.
        const std::uint64_t elementBytes = std::uint64_t{component.bytes} * static_cast<std::uint64_t>(layout.count);
        const std::uint64_t stride = layout.stride == 0 ? elementBytes : layout.stride;
        // Ten vertices of 2 floats with stride 20 and offset 12 reach 12 + 9 * 20 + 8 = 200 bytes,
        // so a buffer of 200 is just enough. The case of 0 vertices is taken out because
        // vertexCount_ - 1 would wrap to a huge number.
        bytesRead = vertexCount_ == 0 ? 0 : layout.offset + (std::uint64_t{vertexCount_} - 1) * stride + elementBytes;
        if (bytesRead > own_->buffers[index].bytes) {
            refusal = "Reading " + std::to_string(vertexCount_) + " vertices with this layout needs " +
                      std::to_string(bytesRead) + " bytes; buffer " + std::to_string(index) + " holds " +
                      std::to_string(own_->buffers[index].bytes);
        }
    }
    if (!refusal.empty()) {
        ulog::Fail(refusal + "; attribute " + std::to_string(attribute) + " is switched off.", caller);
        glDisableVertexAttribArray(attribute);
        Detach(attribute);
        return;
    }

    // The pointer call below stores whichever buffer is bound here as the attribute's source. That
    // is why the binding can be reset to 0 afterwards without losing it.
    glBindBuffer(GL_ARRAY_BUFFER, own_->buffers[index].id);
    const auto offset = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(layout.offset));
    const auto type = static_cast<GLenum>(layout.type.value);
    if (component.integer) {
        glVertexAttribIPointer(attribute, layout.count, type, static_cast<GLsizei>(layout.stride), offset);
    } else {
        glVertexAttribPointer(attribute, layout.count, type, GL_FALSE, static_cast<GLsizei>(layout.stride), offset);
    }
    glEnableVertexAttribArray(attribute);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    Attach(attribute, index, bytesRead);
}

void ArrayObject::SetBuffer(std::uint64_t index, const void* data, std::uint32_t elementSize) {
    const std::string caller = "qor::ArrayObject::SetBuffer";
    // Also catches an array made without a context: it has no buffers, so every index is refused
    // before any OpenGL call.
    if (!IsBufferValid(index)) {
        ulog::Fail("Buffer " + std::to_string(index) + " does not exist.", caller);
        return;
    }
    if ((!data && vertexCount_ > 0) || elementSize == 0) {
        ulog::Fail("No data or an element size of 0 given.", caller);
        return;
    }
    const std::uint64_t bytes = std::uint64_t{vertexCount_} * elementSize;
    if (shared_) {
        // Slot `index` is read whole by its attribute, and the neighbours' vertices follow right after
        // this range's.
        const auto slot = static_cast<std::size_t>(index);
        // For 50 vertices in a slot of 3 floats this is 50 * 3 * 4 = 600 bytes, and only exactly
        // 600 are accepted.
        const std::uint64_t held = std::uint64_t{vertexCount_} *
                                   static_cast<std::uint64_t>(shared_->GetSlotFloats(slot)) * sizeof(float);
        if (held > bytes) {
            ulog::Fail("Attribute " + std::to_string(shared_->GetSlotAttribute(slot)) + " reads " + std::to_string(held) +
                           " bytes of buffer " + std::to_string(index) + "; " + std::to_string(bytes) +
                           " bytes are too few, the buffer is kept.",
                       caller);
            return;
        }
        // Too few bytes were refused above, so only a larger size is caught here.
        if (bytes != held) {
            ulog::Fail("A range of a shared vertex array keeps its size: buffer " + std::to_string(index) + " holds " +
                           std::to_string(held) + " bytes, " + std::to_string(bytes) + " were given.",
                       caller);
            return;
        }
        shared_->Write(slot, firstVertex_, vertexCount_, data);
        return;
    }
    // Every attribute reading this buffer must still fit before anything is changed. If one
    // reaches 200 bytes, ten elements of 16 bytes make only 160 and the old content stays.
    for (const Binding& binding : own_->bindings) {
        if (binding.buffer == index && binding.bytesRead > bytes) {
            ulog::Fail("Attribute " + std::to_string(binding.attribute) + " reads " + std::to_string(binding.bytesRead) +
                           " bytes of buffer " + std::to_string(index) + "; " + std::to_string(bytes) +
                           " bytes are too few, the buffer is kept.",
                       caller);
            return;
        }
    }
    Buffer& buffer = own_->buffers[index];
    glBindBuffer(GL_ARRAY_BUFFER, buffer.id);
    // An equal size overwrites the storage in place. Any other size allocates new storage under
    // the same buffer name, so attributes that read it need no new SetBinding; the recorded size
    // must follow, because SetBinding checks against it.
    if (bytes == buffer.bytes) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    } else {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_DYNAMIC_DRAW);
        buffer.bytes = bytes;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ArrayObject::AddElementBuffer(const std::uint32_t* indices, std::uint32_t count) {
    const std::string caller = "qor::ArrayObject::AddElementBuffer";
    if (RefusesChange(caller.c_str())) {
        return;
    }
    if (array_ == 0) {
        ulog::Fail("The vertex array was not created.", caller);
        return;
    }
    if (!indices && count > 0) {
        ulog::Fail("No indices given.", caller);
        return;
    }
    // An index past the vertices would make the GPU read outside the buffers.
    const auto outside = std::find_if(indices, indices + count, [&](std::uint32_t i) { return i >= vertexCount_; });
    // With 4 vertices the highest index accepted is 3. Null indices with a count of 0 pass as an
    // empty range.
    if (outside != indices + count) {
        ulog::Fail("Index " + std::to_string(*outside) + " at position " + std::to_string(outside - indices) +
                       " names no vertex of " + std::to_string(vertexCount_) + "; the indices are not added.",
                   caller);
        return;
    }
    // The element buffer binding is part of the vertex array's state, so the array must be bound
    // before the buffer. For the same reason the buffer is not unbound at the end: that would take
    // it away from the array again.
    glBindVertexArray(array_);
    unsigned int& elementBuffer = own_->elementBuffer;
    // A second call reuses the name and replaces the old indices, so there is one element buffer
    // to delete.
    if (elementBuffer == 0) {
        glGenBuffers(1, &elementBuffer);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::uint64_t{count} * sizeof(std::uint32_t)), indices,
                 GL_STATIC_DRAW);
    elementCount_ = count;
    // Set for a count of 0 as well: Draw then draws nothing instead of falling back to the
    // vertices.
    indexed_ = true;
}

// An unknown mode leaves the previous one in force.
void ArrayObject::SetDrawMode(DrawMode mode) {
    if (!IsKnownMode(mode)) {
        ulog::Fail("Draw mode " + std::to_string(static_cast<unsigned int>(mode)) + " is unknown.",
                   "qor::ArrayObject::SetDrawMode");
        return;
    }
    mode_ = mode;
}

void ArrayObject::DrawRange(DrawMode mode, std::uint32_t count, std::uint32_t instances, bool indexed) const {
    if (shared_) shared_->Flush();
    const unsigned int array = VertexArrayId();
    // Nothing to draw is not an error and returns without a log entry, even when the mode is
    // unknown, because the mode is checked only afterwards.
    if (array == 0 || count == 0 || instances == 0 || (shared_ && !shared_->IsUploaded(firstVertex_))) {
        return;
    }
    if (!IsKnownMode(mode)) {
        ulog::Fail("Draw mode " + std::to_string(static_cast<unsigned int>(mode)) + " is unknown.", "qor::ArrayObject::Draw");
        return;
    }
    glBindVertexArray(array);
    const auto primitive = static_cast<GLenum>(static_cast<unsigned int>(mode));
    // A range of a shared array starts further in; its indices name the shared array's vertices.
    if (indexed) {
        // With an element buffer bound, OpenGL takes this pointer as a byte offset into it: a
        // firstIndex_ of 6 becomes 24. An array of its own starts at 0.
        const auto firstIndex = reinterpret_cast<const void*>(std::uintptr_t{firstIndex_} * sizeof(std::uint32_t));
        glDrawElementsInstanced(primitive, static_cast<GLsizei>(count), GL_UNSIGNED_INT, firstIndex,
                                static_cast<GLsizei>(instances));
    } else {
        glDrawArraysInstanced(primitive, static_cast<GLint>(firstVertex_), static_cast<GLsizei>(count),
                              static_cast<GLsizei>(instances));
    }
}

void ArrayObject::Draw() const {
    DrawInstanced(1);
}

// The count has to match the kind of draw: indices for an indexed array, vertices otherwise.
void ArrayObject::DrawInstanced(std::uint32_t instances) const {
    const bool indexed = indexed_;
    DrawRange(mode_, indexed ? elementCount_ : vertexCount_, instances, indexed);
}

void ArrayObject::DrawVertices(DrawMode mode) const {
    DrawRange(mode, vertexCount_, 1, false);
}

void ArrayObject::DrawVertices(std::uint32_t count, DrawMode mode) const {
    // Asking for 500 of 120 vertices draws 120, which keeps the reads inside the buffers.
    DrawRange(mode, std::min(count, vertexCount_), 1, false);
}

void ArrayObject::DrawVerticesInstanced(std::uint32_t instances, DrawMode mode) const {
    DrawRange(mode, vertexCount_, instances, false);
}

std::uint32_t ArrayObject::GetVertexCount() const {
    return vertexCount_;
}

bool ArrayObject::IsBufferValid(std::uint64_t index) const {
    // own_ is null for a range, whose buffers are the slots of the shared array.
    return index < (shared_ ? shared_->GetSlotCount() : own_->buffers.size());
}

bool ArrayObject::IsShared() const {
    return shared_ != nullptr;
}

bool ArrayObject::DrawsAlongWith(const ArrayObject& other) const {
    // An array of its own answers false even for itself, so DrawRanges draws such arrays one by
    // one.
    return shared_ && shared_ == other.shared_ && mode_ == other.mode_ && indexed_ == other.indexed_;
}

void ArrayObject::DrawRanges(const std::vector<const ArrayObject*>& arrays) {
    if (arrays.empty()) {
        return;
    }
    const ArrayObject& first = *arrays.front();
    const bool together = std::all_of(arrays.begin(), arrays.end(), [&](const ArrayObject* array) {
        return array && first.DrawsAlongWith(*array);
    });
    if (!together || !IsKnownMode(first.mode_) || first.VertexArrayId() == 0) {
        for (const ArrayObject* array : arrays) {
            if (array) array->Draw();
        }
        return;
    }
    // Kept from call to call: a frame of thousands of parts would otherwise allocate and free (and map
    // and unmap) three arrays of that many entries for every run.
    thread_local std::vector<GLsizei> counts;
    thread_local std::vector<GLint> starts;
    thread_local std::vector<const void*> offsets;
    // The lists still hold the previous call's ranges; clear drops the entries but keeps their
    // memory.
    counts.clear();
    starts.clear();
    offsets.clear();
    // Ranges that follow each other in the shared buffers, listed one after the other, go as one range:
    // a driver walks every range of a multi-draw, thousands for a file of one-triangle parts.
    first.shared_->Flush();
    const std::uint32_t unit = JoinableUnit(first.mode_);
    bool joinsNext = false;
    std::uint32_t end = 0;
    // Triangle ranges written as start and count, 0/6, 6/3 and 12/3, come out as two: the second
    // starts at 6 where the first ended and extends it to 0/9, while the third leaves a gap and
    // opens a new entry.
    for (const ArrayObject* array : arrays) {
        const std::uint32_t count = first.indexed_ ? array->elementCount_ : array->vertexCount_;
        // Skipping leaves `end` and joinsNext as they were, so the ranges on either side can still
        // be joined if they meet.
        if (count == 0 || !first.shared_->IsUploaded(array->firstVertex_)) continue;
        const std::uint32_t start = first.indexed_ ? array->firstIndex_ : array->firstVertex_;
        if (joinsNext && start == end) {
            counts.back() += static_cast<GLsizei>(count);
        } else {
            counts.push_back(static_cast<GLsizei>(count));
            starts.push_back(static_cast<GLint>(start));
        }
        // Tested against the next range's start. With Triangles a count of 7 leaves one vertex
        // over, and joining would build a triangle from it and the next range's first two, so the
        // next range then opens its own entry.
        end = start + count;
        // A range that ends inside a primitive would lend its leftover vertices to the next range.
        joinsNext = unit != 0 && count % unit == 0;
    }
    // Every range was empty or not uploaded yet.
    if (counts.empty()) {
        return;
    }
    // Read again after Flush rather than kept from the check at the top.
    glBindVertexArray(first.VertexArrayId());
    const auto primitive = static_cast<GLenum>(static_cast<unsigned int>(first.mode_));
    const auto drawCount = static_cast<GLsizei>(counts.size());
    if (!first.indexed_) {
        if (drawCount == 1) {
            glDrawArrays(primitive, starts.front(), counts.front());
        } else {
            glMultiDrawArrays(primitive, starts.data(), counts.data(), drawCount);
        }
        return;
    }
    // Indexed multi-draws want byte offsets instead of element numbers: a start of 9 becomes 36.
    // They are computed once the ranges are joined, so there is one per remaining range.
    for (const GLint start : starts) {
        offsets.push_back(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(start) * sizeof(std::uint32_t)));
    }
    if (drawCount == 1) {
        glDrawElements(primitive, counts.front(), GL_UNSIGNED_INT, offsets.front());
    } else {
        glMultiDrawElements(primitive, counts.data(), GL_UNSIGNED_INT, offsets.data(), drawCount);
    }
}

// For an array of its own this follows the list kept by Attach and Detach, so an attribute that
// SetBinding refused and switched off counts as not bound. A range answers from the slots of its
// shared array.
bool ArrayObject::ExistsBinding(unsigned int attribute) const {
    if (shared_) {
        for (std::size_t slot = 0; slot < shared_->GetSlotCount(); ++slot) {
            if (shared_->GetSlotAttribute(slot) == attribute) return true;
        }
        return false;
    }
    const std::vector<Binding>& bindings = own_->bindings;
    return std::any_of(bindings.begin(), bindings.end(), [&](const Binding& b) { return b.attribute == attribute; });
}

}  // namespace qor
