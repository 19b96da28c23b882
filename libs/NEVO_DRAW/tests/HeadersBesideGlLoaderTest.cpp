// The framework includes these headers in sources built against another OpenGL loader, which has seen
// gl.h first. glbinding refuses to follow gl.h, so a header that pulled in glbinding would break here.
#define __gl_h_
#define __GL_H__

#include "NEVO_DRAW/src/AntiAliasing.h"
#include "NEVO_DRAW/src/GroundGrid.h"
#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "NEVO_DRAW/src/ProgramNames.h"
#include "NEVO_DRAW/src/ProjectionParams.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/RawStream.h"
#include "NEVO_DRAW/src/Renderer.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/Style.h"
#include "NEVO_DRAW/src/TextAlignment.h"
#include "NEVO_DRAW/src/TextPrinter.h"
#include "NEVO_DRAW/src/TextRenderer.h"
#include "NEVO_DRAW/src/TransMat.h"
#include "NEVO_DRAW/src/VisualCamera.h"
#include "NEVO_DRAW/src/VisualCameraController.h"
#include "NEVO_DRAW/src/shader/Light.h"
#include "NEVO_DRAW/src/shader/Material.h"
#include "QOR/UniformBuffer.h"

#include <gtest/gtest.h>

namespace {

TEST(HeadersBesideGlLoaderTest, SceneHeadersCompileAfterGlH)
{
    nevo::draw::Scene scene(0, 0, 2, 1);
    EXPECT_EQ(scene.GetAspectRatio(), 2.0f);
    EXPECT_EQ(nevo::shader::MAX_SCENE_COUNT, 16u);
}

TEST(HeadersBesideGlLoaderTest, PrimitiveAndTextHeadersCompileAfterGlH)
{
    EXPECT_EQ(static_cast<int>(nevo::draw::BOTTOM_RIGHT), 8);
    EXPECT_EQ(nevo::draw::ToString(nevo::draw::PrimitiveName::Square), "Square");
}

}  // namespace
