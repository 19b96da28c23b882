#pragma once
// What the window tests of the geometry, mesh and image modules share: the framework started with the
// project's assets and a look of views that show the given resources permanently, the window read back
// after a frame (through the GUI library's window-frame helper, so toolkit tests include this too), and
// meshes built for the tests.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "../tests/Recorders.h"
#include "DAXO/tests/gl/GlPixels.h"
#include "NEVO/Engine.h"
#include "NEVO/Nevo.h"
#include "QOR/Window.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/Scan.h"

namespace nevo::testing {

struct Rgb {
    int r, g, b;
};

// The colour of the frame at (x, y), rows from the top.
inline Rgb At(const daxo::testing::WindowFrame& frame, int x, int y)
{
    const daxo::testing::Rgba pixel = frame.At(x, y);
    return {pixel[0], pixel[1], pixel[2]};
}

class ModuleFrameTest : public ::testing::Test {
protected:
    static constexpr int WIDTH = 256;
    static constexpr int HEIGHT = 192;

    void SetUp() override
    {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
    }
    void TearDown() override { Terminate(); }

    // Views side by side over the whole window, without axes and (unless asked) sidebar, each showing
    // every id ("Type:name") always.
    void Start(const std::vector<std::string>& shown, int viewCount = 1, bool sidebar = false)
    {
        std::string units;
        for (const std::string& id : shown) {
            units += std::string(units.empty() ? "" : ", ") + "{\"id\": \"" + id + "\", \"permanent\": true}";
        }
        std::string views;
        const float width = 1.0f / static_cast<float>(viewCount);
        for (int v = 0; v < viewCount; ++v) {
            views += std::string(v == 0 ? "" : ", ") + "{\"position\": \"" + std::to_string(width * v) +
                     ",0;0,0\", \"size\": \"" + std::to_string(width) +
                     ",0;1,0\", \"sidebar-enabled\": " + (sidebar ? "true" : "false") +
                     ", \"axes\": false, \"units\": [" + units + "]}";
        }
        const std::string path = state.Path() + "look.json";
        std::ofstream(path) << "{\"nevo\": {\"version\": \"1.0\", \"width\": " << WIDTH << ", \"height\": " << HEIGHT
                            << ", \"background\": \"000000\", \"views\": [" << views << "]}}";
        ASSERT_TRUE(Initialize(path));
    }

    // Draws two frames (the first after a change may only lay out) and reads the window back.
    daxo::testing::WindowFrame Frame()
    {
        Update();
        Update();
        return daxo::testing::WindowFrame(glm::uvec2(WIDTH, HEIGHT));
    }

    test::Recorders recorders;
    test::FreshDirectory state;
};

// A cube of side 1 around the origin: 8 corners, 12 triangles wound outwards.
inline zolt::Mesh MakeCube()
{
    zolt::Mesh mesh;
    mesh.points = std::make_shared<zolt::PointCloud>();
    mesh.points->Resize(8);
    glm::vec3* positions = mesh.points->GetPositions();
    for (std::uint32_t i = 0; i < 8; ++i) {
        positions[i] = glm::vec3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
    }
    mesh.triangulation = std::make_shared<zolt::Triangulation>();
    mesh.triangulation->SetFaces({{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}});
    return mesh;
}

// A scan of 2 x 2 points, 0.1 apart in the plane z = 0.
inline zolt::Scan MakeSmallScan()
{
    zolt::Scan scan;
    scan.SetResolution({2, 2});
    for (std::uint32_t y = 0; y < 2; ++y) {
        for (std::uint32_t x = 0; x < 2; ++x) {
            const std::uint32_t index = scan.AddPointAt(x, y);
            scan.GetPositions()[index] = glm::vec3(0.1f * x, 0.1f * y, 0.0f);
        }
    }
    return scan;
}

}  // namespace nevo::testing
