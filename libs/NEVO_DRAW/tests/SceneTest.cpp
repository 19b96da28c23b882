#include <cmath>
#include <memory>

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "NEVO_DRAW/tests/TestSupport.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/tests/TestDoubles.h"
#include "Utils/tests/LogTestSupport.h"

namespace nevo::draw {
namespace {

using nevo::draw::testing::ExpectNear;

using testing::OtherStyle;
using testing::WidthRenderer;
using testing::WidthStyle;

constexpr float TOLERANCE = 1e-5f;


// A camera five units behind the origin looking along +Z, so camera right is -X and up is +Y.
std::shared_ptr<Scene> SceneLookingAtOrigin(int x, int y, int width, int height)
{
    auto scene = std::make_shared<Scene>(x, y, width, height);
    // The distance of 5 is the depth of the origin, which the cursor movement test relies on in
    // its expected shift.
    scene->GetCamera()->SetPositionAndLookAt(glm::vec3(0.0f, 0.0f, -5.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    return scene;
}

TEST(SceneTest, ConstructedSceneHasItsDefaultsAndPerspective)
{
    Scene scene(0, 0, 800, 600);
    EXPECT_TRUE(scene.showAxes);
    EXPECT_EQ(scene.groundGrid, GROUND_GRID_NONE);
    EXPECT_EQ(scene.gridSize, 1.0f);
    EXPECT_EQ(scene.GetInstanceCount(), 0u);
    EXPECT_FLOAT_EQ(scene.GetAspectRatio(), 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(scene.GetFovY(), 0.7853982f);
    // The horizontal angle is the vertical one times the aspect ratio, not derived through
    // tangents: 4 / 3 * 0.7854 = 1.0472.
    EXPECT_FLOAT_EQ(scene.GetFovX(), 4.0f / 3.0f * 0.7853982f);
    EXPECT_FLOAT_EQ(scene.GetNearDistance(), 0.01f);
    EXPECT_FLOAT_EQ(scene.GetFarDistance(), 1000.0f);

    // f = 1 / tan(pi / 8); depth terms from near 0.01 and far 1000 with depth -1..1.
    const glm::mat4& m = scene.GetProjectionMat().mat;
    EXPECT_NEAR(m[0][0], 2.4142136f / (4.0f / 3.0f), TOLERANCE);
    EXPECT_NEAR(m[1][1], 2.4142136f, TOLERANCE);
    EXPECT_NEAR(m[2][2], -1000.01f / 999.99f, TOLERANCE);
    // With -1 here and 0 in m[3][3], clip w becomes -z, which is what makes the later divide by w
    // shrink distant points.
    EXPECT_EQ(m[2][3], -1.0f);
    EXPECT_NEAR(m[3][2], -20.0f / 999.99f, TOLERANCE);
    EXPECT_EQ(m[3][3], 0.0f);
    // The inverse comes with it.
    const glm::mat4 product = scene.GetProjectionMat().mat * scene.GetProjectionMat().inv;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(product[c][r], c == r ? 1.0f : 0.0f, 1e-4f);
        }
    }
}

TEST(SceneTest, DefaultSceneKeepsIdentityUntilFirstSetter)
{
    Scene scene;
    // The default constructor computes no perspective matrix, unlike the one that takes a
    // viewport.
    EXPECT_EQ(scene.GetProjectionMat().mat, glm::mat4(1.0f));
    EXPECT_EQ(scene.GetViewport().min, glm::ivec2(0));
    EXPECT_EQ(scene.GetViewport().max, glm::ivec2(0));
    // An empty viewport would give 0 / 0; the ratio is 1 instead.
    EXPECT_EQ(scene.GetAspectRatio(), 1.0f);
}

TEST(SceneTest, ViewportIsNormalisedAndDrivesTheAspectRatio)
{
    struct Case {
        int x, y, width, height;
        glm::ivec2 min, max;
        float aspect;
    };
    // Negative sizes extend the rectangle to the left or upwards, and the corners are put in
    // order: x 10 with width -5 covers 5 to 10. The ratio uses the ordered corners, so it stays
    // positive, and a height of zero gives 1 instead of a division by zero.
    const Case cases[] = {
        {10, 20, -5, 30, {5, 20}, {10, 50}, 5.0f / 30.0f},
        {0, 0, 200, 100, {0, 0}, {200, 100}, 2.0f},
        {3, 4, 7, -4, {3, 0}, {10, 4}, 7.0f / 4.0f},
        {1, 1, 50, 0, {1, 1}, {51, 1}, 1.0f},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.SetViewport(c.x, c.y, c.width, c.height);
        EXPECT_EQ(scene.GetViewport().min, c.min);
        EXPECT_EQ(scene.GetViewport().max, c.max);
        EXPECT_FLOAT_EQ(scene.GetAspectRatio(), c.aspect);
    }
}

// Arguments are checked in a fixed order, renderer, then style, then whether the two fit together,
// and the first failure is the one logged. A refused call returns INVALID_INSTANCE_INDEX, adds
// nothing and uses up no id.
TEST(SceneTest, AddInstanceRefusesInOrderAndNeverReusesIds)
{
    struct Case {
        const char* name;
        bool renderer;
        bool style;
        bool compatible_style;
        const char* message;
    };
    // The first row lacks both arguments yet expects only the renderer message, which pins the
    // order. The compatible_style field has no effect in rows without a style.
    const Case refusals[] = {
        {"no renderer, no style", false, false, true, "Renderer can not be nullptr."},
        {"no renderer", false, true, true, "Renderer can not be nullptr."},
        {"no style", true, false, true, "Style can not be nullptr."},
        {"style of another kind", true, true, false, "Renderer is not compatible with Style."},
    };
    Scene scene(0, 0, 10, 10);
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the count of exactly one message independent of the
        // earlier refusals.
        utils::testing::ScopedLogCapture log;
        std::shared_ptr<Renderer> renderer = c.renderer ? std::make_shared<WidthRenderer>() : nullptr;
        std::shared_ptr<Style> style;
        if (c.style) {
            style = c.compatible_style ? std::shared_ptr<Style>(std::make_shared<WidthStyle>())
                                       : std::shared_ptr<Style>(std::make_shared<OtherStyle>());
        }
        EXPECT_EQ(scene.AddInstance(renderer, style, 0), Scene::INVALID_INSTANCE_INDEX);
        EXPECT_EQ(scene.GetInstanceCount(), 0u);
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0].type, ulog::Type::Error);
        EXPECT_EQ(log.Messages()[0].message, c.message);
        EXPECT_EQ(log.Messages()[0].caller, "nevo::draw::Scene::AddInstance");
    }

    auto renderer = std::make_shared<WidthRenderer>();
    auto style = std::make_shared<WidthStyle>();
    // The four refusals before this call consumed no ids, so numbering starts at 0.
    EXPECT_EQ(scene.AddInstance(renderer, style, 5), 0);
    EXPECT_EQ(scene.AddInstance(renderer, std::make_shared<WidthStyle>(), 1), 1);
    // The instance with layer 5 stays in front of the later one with layer 1: the list keeps the
    // order of adding and is not sorted by layer.
    EXPECT_EQ(scene.GetInstances()[0].layer, 5);
    EXPECT_EQ(scene.GetInstances()[0].renderer, renderer);
    EXPECT_EQ(scene.GetInstances()[0].style, style);
    // Three owners: the local pointer and the two instances. The scene shares ownership, so a
    // renderer lives at least as long as an instance holds it.
    EXPECT_EQ(renderer.use_count(), 3);

    scene.ClearInstances();
    EXPECT_EQ(scene.GetInstanceCount(), 0u);
    EXPECT_EQ(renderer.use_count(), 1);
    // Clearing releases the instances but does not reset the id counter. An id kept from before
    // the clear, such as 0 or 1, therefore cannot name a newer instance by accident.
    EXPECT_EQ(scene.AddInstance(renderer, style, 0), 2);
}

TEST(SceneTest, RemoveInstanceErasesOnlyTheMatchingId)
{
    Scene scene(0, 0, 10, 10);
    auto renderer = std::make_shared<WidthRenderer>();
    for (int i = 0; i < 4; ++i) {
        scene.AddInstance(renderer, std::make_shared<WidthStyle>(), static_cast<unsigned char>(i));
    }
    // Ids that match no instance, negative ones included, are ignored.
    scene.RemoveInstance(17);
    scene.RemoveInstance(-1);
    EXPECT_EQ(scene.GetInstanceCount(), 4u);
    scene.RemoveInstance(1);
    ASSERT_EQ(scene.GetInstanceCount(), 3u);
    EXPECT_EQ(scene.GetInstances()[0].id, 0);
    // Ids are not positions: after id 1 is gone, id 2 sits at index 1. The remaining instances
    // keep their order.
    EXPECT_EQ(scene.GetInstances()[1].id, 2);
    EXPECT_EQ(scene.GetInstances()[2].id, 3);
}

TEST(SceneTest, OrthographicBoxSpansTheShorterSide)
{
    struct Case {
        int width, height;
        float left, right, bottom, top;
    };
    // The size 2 passed below is the full extent of the shorter side. At 200 x 100 the height
    // spans -1 to 1, and the width is stretched by the ratio 2 to span -2 to 2.
    const Case cases[] = {
        {200, 100, -2.0f, 2.0f, -1.0f, 1.0f},
        {100, 200, -1.0f, 1.0f, -2.0f, 2.0f},
        {100, 100, -1.0f, 1.0f, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        Scene scene(0, 0, c.width, c.height);
        scene.SetProjectionOrtho(2.0f, 0.5f, 10.0f);
        const glm::mat4& m = scene.GetProjectionMat().mat;
        // 2 / (right - left), -(right + left) / (right - left) and the same for y.
        EXPECT_FLOAT_EQ(m[0][0], 2.0f / (c.right - c.left));
        EXPECT_FLOAT_EQ(m[1][1], 2.0f / (c.top - c.bottom));
        EXPECT_FLOAT_EQ(m[3][0], 0.0f);
        // Depth terms for near 0.5 and far 10: -2 / (10 - 0.5) here, and -(10 + 0.5) / (10 - 0.5)
        // in the translation.
        EXPECT_FLOAT_EQ(m[2][2], -2.0f / 9.5f);
        EXPECT_FLOAT_EQ(m[3][2], -10.5f / 9.5f);
        // Switching to an orthographic box leaves the stored angle at its default.
        EXPECT_FLOAT_EQ(scene.GetFovY(), 0.7853982f);
    }
}

TEST(SceneTest, IntrinsicsGiveTheCameraMatrixAndKeepTheStoredAngles)
{
    Scene scene(0, 0, 640, 480);
    // These values differ both from the defaults and from the distances 1 and 10 passed next, so
    // the getters below can show that the intrinsics did not overwrite them.
    scene.SetProjectionPersp(1.0f, 0.1f, 50.0f);
    scene.SetProjectionCameraParams(glm::uvec2(640, 480), 500.0f, 400.0f, 160.0f, 240.0f, 1.0f, 10.0f);

    glm::mat4 expected(0.0f);
    // The x scale is twice 500 over the image width, 1.5625. The y scale is likewise 2 * 400 / 480
    // but negative, which turns the image's downward y around.
    expected[0][0] = 1000.0f / 640.0f;
    expected[1][1] = -800.0f / 480.0f;
    // Offset of the principal point from the image centre: 160 of 640 lies a quarter across and
    // gives 0.5, while 240 of 480 is the middle and gives 0 in the next line.
    expected[2][0] = 1.0f - 320.0f / 640.0f;
    expected[2][1] = 1.0f - 480.0f / 480.0f;
    expected[2][2] = 11.0f / -9.0f;
    expected[2][3] = -1.0f;
    expected[3][2] = 20.0f / -9.0f;
    EXPECT_EQ(scene.GetProjectionMat().mat, expected);
    EXPECT_EQ(scene.GetFovY(), 1.0f);
    EXPECT_EQ(scene.GetNearDistance(), 0.1f);
    EXPECT_EQ(scene.GetFarDistance(), 50.0f);

    // A fixed matrix survives viewport changes.
    scene.SetViewport(0, 0, 10, 10);
    EXPECT_EQ(scene.GetProjectionMat().mat, expected);
}

TEST(SceneTest, CustomMatrixStaysButSetProjMatrixIsReplacedUnderPerspective)
{
    const glm::mat4 custom = glm::mat4(2.0f);
    Scene custom_scene(0, 0, 100, 100);
    custom_scene.SetProjectionCustom(custom);
    custom_scene.SetViewport(0, 0, 300, 100);
    EXPECT_EQ(custom_scene.GetProjectionMat().mat, custom);
    // The inverse is computed along with a custom matrix: a diagonal of 2 inverts to a diagonal of
    // 0.5.
    EXPECT_EQ(custom_scene.GetProjectionMat().inv, glm::mat4(0.5f));

    Scene perspective(0, 0, 100, 100);
    const glm::mat4 recomputed = perspective.GetProjectionMat().mat;
    // SetProjMatrix swaps the matrix but leaves the scene in perspective mode. The next
    // SetViewport computes the perspective again, even though the rectangle is the same as before,
    // and the assigned matrix is lost.
    perspective.SetProjMatrix(custom);
    EXPECT_EQ(perspective.GetProjectionMat().mat, custom);
    perspective.SetViewport(0, 0, 100, 100);
    EXPECT_EQ(perspective.GetProjectionMat().mat, recomputed);
}

TEST(SceneTest, CopiesShareInstancesAndCarryCameraSubscribers)
{
    Scene original(0, 0, 100, 50);
    int notified = 0;
    original.GetCamera()->SubscribeChange([&notified] { ++notified; });
    auto renderer = std::make_shared<WidthRenderer>();
    original.AddInstance(renderer, std::make_shared<WidthStyle>(), 0);
    original.SetLights({2, 0});

    Scene copy;
    // Assignment is tested on an already constructed scene, so the copy's own viewport, matrix and
    // lists have to be replaced.
    copy = original;
    EXPECT_EQ(copy.GetInstances()[0].renderer, renderer);
    EXPECT_EQ(copy.GetLights(), (std::vector<unsigned int>{2, 0}));
    EXPECT_EQ(copy.GetViewport().max, glm::ivec2(100, 50));
    EXPECT_EQ(copy.GetProjectionMat().mat, original.GetProjectionMat().mat);
    // Moving the copy's camera runs the callback that was subscribed through the original, exactly
    // once. Code that copies a scene must expect such callbacks to fire for the copy too.
    copy.GetCamera()->Dolly(1.0f);
    EXPECT_EQ(notified, 1);
    // The id counter is copied with the instances; starting again at 0 would clash with the
    // instance already in the copy.
    EXPECT_EQ(copy.AddInstance(renderer, std::make_shared<WidthStyle>(), 0), 1);
}

TEST(SceneTest, LightIndicesAppendAndReplace)
{
    Scene scene;
    scene.AddLight(3);
    scene.AddLight(1);
    // Indices stay in the order they were added and are not sorted. SetLights replaces the whole
    // list, so an empty one clears it.
    EXPECT_EQ(scene.GetLights(), (std::vector<unsigned int>{3, 1}));
    scene.SetLights({});
    EXPECT_TRUE(scene.GetLights().empty());
}

TEST(ProjectionParamsTest, SnapshotHoldsTheViewportInItsOwnOrder)
{
    auto scene = SceneLookingAtOrigin(10, 20, 300, 150);
    const ProjectionParams params = scene->GetProjectionParams();
    // The fields name y before x, so filling them by position from an x-first rectangle would swap
    // the axes. The different values 10, 20, 310 and 170 would reveal that.
    EXPECT_EQ(params.viewportY0, 20);
    EXPECT_EQ(params.viewportX0, 10);
    EXPECT_EQ(params.viewportY1, 170);
    EXPECT_EQ(params.viewportX1, 310);
    EXPECT_EQ(params.viewportWidth, 300.0f);
    EXPECT_EQ(params.viewportHeight, 150.0f);
    EXPECT_EQ(params.aspectRatio, 2.0f);
    EXPECT_EQ(params.fovX, 2.0f * 0.7853982f);
    EXPECT_EQ(params.viewMatrix.mat, scene->GetCamera()->GetViewMatrix().mat);
    EXPECT_EQ(params.projectionMatrix.mat, scene->GetProjectionMat().mat);
    const geom::TRect<int> viewport = params.GetViewport();
    EXPECT_EQ(viewport.min, glm::ivec2(10, 20));
    EXPECT_EQ(viewport.max, glm::ivec2(310, 170));

    // Later changes of the scene leave the snapshot alone.
    scene->SetViewport(0, 0, 1, 1);
    EXPECT_EQ(params.viewportX1, 310);
}

TEST(ProjectionParamsTest, ScreenToClipCoordsKeepsTheScreenYDirection)
{
    // The snapshot outlives the temporary scene it was taken from, so it must not refer back to
    // that scene.
    const ProjectionParams params = Scene(10, 20, 300, 150).GetProjectionParams();
    struct Case {
        float x, y;
        glm::vec2 clip;
    };
    // The viewport's corner is subtracted first: x 85 gives (85 - 10) / 300 * 2 - 1 = -0.5. The y
    // value is not flipped, so the screen's top edge y 20 maps to -1 and its bottom edge y 170 to
    // 1.
    const Case cases[] = {
        {10.0f, 20.0f, {-1.0f, -1.0f}},
        {310.0f, 170.0f, {1.0f, 1.0f}},
        {160.0f, 95.0f, {0.0f, 0.0f}},
        {85.0f, 170.0f, {-0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(params.ScreenToClipCoords(c.x, c.y), c.clip);
    }
}

TEST(ProjectionParamsTest, CastRayFollowsTheCameraAxes)
{
    auto scene = SceneLookingAtOrigin(0, 0, 100, 100);
    const ProjectionParams params = scene->GetProjectionParams();
    // Half the default vertical angle of pi / 4, so t is about 0.414: the distance from the view
    // axis to the edge of the picture at depth 1. The square viewport lets x and y share it.
    const float t = std::tan(glm::pi<float>() / 8.0f);
    struct Case {
        glm::vec2 clip;
        glm::vec3 ray;
    };
    // Camera right is -X, up is +Y; the clip y grows downwards.
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},
        {{1.0f, 0.0f}, glm::normalize(glm::vec3(-t, 0.0f, 1.0f))},
        {{0.0f, 1.0f}, glm::normalize(glm::vec3(0.0f, -t, 1.0f))},
        {{-1.0f, -1.0f}, glm::normalize(glm::vec3(t, t, 1.0f))},
    };
    for (const Case& c : cases) {
        ExpectNear(params.CastRay(c.clip), c.ray);
    }
    // The middle of the viewport looks straight along the camera's forward axis.
    ExpectNear(params.CastRay(glm::vec2(0.0f)), scene->GetCamera()->GetForward());
}

TEST(SceneTest, MoveInProjectionSpaceKeepsThePointUnderTheCursor)
{
    auto scene = SceneLookingAtOrigin(0, 0, 100, 100);
    // Without cursor movement the point stays where it is.
    ExpectNear(scene->MoveInProjectionSpace(glm::vec3(0.0f), glm::vec2(30.0f, 40.0f), glm::vec2(30.0f, 40.0f)),
               glm::vec3(0.0f));
    // Ten pixels right of the centre is 0.2 in clip x: on the near plane 0.2 * 0.01 * tan(pi / 8) to the
    // camera's right (-X), scaled by 5 / 0.01 to the depth of the origin.
    const float shift = 0.2f * std::tan(glm::pi<float>() / 8.0f) * 5.0f;
    // The near distance cancels out, 0.2 * 0.4142 * 5 giving about 0.414, so the shift depends on
    // the depth of the point and not on the near plane.
    ExpectNear(scene->MoveInProjectionSpace(glm::vec3(0.0f), glm::vec2(50.0f, 50.0f), glm::vec2(60.0f, 50.0f)),
               glm::vec3(-shift, 0.0f, 0.0f), 1e-4f);
    // Up on the screen moves along the camera's up axis.
    ExpectNear(scene->MoveInProjectionSpace(glm::vec3(0.0f), glm::vec2(50.0f, 50.0f), glm::vec2(50.0f, 40.0f)),
               glm::vec3(0.0f, shift, 0.0f), 1e-4f);
}

TEST(TransMatTest, AssigningAMatrixRecomputesTheInverse)
{
    glm_ext::TransMat<4> m;
    EXPECT_EQ(m.mat, glm::mat4(1.0f));
    EXPECT_EQ(m.inv, glm::mat4(1.0f));
    glm::mat4 scale(1.0f);
    scale[0][0] = 4.0f;
    scale[3][1] = 2.0f;
    // Assigning a plain matrix has to refresh the inverse as well. The scale of 4 inverts to 0.25,
    // and the y translation of 2, on an axis without scaling, to -2.
    m = scale;
    EXPECT_EQ(m.inv[0][0], 0.25f);
    EXPECT_EQ(m.inv[3][1], -2.0f);
}

}  // namespace
}  // namespace nevo::draw
