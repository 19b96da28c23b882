// A graph resource shown in the framework's window: each view's gadget draws the points with the renderer
// it made, and new points rebuild the gadget, which draws them at once.

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tests/Recorders.h"
#include "NEVO/Nevo.h"
#include "NEVO/modules/GraphResource.h"
#include "WindowCapture.h"

namespace nevo::modules {
namespace {

constexpr int SIZE = 320;

// The curve's gold (255, 215, 0) in a band of rows.
int GoldInRows(const testing::WindowCapture& image, int top, int bottom)
{
    return image.Count(0, top, SIZE, bottom, [](const testing::WindowPixel& p) {
        return p.r > 200 && p.g > 170 && p.g < 235 && p.b < 60;
    });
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
    const testing::WindowCapture high = testing::WindowCapture::Grab(SIZE, SIZE);
    high.SavePng("graph_high.png");

    graph->SetData(std::vector<float>{10.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    Update();
    Update();
    const testing::WindowCapture low = testing::WindowCapture::Grab(SIZE, SIZE);
    low.SavePng("graph_low.png");

    // The flat part runs along the top edge of the graph area (row 50), then along the bottom (row 250).
    EXPECT_GT(GoldInRows(high, 44, 57), 3 * GoldInRows(high, 244, 257));
    EXPECT_GT(GoldInRows(low, 244, 257), 3 * GoldInRows(low, 44, 57));
    Terminate();
}

}  // namespace
}  // namespace nevo::modules
