/*
 * Owns one OpenGL uniform buffer holding an array of equally sized elements, and allocates,
 * resizes, fills and binds it. Callers count in elements; the code multiplies by the element size
 * to get byte offsets and lengths. The capacity ties the methods together: Resize and Reset set
 * it, while SetElements and BindRange refuse ranges beyond it, so storage must exist before data
 * is written. Failures are logged and leave the call without effect, except in Reset, which gives
 * up the old elements first.
 */
#include "QOR/detail/UniformBufferStorage.h"

#include <algorithm>
#include <string>

#include "QOR/internal/Gl.h"
#include "Utils/Log.h"

using namespace gl;

namespace qor::internal {

namespace {

const char* const CTOR = "qor::UniformBuffer::ctor";
const char* const SET_DATA = "qor::UniformBuffer::SetData";
const char* const BIND_RANGE = "qor::UniformBuffer::BindRange";
const char* const RESIZE = "qor::UniformBuffer::Resize";
const char* const RESET = "qor::UniformBuffer::Reset";

void ReportNoStorage(std::uint64_t bytes, const char* caller) {
    ulog::Fail("Could not allocate " + std::to_string(bytes) + " bytes of uniform buffer storage.", caller);
}

// False, logged, when the driver is out of memory: the buffer is then left without storage.
bool AllocateStorage(GLenum target, std::uint64_t bytes, const char* caller) {
    if (AllocateBufferStorage(target, bytes)) {
        return true;
    }
    ReportNoStorage(bytes, caller);
    return false;
}

}  // namespace

// Only the name is generated here; storage comes with the first Resize or Reset. The share group
// is remembered, not the single context, because buffer objects are shared within a group.
UniformBufferStorage::UniformBufferStorage(std::size_t elementSize)
    : elementSize_(elementSize), bufferId_(GenerateBuffer()), context_(CurrentShareGroupId()) {}

UniformBufferStorage::~UniformBufferStorage() {
    if (bufferId_ != 0 && MayDelete(context_, "uniform buffer")) {
        glDeleteBuffers(1, &bufferId_);
    }
}

unsigned int UniformBufferStorage::GenerateBuffer() {
    // Without a current context glbinding's entry points are null: calling one would crash.
    if (!HasCurrentContext()) {
        ulog::Crash("Uniform buffer generation have crashed. Does OpenGL context exist?", CTOR);
        return 0;
    }
    GLuint name = 0;
    try {
        glGenBuffers(1, &name);
    } catch (...) {
        ulog::Crash("Uniform buffer generation have crashed. Does OpenGL context exist?", CTOR);
        return 0;
    }
    // A name of 0 marks an object without a buffer: Usable then turns the other calls away and the
    // destructor deletes nothing.
    if (name == 0) {
        ulog::Fail("Could not generate OpenGL uniform buffer.", CTOR);
    }
    return name;
}

bool UniformBufferStorage::Usable() const {
    // Elsewhere the name may belong to another buffer.
    return bufferId_ != 0 && IsCurrent(context_);
}

// With 16-byte elements, going from 4 to 10 keeps 64 bytes in a buffer of 160; going from 4 to 2
// keeps the first 32 bytes.
void UniformBufferStorage::Resize(std::uint32_t count) {
    if (!Usable() || count == capacity_) {
        return;
    }
    const std::uint64_t bytes = std::uint64_t{count} * elementSize_;
    // Without elements there is nothing to copy, so the existing name simply gets storage. On
    // failure the capacity stays 0 and a later call can try again.
    if (capacity_ == 0) {
        glBindBuffer(GL_UNIFORM_BUFFER, bufferId_);
        const bool allocated = AllocateStorage(GL_UNIFORM_BUFFER, bytes, RESIZE);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        if (!allocated) {
            return;
        }
    } else {
        // Only a whole new buffer replaces the old one: otherwise the elements stay where they are.
        const std::uint64_t kept = std::uint64_t{std::min(capacity_, count)} * elementSize_;
        const GLuint replacement = RegrowBuffer(bufferId_, kept, bytes);
        if (replacement == 0) {
            ReportNoStorage(bytes, RESIZE);
            return;
        }
        // The name changes here, so a binding point set earlier does not follow to the new buffer
        // and has to be bound again.
        bufferId_ = replacement;
    }
    capacity_ = count;
}

void UniformBufferStorage::SetElements(const void* data, std::size_t count, unsigned int first, unsigned int position) {
    if (!Usable()) {
        return;
    }
    // Widening first keeps the sum from wrapping at 32 bits. With capacity 10, first 8 and count 3
    // reach 11 and are refused, while count 2 fits exactly. The position serves only the message.
    if (std::uint64_t{capacity_} < std::uint64_t{first} + count) {
        ulog::Fail("Can not set data to uniform buffer at position " + std::to_string(position) +
                       ". Out of current memory block range.",
                   SET_DATA);
        return;
    }
    if (count == 0) {
        return;
    }
    glBindBuffer(GL_UNIFORM_BUFFER, bufferId_);
    glBufferSubData(GL_UNIFORM_BUFFER, static_cast<GLintptr>(std::uint64_t{first} * elementSize_),
                    static_cast<GLsizeiptr>(count * elementSize_), data);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void UniformBufferStorage::Reset(const void* data, std::size_t count) {
    if (!Usable()) {
        return;
    }
    // Set before SetElements runs, which checks its range against this capacity.
    capacity_ = static_cast<std::uint32_t>(count);
    glBindBuffer(GL_UNIFORM_BUFFER, bufferId_);
    // The old storage is given up either way; without new storage the buffer holds no elements.
    if (!AllocateStorage(GL_UNIFORM_BUFFER, std::uint64_t{capacity_} * elementSize_, RESET)) {
        capacity_ = 0;
    } else if (count > 0) {
        SetElements(data, count, 0, 0);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
}

void UniformBufferStorage::Bind(unsigned int bindingPoint) const {
    if (HasCurrentContext()) {
        glBindBufferBase(GL_UNIFORM_BUFFER, bindingPoint, bufferId_);
    }
}

void UniformBufferStorage::BindRange(unsigned int bindingPoint, std::uint32_t first, std::uint32_t count) const {
    if (!Usable()) {
        return;
    }
    // OpenGL does not accept an empty range for glBindBufferRange, so a count of 0 is reported
    // here, whereas SetElements lets it pass silently.
    if (count == 0 || std::uint64_t{capacity_} < std::uint64_t{first} + count) {
        ulog::Fail("Can not bind elements " + std::to_string(first) + " to " + std::to_string(std::uint64_t{first} + count) +
                       " of a uniform buffer of " + std::to_string(capacity_) + ".",
                   BIND_RANGE);
        return;
    }
    // OpenGL wants this offset to be a multiple of GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, so the
    // element size decides which values of first can be bound.
    glBindBufferRange(GL_UNIFORM_BUFFER, bindingPoint, bufferId_, static_cast<GLintptr>(std::uint64_t{first} * elementSize_),
                      static_cast<GLsizeiptr>(std::uint64_t{count} * elementSize_));
}

}  // namespace qor::internal
