/*
 * Checks the light and material records that shaders read, both as raw bytes and field by field.
 * Lights come from the factory functions, and those that cast shadows are tested by sending world
 * points through their lightSpace matrix and looking at where they land in clip space. Light is
 * compared through its memory and Material through what it writes to a stream, so a reordered or
 * resized field shows up in either.
 */
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include <glm/gtc/constants.hpp>
#include <gtest/gtest.h>

#include "NEVO_DRAW/tests/TestSupport.h"
#include "NEVO_DRAW/src/RawStream.h"
#include "NEVO_DRAW/src/shader/Light.h"
#include "NEVO_DRAW/src/shader/Material.h"

namespace nevo::shader {
namespace {

using nevo::draw::testing::ExpectNear;
using nevo::draw::testing::AppendRaw;


// Copies the object's memory as it is, padding included, so T must be trivially copyable and its
// padding must hold known values for a comparison to mean anything.
template <typename T>
std::string BytesOf(const T& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof(T));
}

// Clip-space position of a world point seen by the light.
glm::vec3 LightClip(const Light& light, const glm::vec3& point)
{
    // The division matters for the point light, whose perspective matrix leaves a w other than 1.
    const glm::vec4 clip = light.lightSpace * glm::vec4(point, 1.0f);
    return glm::vec3(clip) / clip.w;
}


TEST(LightTest, DefaultRecordHasItsDocumentedBytes)
{
    std::string expected;
    AppendRaw(expected, glm::mat4(1.0f));
    AppendRaw(expected, glm::vec4(0.0f));
    AppendRaw(expected, glm::vec3(1.0f));
    AppendRaw(expected, 0.1f);
    AppendRaw(expected, 0.0f);
    // The sizes are 64 + 16 + 12 + 4 + 4 + 12 = 112 bytes, a multiple of 16. The last twelve must
    // be zero, so a default light may not leave any of them unset.
    expected.append(12, '\0');
    EXPECT_EQ(BytesOf(Light()), expected);
}

TEST(LightTest, PlainFactoriesFillPositionColourAndFlags)
{
    const zolt::Color3f red(1.0f, 0.0f, 0.0f);
    struct Case {
        const char* name;
        Light light;
        glm::vec4 position;
        float parameter;
        float camera_relative;
    };
    // The fourth position component tells the kinds apart: 1 for a place, 0 for a direction. The
    // direction (0, 0, 2) is kept at its length, not normalised. The head light is the origin
    // taken relative to the camera.
    const Case cases[] = {
        {"any", Light::CreateLight({1, 2, 3, 1}, red, 0.7f, true), {1, 2, 3, 1}, 0.7f, 1.0f},
        {"point", Light::CreatePointLight({4, 5, 6}, red, 0.2f), {4, 5, 6, 1}, 0.2f, 0.0f},
        {"directional", Light::CreateDirectionalLight({0, 0, 2}, red, 0.3f), {0, 0, 2, 0}, 0.3f, 0.0f},
        {"head", Light::CreateHeadLight(red), {0, 0, 0, 1}, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.light.positionOrDirection, c.position);
        EXPECT_EQ(c.light.color.r, 1.0f);
        EXPECT_EQ(c.light.color.g, 0.0f);
        EXPECT_EQ(c.light.parameter, c.parameter);
        EXPECT_EQ(c.light.cameraRelative, c.camera_relative);
        EXPECT_FALSE(c.light.castsShadow);
        EXPECT_EQ(c.light.lightSpace, glm::mat4(1.0f));
    }
}

TEST(LightTest, SunLightBoxIsTheCubeAroundTheSphere)
{
    const geom::TSphere<3, float> bounds{glm::vec3(0.0f), 5.0f};
    const glm::vec3 direction(1.0f, -2.0f, 0.5f);
    const Light sun = Light::CreateShadowSunLight(direction, zolt::Color3f(1, 1, 1), 0.4f, bounds);
    EXPECT_TRUE(sun.castsShadow);
    EXPECT_EQ(sun.positionOrDirection, glm::vec4(direction, 0.0f));
    EXPECT_EQ(sun.cameraRelative, 0.0f);
    EXPECT_EQ(sun.parameter, 0.4f);
    ExpectNear(LightClip(sun, glm::vec3(0.0f)), glm::vec3(0.0f));
    // Five units against the light's direction is the near face, five along it the far face.
    EXPECT_NEAR(LightClip(sun, -5.0f * glm::normalize(direction)).z, -1.0f, 1e-5f);
    EXPECT_NEAR(LightClip(sun, 5.0f * glm::normalize(direction)).z, 1.0f, 1e-5f);

    // A direction three times as long must give the same matrix, so its length may not leak into
    // the box, although positionOrDirection keeps the vector as passed.
    const Light longer = Light::CreateShadowSunLight(3.0f * direction, zolt::Color3f(1, 1, 1), 0.4f, bounds);
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(longer.lightSpace[c][r], sun.lightSpace[c][r], 1e-6f);
        }
    }
}

TEST(LightTest, PointShadowFrustumJustEnclosesTheSphere)
{
    const geom::TSphere<3, float> bounds{glm::vec3(1.0f, 2.0f, 3.0f), 5.0f};
    const glm::vec3 position = bounds.center + glm::vec3(10.0f, 0.0f, 0.0f);
    // The light is 10 from the centre of a sphere of radius 5, so the depth range is 10 - 5 to 10
    // + 5. The cone touching the sphere has a half angle of asin(5 / 10) = pi/6, which gives the
    // full angle of pi/3.
    const Light light = Light::CreateShadowPointLight(position, zolt::Color3f(1, 1, 1), 0.6f, bounds);
    EXPECT_TRUE(light.castsShadow);
    EXPECT_EQ(light.positionOrDirection, glm::vec4(position, 1.0f));
    // The expected z is the result's own z, so this compares only x and y: the centre must lie on
    // the view axis.
    ExpectNear(LightClip(light, bounds.center), glm::vec3(0.0f, 0.0f, LightClip(light, bounds.center).z));
    // Near 5 and far 15.
    EXPECT_NEAR(LightClip(light, bounds.center + glm::vec3(5.0f, 0.0f, 0.0f)).z, -1.0f, 1e-4f);
    EXPECT_NEAR(LightClip(light, bounds.center - glm::vec3(5.0f, 0.0f, 0.0f)).z, 1.0f, 1e-4f);
    // Field of view pi/3: a point tan(pi/6) * 10 across the view axis at the centre lies on the edge.
    const glm::vec3 edge = LightClip(light, bounds.center + glm::vec3(0.0f, 0.0f, 10.0f * std::tan(glm::pi<float>() / 6.0f)));
    // The length is taken over both x and y because the clip axis that world z falls on depends on
    // the up vector chosen for the light's view.
    EXPECT_NEAR(glm::length(glm::vec2(edge)), 1.0f, 1e-5f);
}

TEST(LightTest, SpotlightTakesProjectionTimesView)
{
    // A shift and a scale do not commute, so the order of the product shows: projection * view
    // moves by (2, 4, 6), view * projection by (1, 2, 3).
    glm::mat4 view(1.0f);
    view[3] = glm::vec4(1.0f, 2.0f, 3.0f, 1.0f);
    glm::mat4 projection(2.0f);
    projection[3][3] = 1.0f;
    const Light spot = Light::CreateShadowSpotlight(glm::vec3(7.0f), view, projection, zolt::Color3f(0, 1, 0));
    EXPECT_EQ(spot.lightSpace, projection * view);
    EXPECT_EQ(spot.positionOrDirection, glm::vec4(7.0f, 7.0f, 7.0f, 1.0f));
    EXPECT_EQ(spot.parameter, 0.0f);
    EXPECT_TRUE(spot.castsShadow);
}

TEST(MaterialTest, DefaultMaterialStreamsAsTwentyEightBytes)
{
    // Bytes are compared exactly below, so the grey is computed as a product with 1/255; a plain
    // division by 255 could differ in the last bit.
    const float grey = static_cast<float>(179) * (1.0f / 255.0f);
    EXPECT_NEAR(grey, 0.702f, 1e-3f);
    std::string expected;
    AppendRaw(expected, glm::vec3(grey));
    AppendRaw(expected, 0.5f);
    AppendRaw(expected, 60.0f);
    // These eight bytes complete 12 + 4 + 4 + 8 = 28. Spelling out each one also catches a byte
    // that is left unset.
    for (unsigned char byte : {0, 0, 0, 0, 1, 0, 0, 0}) {
        expected.push_back(static_cast<char>(byte));
    }
    std::ostringstream out;
    std_ext::Write(out, Material());
    EXPECT_EQ(out.str(), expected);

    const Material coloured(zolt::Color3f(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(coloured.color.g, 0.2f);
    EXPECT_EQ(coloured.shininess, 60.0f);
    EXPECT_TRUE(coloured.useLighting);
}

}  // namespace
}  // namespace nevo::shader
