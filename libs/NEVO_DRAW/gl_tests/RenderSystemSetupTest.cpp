/*
 * Tests how the render system is set up and changed between frames: defaults, buffer sizes, the
 * scene list, shader programs and anti-aliasing. Internal frame buffers are reached through a
 * probe and compared by pointer, to tell a kept buffer from a new one. The program tests share one
 * program list with the system, so they can look into it, clear it or add to it from outside.
 * Several tests end by checking that GL reported no error.
 */
#include <algorithm>
#include <functional>

#include "NEVO_DRAW/src/GeometryRenderer.h"
#include "NEVO_DRAW/src/GeometryStyle.h"

#include "QOR/ProgramList.h"
#include "QOR/Texture2D.h"
#include "RenderTestSupport.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

// The programs expected in the list after a load and again after a reload.
const char* const SYSTEM_PROGRAMS[] = {"VIS_SIMPLE_COLOR", "VIS_DEFERRED", "AVG_MSAA", "VIS_FXAA"};

// Gives 0 for a missing or invalid buffer as well as for a plain texture, so a 0 alone does not
// prove that the buffer exists.
unsigned int Samples(const std::shared_ptr<qor::FrameBuffer>& buffer) {
    return buffer && buffer->IsValid() ? buffer->GetTexture2D(0)->GetSamples() : 0u;
}

TEST_F(RenderSystemTest, NewSystemHasItsDefaultsAndSizesAreAtLeastOnePixel) {
    auto system = MakeSystem();
    EXPECT_EQ(system->GetAntiAliasingMethod(), AntiAliasing::None);
    EXPECT_EQ(system->GetAxisLayer(), 128);
    EXPECT_EQ(system->GetGroundLayer(), 0);
    EXPECT_FALSE(system->IsShadowingEnabled());
    const zolt::Color3b white = system->GetBackgroundColor();
    EXPECT_EQ(glm::ivec3(white.r, white.g, white.b), glm::ivec3(255, 255, 255));
    EXPECT_EQ(system->GetFrameBufferSize(), glm::uvec2(WIDTH, HEIGHT));

    system->SetBackgroundColor(zolt::Color3f(0.5f, 0.5f, 0.5f));
    const zolt::Color3b grey = system->GetBackgroundColor();
    // 0.5 * 255 is 127.5, and the fraction is cut off rather than rounded up to 128.
    EXPECT_EQ(glm::ivec3(grey.r, grey.g, grey.b), glm::ivec3(127, 127, 127));

    // A size of zero is raised to one pixel, and the buffers are made with the raised size.
    system->SetFramebufferSize({0, 0});
    EXPECT_EQ(system->GetFrameBufferSize(), glm::uvec2(1, 1));
    EXPECT_EQ(RenderSystemProbe::Deferred(*system)->GetResolution(), glm::uvec2(1, 1));
    EXPECT_EQ(qor::GetError(), "");
}

// Asking for the size the buffers already have keeps them (a start asks twice); another size makes them anew.
TEST_F(RenderSystemTest, BuffersAreKeptForTheirOwnSizeAndMadeAnewForAnother) {
    auto system = MakeSystem();
    // Holding the old buffer keeps its address in use, so a newly made buffer cannot be mistaken
    // for it in the pointer comparisons below.
    const std::shared_ptr<qor::FrameBuffer> first = RenderSystemProbe::Deferred(*system);
    system->SetFramebufferSize({WIDTH, HEIGHT});
    EXPECT_EQ(RenderSystemProbe::Deferred(*system), first);
    // A single extra column is enough to count as another size.
    system->SetFramebufferSize({WIDTH + 1, HEIGHT});
    const std::shared_ptr<qor::FrameBuffer> resized = RenderSystemProbe::Deferred(*system);
    EXPECT_NE(resized, first);
    EXPECT_EQ(resized->GetResolution(), glm::uvec2(WIDTH + 1, HEIGHT));
    EXPECT_EQ(system->GetFrameBufferSize(), glm::uvec2(WIDTH + 1, HEIGHT));
    EXPECT_EQ(qor::GetError(), "");
}

TEST_F(RenderSystemTest, ScenesKeepTheirOrderAndTheSeventeenthIsRefused) {
    auto system = MakeSystem();
    auto first = MakeScene();
    auto second = MakeScene();
    EXPECT_EQ(system->AddScene(first), 0u);
    EXPECT_EQ(system->AddScene(second), 1u);
    system->RemoveScene(first);
    // Removing a scene closes the gap: the second scene moves from index 1 to 0. An index from
    // AddScene therefore holds only until an earlier scene is removed.
    EXPECT_EQ(system->GetScene(0), second);
    system->RemoveScene(first);  // not registered any more: nothing happens
    EXPECT_EQ(system->GetScene(0), second);

    EXPECT_EQ(system->GetScene(3), nullptr);
    EXPECT_TRUE(Logged("nevo::draw::RenderSystem::GetScene", {"3"})) << LogText();
    EXPECT_EQ(system->AddScene(nullptr), RenderSystem::INVALID_INDEX);
    EXPECT_TRUE(Logged("nevo::draw::RenderSystem::AddScene", {"nullptr"})) << LogText();

    // One scene is left at index 0, so 15 more fill the list up to its limit of 16.
    for (unsigned int i = 1; i < 16; ++i) {
        EXPECT_EQ(system->AddScene(MakeScene()), i);
    }
    EXPECT_EQ(system->AddScene(MakeScene()), RenderSystem::INVALID_INDEX);
    EXPECT_TRUE(Logged("nevo::draw::RenderSystem::AddScene", {"maximal scene count", "16"})) << LogText();
    // Index 16 would be the place of the refused scene, which must not have been stored.
    EXPECT_EQ(system->GetScene(16), nullptr);
}

TEST_F(RenderSystemTest, ProgramsAreBuiltOnceAndReloadedFromScratch) {
    auto programs = std::make_shared<qor::ProgramList>();
    // The system works on the list passed in, so the test sees its programs through the same
    // pointer.
    RenderSystem system({WIDTH, HEIGHT}, programs, RenderSystem::Mode::Visualization);
    system.SetShaderBuildDirectory(ShaderDirectory());
    auto scene = MakeScene();
    auto renderer = std::make_shared<SquareRenderer>(1.0f, 0.0f, glm::vec3(1.0f));
    scene->AddInstance(renderer, std::make_shared<SquareStyle>(), 0);
    system.AddScene(scene);

    system.LoadShaders();
    const auto names = programs->GetAllProgramNames();
    for (const char* name : SYSTEM_PROGRAMS) {
        EXPECT_TRUE(programs->Exist(name)) << name << "\n" << LogText();
    }
    // A second load with nothing new must leave the set of programs unchanged.
    system.LoadShaders();
    EXPECT_EQ(programs->GetAllProgramNames(), names);

    // A foreign program in the shared list goes with the reload.
    qor::ShaderPipeline pipeline;
    pipeline.SetVert("core/simple.vert");
    pipeline.SetFrag("core/simple.frag");
    ASSERT_TRUE(programs->AddFromFile("FOREIGN", pipeline, {}));
    system.ReloadShaders();
    EXPECT_FALSE(programs->Exist("FOREIGN"));
    for (const char* name : SYSTEM_PROGRAMS) {
        EXPECT_TRUE(programs->Exist(name)) << name;
    }
    EXPECT_EQ(qor::GetError(), "");
}

// A load asks only the instances added since the last one, yet every instance ends with its programs:
// those added later, those whose programs failed to build, and all of them after the list was cleared.
TEST_F(RenderSystemTest, EveryInstanceGetsItsProgramsHoweverLateOrOftenTheyAreLost) {
    auto programs = std::make_shared<qor::ProgramList>();
    RenderSystem system({WIDTH, HEIGHT}, programs, RenderSystem::Mode::Visualization);
    auto scene = MakeScene();
    scene->AddInstance(std::make_shared<SquareRenderer>(1.0f, 0.0f, glm::vec3(1.0f)), std::make_shared<SquareStyle>(), 0);
    system.AddScene(scene);
    // Adds a cube whose renderer needs the two element programs checked in the loop. The square
    // added above does not need them.
    const auto addGeometry = [&] {
        scene->AddInstance(std::make_shared<GeometryRenderer>(GeometryName::Cube), std::make_shared<GeometryStyle>(), 0);
    };
    // Each step changes something, then the loop loads the shaders, and built tells whether the
    // element programs must exist afterwards.
    struct Step {
        const char* what;
        std::function<void()> before;
        bool built;
    };
    // The steps build on each other and must stay in this order: the first expects no element
    // programs, and the second adds the instance on which the later ones rely.
    const Step steps[] = {
        {"nothing needs the element programs", [] {}, false},
        {"an instance added after the load", addGeometry, true},
        {"a foreign clear of the list", [&] { programs->ClearAll(); }, true},
        {"a reload", [&] { system.ReloadShaders(); }, true},
        {"a build failed for want of the shader files",
         [&] {
             // The list is emptied and a load is run against a directory without shader files, so
             // the build fails. The right directory is then restored, and the load in the loop has
             // to try the same instance again.
             programs->ClearAll();
             system.SetShaderBuildDirectory("/nonexistent/");
             system.LoadShaders();
             system.SetShaderBuildDirectory(ShaderDirectory());
         },
         true},
        {"a second instance of a known program beside the first", addGeometry, true},
    };
    system.SetShaderBuildDirectory(ShaderDirectory());
    for (const Step& step : steps) {
        step.before();
        system.LoadShaders();
        // Both element programs are checked, so a load that brings back only one of them fails.
        EXPECT_EQ(programs->Exist(VIS_GEOM_FACES), step.built) << step.what << "\n" << LogText();
        EXPECT_EQ(programs->Exist(VIS_GEOM_POINTS), step.built) << step.what;
    }
    EXPECT_EQ(qor::GetError(), "");
}

TEST_F(RenderSystemTest, AntiAliasingSizesTheBuffersAndFallsBackWithinTheDriverLimit) {
    GLint maxSamples = 0;
    GLint maxIntegerSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    glGetIntegerv(GL_MAX_INTEGER_SAMPLES, &maxIntegerSamples);
    // Integer textures have a sample limit of their own, so the smaller of the two limits counts.
    // Below 4 the Msaa4 checks could not hold.
    ASSERT_GE(std::min(maxSamples, maxIntegerSamples), 4) << "the tests expect at least 4 samples";

    auto system = MakeSystem();
    system->LoadShaders();
    // One sample: plain textures, not multisampled.
    EXPECT_EQ(Samples(RenderSystemProbe::Deferred(*system)), 0u);
    // Samples also gives 0 for a missing buffer, so this excludes multisampling only.
    EXPECT_EQ(Samples(RenderSystemProbe::Combined(*system)), 0u);
    EXPECT_EQ(RenderSystemProbe::Fxaa(*system), nullptr);

    system->SetAntiAliasingMethod(AntiAliasing::Msaa4);
    EXPECT_EQ(system->GetAntiAliasingMethod(), AntiAliasing::Msaa4);
    EXPECT_EQ(Samples(RenderSystemProbe::Deferred(*system)), 4u);
    EXPECT_EQ(Samples(RenderSystemProbe::Combined(*system)), 4u);

    system->SetAntiAliasingMethod(AntiAliasing::Fxaa);
    // Leaving Msaa4 has to bring the deferred buffer back to plain textures.
    EXPECT_EQ(Samples(RenderSystemProbe::Deferred(*system)), 0u);
    auto fxaa = RenderSystemProbe::Fxaa(*system);
    // Checked first because Samples would also give 0 for a null buffer.
    ASSERT_NE(fxaa, nullptr);
    EXPECT_EQ(Samples(fxaa), 0u);  // not multisampled
    system->SetAntiAliasingMethod(AntiAliasing::None);
    EXPECT_EQ(RenderSystemProbe::Fxaa(*system), fxaa);  // idle until a rebuild needs one again

    // More samples than the driver offers: a clear message and the best method that works.
    const int limit = std::min(maxSamples, maxIntegerSamples);
    // A driver that offers 16 samples or more has nothing to fall back from, so this part is
    // skipped there.
    if (limit < 16) {
        // Empties the log so that the message found below comes from this call.
        log_->messages.clear();
        system->SetAntiAliasingMethod(AntiAliasing::Msaa16);
        // The fallback is the next lower method that fits: a limit of 8 gives Msaa8, a limit of 4
        // gives Msaa4.
        const AntiAliasing expected = limit >= 8 ? AntiAliasing::Msaa8 : AntiAliasing::Msaa4;
        EXPECT_EQ(system->GetAntiAliasingMethod(), expected);
        EXPECT_TRUE(Logged("nevo::draw::RenderSystem::SetAntiAliasingMethod",
                           {"needs 16 samples", "at most " + std::to_string(limit)}))
            << LogText();
        // The buffers must be usable after the fallback, not merely the method corrected.
        EXPECT_TRUE(RenderSystemProbe::Deferred(*system)->IsValid());
        EXPECT_TRUE(RenderSystemProbe::Combined(*system)->IsValid());
    }
    EXPECT_EQ(qor::GetError(), "");
}

TEST_F(RenderSystemTest, GBufferModeHasNoCombinedBufferWhateverTheMethod) {
    auto system = MakeSystem(RenderSystem::Mode::GBufferOnly);
    // Fxaa is the method that gives a visualization system its extra buffer, so it is the one to
    // try here.
    system->SetAntiAliasingMethod(AntiAliasing::Fxaa);
    EXPECT_EQ(RenderSystemProbe::Combined(*system), nullptr);
    EXPECT_EQ(RenderSystemProbe::Fxaa(*system), nullptr);
    EXPECT_EQ(Samples(RenderSystemProbe::Deferred(*system)), 0u);
}

}  // namespace
}  // namespace nevo::draw::testing
