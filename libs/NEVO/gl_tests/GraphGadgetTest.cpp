// A graph resource shown in the framework's window: each view's gadget draws the points with the renderer
// it made, and new points rebuild the gadget, which draws them at once.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <glbinding/gl/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "../tests/Recorders.h"
#include "NEVO/Nevo.h"
#include "NEVO/modules/GraphResource.h"

namespace nevo::modules {
namespace {

constexpr int SIZE = 320;

struct Pixel {
    std::uint8_t r, g, b, a;
};

// The last drawn frame, rows from the top.
std::vector<Pixel> Grab()
{
    std::vector<Pixel> bottomUp(SIZE * SIZE);
    gl::glReadBuffer(gl::GL_BACK);
    gl::glPixelStorei(gl::GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(0, 0, SIZE, SIZE, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<Pixel> image(bottomUp.size());
    for (int y = 0; y < SIZE; ++y) {
        std::copy_n(bottomUp.begin() + (SIZE - 1 - y) * SIZE, SIZE, image.begin() + y * SIZE);
    }
    return image;
}

// The curve's gold (255, 215, 0) in a band of rows.
int GoldInRows(const std::vector<Pixel>& image, int top, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const Pixel& p = image[y * SIZE + x];
            count += (p.r > 200 && p.g > 170 && p.g < 235 && p.b < 60) ? 1 : 0;
        }
    }
    return count;
}

TEST(GraphGadgetTest, ViewDrawsThePointsAndRedrawsThemAfterSetData)
{
    test::Recorders recorders;
    test::FreshDirectory state;
    SetIntermediateDirectory(state.Path());
    SetAssetDirectory(NEVO_ASSET_DIR);
    const std::string look = state.Path() + "look.json";
    std::ofstream(look) << "{\"nevo\": {\"version\": \"1.0\", \"width\": " << SIZE << ", \"height\": " << SIZE
                        << ", \"views\": [{\"position\": \"0,0;0,0\", \"size\": \"1,0;1,0\", \"axes\": false, "
                           "\"sidebar-enabled\": false, \"units\": [{\"id\": \"GraphResource:Pump pressure\", "
                           "\"permanent\": true}]}]}}";
    ASSERT_TRUE(Initialize(look));

    // The graph area spans rows 50 to 250: a curve that stays at its maximum, then one at its minimum.
    auto graph = std::make_shared<GraphResource>("Pump pressure");
    graph->SetData(std::vector<float>{0.0f, 10.0f, 10.0f, 10.0f, 10.0f});
    AddResource(graph);
    Update();
    Update();
    const std::vector<Pixel> high = Grab();
    stbi_write_png("graph_high.png", SIZE, SIZE, 4, high.data(), SIZE * 4);

    graph->SetData(std::vector<float>{10.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    Update();
    Update();
    const std::vector<Pixel> low = Grab();
    stbi_write_png("graph_low.png", SIZE, SIZE, 4, low.data(), SIZE * 4);

    // The flat part runs along the top edge of the graph area (row 50), then along the bottom (row 250).
    EXPECT_GT(GoldInRows(high, 44, 57), 3 * GoldInRows(high, 244, 257));
    EXPECT_GT(GoldInRows(low, 244, 257), 3 * GoldInRows(low, 44, 57));
    Terminate();
}

}  // namespace
}  // namespace nevo::modules
