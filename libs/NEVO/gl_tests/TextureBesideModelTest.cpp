// A model whose texture lies beside its folder, as asset packs keep "models/" and "textures/" side by
// side, opens textured however the file spells the path. Checked in the window's pixels.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ModuleFrameSupport.h"
#include "NEVO/Camera.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/modules/MeshResource.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/Importer.h"

namespace nevo::testing {
namespace {

void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Green, far from the grey of the material, so a square that lost its texture shows grey.
bool IsGreen(const Rgb& c) { return c.g > c.r + 60 && c.g > c.b + 60; }

struct Case {
    const char* name;
    // How the material names "<pack>/textures/green.png"; the model is "<pack>/models/square.obj".
    std::string (*named)(const std::string& pack);
};

const Case CASES[] = {
    {"UpFolder", [](const std::string&) { return std::string("../textures/green.png"); }},
    {"WindowsSeparators", [](const std::string&) { return std::string("..\\textures\\green.png"); }},
    {"FileUri", [](const std::string&) { return std::string("file://..\\textures\\green.png"); }},
    {"AbsoluteFileUri", [](const std::string& pack) { return "file://" + pack + "textures/green.png"; }},
    {"Absolute", [](const std::string& pack) { return pack + "textures/green.png"; }},
};

class TextureBesideModelTest : public ModuleFrameTest, public ::testing::WithParamInterface<Case> {};

TEST_P(TextureBesideModelTest, ModelIsDrawnWithItsTexture)
{
    const std::string pack = state.Path() + "pack/";
    zolt::Image picture(8, 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) picture.SetPixel(x, y, zolt::Color3b(30, 210, 40));
    }
    std::filesystem::create_directories(pack + "textures");
    ASSERT_TRUE(picture.SaveToFile(pack + "textures/green.png"));
    WriteText(pack + "models/square.mtl", "newmtl painted\nKd 0.8 0.8 0.8\nmap_Kd " + GetParam().named(pack) + "\n");
    WriteText(pack + "models/square.obj",
              "mtllib square.mtl\nv -2 -2 0\nv 2 -2 0\nv 2 2 0\nv -2 2 0\n"
              "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nusemtl painted\nf 1/1 2/2 3/3 4/4\n");

    zolt::Importer importer;
    ASSERT_TRUE(importer.LoadFile(pack + "models/square.obj"));
    ASSERT_EQ(importer.GetMeshCount(), 1u);
    zolt::Mesh mesh;
    ASSERT_TRUE(importer.GetMesh(mesh, 0));
    // Decoded at the import (in the picture worker), beside the file's name: the picture drawn is that one.
    ASSERT_NE(mesh.material->GetEmbeddedTexture(zolt::MaterialTextures::Diffuse), nullptr);
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:square"}));
    ASSERT_NE(modules::AddMesh("square", mesh), nullptr);
    Update();
    Camera::Pose pose;
    pose.position = {0.0f, 0.0f, 5.0f};
    pose.target = {0.0f, 0.0f, 0.0f};
    pose.up = {0.0f, 1.0f, 0.0f};
    Engine::GetInstance()->GetViewControl()->GetViewarea(0)->GetCamera()->SetPose(pose);

    const daxo::testing::WindowFrame frame = Frame();
    const std::string name = std::string("TextureBesideModel_") + GetParam().name + ".png";
    frame.SavePng(state.Path() + name);
    if (const char* keep = std::getenv("NEVO_KEEP_TEST_IMAGES")) frame.SavePng(std::string(keep) + "/" + name);
    int green = 0;
    for (int y = HEIGHT / 4; y < HEIGHT * 3 / 4; ++y) {
        for (int x = WIDTH / 4; x < WIDTH * 3 / 4; ++x) green += IsGreen(At(frame, x, y)) ? 1 : 0;
    }
    // The middle half of the window lies inside the square.
    EXPECT_EQ(green, (WIDTH / 2) * (HEIGHT / 2));
}

INSTANTIATE_TEST_SUITE_P(Paths, TextureBesideModelTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace nevo::testing
