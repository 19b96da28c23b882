#include <string>

#include "ElementDrawSupport.h"
#include "NEVO_DRAW/src/PointCloudRenderer.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

using ElementProgramInterfaceTest = ElementDrawTest;

GLuint CurrentProgram()
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return static_cast<GLuint>(program);
}

// The material block has its members at the record's offsets; std140 makes it 32 bytes, which the
// renderers' two-record material buffer covers. The instance block matches the 256 matrices its
// buffers are padded to.
TEST_F(ElementProgramInterfaceTest, BlocksMatchTheRecordsTheyRead)
{
    Drawn<PointCloudRenderer> renderer;
    renderer.LoadPrograms(programs_);
    for (const std::string& name : {VIS_GEOM_POINTS, VIS_GEOM_FACES}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(programs_.Exist(name)) << LogText();
        programs_.Use(name);
        const GLuint program = CurrentProgram();
        const GLuint material = glGetUniformBlockIndex(program, "MaterialBlock");
        ASSERT_NE(material, GL_INVALID_INDEX);
        GLint size = 0;
        GLint binding = -1;
        glGetActiveUniformBlockiv(program, material, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        glGetActiveUniformBlockiv(program, material, GL_UNIFORM_BLOCK_BINDING, &binding);
        EXPECT_EQ(size, 32);
        EXPECT_LE(size, static_cast<GLint>(2 * sizeof(shader::Material)));
        EXPECT_EQ(binding, 4);
        const char* members[] = {"materialColor", "materialSpecular", "materialShininess", "materialMetallic",
                                 "materialUseLighting"};
        GLuint indices[5] = {};
        glGetUniformIndices(program, 5, members, indices);
        GLint offsets[5] = {};
        glGetActiveUniformsiv(program, 5, indices, GL_UNIFORM_OFFSET, offsets);
        EXPECT_EQ(std::vector<GLint>(offsets, offsets + 5), (std::vector<GLint>{0, 12, 16, 20, 24}));
    }
    programs_.Use(VIS_GEOM_FACES);
    const GLuint instances = glGetUniformBlockIndex(CurrentProgram(), "InstanceBlock");
    GLint size = 0;
    glGetActiveUniformBlockiv(CurrentProgram(), instances, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
    EXPECT_EQ(size, static_cast<GLint>(internal::INSTANCE_BLOCK_MATRICES * 64));
    glUseProgram(0);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// The points and normals programs share points.vert and give locations 12 and 13 different types;
// setting either program's values on the other raises no error.
TEST_F(ElementProgramInterfaceTest, SharedVertexStageLeavesLocationsTwelveAndThirteenToEachProgram)
{
    Drawn<PointCloudRenderer> renderer;
    renderer.LoadPrograms(programs_);
    for (const std::string& name : {VIS_GEOM_POINTS, VIS_GEOM_NORMALS}) {
        programs_.Use(name);
        qor::SetUniform(12, 0.25f);
        qor::SetUniform(13, glm::vec3(1.0f, 0.0f, 0.0f));
        qor::SetUniform(12, 1u);
        qor::SetUniform(13, 3u);
        EXPECT_EQ(glGetError(), GL_NO_ERROR) << name;
    }
    glUseProgram(0);
}

}  // namespace
}  // namespace nevo::draw::testing
