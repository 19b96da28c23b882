/*
 * Renders whole frames through the render system and compares pixels read back from the fixture's
 * output buffer with the expected colours. A typical test makes a system, adds scenes, loads the
 * shaders and renders, in that order, since loading collects the programs that the scenes'
 * instances need. World points are projected to pixels for the lookup, and viewports count rows
 * from the top while the read-back counts them from the bottom. In the G-buffer mode the result is
 * read from a texture instead, and the output buffer must stay untouched.
 */
#include <vector>

#include "QOR/Texture2D.h"
#include "DrawTestSupport.h"
#include "QOR/ProgramList.h"
#include "RenderTestSupport.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

// Colours as bytes, the form in which pixels are read back. White is the background a new system
// starts with.
const glm::ivec3 BACKGROUND(255, 255, 255);
const glm::ivec3 GRID(128, 128, 128);
const glm::ivec3 X_AXIS(214, 44, 54);
const glm::ivec3 Y_AXIS(31, 140, 69);

TEST_F(RenderSystemTest, WithoutScenesTheCallersFrameBufferStaysBound) {
    auto system = MakeSystem();
    system->LoadShaders();
    RenderFrame(*system);
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    // The output buffer must be the bound one after the frame, whatever was bound in between.
    EXPECT_EQ(static_cast<GLuint>(bound), OutputId());
    EXPECT_EQ(Pixel(5, 5), glm::ivec3(0, 0, 0));  // nothing reached it
}

TEST_F(RenderSystemTest, BackgroundGridAndAxesAppearAtTheirProjectedPixels) {
    // The same points are checked without anti-aliasing, with multisampling and with the filter
    // pass, since the picture must not move between them.
    for (auto method : {AntiAliasing::None, AntiAliasing::Msaa4, AntiAliasing::Fxaa}) {
        SCOPED_TRACE(static_cast<int>(method));
        auto system = MakeSystem();
        system->SetAntiAliasingMethod(method);
        auto scene = MakeScene();
        scene->showAxes = true;
        scene->groundGrid = GROUND_GRID_XY;
        system->AddScene(scene);
        system->LoadShaders();
        RenderFrame(*system);
        // The method's number in the name keeps the three pictures from overwriting each other.
        SavePng("frame_grid_axes_aa" + std::to_string(static_cast<int>(method)) + ".png");

        // Between grid lines and away from the axes: the background, exactly.
        const auto empty = PixelOf(*scene, {-2.5f, -2.5f, 0.0f});
        EXPECT_EQ(Pixel(empty.x, empty.y), BACKGROUND);
        // The axes are a quarter of the half height long at the origin's depth: about 1.04 units here.
        // Without anti-aliasing the colours are exact; with it thin lines may cover pixels partly.
        const auto expectColour = [&](const glm::vec3& world, const glm::ivec3& colour) {
            const auto pixel = PixelOf(*scene, world);
            const bool found = method == AntiAliasing::None ? ColourNear(pixel.x, pixel.y, colour)
                                                            : CoveredBy(pixel.x, pixel.y, colour, 0.4f);
            EXPECT_TRUE(found) << "at " << pixel.x << "," << pixel.y;
        };
        // This point lies on the grid line y = 3, with x between two crossing lines so that only
        // one line is tested.
        expectColour({-2.5f, 3.0f, 0.0f}, GRID);
        // 0.6 is well inside the axis length of about 1.04. The grid line y = 0 runs along the
        // same pixels, so finding red also shows that the axis is drawn over the grid.
        expectColour({0.6f, 0.0f, 0.0f}, X_AXIS);
        expectColour({0.0f, 0.6f, 0.0f}, Y_AXIS);
        // Beyond the axes' length along X there is only the grid line y = 0 under it, no red.
        const auto beyondX = PixelOf(*scene, {1.6f, 0.0f, 0.0f});
        // The bar is lower than the 0.4 used above, so even a weak trace of red fails the check.
        EXPECT_FALSE(CoveredBy(beyondX.x, beyondX.y, X_AXIS, 0.2f));
    }
}

TEST_F(RenderSystemTest, ViewportIsCountedFromTheTopLeftCorner) {
    auto system = MakeSystem();
    // Row 0 of a viewport is the top of the picture, so this scene fills the upper half.
    auto top = MakeScene(0, 0, WIDTH, HEIGHT / 2);
    top->groundGrid = GROUND_GRID_XY;
    top->gridSize = 0.25f;  // lines 0.25 apart: every row of the viewport meets one
    // This scene has no grid, so grey pixels can come from the upper scene alone.
    auto bottom = MakeScene(0, HEIGHT / 2, WIDTH, HEIGHT / 2);
    system->AddScene(top);
    system->AddScene(bottom);
    system->LoadShaders();
    RenderFrame(*system);
    SavePng("frame_viewport_flip.png");

    int greyTop = 0;
    int greyBottom = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            // Pixel rows count from the bottom, so y >= HEIGHT / 2 is the upper half. If the
            // viewport were not flipped, the grey would be counted in the lower half.
            if (Pixel(x, y) == GRID) {
                (y >= HEIGHT / 2 ? greyTop : greyBottom) += 1;
            }
        }
    }
    EXPECT_GT(greyTop, 50);
    EXPECT_EQ(greyBottom, 0);
}

TEST_F(RenderSystemTest, LayersDrawInAscendingOrderOverEachOtherWhateverTheDepth) {
    auto system = MakeSystem();
    auto scene = MakeScene();
    scene->showAxes = true;
    // A blue square in layer 5, nearer to the camera than the axes, covering the origin.
    auto square = std::make_shared<SquareRenderer>(2.0f, 1.0f, glm::vec3(0.0f, 0.0f, 1.0f));
    scene->AddInstance(square, std::make_shared<SquareStyle>(), 5);
    // A green square in layer 3, nearer still, covering the left half: layer 5 draws over it.
    auto lower = std::make_shared<SquareRenderer>(1.0f, 5.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    auto lowerStyle = std::make_shared<SquareStyle>();
    // Added after the square of layer 5 although it has to be drawn before it, and nearer to the
    // camera as well. Neither the order of adding nor the depth can therefore produce the expected
    // picture, only the layer number.
    scene->AddInstance(lower, lowerStyle, 3);
    system->AddScene(scene);
    system->LoadShaders();
    RenderFrame(*system);
    SavePng("frame_layers.png");

    // The blue square covers this point and is nearer, so the red of the axis shows here only
    // because layer 128 comes after layer 5.
    const auto onX = PixelOf(*scene, {0.6f, 0.0f, 0.0f});
    EXPECT_TRUE(ColourNear(onX.x, onX.y, X_AXIS)) << "axes in layer 128 stay on top";
    // The point is off both axes and where the two squares overlap, so it shows which of them was
    // drawn last.
    const auto centre = PixelOf(*scene, {-0.3f, -0.6f, 1.0f});
    EXPECT_EQ(Pixel(centre.x, centre.y), glm::ivec3(0, 0, 255)) << "layer 5 covers layer 3";

    // Layer 0 comes before layer 5, so the square now covers the axes. The change takes effect in
    // the next frame without loading the shaders again.
    system->SetAxisLayer(0);
    RenderFrame(*system);
    EXPECT_FALSE(ColourNear(onX.x, onX.y, X_AXIS, 0, 20)) << "axes in layer 0 lie under the square";
}

TEST_F(RenderSystemTest, InvisibleInstancesAreSkippedAndTextsQueuedOncePerFrame) {
    auto system = MakeSystem();
    auto scene = MakeScene();
    auto shown = std::make_shared<SquareRenderer>(1.0f, 0.0f, glm::vec3(1.0f, 0.0f, 0.0f));
    auto hidden = std::make_shared<SquareRenderer>(1.0f, 0.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    auto hiddenStyle = std::make_shared<SquareStyle>();
    hiddenStyle->visible = false;
    scene->AddInstance(shown, std::make_shared<SquareStyle>(), 2);
    // The hidden instance has a layer of its own, apart from the one that is shown.
    scene->AddInstance(hidden, hiddenStyle, 7);
    system->AddScene(scene);
    system->LoadShaders();
    RenderFrame(*system);

    EXPECT_EQ(shown->simpleCalls, 1);
    EXPECT_EQ(shown->fillTextCalls, 1);
    // The simple colour program is counted by simpleCalls, so it must not appear among the general
    // render calls. count() looks the name up without inserting it, which operator[] would do.
    EXPECT_EQ(shown->renderCalls.count("VIS_SIMPLE_COLOR"), 0u);
    EXPECT_EQ(shown->renderCalls["VIS_DEFERRED"], 1);  // every other program of the list, once
    EXPECT_EQ(hidden->simpleCalls, 0);
    EXPECT_EQ(hidden->fillTextCalls, 0);
    EXPECT_TRUE(hidden->renderCalls.empty());
}

TEST_F(RenderSystemTest, PixelZeroOfTheTwoDimensionalPassIsTheViewportsTopLeft) {
    auto system = MakeSystem();
    auto scene = MakeScene(16, 8, 32, 24);
    auto square = std::make_shared<SquareRenderer>(1.0f, 0.0f, glm::vec3(1.0f, 0.0f, 0.0f));
    // Makes the square cover 4 x 4 pixels in the two-dimensional pass.
    square->pixels2D = 4.0f;
    scene->AddInstance(square, std::make_shared<SquareStyle>(), 0);
    system->AddScene(scene);
    system->LoadShaders();
    RenderFrame(*system);
    SavePng("frame_2d.png");
    // Viewport pixels (0..3, 0..3) from its top-left corner (16, 8): output rows from the bottom 36..39.
    EXPECT_EQ(Pixel(16, HEIGHT - 8 - 1), glm::ivec3(255, 0, 0));
    EXPECT_EQ(Pixel(19, HEIGHT - 8 - 4), glm::ivec3(255, 0, 0));
    // The next three pixels lie just outside the square: to its right, left of the viewport and
    // above it. The last two are outside the viewport, yet they still have to show the background.
    EXPECT_EQ(Pixel(20, HEIGHT - 8 - 1), BACKGROUND);
    EXPECT_EQ(Pixel(15, HEIGHT - 8 - 1), BACKGROUND);
    EXPECT_EQ(Pixel(16, HEIGHT - 8), BACKGROUND);
}

TEST_F(RenderSystemTest, GBufferModeFillsTheAttachmentsAndLeavesTheCallersTargetAlone) {
    auto system = MakeSystem(RenderSystem::Mode::GBufferOnly);
    // Three different channel values, so that swapped channels would be noticed.
    system->SetBackgroundColor(zolt::Color3f(0.2f, 0.4f, 0.6f));
    auto scene = MakeScene();
    system->AddScene(scene);
    system->LoadShaders();
    RenderFrame(*system);
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), OutputId()) << "the caller's frame buffer is bound again";
    // The output is still black: in this mode the frame is not copied to the caller's buffer.
    EXPECT_EQ(Pixel(3, 3), glm::ivec3(0, 0, 0));

    auto colours = system->GetColorsAndLightingTex();
    ASSERT_NE(colours, nullptr);
    // Four bytes per pixel. The cast comes first so that the product is computed as size_t.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(WIDTH) * HEIGHT * 4);
    colours->Bind(0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The texture holds integers, and GL refuses to read such a texture with the plain GL_RGBA
    // format.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, bytes.data());
    // Compared with the system's own bytes rather than with 0.4 * 255, so the check does not
    // depend on how floats are turned into bytes.
    const zolt::Color3b background = system->GetBackgroundColor();
    EXPECT_EQ(bytes[0], background.r);
    EXPECT_EQ(bytes[1], background.g);
    EXPECT_EQ(bytes[2], background.b);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(qor::GetError(), "");

    // The getters have the same signature, so their member pointers fit in one braced list.
    for (auto getter : {&RenderSystem::GetPositionsAndShininessTex, &RenderSystem::GetNormalsAndSpecularTex,
                        &RenderSystem::GetLabelTex, &RenderSystem::GetShadowMaskTex}) {
        EXPECT_NE(((*system).*getter)(), nullptr);
    }
}

TEST_F(RenderSystemTest, DeferredTexturesAreRefusedInVisualizationMode) {
    auto system = MakeSystem();
    // One getter, the method name the log entry must carry and the start of its message.
    struct Case {
        std::shared_ptr<qor::Texture2D> (RenderSystem::*getter)() const;
        const char* caller;
        const char* message;
    };
    // The ending shared by the messages. As a std::string it also lets c.message + mode join the
    // two texts.
    const std::string mode = " Render system must not be in 'visualization' mode to use this feature.";
    const Case cases[] = {
        {&RenderSystem::GetPositionsAndShininessTex, "GetPositionsAndShininessTex", "Can not obtain deferred texture."},
        {&RenderSystem::GetNormalsAndSpecularTex, "GetNormalsAndSpecularTex", "Can not obtain deferred texture."},
        {&RenderSystem::GetColorsAndLightingTex, "GetColorsAndLightingTex", "Can not obtain deferred texture."},
        {&RenderSystem::GetLabelTex, "GetLabelTex", "Can not obtain label texture."},
        {&RenderSystem::GetShadowMaskTex, "GetShadowMaskTex", "Can not obtain shadow mask buffer texture."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(((*system).*c.getter)(), nullptr) << c.caller;
        EXPECT_TRUE(Logged(std::string("nevo::draw::RenderSystem::") + c.caller, {c.message + mode})) << LogText();
    }
}

}  // namespace
}  // namespace nevo::draw::testing

namespace nevo::draw::testing {
namespace {

TEST_F(RenderSystemTest, TextsAreDrawnOverTheFrameOnceAndNeverLeftQueued) {
    for (auto method : {AntiAliasing::None, AntiAliasing::Fxaa}) {
        SCOPED_TRACE(static_cast<int>(method));
        auto system = MakeSystem();
        system->SetAntiAliasingMethod(method);
        // Background and square are both black, so bright pixels can come only from the text.
        system->SetBackgroundColor(zolt::Color3f(0.0f, 0.0f, 0.0f));
        // The first font gets index 0. Without a font there would be nothing to look for, so the
        // test stops here.
        ASSERT_EQ(system->GetTextRenderer()->LoadFont(FontPath(), 20.0f), 0u);
        auto scene = MakeScene();
        auto square = std::make_shared<SquareRenderer>(0.1f, 0.0f, glm::vec3(0.0f));
        square->text = "HH";
        scene->AddInstance(square, std::make_shared<SquareStyle>(), 0);
        system->AddScene(scene);
        system->LoadShaders();
        RenderFrame(*system);
        SavePng("frame_text_aa" + std::to_string(static_cast<int>(method)) + ".png");
        EXPECT_EQ(square->fillTextCalls, 1);
        EXPECT_GT(BrightPixels(0, 0, 32, 24), 20);

        // The next frame prints nothing: the queue was drained by the first.
        square->text.clear();
        // The output must be dark again where the text stood, which shows both the drained queue
        // and a cleared frame.
        RenderFrame(*system);
        EXPECT_EQ(BrightPixels(0, 0, 32, 24), 0);
    }
}

TEST_F(RenderSystemTest, GBufferModeAndFramesWithoutScenesLeaveNoTextQueued) {
    // Covers a frame that fills the G-buffer and one that has no scene to draw.
    for (bool withScene : {true, false}) {
        SCOPED_TRACE(withScene);
        auto system = MakeSystem(RenderSystem::Mode::GBufferOnly);
        TextRenderer& texts = *system->GetTextRenderer();
        texts.LoadFont(FontPath(), 20.0f);
        if (withScene) {
            system->AddScene(MakeScene());
        }
        system->LoadShaders();
        // Put straight into the queue, so no instance is needed and both cases start with the same
        // text.
        texts.Print({2, 2}, "HH");
        RenderFrame(*system);

        // Drawing the queue now onto black shows nothing: the frame emptied it.
        output_->Bind();
        glViewport(0, 0, WIDTH, HEIGHT);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // A list of its own for this check. The text programs have to be loaded into it before the
        // queue is rendered with it.
        qor::ProgramList programs;
        TextRendererAccess::LoadShaderPrograms(texts, &programs);
        TextRendererAccess::Render(texts, &programs, {WIDTH, HEIGHT});
        // Text left in the queue would light up this corner, the same region in which the test
        // above finds more than 20 bright pixels.
        EXPECT_EQ(BrightPixels(0, 0, 32, 24), 0);
    }
}

}  // namespace
}  // namespace nevo::draw::testing
