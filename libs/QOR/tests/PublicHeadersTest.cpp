// Code built against GLEW, as the GUI sources are, includes qor: its headers must not pull in any
// OpenGL header (glbinding refuses to follow GLEW's gl.h and the other way round).
#include <GL/glew.h>

#include "QOR/ArrayObject.h"
#include "QOR/ColorFormat.h"
#include "QOR/FrameBuffer.h"
#include "QOR/GlEnum.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/ProgramList.h"
#include "QOR/ShaderPipeline.h"
#include "QOR/Texture.h"
#include "QOR/Texture2D.h"
#include "QOR/Uniforms.h"
#include "QOR/Window.h"
#include "QOR/WindowEventObserver.h"

#include <gtest/gtest.h>

namespace {

TEST(PublicHeadersTest, CompileBesideGlewAndTakeItsConstants) {
    const qor::Filtering nearest = GL_NEAREST;
    EXPECT_EQ(nearest.value, 0x2600u);
    qor::FrameBuffer::Settings settings;
    EXPECT_EQ(settings.depthFormat, qor::GlEnum(GL_DEPTH_COMPONENT24));
    EXPECT_EQ(settings.samples, 4);
    EXPECT_EQ(settings.depthKind, qor::FrameBuffer::DepthBuffer);
    EXPECT_EQ(static_cast<unsigned int>(qor::DrawMode::TriangleStrip), static_cast<unsigned int>(GL_TRIANGLE_STRIP));
}

}  // namespace
