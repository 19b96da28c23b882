#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "NEVO_DRAW/src/internal/FrameMaths.h"

namespace nevo::draw::internal {
namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

glm::vec3 Transform(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3(m * glm::vec4(p, 1.0f));
}

TEST(GridLines, ElevenLinesEachWayOneUnitApartInPlaneZ) {
    const auto vertices = GridLineVertices();
    ASSERT_EQ(vertices.size(), 44u);
    for (int i = 0; i <= 10; ++i) {
        const auto t = static_cast<float>(i - 5);
        EXPECT_EQ(vertices[4 * i], glm::vec3(-5.0f, t, 0.0f));
        EXPECT_EQ(vertices[4 * i + 1], glm::vec3(5.0f, t, 0.0f));
        EXPECT_EQ(vertices[4 * i + 2], glm::vec3(t, -5.0f, 0.0f));
        EXPECT_EQ(vertices[4 * i + 3], glm::vec3(t, 5.0f, 0.0f));
    }
}

TEST(GridLines, ModelMatrixPlacesTheGridInItsPlane) {
    struct Case {
        int kind;
        float size;
        glm::vec3 corner;  // where the grid corner (5, 5, 0) goes
    };
    const Case cases[] = {
        {1, 1.0f, {5.0f, 5.0f, 0.0f}},
        {7, 1.0f, {5.0f, 5.0f, 0.0f}},   // unknown kinds draw the z = 0 grid
        {0, 2.0f, {10.0f, 10.0f, 0.0f}},
        {2, 0.5f, {0.0f, 2.5f, -2.5f}},  // x = 0: a quarter turn about Y
        {3, 1.0f, {5.0f, 0.0f, 5.0f}},   // y = 0: a quarter turn about X
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ExpectNear(Transform(GridModelMatrix(c.kind, c.size), {5.0f, 5.0f, 0.0f}), c.corner);
    }
}

TEST(Axes, ScaleFollowsTheDepthOfTheOrigin) {
    const float fovY = 0.7853982f;
    // Camera at (0, 0, 10) looking at the origin.
    EXPECT_NEAR(AxesScale(fovY, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 10.0f}), 1.0355339f, 1e-5f);
    // Origin behind the camera mirrors the axes; at the camera's depth they vanish.
    EXPECT_LT(AxesScale(fovY, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 10.0f}), 0.0f);
    EXPECT_EQ(AxesScale(fovY, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}), 0.0f);
}

TEST(SceneLights, SlotsEndWithMinusOneAndHoldAtMostFour) {
    struct Case {
        std::vector<unsigned int> indices;
        glm::ivec4 slots;
    };
    const Case cases[] = {
        {{}, {-1, 0, 0, 0}},
        {{2, 5}, {2, 5, -1, 0}},
        {{0, 1, 2}, {0, 1, 2, -1}},
        {{3, 2, 1, 0}, {3, 2, 1, 0}},
        {{3, 2, 1, 0, 7, 8}, {3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SceneLightSlots(c.indices), c.slots) << c.indices.size() << " lights";
    }
}

TEST(PixelSpace, TopLeftPixelIsTheViewportsTopLeftCorner) {
    const glm::mat4 projection = PixelProjection(200.0f, 100.0f);
    ExpectNear(Transform(projection, {0.0f, 0.0f, 0.0f}), {-1.0f, 1.0f, 0.0f});
    ExpectNear(Transform(projection, {200.0f, 100.0f, 0.0f}), {1.0f, -1.0f, 0.0f});
}

TEST(PixelSpace, ViewportTurnsToBottomLeftOrigin) {
    EXPECT_EQ(BottomLeftViewport(0, 0, 400, 300, 600), glm::ivec4(0, 300, 400, 300));
    EXPECT_EQ(BottomLeftViewport(100, 50, 300, 200, 600), glm::ivec4(100, 350, 300, 200));
}

TEST(AntiAliasingMethods, SampleCountsAndFallbackToWhatTheDriverOffers) {
    struct Case {
        AntiAliasing method;
        int samples;
        AntiAliasing withFourSamples;
        AntiAliasing withOneSample;
    };
    const Case cases[] = {
        {AntiAliasing::None, 1, AntiAliasing::None, AntiAliasing::None},
        {AntiAliasing::Msaa2, 2, AntiAliasing::Msaa2, AntiAliasing::None},
        {AntiAliasing::Msaa4, 4, AntiAliasing::Msaa4, AntiAliasing::None},
        {AntiAliasing::Msaa8, 8, AntiAliasing::Msaa4, AntiAliasing::None},
        {AntiAliasing::Msaa16, 16, AntiAliasing::Msaa4, AntiAliasing::None},
        {AntiAliasing::Fxaa, 1, AntiAliasing::Fxaa, AntiAliasing::Fxaa},
        {static_cast<AntiAliasing>(9), 1, static_cast<AntiAliasing>(9), static_cast<AntiAliasing>(9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        EXPECT_EQ(SampleCount(c.method), c.samples);
        EXPECT_EQ(SupportedMethod(c.method, 4), c.withFourSamples);
        EXPECT_EQ(SupportedMethod(c.method, 1), c.withOneSample);
    }
    EXPECT_EQ(SupportedMethod(AntiAliasing::Msaa16, 8), AntiAliasing::Msaa8);
}

}  // namespace
}  // namespace nevo::draw::internal
