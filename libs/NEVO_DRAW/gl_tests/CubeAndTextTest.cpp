#include <glm/gtc/matrix_transform.hpp>

#include "DrawTestSupport.h"
#include "NEVO_DRAW/src/PrimitiveDatabase.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

// Colours each fragment by its normal, so a pixel tells which face of a solid it shows.
const char* const NORMAL_VERT = R"(#version 450
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 0) uniform mat4 transform;
layout(location = 0) out vec3 outNormal;
void main() {
    outNormal = normal;
    gl_Position = transform * vec4(position, 1.0);
}
)";
const char* const NORMAL_FRAG = R"(#version 450
layout(location = 0) in vec3 normal;
out vec4 color;
void main() { color = vec4(normal * 0.5 + 0.5, 1.0); }
)";

// A 128 x 128 frame: the unit cube turned a little, seen from +z under back-face culling and depth
// testing, with a line of text over its top-left corner.
TEST(CubeAndTextTest, DrawsTheCubesFrontFacesAndTheTextOverThem) {
    qor::testing::SharedWindow();
    qor::ProgramList programs;
    qor::ShaderPipeline pipeline;
    pipeline.SetVert(NORMAL_VERT);
    pipeline.SetFrag(NORMAL_FRAG);
    ASSERT_TRUE(programs.AddFromSource("NORMALS", pipeline, {}));
    TextRenderer text;
    qor::SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders/");
    TextRendererAccess::LoadShaderPrograms(text, &programs);
    text.LoadFont(FontPath(), 20.0f);
    text.SetColor({255, 255, 0, 255});
    text.Print({4, 4}, "Cube");

    auto target = ColorTarget(128, 128);
    ASSERT_TRUE(target->IsValid());
    ClearTarget(*target);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // Orthographic, 2 units across the frame; the cube shows its +z face in front and, turned 30 degrees
    // about y, its +x face on the right.
    const glm::mat4 transform = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, -2.0f, 2.0f) *
                                glm::rotate(glm::mat4(1.0f), glm::radians(-30.0f), glm::vec3(0, 1, 0));
    programs.Use("NORMALS");
    glUniformMatrix4fv(0, 1, GL_FALSE, &transform[0][0]);
    PrimitiveDatabase::GetSingleton().Draw(GeometryName::Cube);
    glDisable(GL_CULL_FACE);
    TextRendererAccess::Render(text, &programs, {128, 128});
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_DEPTH_TEST);
    const Image image = ReadImage(128, 128);
    target->Unbind();
    image.SavePng("cube_and_text.png");

    // Rotated by -30 degrees about y, the +z face spans x from -0.5 cos30 - 0.5 sin30 = -0.683 to
    // 0.5 cos30 - 0.5 sin30 = 0.183 and the +x face from 0.183 to 0.683, both y from -0.5 to 0.5:
    // pixels 20 to 75, 75 to 107, and 32 to 96 vertically.
    const Rgba front = {128, 128, 255, 255};
    const Rgba right = {255, 128, 128, 255};
    const Rgba background = {0, 0, 0, 255};
    auto near = [](Rgba a, Rgba b) {
        for (int i = 0; i < 4; ++i) {
            if (std::abs(int(a[i]) - int(b[i])) > 2) return false;
        }
        return true;
    };
    // The turned normal: (0, 0, 1) becomes (-sin30, 0, cos30) in the frame, but the shader colours the
    // model's own normal, so each face keeps its axis colour.
    EXPECT_TRUE(near(image.At(48, 64), front));
    EXPECT_TRUE(near(image.At(90, 64), right));
    EXPECT_TRUE(near(image.At(10, 64), background));
    EXPECT_TRUE(near(image.At(115, 64), background));
    EXPECT_TRUE(near(image.At(64, 20), background));
    EXPECT_TRUE(near(image.At(64, 110), background));

    // The text: every changed pixel above the cube belongs to the glyph box, some in the full colour.
    const Font font(FontPath(), 20.0f);
    const Box glyphs = GlyphBox(font, "Cube", {4, 4 + font.GetTextHeight("Cube")});
    ASSERT_LT(glyphs.y1, 32) << "the text stays above the cube";
    Box lit;
    bool fullYellow = false;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 128; ++x) {
            if (image.At(x, y) == background) continue;
            lit.x0 = std::min(lit.x0, x);
            lit.y0 = std::min(lit.y0, y);
            lit.x1 = std::max(lit.x1, x + 1);
            lit.y1 = std::max(lit.y1, y + 1);
            fullYellow = fullYellow || image.At(x, y) == Rgba{255, 255, 0, 255};
        }
    }
    EXPECT_TRUE(Inside(lit, glyphs)) << lit << " in " << glyphs;
    EXPECT_GT(lit.x1 - lit.x0, (glyphs.x1 - glyphs.x0) * 3 / 4);
    EXPECT_TRUE(fullYellow);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace nevo::draw::testing
