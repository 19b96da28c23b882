// Lit elements through the whole frame: a mesh square and a point cloud with normals, drawn by the
// element programs into the geometry buffer, lit by the lighting pass and resolved into the caller's
// frame buffer, for each anti-aliasing path (one sample, 4 samples, FXAA). The predicted colours follow
// the lighting model: one white light shining along the normals gives ambient share times colour plus
// full diffuse, clamped.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glbinding/gl/gl.h>
#include <gtest/gtest.h>

#include "NEVO_DRAW/gl_tests/DrawTestSupport.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/MeshRenderer.h"
#include "NEVO_DRAW/src/PointCloudRenderer.h"
#include "NEVO_DRAW/src/PointCloudStyle.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/shader/Light.h"
#include "GEOM/Geometry.h"
#include "ZOLT/src/ColorPalette.h"
#include "ZOLT/src/Triangulation.h"

namespace nevo::draw::testing {
namespace {

using Pixel = qor::testing::Rgba;

constexpr int SIZE = 64;
constexpr float AMBIENT = 0.25f;

// A flat rectangle from (x0, y0) to (x1, y1) at height z, facing the camera.
zolt::Mesh Rectangle(float x0, float y0, float x1, float y1, float z) {
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    mesh.points->Resize(4);
    const glm::vec3 corners[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    std::copy(corners, corners + 4, mesh.points->GetPositions());
    mesh.points->AddNormals();
    std::fill(mesh.points->GetNormals(), mesh.points->GetNormals() + 4, glm::vec3(0.0f, 0.0f, 1.0f));
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaces({glm::uvec3(0, 1, 2), glm::uvec3(0, 2, 3)});
    return mesh;
}

// Square from (-1.5, -1) to (-0.5, 1), facing the camera.
zolt::Mesh Square() { return Rectangle(-1.5f, -1.0f, -0.5f, 1.0f, 0.0f); }

// One point at (1, 0) facing the camera, and one at (1, -1) without lighting.
zolt::PointCloud TwoPoints() {
    zolt::PointCloud cloud;
    cloud.Resize(2);
    cloud.GetPositions()[0] = glm::vec3(1.0f, 0.0f, 0.0f);
    cloud.GetPositions()[1] = glm::vec3(1.0f, -1.0f, 0.0f);
    cloud.AddNormals();
    cloud.GetNormals()[0] = glm::vec3(0.0f, 0.0f, 1.0f);
    cloud.GetNormals()[1] = glm::vec3(0.0f, 0.0f, 0.0f);  // no normal: shown unlit
    return cloud;
}

shader::Material Matte(const zolt::Color3f& color) {
    shader::Material material(color);
    material.specular = 0.0f;
    return material;
}

// Lit: (ambient + 1) times the colour as the geometry buffer holds it (whole bytes), clamped.
Pixel Lit(const zolt::Color3f& color) {
    const auto channel = [](float c) {
        const float stored = std::round(c * 255.0f) / 255.0f;
        return static_cast<std::uint8_t>(std::round(std::min(1.0f, stored * (1.0f + AMBIENT)) * 255.0f));
    };
    return {channel(color.r), channel(color.g), channel(color.b), 255};
}

class LitElementsFrameTest : public qor::testing::GlTest, public ::testing::WithParamInterface<AntiAliasing> {};

TEST_P(LitElementsFrameTest, MeshAndPointsAreLitThroughTheWholeFrame) {
    RenderSystem system(glm::uvec2(SIZE, SIZE), RenderSystem::Mode::Visualization);
    system.SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders/");
    system.SetBackgroundColor(zolt::COLOR_BLACK);
    system.SetAntiAliasingMethod(GetParam());
    ASSERT_EQ(system.GetAntiAliasingMethod(), GetParam());

    auto scene = std::make_shared<Scene>(0, 0, SIZE, SIZE);
    scene->showAxes = false;
    // 16 pixels per world unit, origin at the centre of the frame.
    scene->SetProjectionOrtho(4.0f, 0.1f, 20.0f);
    scene->GetCamera()->SetPositionAndLookAt(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f), glm::vec3(0, 1, 0));
    // A light travelling along -z: straight onto surfaces facing the camera.
    scene->AddLight(system.AddLight(shader::Light::CreateLight({0.0f, 0.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, AMBIENT,
                                                               false)));
    system.AddScene(scene);

    const zolt::Color3f meshColor(0.8f, 0.4f, 0.2f);
    auto meshStyle = std::make_shared<GeometryStyle>();
    meshStyle->surfaceMaterial = Matte(meshColor);
    meshStyle->normalSource = FacesStyle::PointNormals;
    ASSERT_GE(scene->AddInstance(std::make_shared<MeshRenderer>(Square()), meshStyle, 0), 0);

    const zolt::Color3f pointColor(0.2f, 0.4f, 0.6f);
    auto pointStyle = std::make_shared<PointCloudStyle>();
    pointStyle->points.material = Matte(pointColor);
    pointStyle->points.pointSize = 7.0f;
    ASSERT_GE(scene->AddInstance(std::make_shared<PointCloudRenderer>(TwoPoints()), pointStyle, 0), 0);
    system.LoadShaders();

    const Image frame = RenderFrameImage(system, SIZE, SIZE);
    frame.SavePng("element_lit_frame_aa" + std::to_string(static_cast<int>(GetParam())) + ".png");

    // Rows from the top: world y = 0 is between rows 31 and 32; y = -1 is row 48.
    const Pixel mesh = frame.At(16, 24);
    EXPECT_TRUE(Near(mesh, Lit(meshColor), 1)) << Str(mesh) << " expected " << Str(Lit(meshColor));
    const Pixel point = frame.At(48, 31);
    EXPECT_TRUE(Near(point, Lit(pointColor), 1)) << Str(point) << " expected " << Str(Lit(pointColor));
    const Pixel unlit = frame.At(48, 48);
    const Pixel asStored = {51, 102, 153, 255};
    EXPECT_TRUE(Near(unlit, asStored, 1)) << Str(unlit);
    EXPECT_EQ(frame.At(32, 8), (Pixel{0, 0, 0, 255}));  // background between them
    EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR) << LogText();
}

INSTANTIATE_TEST_SUITE_P(AntiAliasingPaths, LitElementsFrameTest,
                         ::testing::Values(AntiAliasing::None, AntiAliasing::Msaa4, AntiAliasing::Fxaa));

// A shiny square under the same light, plain and metallic: a plain surface gets a white highlight over
// full diffuse, a metal a highlight in its own colour over a quarter of the diffuse.
using LitMaterialFrameTest = qor::testing::GlTest;

TEST_F(LitMaterialFrameTest, MetallicTintsTheHighlightAndDropsTheDiffuse) {
    struct Case {
        bool metallic;
        const char* name;
    };
    const Case cases[] = {{false, "plain"}, {true, "metallic"}};
    const zolt::Color3f color(0.6f, 0.3f, 0.1f);
    const float specular = 0.5f;
    const float shininess = 4.0f;
    std::vector<Pixel> seen;
    for (const Case& c : cases) {
        RenderSystem system(glm::uvec2(SIZE, SIZE), RenderSystem::Mode::Visualization);
        system.SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders/");
        system.SetBackgroundColor(zolt::COLOR_BLACK);
        auto scene = std::make_shared<Scene>(0, 0, SIZE, SIZE);
        scene->showAxes = false;
        scene->SetProjectionOrtho(4.0f, 0.1f, 20.0f);
        scene->GetCamera()->SetPositionAndLookAt(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f), glm::vec3(0, 1, 0));
        scene->AddLight(system.AddLight(shader::Light::CreateLight({0.0f, 0.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f},
                                                                   AMBIENT, false)));
        system.AddScene(scene);
        auto style = std::make_shared<GeometryStyle>();
        style->surfaceMaterial = shader::Material(color);
        style->surfaceMaterial.specular = specular;
        style->surfaceMaterial.shininess = shininess;
        style->surfaceMaterial.metallic = c.metallic;
        style->normalSource = FacesStyle::PointNormals;
        ASSERT_GE(scene->AddInstance(std::make_shared<MeshRenderer>(Square()), style, 0), 0);
        system.LoadShaders();
        const Image frame = RenderFrameImage(system, SIZE, SIZE);
        frame.SavePng(std::string("element_lit_") + c.name + ".png");

        // Pixel (16, 24) is the world point (-0.97, 0.47); the light falls straight on, seen from (0, 0, 5).
        const glm::vec3 position((16.5f - 32.0f) / 16.0f, (32.0f - 24.5f) / 16.0f, 0.0f);
        const glm::vec3 toEye = glm::normalize(glm::vec3(0.0f, 0.0f, 5.0f) - position);
        const glm::vec3 halfway = glm::normalize(glm::vec3(0.0f, 0.0f, 1.0f) + toEye);
        const float highlight = specular * std::pow(halfway.z, shininess);
        const auto channel = [&](float value) {
            const float stored = std::round(value * 255.0f) / 255.0f;
            const float lit = c.metallic ? stored * (AMBIENT + 0.25f + highlight) : stored * (AMBIENT + 1.0f) + highlight;
            return static_cast<std::uint8_t>(std::round(std::min(1.0f, lit) * 255.0f));
        };
        const Pixel expected = {channel(color.r), channel(color.g), channel(color.b), 255};
        const Pixel pixel = frame.At(16, 24);
        EXPECT_TRUE(Near(pixel, expected, 2)) << c.name << ": " << Str(pixel) << " expected " << Str(expected);
        seen.push_back(pixel);
        EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR) << LogText();
    }
    EXPECT_NE(seen[0], seen[1]);
}

// A sun travelling along (1, 0, -1) over a ground square (layer 1) with a card one unit above it, from
// x -1.5 to -0.5: the card's shadow falls on the ground from x -0.5 to 0.5, where the ground keeps only
// its ambient share, when the card is in layer 0, the only layer that casts shadows.
using ShadowFrameTest = qor::testing::GlTest;

TEST_F(ShadowFrameTest, TheCardInLayerZeroCastsAShadowOnTheGround) {
    struct Case {
        unsigned char cardLayer;
        bool shadowed;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, false}};
    const zolt::Color3f ground(0.4f, 0.6f, 0.8f);
    const float diffuse = std::sqrt(0.5f);
    const auto shade = [](const zolt::Color3f& color, float share) {
        const auto channel = [share](float c) {
            const float stored = std::round(c * 255.0f) / 255.0f;
            return static_cast<std::uint8_t>(std::round(std::min(1.0f, stored * share) * 255.0f));
        };
        return Pixel{channel(color.r), channel(color.g), channel(color.b), 255};
    };
    for (const Case& c : cases) {
        RenderSystem system(glm::uvec2(SIZE, SIZE), RenderSystem::Mode::Visualization);
        system.SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders/");
        system.SetBackgroundColor(zolt::COLOR_BLACK);
        system.EnableShadowing({256, 256}, true);
        auto scene = std::make_shared<Scene>(0, 0, SIZE, SIZE);
        scene->showAxes = false;
        scene->SetProjectionOrtho(4.0f, 0.1f, 20.0f);
        scene->GetCamera()->SetPositionAndLookAt(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f), glm::vec3(0, 1, 0));
        scene->AddLight(system.AddLight(shader::Light::CreateShadowSunLight(
            glm::normalize(glm::vec3(1.0f, 0.0f, -1.0f)), zolt::Color3f(1.0f, 1.0f, 1.0f), AMBIENT,
            geom::TSphere<3, float>{{0.0f, 0.0f, 0.0f}, 3.0f})));
        system.AddScene(scene);
        auto groundStyle = std::make_shared<GeometryStyle>();
        groundStyle->surfaceMaterial = Matte(ground);
        groundStyle->normalSource = FacesStyle::PointNormals;
        ASSERT_GE(scene->AddInstance(std::make_shared<MeshRenderer>(Rectangle(-2.0f, -2.0f, 2.0f, 2.0f, 0.0f)),
                                     groundStyle, 1),
                  0);
        auto cardStyle = std::make_shared<GeometryStyle>();
        cardStyle->surfaceMaterial = Matte(zolt::Color3f(0.9f, 0.9f, 0.2f));
        cardStyle->normalSource = FacesStyle::PointNormals;
        ASSERT_GE(scene->AddInstance(std::make_shared<MeshRenderer>(Rectangle(-1.5f, -0.5f, -0.5f, 0.5f, 1.0f)),
                                     cardStyle, c.cardLayer),
                  0);
        system.LoadShaders();
        const Image frame = RenderFrameImage(system, SIZE, SIZE);
        frame.SavePng("element_shadow_layer" + std::to_string(c.cardLayer) + ".png");

        // Pixel (32, 32) is the world point (0.03, -0.03), in the shadow's middle; (52, 32) is x 1.28.
        const Pixel lit = shade(ground, AMBIENT + diffuse);
        const Pixel underCard = frame.At(32, 32);
        const Pixel expected = c.shadowed ? shade(ground, AMBIENT) : lit;
        EXPECT_TRUE(Near(underCard, expected, 2))
            << "card in layer " << int(c.cardLayer) << ": " << Str(underCard) << " expected " << Str(expected);
        EXPECT_TRUE(Near(frame.At(52, 32), lit, 2)) << "card in layer " << int(c.cardLayer) << ": " << Str(frame.At(52, 32));
        EXPECT_EQ(gl::glGetError(), gl::GL_NO_ERROR) << LogText();
    }
}

}  // namespace
}  // namespace nevo::draw::testing
