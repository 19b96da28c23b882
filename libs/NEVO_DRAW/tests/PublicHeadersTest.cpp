// The framework includes these headers beside the GUI toolkit, which brings its own GL loader and has
// seen gl.h first; a header of this library that pulled in glbinding would break that build.
#define __gl_h_
#define __GL_H__

#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "NEVO_DRAW/src/TextAlignment.h"
#include "NEVO_DRAW/src/TextPrinter.h"
#include "NEVO_DRAW/src/TextRenderer.h"
#include "QOR/UniformBuffer.h"

#include <gtest/gtest.h>

namespace {

TEST(PublicHeadersTest, CompileAfterAnotherGlHeader) {
    EXPECT_EQ(static_cast<int>(nevo::draw::BOTTOM_RIGHT), 8);
    EXPECT_EQ(nevo::draw::ToString(nevo::draw::PrimitiveName::Square), "Square");
}

}  // namespace
