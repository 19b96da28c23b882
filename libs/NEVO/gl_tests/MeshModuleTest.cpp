// The mesh module in a running framework, each scenario in a process of its own: what the resource
// copies out of a mesh, and how a view draws it, also with a style stored by an earlier run.

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "ModuleFrameSupport.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/modules/MeshResource.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "Utils/SpaceDefinition.h"

namespace nevo::modules {
namespace {

using testing::MakeCube;
using testing::Rgb;

class MeshModuleTest : public testing::ModuleFrameTest {};

// 25 vertices on a line, three faces, two colour and two float channels beside positions, normals and
// texture coordinates, a space and a material.
zolt::Mesh MakeChannelMesh()
{
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    zolt::PointCloud& cloud = *mesh.points;
    cloud.Resize(25);
    cloud.AddNormals();
    cloud.AddColors();
    cloud.AddProperty("weight", zolt::DataType::Float);
    cloud.AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
    cloud.AddProperty("tint", zolt::DataType::Color3f);
    cloud.AddIntensities();
    for (std::uint32_t i = 0; i < 25; ++i) {
        const float f = static_cast<float>(i);
        cloud.GetPositions()[i] = glm::vec3(f, 1.0f, -f);
        cloud.GetNormals()[i] = glm::vec3(0.0f, 0.0f, 1.0f);
        cloud.GetColors()[i] = zolt::Color3f(f / 25.0f, 0.0f, 0.0f);
        cloud.GetPropertyData<zolt::Color3f>("tint")[i] = zolt::Color3f(0.0f, 1.0f, 0.0f);
        cloud.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS)[i] = glm::vec2(0.0f);
        cloud.GetPropertyData<float>("weight")[i] = -f;
        cloud.GetIntensities()[i] = 2.0f + f;
    }
    cloud.SetSpace(utils::ZOLT_CAMERA_SPACE);
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaces({{0, 1, 2}, {2, 3, 4}, {4, 5, 6}});
    mesh.material = std::make_shared<zolt::MaterialModel>();
    mesh.material->SetTextureFile(zolt::MaterialTextures::Diffuse, "albedo.png");
    return mesh;
}

TEST_F(MeshModuleTest, ResourceCopiesCountsCentreChannelsAndSpace)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    MeshResource resource("parts/channels", MakeChannelMesh());

    EXPECT_EQ(resource.GetId(), ResourceId("parts/channels", "MeshResource"));
    EXPECT_EQ(resource.GetPointCount(), 25u);
    EXPECT_EQ(resource.GetFaceCount(), 3u);
    // Vertices 0, 10 and 20.
    EXPECT_EQ(resource.GetCenterOfMass(), glm::vec3(10.0f, 1.0f, -10.0f));
    EXPECT_EQ(resource.GetCameraPos(), glm::vec3(11.0f, 2.0f, -9.0f));
    EXPECT_TRUE(resource.IsUvMappingAvailable());
    EXPECT_EQ(resource.GetSpaceId(), "ZOLT Camera");
    ASSERT_TRUE(resource.GetSpace().has_value());
    ASSERT_NE(resource.GetMaterial(), nullptr);
    EXPECT_EQ(resource.GetMaterial()->GetTextureFile(zolt::MaterialTextures::Diffuse), "albedo.png");
    ASSERT_NE(resource.GetRenderer(), nullptr);

    // Channels in the cloud's property order, colours first, then floats.
    ASSERT_TRUE(resource.IsColoringAvailable());
    EXPECT_EQ(resource.GetColoringOptionNames(), (std::vector<std::string>{"colors", "tint"}));
    ASSERT_EQ(resource.GetColoringOption(0).size(), 25u);
    EXPECT_FLOAT_EQ(resource.GetColoringOption(0)[5].r, 0.2f);
    EXPECT_FLOAT_EQ(resource.GetColoringOption(1)[24].g, 1.0f);
    ASSERT_TRUE(resource.IsFDataAvailable());
    EXPECT_EQ(resource.GetFDataOptionNames(), (std::vector<std::string>{"weight", "intensities"}));
    struct Range {
        float min;
        float max;
        float value3;
    };
    const Range ranges[] = {{-24.0f, 0.0f, -3.0f}, {0.0f, 26.0f, 5.0f}};
    for (std::size_t i = 0; i < 2; ++i) {
        const MeshResource::DataRecord& record = resource.GetFDataOption(i);
        ASSERT_EQ(record.values.size(), 25u);
        EXPECT_EQ(record.min, ranges[i].min) << i;
        EXPECT_EQ(record.max, ranges[i].max) << i;
        EXPECT_EQ(record.values[3], ranges[i].value3) << i;
    }
}

TEST_F(MeshModuleTest, MeshWithoutPointsOrPartsGivesAnEmptyResource)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    zolt::Mesh empty;
    MeshResource resource("parts/empty", empty);
    EXPECT_EQ(resource.GetPointCount(), 0u);
    EXPECT_EQ(resource.GetFaceCount(), 0u);
    EXPECT_EQ(resource.GetCenterOfMass(), glm::vec3(0.0f));
    EXPECT_EQ(resource.GetCameraPos(), glm::vec3(0.0f));
    EXPECT_FALSE(resource.IsColoringAvailable());
    EXPECT_FALSE(resource.IsFDataAvailable());
    EXPECT_FALSE(resource.IsUvMappingAvailable());
    EXPECT_EQ(resource.GetMaterial(), nullptr);
    EXPECT_EQ(resource.GetSpaceId(), "N/A");

    zolt::Mesh cube = MakeCube();
    MeshResource spaceless("parts/cube", cube);
    EXPECT_EQ(spaceless.GetSpaceId(), "N/A");
    EXPECT_FALSE(spaceless.GetSpace().has_value());
}

bool IsGrey(const Rgb& c) { return c.r > 40 && std::abs(c.r - c.g) < 10 && std::abs(c.g - c.b) < 10; }
bool IsRed(const Rgb& c) { return c.r > 40 && c.g * 3 < c.r && c.b * 3 < c.r; }

TEST_F(MeshModuleTest, AddedMeshIsDrawnByTheViewsThatShowIt)
{
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:cube"}));
    const auto resource = AddMesh("cube", MakeCube());
    ASSERT_NE(resource, nullptr);
    ASSERT_NE(Engine::GetInstance()->GetResourceRegistry()->Get(resource->GetId()), nullptr);

    const daxo::testing::WindowFrame image = Frame();
    image.SavePng("MeshModuleTest_cube.png");
    // The material grey, lit, in the middle; the black background in the corner.
    EXPECT_TRUE(IsGrey(testing::At(image, WIDTH / 2, HEIGHT / 2)));
    const Rgb corner = testing::At(image, 2, 2);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0);
}

// A style stored by an earlier run with per-vertex colours, as every mesh of the view shares the file.
std::string StoredStyleWithVertexColours()
{
    draw::GeometryStyle style;
    style.colorSource = 3;
    std::ostringstream stream;
    stream.write("\0\0\0\0", 4);
    style.WriteToStream(stream);
    return stream.str() + nevo::testing::Bytes().Add(std::uint32_t{1}).Add(std::int32_t{5}).str();
}

TEST_F(MeshModuleTest, StoredVertexColoursDrawOnlyWhereTheMeshHasThem)
{
    struct Case {
        const char* what;
        bool withColours;
        bool red;
    };
    const Case cases[] = {
        {"coloured mesh shows its colours", true, true},
        {"mesh without colours falls back to the material", false, false},
    };
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:cube"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(state.Path() + "MeshResourceState0.bin", StoredStyleWithVertexColours());
        zolt::Mesh cube = MakeCube();
        if (c.withColours) {
            cube.points->AddColors();
            for (std::uint32_t i = 0; i < 8; ++i) cube.points->GetColors()[i] = zolt::Color3f(1.0f, 0.0f, 0.0f);
        }
        // Replaces the resource of the same id: the view rebuilds its gadget, which reads the file.
        AddMesh("cube", cube);
        const daxo::testing::WindowFrame image = Frame();
        image.SavePng(std::string("MeshModuleTest_restored_") + (c.red ? "colours" : "material") + ".png");
        const Rgb centre = testing::At(image, WIDTH / 2, HEIGHT / 2);
        EXPECT_EQ(IsRed(centre), c.red) << centre.r << " " << centre.g << " " << centre.b;
        EXPECT_EQ(IsGrey(centre), !c.red) << centre.r << " " << centre.g << " " << centre.b;
    }
}

bool IsGreen(const Rgb& c) { return c.g > 40 && c.r * 3 < c.g && c.b * 3 < c.g; }

// The cube moved along x, with the material.
zolt::Mesh CubeAt(float x, const std::shared_ptr<zolt::MaterialModel>& material)
{
    zolt::Mesh cube = MakeCube();
    for (std::uint32_t i = 0; i < 8; ++i) cube.points->GetPositions()[i].x += x;
    cube.material = material;
    return cube;
}

// An importer gives every part a copy of the file's material, which resources may hold once. Each still
// keeps what its mesh's material held when it was added, also when the host changes that material later.
TEST_F(MeshModuleTest, EachMeshKeepsTheMaterialItWasAddedWith)
{
    const zolt::Color4b red(200, 0, 0, 255);
    const zolt::Color4b green(0, 200, 0, 255);
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:left", "MeshResource:right"}));
    auto material = std::make_shared<zolt::MaterialModel>();
    material->SetMaterialColors(red);
    const auto left = AddMesh("left", CubeAt(-0.8f, material));
    const auto copy = AddMesh("copy", CubeAt(0.0f, std::make_shared<zolt::MaterialModel>(*material)));
    material->SetMaterialColors(green);
    const auto right = AddMesh("right", CubeAt(0.8f, material));

    const auto diffuse = [](const MeshResource& resource) {
        return resource.GetMaterial()->GetMaterialColor(zolt::MaterialColors::Diffuse);
    };
    EXPECT_TRUE(diffuse(*left) == red);
    EXPECT_TRUE(diffuse(*copy) == red);
    EXPECT_TRUE(diffuse(*right) == green);

    const daxo::testing::WindowFrame image = Frame();
    image.SavePng("MeshModuleTest_materials.png");
    const Rgb leftCentre = testing::At(image, WIDTH / 2 - 40, HEIGHT / 2);
    const Rgb rightCentre = testing::At(image, WIDTH / 2 + 40, HEIGHT / 2);
    EXPECT_TRUE(IsRed(leftCentre)) << leftCentre.r << " " << leftCentre.g << " " << leftCentre.b;
    EXPECT_TRUE(IsGreen(rightCentre)) << rightCentre.r << " " << rightCentre.g << " " << rightCentre.b;
}

}  // namespace
}  // namespace nevo::modules
