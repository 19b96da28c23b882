#pragma once
// A driver that runs out of memory on demand, for the GL tests of buffers that grow: what a failed
// allocation must leave behind can only be seen by making one fail.

#include <vector>

#include <glbinding/Binding.h>
#include <glbinding/gl/gl.h>

namespace qor::testing {

// While in scope, the driver refuses the storage of the `failing`-th buffer allocation (glBufferData,
// counted from 1): the call is redone with a size no driver gives, which leaves the buffer without
// storage and raises GL_OUT_OF_MEMORY as a driver out of memory does. Records the buffer names made.
class RefusedAllocation {
public:
    explicit RefusedAllocation(int failing) {
        using glbinding::Binding;
        Binding::BufferData.setAfterCallback(
            [this, failing](gl::GLenum target, gl::GLsizeiptr, const void*, gl::GLenum usage) {
                if (++allocations_ != failing) return;
                // Straight to the driver: through glbinding it would come back here.
                using Signature = decltype(Binding::BufferData)::Signature;
                const auto driver = reinterpret_cast<Signature>(Binding::BufferData.address());
                driver(target, gl::GLsizeiptr{1} << 40, nullptr, usage);
            });
        Binding::GenBuffers.setAfterCallback(
            [this](gl::GLsizei count, gl::GLuint* names) { made_.insert(made_.end(), names, names + count); });
        Binding::BufferData.addCallbackMask(glbinding::CallbackMask::After);
        Binding::GenBuffers.addCallbackMask(glbinding::CallbackMask::After);
    }
    ~RefusedAllocation() {
        using glbinding::Binding;
        Binding::BufferData.removeCallbackMask(glbinding::CallbackMask::After);
        Binding::GenBuffers.removeCallbackMask(glbinding::CallbackMask::After);
        Binding::BufferData.clearAfterCallback();
        Binding::GenBuffers.clearAfterCallback();
    }
    RefusedAllocation(const RefusedAllocation&) = delete;
    RefusedAllocation& operator=(const RefusedAllocation&) = delete;

    const std::vector<gl::GLuint>& Made() const { return made_; }

private:
    int allocations_ = 0;
    std::vector<gl::GLuint> made_;
};

}  // namespace qor::testing
