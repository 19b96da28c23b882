// Measurement data often sits far from the world origin. A lit torus placed there, as faces or as points
// and seen by a camera at the same offset, must draw as the same torus at the origin: same outline, same
// shading. At 1e5 a float keeps steps of about 0.008, so anything that subtracts world positions on the
// GPU shows them as a ragged outline and dark flecks.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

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
#include "ZOLT/src/ColorPalette.h"
#include "ZOLT/src/Triangulation.h"

namespace nevo::draw::testing {
namespace {

constexpr int SIZE = 64;
constexpr float PI = 3.14159265f;

// A torus 10 units across (ring radius 4, tube radius 1) around centre, lying in the XZ plane.
zolt::Mesh Torus(const glm::vec3& centre, bool withNormals) {
    constexpr int ring = 96, tube = 32;
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    mesh.points->Resize(ring * tube);
    if (withNormals) {
        mesh.points->AddNormals();
    }
    std::vector<glm::uvec3> faces;
    for (int i = 0; i < ring; ++i) {
        const float a = 2.0f * PI * static_cast<float>(i) / ring;
        const glm::vec3 out(std::cos(a), 0.0f, std::sin(a));
        for (int j = 0; j < tube; ++j) {
            const float b = 2.0f * PI * static_cast<float>(j) / tube;
            const glm::vec3 normal = out * std::cos(b) + glm::vec3(0.0f, std::sin(b), 0.0f);
            const int index = i * tube + j;
            // Summed in double, as a reader of a file at that place would hold the coordinates.
            const glm::dvec3 local = glm::dvec3(out * 4.0f) + glm::dvec3(normal);
            mesh.points->GetPositions()[index] = glm::vec3(glm::dvec3(centre) + local);
            if (withNormals) {
                mesh.points->GetNormals()[index] = normal;
            }
            const unsigned int i1 = static_cast<unsigned int>((i + 1) % ring), j1 = static_cast<unsigned int>((j + 1) % tube);
            const unsigned int ui = static_cast<unsigned int>(i), uj = static_cast<unsigned int>(j);
            faces.emplace_back(ui * tube + uj, ui * tube + j1, i1 * tube + j1);
            faces.emplace_back(ui * tube + uj, i1 * tube + j1, i1 * tube + uj);
        }
    }
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaces(faces);
    return mesh;
}

// The same mesh with every vertex moved by offset (exact for the torus's float coordinates: a difference
// of two floats within a factor of two of each other needs no rounding).
zolt::Mesh Moved(const zolt::Mesh& mesh, const glm::vec3& offset) {
    zolt::Mesh moved = mesh;
    moved.points = std::make_shared<zolt::PointCloud>(*mesh.points);
    for (std::size_t i = 0; i < moved.points->GetSize(); ++i) {
        moved.points->GetPositions()[i] += offset;
    }
    return moved;
}

enum class Drawing { FlatFaces, SmoothFaces, Points };

// The torus mesh, centred at centre, drawn lit as faces or as its vertices and seen from above and aside
// at about 20 units; the style's transform moves it by placement.
Image DrawTorus(const zolt::Mesh& torus, const glm::vec3& centre, const glm::vec3& placement, Drawing drawing) {
    RenderSystem system(glm::uvec2(SIZE, SIZE), RenderSystem::Mode::Visualization);
    system.SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders/");
    system.SetBackgroundColor(zolt::COLOR_BLACK);
    auto scene = std::make_shared<Scene>(0, 0, SIZE, SIZE);
    scene->showAxes = false;
    scene->SetProjectionPersp(0.8f, 0.1f, 100.0f);
    const glm::vec3 seen = centre + placement;
    scene->GetCamera()->SetPositionAndLookAt(seen + glm::vec3(9.0f, 11.0f, 13.0f), seen, glm::vec3(0, 1, 0));
    // A light from the camera's side and one raking across, so that normals show in the shading.
    scene->AddLight(system.AddLight(shader::Light::CreateLight({-0.3f, -1.0f, -0.6f, 0.0f}, {0.8f, 0.8f, 0.8f}, 0.1f, false)));
    scene->AddLight(system.AddLight(shader::Light::CreateLight({1.0f, -0.2f, 0.1f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0.0f, false)));
    system.AddScene(scene);

    if (drawing == Drawing::Points) {
        auto style = std::make_shared<PointCloudStyle>();
        style->points.pointSize = 2.0f;
        style->transform.SetPosition(placement);
        EXPECT_GE(scene->AddInstance(std::make_shared<PointCloudRenderer>(*torus.points), style, 0), 0);
    } else {
        auto style = std::make_shared<GeometryStyle>();
        style->normalSource = drawing == Drawing::SmoothFaces ? FacesStyle::PointNormals : FacesStyle::FlatNormals;
        style->transform.SetPosition(placement);
        EXPECT_GE(scene->AddInstance(std::make_shared<MeshRenderer>(torus), style, 0), 0);
    }
    system.LoadShaders();
    return RenderFrameImage(system, SIZE, SIZE);
}

struct Placement {
    const char* name;
    glm::vec3 dataCentre;
    glm::vec3 placement;
    Drawing drawing;
};

void PrintTo(const Placement& p, std::ostream* out) { *out << p.name; }

class FarFromOriginTest : public qor::testing::GlTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(FarFromOriginTest, DrawsAsTheSameTorusAtTheOrigin) {
    const Placement& p = GetParam();
    // The torus at the origin has the very vertices of the far one, moved: a float far out holds fewer
    // digits, and the shape those digits give is what both pictures show.
    const zolt::Mesh farTorus = Torus(p.dataCentre, p.drawing != Drawing::FlatFaces);
    const zolt::Mesh nearTorus = Moved(farTorus, -p.dataCentre);
    const Image near = DrawTorus(nearTorus, glm::vec3(0.0f), glm::vec3(0.0f), p.drawing);
    const Image far = DrawTorus(farTorus, p.dataCentre, p.placement, p.drawing);
    near.SavePng(std::string("far_from_origin_") + p.name + "_at_origin.png");
    far.SavePng(std::string("far_from_origin_") + p.name + "_far.png");

    const Rgba black{0, 0, 0, 255};
    int covered = 0, outlineMismatches = 0, shadingMismatches = 0;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const Rgba a = near.At(x, y), b = far.At(x, y);
            const bool inA = a != black, inB = b != black;
            covered += inA ? 1 : 0;
            if (inA != inB) {
                ++outlineMismatches;
            } else if (inA) {
                const int difference = std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
                shadingMismatches += difference > 6 ? 1 : 0;
            }
        }
    }
    ASSERT_GT(covered, SIZE * SIZE / 8) << "the torus at the origin is not in sight";
    // A pixel whose centre lies on the outline may fall either way; anything more is a ragged edge.
    EXPECT_LE(outlineMismatches, 3);
    EXPECT_LE(shadingMismatches, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Placements, FarFromOriginTest,
    ::testing::Values(Placement{"vertices_far_flat_normals", glm::vec3(1e5f), glm::vec3(0.0f), Drawing::FlatFaces},
                      Placement{"vertices_far_vertex_normals", glm::vec3(1e5f), glm::vec3(0.0f), Drawing::SmoothFaces},
                      Placement{"moved_far_by_its_transform", glm::vec3(0.0f), glm::vec3(1e5f), Drawing::FlatFaces},
                      Placement{"vertices_far_as_points", glm::vec3(1e5f), glm::vec3(0.0f), Drawing::Points}),
    [](const ::testing::TestParamInfo<Placement>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nevo::draw::testing
