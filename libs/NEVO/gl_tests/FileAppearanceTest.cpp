// Files read through the importer and shown through the one-call modules open the way their owner made
// them: in their own vertex colours, textures, material colours and point colours, and a skeleton with
// an action moves from the first frames on. Checked in the window's pixels.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tests/SteppedClock.h"
#include "ModuleFrameSupport.h"
#include "NEVO/Camera.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/modules/MeshResource.h"
#include "NEVO/modules/PointCloudResource.h"
#include "NEVO/modules/SkeletonResource.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Skeleton.h"
#include "ZOLT/src/SkeletonAction.h"
#include "ZOLT/src/io/Importer.h"

namespace nevo::testing {
namespace {

void WriteText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Two unit squares side by side in the plane z = 0, the left one from x = -2 to -0.2, the right one from
// 0.2 to 2; `vertex` writes one "v" line (position and whatever follows it), `faces` the face lines.
std::string TwoSquares(const std::string& left, const std::string& right, const std::string& faces)
{
    std::string text;
    for (const auto& [x0, extra] : {std::pair<float, std::string>{-2.0f, left}, {0.2f, right}}) {
        for (const auto& [dx, dy] : {std::pair<float, float>{0, -1}, {1.8f, -1}, {1.8f, 1}, {0, 1}}) {
            text += "v " + std::to_string(x0 + dx) + " " + std::to_string(dy) + " 0" + extra + "\n";
        }
    }
    return text + faces;
}

// A left half red and a right half blue picture, as PNG, BMP or JPEG through the image class, as TGA
// (which the image class does not write) by hand: an uncompressed 24-bit image, rows from the bottom.
void WriteHalvesPicture(const std::string& path)
{
    constexpr int SIZE = 16;
    const auto colour = [](int x) { return x < SIZE / 2 ? zolt::Color3b{230, 20, 20} : zolt::Color3b{20, 20, 230}; };
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (std::filesystem::path(path).extension() == ".tga") {
        std::string bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, SIZE, 0, SIZE, 0, 24, 0};
        for (int y = 0; y < SIZE; ++y) {
            for (int x = 0; x < SIZE; ++x) {
                const zolt::Color3b c = colour(x);
                bytes += {static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
            }
        }
        WriteText(path, bytes);
        return;
    }
    zolt::Image image(SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) image.SetPixel(x, y, colour(x));
    }
    ASSERT_TRUE(image.SaveToFile(path));
}

// Two squares textured with the left and right halves of the picture that the material names.
std::string WriteTexturedSquares(const std::string& folder, const std::string& picture, const std::string& named)
{
    WriteHalvesPicture(folder + picture);
    WriteText(folder + "textured.mtl", "newmtl halves\nKd 0.8 0.8 0.8\nmap_Kd " + named + "\n");
    WriteText(folder + "textured.obj",
              "mtllib textured.mtl\n" +
                  TwoSquares("", "",
                             "vt 0 0\nvt 0.45 0\nvt 0.45 1\nvt 0 1\nvt 0.55 0\nvt 1 0\nvt 1 1\nvt 0.55 1\n"
                             "usemtl halves\nf 1/1 2/2 3/3 4/4\nf 5/5 6/6 7/7 8/8\n"));
    return folder + "textured.obj";
}

// A grid of 200 x 100 points over the two squares' area, red left of x = 0 and blue right of it.
void WriteColouredCloud(const std::string& path)
{
    std::string text;
    int count = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x, ++count) {
            const float px = -2.0f + 4.0f * x / 199.0f;
            text += std::to_string(px) + " " + std::to_string(-1.0f + 2.0f * y / 99.0f) + " 0 " +
                    (px < 0.0f ? "230 20 20\n" : "20 20 230\n");
        }
    }
    WriteText(path, "ply\nformat ascii 1.0\nelement vertex " + std::to_string(count) +
                        "\nproperty float x\nproperty float y\nproperty float z\nproperty uchar red\n"
                        "property uchar green\nproperty uchar blue\nend_header\n" + text);
}

struct FileCase {
    const char* name;
    // Writes the files into the folder and returns the one to open.
    std::string (*write)(const std::string& folder);
};

const FileCase FILE_CASES[] = {
    {"ObjVertexColours",
     [](const std::string& folder) {
         WriteText(folder + "colours.obj", TwoSquares(" 0.9 0.1 0.1", " 0.1 0.1 0.9", "f 1 2 3 4\nf 5 6 7 8\n"));
         return folder + "colours.obj";
     }},
    {"ObjPngTextureNamedWithWindowsSeparators",
     [](const std::string& folder) { return WriteTexturedSquares(folder, "maps/halves.png", ".\\maps\\halves.png"); }},
    {"ObjTgaTexture", [](const std::string& folder) { return WriteTexturedSquares(folder, "halves.tga", "halves.tga"); }},
    {"ObjBmpTexture", [](const std::string& folder) { return WriteTexturedSquares(folder, "halves.bmp", "halves.bmp"); }},
    {"ObjJpegTexture", [](const std::string& folder) { return WriteTexturedSquares(folder, "halves.jpg", "halves.jpg"); }},
    {"MaterialColoursPerPart",
     [](const std::string& folder) {
         WriteText(folder + "parts.mtl", "newmtl red\nKd 0.9 0.1 0.1\nnewmtl blue\nKd 0.1 0.1 0.9\n");
         WriteText(folder + "parts.obj",
                   "mtllib parts.mtl\n" + TwoSquares("", "", "usemtl red\nf 1 2 3 4\nusemtl blue\nf 5 6 7 8\n"));
         return folder + "parts.obj";
     }},
    {"PlyCloudColours",
     [](const std::string& folder) {
         WriteColouredCloud(folder + "cloud.ply");
         return folder + "cloud.ply";
     }},
};

// Pixels of the frame's left and right thirds whose red or blue clearly leads.
struct Leading {
    int red = 0, blue = 0;
};
Leading Count(const daxo::testing::WindowFrame& frame, int fromX, int toX, int height)
{
    Leading leading;
    for (int y = 0; y < height; ++y) {
        for (int x = fromX; x < toX; ++x) {
            const Rgb c = At(frame, x, y);
            leading.red += c.r > c.g + 60 && c.r > c.b + 60 ? 1 : 0;
            leading.blue += c.b > c.g + 60 && c.b > c.r + 60 ? 1 : 0;
        }
    }
    return leading;
}

class FileAppearanceTest : public ModuleFrameTest {
protected:
    // Actions play by the frame times, which the test steps.
    SteppedClock clock;

    // Every mesh and cloud of the file, under the names the look lists.
    void ShowFile(const std::string& path)
    {
        zolt::Importer importer;
        ASSERT_TRUE(importer.LoadFile(path));
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < importer.GetMeshCount(); ++i) ids.push_back("MeshResource:mesh " + std::to_string(i));
        for (std::size_t i = 0; i < importer.GetPointCloudCount(); ++i) {
            ids.push_back("PointCloudResource:cloud " + std::to_string(i));
        }
        ASSERT_FALSE(ids.empty());
        Start(ids);
        for (std::size_t i = 0; i < importer.GetMeshCount(); ++i) {
            zolt::Mesh mesh;
            ASSERT_TRUE(importer.GetMesh(mesh, i));
            ASSERT_NE(modules::AddMesh("mesh " + std::to_string(i), mesh), nullptr);
        }
        for (std::size_t i = 0; i < importer.GetPointCloudCount(); ++i) {
            zolt::PointCloud cloud;
            ASSERT_TRUE(importer.GetPointCloud(cloud, i));
            ASSERT_NE(modules::AddPointCloud("cloud " + std::to_string(i), cloud), nullptr);
        }
    }

    // The file's only skeleton with its first action, shown as "walker"; the file holds no mesh (no
    // stand-in of bone shapes beside the skeleton).
    void ShowSkeletonFile(const std::string& path)
    {
        zolt::Importer importer;
        ASSERT_TRUE(importer.LoadFile(path));
        EXPECT_EQ(importer.GetMeshCount(), 0u);
        ASSERT_EQ(importer.GetSkeletonCount(), 1u);
        zolt::Skeleton skeleton;
        ASSERT_TRUE(importer.GetSkeleton(skeleton, 0));
        std::vector<zolt::SkeletonAction> actions;
        ASSERT_TRUE(importer.GetAllSkeletonActions(skeleton.GetName(), actions));
        Start({"SkeletonResource:walker"});
        ASSERT_NE(modules::AddSkeleton("walker", skeleton, actions.front()), nullptr);
        Update();
    }

    // Straight at the plane z = 0 from the front, the squares filling most of the width.
    static void LookAtThePlane()
    {
        Camera::Pose pose;
        pose.position = {0.0f, 0.0f, 5.0f};
        pose.target = {0.0f, 0.0f, 0.0f};
        pose.up = {0.0f, 1.0f, 0.0f};
        Engine::GetInstance()->GetViewControl()->GetViewarea(0)->GetCamera()->SetPose(pose);
    }

    daxo::testing::WindowFrame Saved(const std::string& name)
    {
        const daxo::testing::WindowFrame frame = Frame();
        frame.SavePng(state.Path() + name + ".png");
        if (const char* keep = std::getenv("NEVO_KEEP_TEST_IMAGES")) frame.SavePng(std::string(keep) + "/" + name + ".png");
        return frame;
    }
};

class FileColoursTest : public FileAppearanceTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileColoursTest, OpensInTheColoursTheFileGives)
{
    ShowFile(GetParam().write(state.Path() + "files/"));
    Update();
    LookAtThePlane();
    const daxo::testing::WindowFrame frame = Saved(GetParam().name);
    const Leading left = Count(frame, 0, WIDTH / 3, HEIGHT);
    const Leading right = Count(frame, WIDTH - WIDTH / 3, WIDTH, HEIGHT);
    EXPECT_GT(left.red, 300);
    EXPECT_EQ(left.blue, 0);
    EXPECT_GT(right.blue, 300);
    EXPECT_EQ(right.red, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, FileColoursTest, ::testing::ValuesIn(FILE_CASES),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return info.param.name; });

// A chain of two joints whose root turns a quarter round about the view axis in half a second.
const char* const TURNING_BVH = R"(HIERARCHY
ROOT hip
{
  OFFSET 0 0 0
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT spine
  {
    OFFSET 0 1 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    End Site
    {
      OFFSET 0 1 0
    }
  }
}
MOTION
Frames: 3
Frame Time: 0.25
0 0 0 0 0 0 0 0 0
0 0 0 45 0 0 0 0 0
0 0 0 90 0 0 0 0 0
)";

TEST_F(FileAppearanceTest, SkeletonWithAnActionMovesFromItsFirstFramesAndStandsAlone)
{
    const std::string path = state.Path() + "turning.bvh";
    WriteText(path, TURNING_BVH);
    ASSERT_NO_FATAL_FAILURE(ShowSkeletonFile(path));
    Camera::Pose pose;
    pose.position = {0.0f, 1.0f, 6.0f};
    pose.target = {0.0f, 1.0f, 0.0f};
    pose.up = {0.0f, 1.0f, 0.0f};
    Engine::GetInstance()->GetViewControl()->GetViewarea(0)->GetCamera()->SetPose(pose);

    const daxo::testing::WindowFrame first = Saved("skeleton_first");
    clock.Step(0.2);
    const daxo::testing::WindowFrame later = Saved("skeleton_later");
    int lit = 0, changed = 0;
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            const Rgb a = At(first, x, y), b = At(later, x, y);
            lit += a.r + a.g + a.b > 60 ? 1 : 0;
            changed += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 100);
    EXPECT_GT(changed, 50);
}

// A figure of legs, spine, neck and arms whose joints sit beside and below one another (none on its
// parent's x axis), walking 16 units along x and turning about y within a second: far beyond its rest
// place.
const char* const WALKING_BVH = R"(HIERARCHY
ROOT Hips
{
  OFFSET 0 3 0
  CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation
  JOINT LeftLeg
  {
    OFFSET 0.5 0 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    JOINT LeftShin
    {
      OFFSET 0 -1.5 0
      CHANNELS 3 Zrotation Xrotation Yrotation
      End Site
      {
        OFFSET 0 -1.5 0
      }
    }
  }
  JOINT RightLeg
  {
    OFFSET -0.5 0 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    JOINT RightShin
    {
      OFFSET 0 -1.5 0
      CHANNELS 3 Zrotation Xrotation Yrotation
      End Site
      {
        OFFSET 0 -1.5 0
      }
    }
  }
  JOINT Spine
  {
    OFFSET 0 0.2 0
    CHANNELS 3 Zrotation Xrotation Yrotation
    JOINT Neck
    {
      OFFSET 0 2 0
      CHANNELS 3 Zrotation Xrotation Yrotation
      End Site
      {
        OFFSET 0 0.8 0
      }
    }
    JOINT LeftArm
    {
      OFFSET 0.6 1.8 0
      CHANNELS 3 Zrotation Xrotation Yrotation
      End Site
      {
        OFFSET 1.2 -1 0
      }
    }
    JOINT RightArm
    {
      OFFSET -0.6 1.8 0
      CHANNELS 3 Zrotation Xrotation Yrotation
      End Site
      {
        OFFSET -1.2 -1 0
      }
    }
  }
}
MOTION
Frames: 5
Frame Time: 0.25
0 3 0 0 0 0 0 20 0 0 0 0 0 -20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
4 3 -1 0 0 20 0 -20 0 0 30 0 0 20 0 0 0 0 5 0 0 0 0 0 20 0 0 -20 0 0
8 3 -2 0 0 40 0 20 0 0 0 0 0 -20 0 0 30 0 0 5 0 0 0 0 0 0 0 0 0 0
12 3 -1 0 0 60 0 -20 0 0 30 0 0 20 0 0 0 0 5 0 0 0 0 0 -20 0 0 20 0 0
16 3 0 0 0 80 0 20 0 0 0 0 0 -20 0 0 30 0 0 0 0 0 0 0 0 0 0 0 0 0
)";

// Reset camera view frames the figure over its whole walk: at any moment of the looping action it lies
// wholly inside the canvas and stands tall enough to be seen.
TEST_F(FileAppearanceTest, WalkingSkeletonStaysWhollyInViewOverItsAction)
{
    const std::string path = state.Path() + "walking.bvh";
    WriteText(path, WALKING_BVH);
    ASSERT_NO_FATAL_FAILURE(ShowSkeletonFile(path));
    Engine::GetInstance()->GetViewControl()->GetViewarea(0)->ResetCamera();

    // The view's window has a one-pixel frame at its top and right; the canvas is black where nothing
    // is drawn.
    constexpr int FRAME = 2;
    const int left = FRAME, top = FRAME, right = WIDTH - FRAME, bottom = HEIGHT - FRAME;
    const auto lit = [](const Rgb& c) { return c.r + c.g + c.b > 45; };
    for (int shot = 0; shot < 6; ++shot) {
        SCOPED_TRACE("shot " + std::to_string(shot));
        if (shot > 0) clock.Step(0.19);
        const daxo::testing::WindowFrame frame = Saved("walking_" + std::to_string(shot));
        int edge = 0, minY = HEIGHT, maxY = -1;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (!lit(At(frame, x, y))) continue;
                edge += x == left || x == right - 1 || y == top || y == bottom - 1 ? 1 : 0;
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        EXPECT_EQ(edge, 0) << "the figure reaches the view's edge: it is cut off";
        EXPECT_GT(maxY - minY, (bottom - top) / 8) << "the figure is too small to be seen";
    }
}

}  // namespace
}  // namespace nevo::testing
