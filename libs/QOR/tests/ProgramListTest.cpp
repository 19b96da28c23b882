/*
 * Builds small shader programs in a real OpenGL context and checks which are kept, what a failed
 * build reports and how uniform values reach the current program. The tests add programs from
 * files or from source text, then compare the list's names, the captured log and the GL state with
 * what they expect. Log entries pile up in log_ during a test, so a step whose messages count
 * alone is preceded by a clear. The uniform tests extend the same fixture with two programs made
 * from one text, and select one by name before setting values, because a value goes to whatever
 * program is current.
 */
#include <cstdint>
#include <functional>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "GlTestSupport.h"
#include "QOR/ProgramList.h"
#include "QOR/Uniforms.h"

using namespace gl;

namespace qor::testing {
namespace {

// A fixed position is enough, as nothing is drawn. The stage declares no outputs, so an input in a
// fragment stage finds no partner; the link error test depends on that.
const char* const PASS_VERTEX = R"(#version 430 core
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
)";

// A pipeline whose fragment stage names a file that does not exist.
ShaderPipeline MissingFilePipeline() {
    // The setters take file names and source text alike, and the call that adds the pipeline
    // decides which it is. This one is meant for AddFromFile.
    ShaderPipeline pipeline;
    pipeline.SetVert("triangle.vert");
    pipeline.SetFrag("no_such_file.frag");
    return pipeline;
}

// A pipeline whose fragment stage does not compile.
ShaderPipeline CompileErrorPipeline() {
    // This one holds source text and is meant for AddFromSource. The undeclared name stops the
    // build at compiling, before any linking.
    ShaderPipeline pipeline;
    pipeline.SetVert(PASS_VERTEX);
    pipeline.SetFrag("#version 430 core\nvoid main() { undeclared = 1.0; }\n");
    return pipeline;
}

class ProgramListTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // File names in pipelines and include lines are looked up from here, so it is set before a
        // test adds its first program.
        SetShaderBuildDirectory(DataPath("shaders"));
    }
    // GoogleTest makes a new fixture object for each test, so the names added by one test are not
    // there in the next.
    ProgramList programs_;
};

TEST_F(ProgramListTest, BrokenOrMissingShaderIsRefusedWithFileNameAndDriverMessage) {
    struct Case {
        const char* fragmentFile;
        std::vector<std::string> fragments;
    };
    const Case cases[] = {
        {"broken.frag", {"broken.frag", "failed", "error"}},
        {"no_such_file.frag", {"no_such_file.frag", "Cannot read"}},
    };
    for (const Case& c : cases) {
        // Without this, the message of the first case would still be there when the second is
        // checked.
        log_->messages.clear();
        ShaderPipeline pipeline;
        pipeline.SetVert("triangle.vert");
        pipeline.SetFrag(c.fragmentFile);
        // A refusal shows in three places: the returned false, no program under the name, and a
        // log entry that names the file.
        EXPECT_FALSE(programs_.AddFromFile("BROKEN", pipeline, {}));
        EXPECT_FALSE(programs_.Exist("BROKEN"));
        EXPECT_TRUE(Logged("qor::ProgramList::AddFromFile", c.fragments)) << LogText();
    }
    EXPECT_TRUE(programs_.GetAllProgramNames().empty());
    // GL keeps an error until it is read, so one check at the end covers all the builds before it.
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// Each stage of the second pipeline compiles by itself, which leaves linking as the step that
// fails.
TEST_F(ProgramListTest, LinkErrorIsRefusedAndAnOlderProgramOfTheNameStays) {
    ShaderPipeline good;
    good.SetVert(PASS_VERTEX);
    good.SetFrag("#version 430 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    // The name has to be taken first, or the later check could not show that a failed replacement
    // leaves the older program in the list.
    ASSERT_TRUE(programs_.AddFromSource("P", good, {}));

    // The fragment stage reads a value that no earlier stage writes.
    ShaderPipeline unlinked;
    unlinked.SetVert(PASS_VERTEX);
    unlinked.SetFrag("#version 430 core\nin vec3 missing;\nout vec4 c;\nvoid main() { c = vec4(missing, 1.0); }\n");
    EXPECT_FALSE(programs_.AddFromSource("P", unlinked, {}));
    EXPECT_TRUE(Logged("qor::ProgramList::AddFromSource", {"Linking program 'P' failed"})) << LogText();
    EXPECT_EQ(programs_.GetAllProgramNames(), std::vector<std::string>{"P"});
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// The loss count tells a caller that asked its renderers once to ask them again: it moves with what may
// leave a program missing, and only then.
TEST_F(ProgramListTest, LossCountMovesWithClearsAndFailedBuildsOnly) {
    ShaderPipeline good;
    good.SetVert(PASS_VERTEX);
    good.SetFrag("#version 430 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    const ShaderPipeline missing = MissingFilePipeline();
    const ShaderPipeline broken = CompileErrorPipeline();
    struct Case {
        const char* what;
        std::function<void(ProgramList&)> step;
        bool moves;
    };
    // The cases share one list and depend on their order: the first adds A, the second replaces
    // it, and the fifth empties the list so that the sixth clears an empty one. B was never there,
    // yet its failed build still has to move the count.
    const Case cases[] = {
        {"a new program", [&](ProgramList& list) { list.AddFromSource("A", good, {}); }, false},
        {"a replaced program", [&](ProgramList& list) { list.AddFromSource("A", good, {}); }, false},
        {"a missing file", [&](ProgramList& list) { list.AddFromFile("B", missing, {}); }, true},
        {"a compile error", [&](ProgramList& list) { list.AddFromSource("A", broken, {}); }, true},
        {"a clear", [](ProgramList& list) { list.ClearAll(); }, true},
        {"a clear of an empty list", [](ProgramList& list) { list.ClearAll(); }, true},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = programs_.GetLossCount();
        c.step(programs_);
        // Only a difference is asked for, not a step of one, so callers should compare counts for
        // equality and not read them as a number of lost programs.
        EXPECT_EQ(programs_.GetLossCount() != before, c.moves) << c.what;
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(ProgramListTest, NamesKeepTheOrderOfFirstAdditionAndClearAllEmptiesTheList) {
    ShaderPipeline pipeline;
    pipeline.SetVert(PASS_VERTEX);
    // COLOR is declared nowhere in this text, so it compiles only after the define has replaced
    // it.
    pipeline.SetFrag("#version 430 core\nout vec4 c;\nvoid main() { c = COLOR; }\n");
    // The second A replaces the first and keeps its place: B, A, C, A gives B, A, C.
    for (const char* name : {"B", "A", "C", "A"}) {
        ASSERT_TRUE(programs_.AddFromSource(name, pipeline, {{"COLOR", "vec4(0.5)"}})) << LogText();
    }
    EXPECT_EQ(programs_.GetAllProgramNames(), (std::vector<std::string>{"B", "A", "C"}));

    programs_.Use("C");
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_NE(current, 0);
    // An unknown name makes no program current instead of leaving C in use, so later calls cannot
    // reach the wrong program unnoticed.
    programs_.Use("UNKNOWN");
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    EXPECT_TRUE(Logged("qor::ProgramList::Use", {"UNKNOWN"}));

    programs_.ClearAll();
    EXPECT_TRUE(programs_.GetAllProgramNames().empty());
    EXPECT_FALSE(programs_.Exist("A"));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// A frame asks for its programs by name every time: a missing one is said once, not once a frame, and
// said again only after a program of that name was built and lost.
TEST_F(ProgramListTest, UnknownNameIsLoggedOnceUntilItWasBuilt) {
    const auto useCount = [this] {
        std::size_t count = 0;
        for (const auto& entry : log_->messages) {
            // The comparison adds 1 or 0. The quotes are part of the searched text, so a longer
            // name that contains LATE is not counted.
            count += entry.caller == "qor::ProgramList::Use" && entry.message.find("'LATE'") != std::string::npos;
        }
        return count;
    };
    for (int frame = 0; frame < 3; ++frame) {
        programs_.Use("LATE");
    }
    EXPECT_EQ(useCount(), 1u) << LogText();

    ShaderPipeline pipeline;
    // A vertex stage alone is enough to link a program in desktop OpenGL.
    pipeline.SetVert(PASS_VERTEX);
    ASSERT_TRUE(programs_.AddFromSource("LATE", pipeline, {})) << LogText();
    // This call finds the program and must add no message. The three after the clear add one in
    // all, which brings the total from 1 to 2.
    programs_.Use("LATE");
    programs_.ClearAll();
    for (int frame = 0; frame < 3; ++frame) {
        programs_.Use("LATE");
    }
    EXPECT_EQ(useCount(), 2u) << LogText();
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// Renderers ask for their programs at every load: a build that fails alike is said once, a new reason
// is said, and after the program was built or the list cleared (a reload of edited shaders) a failure
// is news again.
TEST_F(ProgramListTest, SameFailureOfANameIsLoggedOnceUntilItWasBuilt) {
    const ShaderPipeline missing = MissingFilePipeline();
    const ShaderPipeline broken = CompileErrorPipeline();
    ShaderPipeline good;
    good.SetVert(PASS_VERTEX);
    // Messages are counted whatever their caller, since the steps fail through both AddFromFile
    // and AddFromSource.
    const auto failures = [this] {
        std::size_t count = 0;
        for (const auto& entry : log_->messages) count += entry.message.find("'AGAIN'") != std::string::npos;
        return count;
    };
    struct Step {
        const char* what;
        std::function<bool(ProgramList&)> add;
        // The total since the start of the test, not the number added by this step, because the
        // log is not cleared in between.
        std::size_t failuresAfter;
    };
    // The total goes 1, 1, 1 for the missing file, its repeat and the other program, then 2, 2 for
    // the compile error and its repeat. The successful build adds nothing but makes the same error
    // count again, giving 3, 3, and the clear does so once more, giving 4.
    const Step steps[] = {
        {"missing file", [&](ProgramList& p) { return p.AddFromFile("AGAIN", missing, {}); }, 1},
        {"missing file again", [&](ProgramList& p) { return p.AddFromFile("AGAIN", missing, {}); }, 1},
        {"another program's failure", [&](ProgramList& p) { return p.AddFromFile("OTHER", missing, {}); }, 1},
        {"another reason", [&](ProgramList& p) { return p.AddFromSource("AGAIN", broken, {}); }, 2},
        {"that reason again", [&](ProgramList& p) { return p.AddFromSource("AGAIN", broken, {}); }, 2},
        {"built", [&](ProgramList& p) { return p.AddFromSource("AGAIN", good, {}); }, 2},
        {"that reason after it was built", [&](ProgramList& p) { return p.AddFromSource("AGAIN", broken, {}); }, 3},
        {"the same once more", [&](ProgramList& p) { return p.AddFromSource("AGAIN", broken, {}); }, 3},
        {"the same after a reload",
         [&](ProgramList& p) {
             p.ClearAll();
             return p.AddFromSource("AGAIN", broken, {});
         },
         4},
    };
    for (const Step& step : steps) {
        // The returned value is left unused, as repeated failures differ from first ones only in
        // what is logged.
        step.add(programs_);
        EXPECT_EQ(failures(), step.failuresAfter) << step.what << "\n" << LogText();
    }
    // OTHER failed for the same missing file as AGAIN and was still logged: a repeat is judged by
    // program name, not by reason alone.
    EXPECT_TRUE(Logged("qor::ProgramList::AddFromFile", {"'OTHER'"})) << LogText();
}

// A caller that cannot go on without its programs holds their failures in its window's context and says
// them once: nothing is logged while the innermost hold lives, each program not built leaves its message
// there, and once the holds end failures are logged again. Programs built in another window's context are
// not the hold's.
TEST_F(ProgramListTest, FailuresUnderAHoldAreKeptForItInsteadOfLogged) {
    const ShaderPipeline missing = MissingFilePipeline();
    ShaderPipeline good;
    good.SetVert(PASS_VERTEX);
    {
        Window other(SmallHiddenWindow());
        // The hold belongs to the context of the window it is given, whichever context is current
        // when a program is built later.
        ProgramFailureHold elsewhere(other);
        ProgramList otherPrograms;
        other.SetContextConditional();
        EXPECT_FALSE(otherPrograms.AddFromFile("OTHER", missing, {}));
        // Called for its effect of making the shared window's context current, so the next build
        // falls outside the hold.
        SharedWindow();
        EXPECT_FALSE(programs_.AddFromFile("SHARED", missing, {}));
        ASSERT_EQ(elsewhere.Messages().size(), 1u);
        EXPECT_NE(elsewhere.Messages()[0].find("'OTHER'"), std::string::npos) << elsewhere.Messages()[0];
        EXPECT_TRUE(Logged("qor::ProgramList::AddFromFile", {"'SHARED'"})) << LogText();
        // Empties the log of the SHARED message, so that the check for an empty log under the
        // later holds means something.
        log_->messages.clear();
        // Locals are destroyed in reverse order, so the list goes before the hold and the window,
        // and does so with its own context current.
        other.SetContextConditional();
    }
    // The other window is gone by now, so a living context has to be made current before anything
    // is built.
    SharedWindow();
    {
        ProgramFailureHold outer(SharedWindow());
        EXPECT_FALSE(programs_.AddFromFile("FIRST", missing, {}));
        {
            // While this hold lives it takes the messages in place of the outer one. SECOND is
            // kept here alone, and the successful GOOD leaves nothing.
            ProgramFailureHold inner(SharedWindow());
            EXPECT_FALSE(programs_.AddFromFile("SECOND", missing, {}));
            EXPECT_TRUE(programs_.AddFromSource("GOOD", good, {}));
            ASSERT_EQ(inner.Messages().size(), 1u);
            EXPECT_NE(inner.Messages()[0].find("'SECOND'"), std::string::npos) << inner.Messages()[0];
        }
        EXPECT_FALSE(programs_.AddFromFile("THIRD", missing, {}));
        // FIRST came before the inner hold and THIRD after it. SECOND is not handed on when the
        // inner hold ends, hence two messages and not three.
        ASSERT_EQ(outer.Messages().size(), 2u);
        for (const std::string& message : outer.Messages()) {
            // A held message has to stand alone, so it carries the full path and the system's
            // reason as well as the program's name.
            EXPECT_NE(message.find(DataPath("shaders") + "/no_such_file.frag"), std::string::npos) << message;
            EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
        }
        EXPECT_NE(outer.Messages()[0].find("'FIRST'"), std::string::npos);
        EXPECT_NE(outer.Messages()[1].find("'THIRD'"), std::string::npos);
        EXPECT_TRUE(log_->messages.empty()) << LogText();
    }
    // With both holds ended, the same kind of failure goes to the log again.
    EXPECT_FALSE(programs_.AddFromFile("AFTER", missing, {}));
    EXPECT_TRUE(Logged("qor::ProgramList::AddFromFile", {"'AFTER'", "no_such_file.frag"})) << LogText();
    // Held or logged, a program not built is not added.
    EXPECT_EQ(programs_.GetAllProgramNames(), std::vector<std::string>{"GOOD"});
}

TEST_F(ProgramListTest, DefinesReplaceEveryOccurrenceAndAnEmptyKeyIsIgnored) {
    // Without the replacement the source does not compile: both occurrences must be replaced.
    ShaderPipeline pipeline;
    pipeline.SetVert(PASS_VERTEX);
    pipeline.SetFrag("#version 430 core\nout vec4 c;\nvoid main() { c = vec4(VALUE, VALUE, 0.0, 1.0); }\n");
    // A replacement can itself be a key: VALUE becomes VALUE_FLOAT and that becomes 0.25, so the
    // colour ends as vec4(0.25, 0.25, 0.0, 1.0). Handled in the opposite order, VALUE_FLOAT would
    // be left undeclared.
    EXPECT_TRUE(programs_.AddFromSource("D", pipeline, {{"", "x"}, {"VALUE", "VALUE_FLOAT"}, {"VALUE_FLOAT", "0.25"}}))
        << LogText();
}

// A fragment stage that includes one file and then uses what it declares; the included names are
// relative to the shader directory (data/shaders), which a user-supplied include must not leave.
TEST_F(ProgramListTest, IncludesAreSplicedFromTheShaderDirectoryAndUnsafeOnesRefused) {
    struct Case {
        const char* includeLine;
        bool built;
        std::vector<std::string> logged;
    };
    const Case cases[] = {
        {"#include \"include/color.glsl\"", true, {}},
        {"  #  include \"include/color.glsl\"  // the colour", true, {}},
        {"#include \"include/deep2.glsl\"", true, {}},  // eight levels deep
        {"#include \"include/deep1.glsl\"", false, {"deep9.glsl", "deeper than 8"}},
        {"#include \"include/self.glsl\"", false, {"include/self.glsl", "includes itself"}},
        {"#include \"include/ping.glsl\"", false, {"include/ping.glsl", "includes itself"}},
        {"#include \"/etc/hostname\"", false, {"/etc/hostname", "relative to the shader directory"}},
        {"#include \"../shaders/include/color.glsl\"", false, {"../shaders/include/color.glsl", "leaves"}},
        {"#include \"include/../include/color.glsl\"", false, {"include/../include/color.glsl", "leaves"}},
        {"#include \"\"", false, {"empty"}},
        {"#include \"include/missing.glsl\"", false, {"include/missing.glsl", "cannot read"}},
        {"#include <include/color.glsl>", false, {"Malformed include in line 2"}},
        {"#include \"include/color.glsl", false, {"Malformed include in line 2"}},
        // A compile error in the included file is reported against its own source number and line.
        {"#include \"include/broken.glsl\"", false, {"Source numbers", "1 = shader file", "broken.glsl", "1:2("}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.includeLine);
        log_->messages.clear();
        ShaderPipeline pipeline;
        pipeline.SetVert(PASS_VERTEX);
        // IncludedColor is not declared in this text, so a build succeeds only if the included
        // file was really put in, not if its line was merely dropped.
        pipeline.SetFrag(std::string("#version 430 core\n") + c.includeLine +
                         "\nout vec4 c;\nvoid main() { c = IncludedColor(); }\n");
        EXPECT_EQ(programs_.AddFromSource("INCLUDING", pipeline, {{"COLOR", "vec4(0.5)"}}), c.built) << LogText();
        EXPECT_EQ(programs_.Exist("INCLUDING"), c.built);
        if (c.built) {
            EXPECT_TRUE(log_->messages.empty()) << LogText();
        } else {
            EXPECT_TRUE(Logged("qor::ProgramList::AddFromSource", c.logged)) << LogText();
        }
        // The cases share one program name. Clearing keeps a built program from answering for the
        // next case, and lets a failure that reads like the previous one be logged again.
        programs_.ClearAll();
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(ProgramListTest, LinesAfterAnIncludeKeepTheirNumbersInCompileErrors) {
    ShaderPipeline pipeline;
    pipeline.SetVert(PASS_VERTEX);
    pipeline.SetFrag("#version 430 core\n#include \"include/color.glsl\"\nout vec4 c;\nvoid main() { c = missing; }\n");
    EXPECT_FALSE(programs_.AddFromSource("LINES", pipeline, {{"COLOR", "vec4(0.5)"}}));
    EXPECT_TRUE(Logged("qor::ProgramList::AddFromSource", {"0:4("})) << LogText();
}

// Programs that declare uniforms at fixed locations with different types, as two programs sharing a
// shader file with different defines do.
class UniformSetting : public ProgramListTest {
protected:
    void SetUp() override {
        ProgramListTest::SetUp();
        ShaderPipeline pipeline;
        pipeline.SetVert(PASS_VERTEX);
        // Fixed locations let the tests pass plain numbers to SetUniform. The main function uses
        // all six uniforms, since a driver may drop an unused one and its location with it.
        // Location 7 stays free for the test of unused locations.
        pipeline.SetFrag(R"(#version 430 core
layout(location = 3) uniform float scale;
layout(location = 4) uniform int mode;
layout(location = 5) uniform SHARED_TYPE sharedValue;
layout(location = 6) uniform vec4 tint;
layout(location = 8) uniform mat4 model;
layout(location = 12) uniform uvec2 size;
out vec4 c;
void main() { c = tint * scale * float(mode) * float(sharedValue) * model[0] + vec4(size, 0.0, 0.0); }
)");
        // The two programs differ only in the type at location 5, and the float() around
        // sharedValue lets the same text compile for both.
        ASSERT_TRUE(programs_.AddFromSource("FLOATS", pipeline, {{"SHARED_TYPE", "float"}})) << LogText();
        ASSERT_TRUE(programs_.AddFromSource("UINTS", pipeline, {{"SHARED_TYPE", "uint"}})) << LogText();
    }

    // Reading a uniform back needs the GL name of its program, while the list is addressed by text
    // names, so the name is taken from the GL state after Use.
    GLuint Current() const {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return static_cast<GLuint>(program);
    }
};

TEST_F(UniformSetting, ValueIsConvertedToTheDeclaredTypeWithoutGlError) {
    programs_.Use("FLOATS");
    SetUniform(3, 2);                                // int into float
    SetUniform(4, 2.75f);                            // float into int: truncated
    SetUniform(6, glm::vec3(0.25f, 0.5f, 0.75f));    // vec3 into vec4: w filled with 0
    SetUniform(12, glm::ivec2(-5, 7));               // negative into unsigned: clamped to 0
    SetUniform(8, glm::mat4(2.0f));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);

    GLfloat scale = 0.0f;
    glGetUniformfv(Current(), 3, &scale);
    EXPECT_EQ(scale, 2.0f);
    GLint mode = 0;
    glGetUniformiv(Current(), 4, &mode);
    EXPECT_EQ(mode, 2);
    GLfloat tint[4] = {};
    glGetUniformfv(Current(), 6, tint);
    EXPECT_EQ(tint[0], 0.25f);
    EXPECT_EQ(tint[2], 0.75f);
    EXPECT_EQ(tint[3], 0.0f);
    // Filled with 9 so that the expected 0 can only have come from the read.
    GLuint size[2] = {9, 9};
    glGetUniformuiv(Current(), 12, size);
    EXPECT_EQ(size[0], 0u);
    EXPECT_EQ(size[1], 7u);
    GLfloat model[16] = {};
    glGetUniformfv(Current(), 8, model);
    // glm::mat4(2.0f) puts 2 on the diagonal and 0 elsewhere, so the first two elements tell a
    // whole matrix from one filled with a single value.
    EXPECT_EQ(model[0], 2.0f);
    EXPECT_EQ(model[1], 0.0f);
}

// The value is converted for the program in use: 3u arrives as 3.0 in FLOATS, and 3.0f as 3 in
// UINTS. A type remembered by location alone would be wrong for one of them.
TEST_F(UniformSetting, SameLocationReachesProgramsThatDeclareItDifferently) {
    programs_.Use("FLOATS");
    SetUniform(5, 3u);
    GLfloat asFloat = 0.0f;
    glGetUniformfv(Current(), 5, &asFloat);
    EXPECT_EQ(asFloat, 3.0f);

    programs_.Use("UINTS");
    SetUniform(5, 3.0f);
    GLuint asUnsigned = 0;
    glGetUniformuiv(Current(), 5, &asUnsigned);
    EXPECT_EQ(asUnsigned, 3u);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(UniformSetting, UnusedLocationsAreSkippedSilentlyAndShapeMismatchIsLogged) {
    programs_.Use("FLOATS");
    // Three kinds of location without a uniform: a gap between declared ones, one far beyond the
    // last, and the -1 that OpenGL returns for a name it does not find.
    SetUniform(7, 1.0f);
    SetUniform(200, glm::mat4(1.0f));
    SetUniform(-1, 1);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    EXPECT_TRUE(log_->messages.empty()) << LogText();

    // A matrix and a vector are not converted into each other. Each of the two calls logs one
    // message and raises no GL error; the log was empty before, so the total is 2.
    SetUniform(6, glm::mat4(1.0f));
    SetUniform(8, glm::vec4(1.0f));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
    EXPECT_EQ(log_->messages.size(), 2u) << LogText();

    // With no program in use, glUniform calls raise GL_INVALID_OPERATION, so SetUniform has to
    // notice this state and make no such call.
    glUseProgram(0);
    SetUniform(3, 1.0f);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace qor::testing
