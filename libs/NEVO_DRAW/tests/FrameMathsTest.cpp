/*
 * Pins down the arithmetic that prepares a frame: the data record of a scene, the list of layers
 * to draw, the step to GL viewport coordinates, and the reference grid and axes. Each test builds
 * small inputs, calls the function directly and compares the result with numbers worked out by
 * hand. The tests share no state, so their order does not matter.
 */
#include <cmath>
#include <memory>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "NEVO_DRAW/tests/TestSupport.h"
#include "NEVO_DRAW/src/internal/ReferenceDrawings.h"
#include "NEVO_DRAW/src/internal/SceneFrameData.h"
#include "NEVO_DRAW/tests/TestDoubles.h"

namespace nevo::draw::internal {
namespace {

using nevo::draw::testing::ExpectNear;


TEST(SceneFrameDataTest, LightSlotsEndWithMinusOneAndHoldAtMostFour)
{
    struct Case {
        std::vector<unsigned int> lights;
        // The -1 ends the list, and slots after it stay 0, which is also a valid light index, so a
        // reader has to stop at -1. Lights {4, 2} give {4, 2, -1, 0}. Four lights leave no room
        // for the end mark, and a fifth is dropped.
        glm::ivec4 slots;
    };
    const Case cases[] = {
        {{}, {-1, 0, 0, 0}},
        {{4, 2}, {4, 2, -1, 0}},
        {{0, 1, 2}, {0, 1, 2, -1}},
        {{3, 2, 1, 0}, {3, 2, 1, 0}},
        {{9, 8, 7, 6, 5}, {9, 8, 7, 6}},
    };
    for (const Case& c : cases) {
        Scene scene(0, 0, 40, 30);
        scene.SetLights(c.lights);
        const SceneDataRecord record = MakeSceneData(scene, 3, false);
        EXPECT_EQ(record.lightIndices, c.slots);
        EXPECT_EQ(record.sceneIndex, 3u);
        EXPECT_EQ(record.viewportSize, glm::ivec2(40, 30));
        EXPECT_EQ(record.projection, scene.GetProjectionMat().mat);
        EXPECT_EQ(record.inverseProjection, scene.GetProjectionMat().inv);
        EXPECT_EQ(record.reserved0, glm::vec3(0.0f));
        EXPECT_EQ(record.reserved1, glm::vec2(0.0f));
    }
}

TEST(SceneFrameDataTest, TwoDimensionalPassProjectsPixelsFromTheTopLeft)
{
    // The scene starts at (100, 50), yet pixel (0, 0) must land on the clip corner (-1, 1): 2D
    // coordinates count from the scene's own corner, not the window's. At 400 by 300, x = 200
    // gives 2 * 200 / 400 - 1 = 0.
    Scene scene(100, 50, 400, 300);
    const SceneDataRecord record = MakeSceneData(scene, 0, true);
    const auto clip = [&record](float x, float y) { return glm::vec3(record.projection * glm::vec4(x, y, 0, 1)); };
    ExpectNear(clip(0.0f, 0.0f), glm::vec3(-1.0f, 1.0f, 0.0f));
    ExpectNear(clip(400.0f, 300.0f), glm::vec3(1.0f, -1.0f, 0.0f));
    ExpectNear(clip(200.0f, 150.0f), glm::vec3(0.0f));
    const glm::mat4 product = record.projection * record.inverseProjection;
    EXPECT_NEAR(product[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(product[3][1], 0.0f, 1e-6f);
}

TEST(SceneFrameDataTest, OccupiedLayersAreAscendingAndIncludeHiddenInstances)
{
    auto scene = std::make_shared<Scene>(0, 0, 10, 10);
    auto renderer = std::make_shared<testing::WidthRenderer>();
    auto hidden = std::make_shared<testing::WidthStyle>();
    hidden->visible = false;
    scene->AddInstance(renderer, std::make_shared<testing::WidthStyle>(), 5);
    scene->AddInstance(renderer, hidden, 200);
    auto second = std::make_shared<Scene>(0, 0, 10, 10);
    second->AddInstance(renderer, std::make_shared<testing::WidthStyle>(), 5);

    // The two numbers are layers that must be listed even without instances. Layer 5 is used in
    // both scenes but appears once, and 200 sorts after 128 only because layers are unsigned.
    EXPECT_EQ(OccupiedLayers({scene, second}, 0, 128), (std::vector<unsigned char>{0, 5, 128, 200}));
    EXPECT_EQ(OccupiedLayers({}, 7, 7), (std::vector<unsigned char>{7}));
}

TEST(SceneFrameDataTest, GlViewportCountsFromTheBottom)
{
    // The rectangle holds min and max corners with y down, while GL wants the lower edge and a
    // size with y up. A bottom edge at 300 in a 600 high window gives y = 600 - 300 = 300.
    EXPECT_EQ(GlViewport(geom::TRect<int>(0, 0, 400, 300), 600), glm::ivec4(0, 300, 400, 300));
    EXPECT_EQ(GlViewport(geom::TRect<int>(400, 300, 800, 600), 600), glm::ivec4(400, 0, 400, 300));
}

TEST(ReferenceDrawingsTest, GridLinesCoverTheTenByTenSquare)
{
    const std::vector<glm::vec3> vertices = GridLineVertices();
    // Eleven steps from -5 to 5, each with one line along x and one along y, make 11 * 2 * 2 = 44
    // vertices.
    ASSERT_EQ(vertices.size(), 44u);
    EXPECT_EQ(vertices[0], glm::vec3(-5, -5, 0));
    EXPECT_EQ(vertices[1], glm::vec3(5, -5, 0));
    EXPECT_EQ(vertices[2], glm::vec3(-5, -5, 0));
    EXPECT_EQ(vertices[3], glm::vec3(-5, 5, 0));
    // Step 7 lies at 7 - 5 = 2, and offset 2 within its group of four starts the line along y.
    EXPECT_EQ(vertices[4 * 7 + 2], glm::vec3(2, -5, 0));
    EXPECT_EQ(vertices[43], glm::vec3(5, 5, 0));
    EXPECT_NEAR(GRID_COLOR.r, 0.50196f, 1e-5f);
}

TEST(ReferenceDrawingsTest, GridKindTurnsTheGridIntoItsPlane)
{
    struct Case {
        GroundGrid kind;
        float size;
        glm::vec3 corner;  // where the grid corner (5, 5, 0) lands
    };
    // The corner is scaled and turned: for YZ at 0.5, (5, 5, 0) shrinks to (2.5, 2.5, 0) and the
    // turn about y carries x to -z. A value outside the enum acts like XY.
    const Case cases[] = {
        {GROUND_GRID_XY, 1.0f, {5, 5, 0}},
        {GROUND_GRID_YZ, 0.5f, {0, 2.5f, -2.5f}},
        {GROUND_GRID_XZ, 2.0f, {10, 0, 10}},
        {static_cast<GroundGrid>(7), 1.0f, {5, 5, 0}},
    };
    for (const Case& c : cases) {
        const glm::vec4 corner = GridModelMatrix(c.kind, c.size) * glm::vec4(5, 5, 0, 1);
        ExpectNear(glm::vec3(corner), c.corner);
    }
}

TEST(ReferenceDrawingsTest, AxesScaleFollowsTheDepthOfTheOrigin)
{
    VisualCamera camera;
    camera.SetPositionAndLookAt(glm::vec3(0, 0, 10), glm::vec3(0.0f), glm::vec3(0, 1, 0));
    EXPECT_NEAR(AxesScale(glm::quarter_pi<float>(), camera), 0.25f * 10.0f * std::tan(glm::pi<float>() / 8.0f), 1e-5f);
    EXPECT_NEAR(AxesScale(glm::quarter_pi<float>(), camera), 1.0355f, 1e-4f);
    // Half a turn puts the origin behind the camera. The depth is signed, so the scale turns
    // negative instead of being clamped.
    camera.Pan(glm::pi<float>());
    EXPECT_LT(AxesScale(glm::quarter_pi<float>(), camera), 0.0f);
}

}  // namespace
}  // namespace nevo::draw::internal
