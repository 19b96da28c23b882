/*
 * Limits a requested line width to what the current context accepts and passes it to glLineWidth.
 */
#include "QOR/LineWidth.h"

#include <algorithm>

#include "QOR/internal/Gl.h"

using namespace gl;

namespace qor {

void SetLineWidth(float width) {
    if (!internal::HasCurrentContext()) {
        return;
    }
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    float widest = 1.0f;
    if ((static_cast<unsigned int>(flags) & static_cast<unsigned int>(GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT)) == 0u) {
        GLfloat range[2] = {1.0f, 1.0f};
        glGetFloatv(GL_ALIASED_LINE_WIDTH_RANGE, range);
        widest = range[1];
    }
    // With a range up to 10, a width of 12 becomes 10 and 0.5 becomes 1. The inner max keeps the
    // upper bound from falling below the lower, which std::clamp requires.
    glLineWidth(std::clamp(width, 1.0f, std::max(widest, 1.0f)));
}

}  // namespace qor
