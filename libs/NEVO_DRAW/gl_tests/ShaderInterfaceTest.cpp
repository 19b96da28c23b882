#include <string>
#include <vector>

#include "QOR/ProgramList.h"
#include "QOR/tests/GlTestSupport.h"

using namespace gl;

namespace nevo::draw {
namespace {

class ShaderInterface : public qor::testing::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        qor::SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders/");
    }

    GLuint Build(const std::string& vert, const std::string& frag, const qor::ProgramList::Defines& defines) {
        qor::ShaderPipeline pipeline;
        pipeline.SetVert(vert);
        pipeline.SetFrag(frag);
        EXPECT_TRUE(programs_.AddFromFile(frag, pipeline, defines)) << LogText();
        programs_.Use(frag);
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return static_cast<GLuint>(program);
    }

    qor::ProgramList programs_;
};

TEST_F(ShaderInterface, Builds) {
    for (const char* samples : {"1", "2", "4"}) {
        EXPECT_NE(Build("fullscreen_quad.vert", "system/lighting_pass.frag", {{"_SHADER_SAMPLES_", samples}}), 0u);
        EXPECT_NE(Build("fullscreen_quad.vert", "system/msaa.frag", {{"_SHADER_SAMPLES_", samples}}), 0u);
    }
    EXPECT_NE(Build("fullscreen_quad.vert", "system/fxaa.frag", {}), 0u);
    EXPECT_NE(Build("core/simple.vert", "core/simple.frag", {}), 0u);
}

}  // namespace
}  // namespace nevo::draw
