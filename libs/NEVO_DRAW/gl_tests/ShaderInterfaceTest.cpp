/*
 * Builds the shader programs from their files, asks the GL driver how it laid out their uniform
 * blocks and where their uniforms sit, and compares the answers with sizeof and offsetof of the
 * C++ records. Build compiles one vertex and fragment pair and hands back its GL name; the
 * property helpers query that name, and the shared-block check runs them over cameras, scenes and
 * lights. One test fills a program list the way the render system and the renderers do and walks
 * all of it. A field moved on one side alone, C++ or GLSL, fails here.
 */
#include <cstddef>
#include <string>
#include <vector>

#include "ElementDrawSupport.h"
#include "NEVO_DRAW/src/CircleRenderer.h"
#include "NEVO_DRAW/src/GraphRenderer.h"
#include "NEVO_DRAW/src/ImageRenderer.h"
#include "NEVO_DRAW/src/PointCloudRenderer.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/SkinnedMeshRenderer.h"
#include "NEVO_DRAW/src/internal/ElementInterface.h"
#include "NEVO_DRAW/src/internal/SceneFrameData.h"
#include "NEVO_DRAW/src/TransMat.h"
#include "NEVO_DRAW/src/shader/Light.h"
#include "QOR/ProgramList.h"
#include "QOR/tests/GlTestSupport.h"

using namespace gl;

namespace nevo::draw {
namespace {

// The system programs' files checked against the C++ records they read: std140 block sizes, member
// offsets and binding points by GL introspection, and the uniform locations the render system sets.
class ShaderInterface : public qor::testing::GlTest {
protected:
    // The shader directory is a process-wide qor setting, made here because Build passes relative
    // file names.
    void SetUp() override {
        GlTest::SetUp();
        qor::SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders/");
    }

    // The fragment file's name doubles as the key in the list. Using the program right after
    // adding it makes it current, so its GL name can be read back from GL_CURRENT_PROGRAM. A
    // failed build is recorded but does not stop the test, so callers compare the result with 0
    // before they query it.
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

    // An unknown block records a failure, and the query on the invalid index then leaves value at
    // -1, which equals no expected size or binding. EXPECT is used because ASSERT cannot return
    // from a function with a result.
    static GLint BlockProperty(GLuint program, const char* block, GLenum property) {
        const GLuint index = glGetProgramResourceIndex(program, GL_UNIFORM_BLOCK, block);
        EXPECT_NE(index, GL_INVALID_INDEX) << block;
        GLint value = -1;
        glGetProgramResourceiv(program, GL_UNIFORM_BLOCK, index, 1, &property, 1, nullptr, &value);
        return value;
    }

    // Block members are looked up without the block's name, as in "cameras[0].matrix". GL_OFFSET
    // has a meaning for members of a block, GL_LOCATION for uniforms outside one; GL reports -1
    // for the other kind.
    static GLint UniformProperty(GLuint program, const std::string& name, GLenum property) {
        const GLuint index = glGetProgramResourceIndex(program, GL_UNIFORM, name.c_str());
        EXPECT_NE(index, GL_INVALID_INDEX) << name;
        GLint value = -1;
        glGetProgramResourceiv(program, GL_UNIFORM, index, 1, &property, 1, nullptr, &value);
        return value;
    }

    // The name is the GLSL spelling, which may differ from the C++ field; the offset counts in
    // bytes from the start of one record.
    struct Member {
        std::string name;
        std::size_t offset;
    };

    // A block holding an array of 16 records: its size, binding, and every member's offset and stride.
    static void ExpectRecordArray(GLuint program, const char* block, const std::string& array, std::size_t recordSize,
                                  int binding, const std::vector<Member>& members) {
        SCOPED_TRACE(block);
        EXPECT_EQ(BlockProperty(program, block, GL_BUFFER_DATA_SIZE), static_cast<GLint>(16 * recordSize));
        EXPECT_EQ(BlockProperty(program, block, GL_BUFFER_BINDING), binding);
        // Element 0 proves the offset inside a record and element 1 the stride between records.
        // With a record of 128 bytes, a member at 64 must be reported at 64 and at 128 + 64 = 192,
        // and the whole block must take 16 * 128 = 2048 bytes.
        for (const auto& member : members) {
            EXPECT_EQ(UniformProperty(program, array + "[0]." + member.name, GL_OFFSET),
                      static_cast<GLint>(member.offset))
                << member.name;
            EXPECT_EQ(UniformProperty(program, array + "[1]." + member.name, GL_OFFSET),
                      static_cast<GLint>(recordSize + member.offset))
                << member.name;
        }
    }

    // Which shared blocks a program must have: all of them, or only those it reads (the rest stay inactive).
    enum class Blocks { All, ActiveOnes };

    // With All, an absent block fails inside BlockProperty; with ActiveOnes it is skipped. The
    // bindings 1, 2 and 3 follow the instance block's 0.
    static void ExpectSharedBlocks(GLuint program, Blocks which = Blocks::All) {
        using SceneData = RenderSystem::SceneData;
        using Camera = glm_ext::TransMat<4>;
        const auto checked = [&](const char* block) { return which == Blocks::All || Active(program, block); };
        if (checked("CameraBlock")) {
            ExpectRecordArray(program, "CameraBlock", "cameras", sizeof(Camera), 1,
                              {{"matrix", offsetof(Camera, mat)}, {"inverse", offsetof(Camera, inv)}});
        }
        if (checked("SceneBlock")) {
            // GLSL splits the C++ field reserved0 into two members, the second starting 8 bytes
            // after the first, so both offsets derive from one field.
            ExpectRecordArray(program, "SceneBlock", "scenes", sizeof(SceneData), 2,
                              {{"projection", offsetof(SceneData, projection)},
                               {"inverseProjection", offsetof(SceneData, inverseProjection)},
                               {"sceneIndex", offsetof(SceneData, sceneIndex)},
                               {"reserved0x", offsetof(SceneData, reserved0)},
                               {"reserved0z", offsetof(SceneData, reserved0) + 8},
                               {"lightIndices", offsetof(SceneData, lightIndices)},
                               {"viewportSize", offsetof(SceneData, viewportSize)},
                               {"reserved1", offsetof(SceneData, reserved1)}});
        }
        // Three names differ between the sides: position is positionOrDirection in C++, reserved
        // is reserved2, and both must still share an offset.
        if (checked("LightBlock")) {
            ExpectRecordArray(program, "LightBlock", "lights", sizeof(shader::Light), 3,
                              {{"lightSpace", offsetof(shader::Light, lightSpace)},
                               {"position", offsetof(shader::Light, positionOrDirection)},
                               {"color", offsetof(shader::Light, color)},
                               {"parameter", offsetof(shader::Light, parameter)},
                               {"cameraRelative", offsetof(shader::Light, cameraRelative)},
                               {"castsShadow", offsetof(shader::Light, castsShadow)},
                               {"reserved", offsetof(shader::Light, reserved2)}});
        }
    }

    // Asks without recording a failure, unlike BlockProperty, so it can decide whether a block is
    // to be checked.
    static bool Active(GLuint program, const char* block) {
        return glGetProgramResourceIndex(program, GL_UNIFORM_BLOCK, block) != GL_INVALID_INDEX;
    }

    qor::ProgramList programs_;
};

TEST_F(ShaderInterface, SimpleProgramReadsTheRecordsAndUniformsOfTheLayerPasses) {
    const GLuint program = Build("core/simple.vert", "core/simple.frag", {});
    ASSERT_NE(program, 0u);
    ExpectSharedBlocks(program);
    // The instance block is as large as the identity buffer the render system binds for it.
    EXPECT_EQ(BlockProperty(program, "InstanceBlock", GL_BUFFER_DATA_SIZE), 256 * 64);
    // The size above is 256 matrices of 64 bytes, 16384 bytes in all.
    EXPECT_EQ(BlockProperty(program, "InstanceBlock", GL_BUFFER_BINDING), 0);

    struct Uniform {
        const char* name;
        GLint location;
        GLenum type;
    };
    // Callers set these by number, as SquareRenderer does with 2, 12 and 13, so a location that
    // moves in the shader would send a value to another uniform. The type counts too: GL rejects a
    // glUniform call whose type does not fit.
    const Uniform uniforms[] = {
        {"shadowPass", 0, GL_UNSIGNED_INT},
        {"matModel", 2, GL_FLOAT_MAT4},        {"sceneIndex", 6, GL_UNSIGNED_INT},
        {"instancing", 7, GL_UNSIGNED_INT},    {"matInstanceExtra", 8, GL_FLOAT_MAT4},
        {"colorMode", 12, GL_INT},             {"singleColor", 13, GL_FLOAT_VEC3},
    };
    for (const auto& uniform : uniforms) {
        EXPECT_EQ(UniformProperty(program, uniform.name, GL_LOCATION), uniform.location) << uniform.name;
        EXPECT_EQ(UniformProperty(program, uniform.name, GL_TYPE), static_cast<GLint>(uniform.type)) << uniform.name;
    }
}

// Every program in the list that the render system and the renderers share, for each sample count of
// the full-screen passes: the shared blocks it reads have the C++ records' layout, and its instancing
// switch sits where the renderers set it.
TEST_F(ShaderInterface, EveryProgramOfTheRenderSystemAndTheRenderersReadsTheRecordsAtTheirLayout) {
    // Two bones and two graph values are small inputs that let the renderers be constructed; no
    // frame is drawn here. The renderers outlive the loop and load their programs into a new list
    // in each round.
    zolt::Armature armature;
    armature.AddBoneToRoot("root", glm::vec3(0.0f, 1.0f, 0.0f));
    armature.AddBone("tip", "root", glm::vec3(0.0f, 2.0f, 0.0f));
    testing::Drawn<PointCloudRenderer> elements;
    testing::Drawn<CircleRenderer> circle;
    testing::Drawn<GraphRenderer> graph(std::vector<float>{0.0f, 1.0f});
    testing::Drawn<ImageRenderer> image;
    testing::Drawn<SkinnedMeshRenderer> skinned(armature);

    for (const auto method : {AntiAliasing::None, AntiAliasing::Msaa2, AntiAliasing::Msaa4,
                              AntiAliasing::Fxaa}) {
        SCOPED_TRACE(static_cast<int>(method));
        auto programs = std::make_shared<qor::ProgramList>();
        // The system and the renderers fill the same list. The method is set before LoadShaders so
        // that the full-screen passes are built for it.
        RenderSystem system({64, 64}, programs, RenderSystem::Mode::Visualization);
        system.SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders/");
        system.SetAntiAliasingMethod(method);
        system.LoadShaders();
        elements.LoadPrograms(*programs);
        circle.LoadPrograms(*programs);
        graph.LoadPrograms(*programs);
        image.LoadPrograms(*programs);
        skinned.LoadPrograms(*programs);

        // Names the programs that must exist, because the loop below visits what the list holds
        // and would pass without noticing an absent one. The skinned names come from the renderer
        // itself.
        const std::string built[] = {VIS_SIMPLE_COLOR, VIS_DEFERRED, AVG_MSAA, VIS_FXAA, "VIS_TEXT_RENDER",
                                     VIS_GEOM_POINTS, VIS_GEOM_FACES, VIS_GEOM_NORMALS, NEVODRAW_CIRCLE_SHADER,
                                     VIS_GRAPH, VIS_IMAGE, skinned.GetFacesProgramName(),
                                     skinned.GetPointsProgramName()};
        for (const std::string& name : built) {
            EXPECT_TRUE(programs->Exist(name)) << name << "\n" << LogText();
        }
        for (const std::string& name : programs->GetAllProgramNames()) {
            SCOPED_TRACE(name);
            programs->Use(name);
            GLint program = 0;
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            // Stops the test here, since the queries below need a real program.
            ASSERT_NE(program, 0);
            const auto id = static_cast<GLuint>(program);
            ExpectSharedBlocks(id, Blocks::ActiveOnes);
            // Some programs have no such uniform, so it is probed first; UniformProperty would
            // record a failure for them.
            if (glGetProgramResourceIndex(id, GL_UNIFORM, "instancing") != GL_INVALID_INDEX) {
                EXPECT_EQ(UniformProperty(id, "instancing", GL_LOCATION), internal::INSTANCING_LOCATION);
            }
        }
    }
    // The last program visited is still current. GL keeps an error flag until it is read, so the
    // check after this also covers calls made in earlier rounds.
    glUseProgram(0);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// The sample count is a compile-time define, so each value gives different shader code. Build
// files all three under the same name, and the trace tells which count failed.
TEST_F(ShaderInterface, LightingPassReadsTheSameRecordsForEverySampleCount) {
    for (const char* samples : {"1", "2", "4"}) {
        SCOPED_TRACE(samples);
        const GLuint program = Build("fullscreen_quad.vert", "system/lighting_pass.frag", {{"_SHADER_SAMPLES_", samples}});
        ASSERT_NE(program, 0u);
        ExpectSharedBlocks(program);
    }
}

// The MSAA pass is checked for building alone. Location 12 is colorMode in the simple program,
// which does not clash, as locations belong to one program; here it takes two unsigned integers.
TEST_F(ShaderInterface, FullScreenPassesBuildAndTakeTheResolutionAtLocationTwelve) {
    for (const char* samples : {"1", "2", "4"}) {
        EXPECT_NE(Build("fullscreen_quad.vert", "system/msaa.frag", {{"_SHADER_SAMPLES_", samples}}), 0u) << samples;
    }
    const GLuint fxaa = Build("fullscreen_quad.vert", "system/fxaa.frag", {});
    ASSERT_NE(fxaa, 0u);
    EXPECT_EQ(UniformProperty(fxaa, "resolution", GL_LOCATION), 12);
    EXPECT_EQ(UniformProperty(fxaa, "resolution", GL_TYPE), static_cast<GLint>(GL_UNSIGNED_INT_VEC2));
}

}  // namespace
}  // namespace nevo::draw
