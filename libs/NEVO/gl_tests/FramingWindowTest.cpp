// Focusing data in a running framework, read back in pixels: tiny, unit and huge meshes, clouds and a
// file of many parts, framed by the view's reset and by the focus of one resource, show whole and from
// outside, filling a fair share of the view. Each case runs in a process of its own.

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModuleFrameSupport.h"
#include "NEVO/Camera.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/modules/MeshResource.h"
#include "NEVO/modules/PointCloudResource.h"
#include "ZOLT/src/PointCloud.h"

namespace nevo::modules {
namespace {

enum class Focus { ViewReset, FocusButton };
enum class Data { Cubes, Cloud };

struct FramingCase {
    const char* name;
    Data data;
    float size;         // side of the whole arrangement
    glm::vec3 centre;   // where it stands
    int partsPerSide;   // parts along each axis: 1 is a single part
    Focus focus;
};

const FramingCase CASES[] = {
    {"TinyCubeByReset", Data::Cubes, 0.01f, {0, 0, 0}, 1, Focus::ViewReset},
    {"TinyCubeByFocusButton", Data::Cubes, 0.01f, {0.3f, -0.2f, 0.1f}, 1, Focus::FocusButton},
    {"UnitCubeByReset", Data::Cubes, 1.0f, {0, 0, 0}, 1, Focus::ViewReset},
    {"HugeCubeByReset", Data::Cubes, 10000.0f, {0, 0, 0}, 1, Focus::ViewReset},
    {"HugeCubeFarOffByFocusButton", Data::Cubes, 10000.0f, {30000, -5000, 12000}, 1, Focus::FocusButton},
    {"SixtyFourPartsByReset", Data::Cubes, 6.0f, {10, 0, 0}, 4, Focus::ViewReset},
    {"HugeManyPartsByReset", Data::Cubes, 10000.0f, {0, 0, 0}, 3, Focus::ViewReset},
    {"TinyCloudByFocusButton", Data::Cloud, 0.01f, {0, 0, 0}, 1, Focus::FocusButton},
    {"HugeCloudByReset", Data::Cloud, 10000.0f, {0, 5000, 0}, 1, Focus::ViewReset},
};

void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.name; }

// A cube of the given side around a point.
zolt::Mesh CubeAt(const glm::vec3& centre, float side)
{
    zolt::Mesh cube = testing::MakeCube();
    glm::vec3* positions = cube.points->GetPositions();
    for (std::uint32_t i = 0; i < cube.points->GetSize(); ++i) positions[i] = centre + positions[i] * side;
    return cube;
}

// The surface of a ball: points on a latitude-longitude grid, with colours so that they show unlit.
zolt::PointCloud BallCloud(const glm::vec3& centre, float diameter)
{
    constexpr std::uint32_t rings = 120, around = 240;
    zolt::PointCloud cloud;
    cloud.Resize(rings * around);
    cloud.AddColors();
    for (std::uint32_t r = 0; r < rings; ++r) {
        for (std::uint32_t a = 0; a < around; ++a) {
            const float polar = 3.1415927f * (r + 0.5f) / rings;
            const float azimuth = 6.2831853f * a / around;
            cloud.GetPositions()[r * around + a] =
                centre + 0.5f * diameter *
                             glm::vec3(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                                       std::sin(polar) * std::sin(azimuth));
            cloud.GetColors()[r * around + a] = zolt::Color3f(1.0f, 1.0f, 1.0f);
        }
    }
    return cloud;
}

class FramingWindowTest : public testing::ModuleFrameTest, public ::testing::WithParamInterface<FramingCase> {
protected:
    // Registers the case's data; returns the ids in the order added.
    std::vector<ResourceId> AddData(const FramingCase& c)
    {
        std::vector<ResourceId> ids;
        if (c.data == Data::Cloud) {
            ids.push_back(AddPointCloud("ball", BallCloud(c.centre, c.size))->GetId());
            return ids;
        }
        const int n = c.partsPerSide;
        // Parts take half of their cell, so the arrangement has gaps and a side of c.size.
        const float cell = c.size / n;
        for (int i = 0; i < n * n * n; ++i) {
            const glm::vec3 index(i % n, (i / n) % n, i / (n * n));
            const glm::vec3 at = c.centre + (index + 0.5f) * cell - glm::vec3(0.5f * c.size);
            ids.push_back(AddMesh("part " + std::to_string(i), CubeAt(at, n == 1 ? c.size : cell * 0.5f))->GetId());
        }
        return ids;
    }

    std::vector<std::string> Shown(const FramingCase& c) const
    {
        if (c.data == Data::Cloud) return {"PointCloudResource:ball"};
        std::vector<std::string> shown;
        for (int i = 0; i < c.partsPerSide * c.partsPerSide * c.partsPerSide; ++i) {
            shown.push_back("MeshResource:part " + std::to_string(i));
        }
        return shown;
    }
};

TEST_P(FramingWindowTest, ShowsTheDataWholeAndFillingAFairShare)
{
    const FramingCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(Shown(c)));
    const std::vector<ResourceId> ids = AddData(c);
    const std::shared_ptr<Viewarea> view = Engine::GetInstance()->GetViewControl()->GetViewarea(0);
    ASSERT_NE(view, nullptr);
    if (c.focus == Focus::ViewReset) {
        view->ResetCamera();
    } else {
        ASSERT_TRUE(view->GetGadgetManager()->FocusCamera(ids.front()));
    }
    const daxo::testing::WindowFrame frame = Frame();
    std::filesystem::create_directories(NEVO_TEST_OUTPUT_DIR);
    frame.SavePng(std::string(NEVO_TEST_OUTPUT_DIR) + "/framing_" + c.name + ".png");

    // The view covers the whole window but for the view window's one-pixel frame at its top and right;
    // the canvas inside is black where no data is drawn.
    constexpr int FRAME = 2;
    const int left = FRAME, top = FRAME, right = WIDTH - FRAME, bottom = HEIGHT - FRAME;
    const daxo::testing::Rgba black{0, 0, 0, 255};
    constexpr int TOLERANCE = 8;
    const auto drawn = [&](int x0, int y0, int x1, int y1) {
        return (x1 - x0) * (y1 - y0) - frame.CountNear(x0, y0, x1, y1, black, TOLERANCE);
    };
    const int edge = drawn(left, top, right, top + 1) + drawn(left, bottom - 1, right, bottom) +
                     drawn(left, top, left + 1, bottom) + drawn(right - 1, top, right, bottom);
    EXPECT_EQ(edge, 0) << "the data reaches the view's edge: it is cut off";
    const int covered = drawn(left, top, right, bottom);
    EXPECT_GT(covered, (right - left) * (bottom - top) / 10) << "the data fills too little of the view";
    // From outside: the camera is farther from the target than any part of the data.
    const Camera::Pose pose = view->GetCamera()->GetPose();
    EXPECT_GT(glm::distance(pose.position, pose.target), 0.87f * c.size);
}

INSTANTIATE_TEST_SUITE_P(Scales, FramingWindowTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<FramingCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nevo::modules
