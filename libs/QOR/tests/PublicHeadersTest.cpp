// Code built against another OpenGL loader, as the GUI sources built on GLEW are, has seen gl.h before
// it includes qor. glbinding refuses to follow gl.h, so a qor header that pulled in glbinding (or any
// GL header guarded the same way) would break this file's build.
#define __gl_h_
#define __GL_H__

#include "QOR/ArrayObject.h"
#include "QOR/ColorFormat.h"
#include "QOR/FrameBuffer.h"
#include "QOR/GlEnum.h"
#include "QOR/LineWidth.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/ProgramList.h"
#include "QOR/ShaderPipeline.h"
#include "QOR/Texture.h"
#include "QOR/Texture2D.h"
#include "QOR/UniformBuffer.h"
#include "QOR/Uniforms.h"
#include "QOR/Window.h"
#include "QOR/WindowEventObserver.h"

#include <gtest/gtest.h>

namespace {

// GLEW and gl.h spell the constants as plain macros of integer type.
constexpr unsigned int GLEW_STYLE_NEAREST = 0x2600;
constexpr unsigned int GLEW_STYLE_DEPTH_COMPONENT24 = 0x81A6;

TEST(PublicHeadersTest, CompileAfterAnotherGlHeaderAndTakePlainConstants) {
    const qor::Filtering nearest = GLEW_STYLE_NEAREST;
    EXPECT_EQ(nearest.value, 0x2600u);
    qor::FrameBuffer::Settings settings;
    EXPECT_EQ(settings.depthFormat, qor::GlEnum(GLEW_STYLE_DEPTH_COMPONENT24));
    EXPECT_EQ(settings.samples, 4);
    EXPECT_EQ(settings.depthKind, qor::FrameBuffer::DepthBuffer);
    EXPECT_FALSE(settings.multisample);
}

}  // namespace
