/*
 * Requests several line widths and reads each result back, expecting no GL error and at least 1,
 * or exactly 1 where the context is forward-compatible.
 */
#include "GlTestSupport.h"
#include "QOR/LineWidth.h"

using namespace gl;

namespace qor::testing {
namespace {

TEST_F(GlTest, LineWidthStaysWithinWhatTheContextDrawsWithoutError) {
    GLint flags = 0;
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    const bool forwardCompatible =
        (static_cast<unsigned int>(flags) & static_cast<unsigned int>(GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT)) != 0u;
    // glLineWidth itself answers 0 with GL_INVALID_VALUE, so SetLineWidth has to raise that width
    // first.
    for (float width : {0.0f, 1.0f, 2.0f, 500.0f}) {
        SetLineWidth(width);
        EXPECT_EQ(glGetError(), GL_NO_ERROR) << width;
        GLfloat set = 0.0f;
        glGetFloatv(GL_LINE_WIDTH, &set);
        EXPECT_GE(set, 1.0f);
        if (forwardCompatible) {
            EXPECT_EQ(set, 1.0f) << width;
        }
    }
}

}  // namespace
}  // namespace qor::testing
