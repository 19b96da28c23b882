// Start-up places the window on the screen: a size from the defaults, a look or an earlier run fits the
// monitor's work area, and a stored size or coordinate that fits is kept.

#include <cstdint>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "../tests/Recorders.h"
#include "NEVO/Engine.h"
#include "NEVO/Nevo.h"
#include "QOR/Window.h"

namespace nevo {
namespace {

struct PlacementCase {
    const char* name;
    // The look's window part; empty for no look.
    const char* look;
    // The stored "window.bin" record, unless width is 0.
    std::int32_t x, y, width, height;
    // Expected: the stored size is kept, and so is the stored position (the window always lies inside the
    // work area).
    bool keptSize;
    bool keptPosition;
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class WindowPlacementStartUpTest : public ::testing::TestWithParam<PlacementCase> {
protected:
    void SetUp() override {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
    }
    void TearDown() override { Terminate(); }

    test::Recorders recorders;
    test::FreshDirectory state;
};

TEST_P(WindowPlacementStartUpTest, WindowOpensOnTheScreen) {
    const PlacementCase& c = GetParam();
    if (c.width != 0) {
        test::WriteFileBytes(state.Path() + "window.bin",
                             test::Bytes<std::int32_t>(0) + test::Bytes<std::int32_t>(c.x) + test::Bytes<std::int32_t>(c.y) +
                                 test::Bytes<std::int32_t>(c.width) + test::Bytes<std::int32_t>(c.height) +
                                 std::string(4, '\0'));
    }
    std::string lookPath;
    if (*c.look != '\0') {
        lookPath = state.Path() + "look.json";
        std::ofstream(lookPath) << "{\"nevo\": {\"version\": \"1.0\", " << c.look << "}}";
    }
    const std::vector<qor::ScreenRect> areas = qor::Window::GetMonitorWorkAreas();
    ASSERT_FALSE(areas.empty());
    const qor::ScreenRect area = areas.front();

    ASSERT_TRUE(Initialize(lookPath));
    const auto window = Engine::GetInstance()->GetWindow();
    ASSERT_NE(window, nullptr);
    Update();
    const glm::ivec2 size(window->GetUnscaledResolution());
    const glm::ivec2 position = window->GetPosition();
    EXPECT_GE(position.x, area.position.x);
    EXPECT_GE(position.y, area.position.y);
    EXPECT_LE(position.x + size.x, area.position.x + area.size.x);
    EXPECT_LE(position.y + size.y, area.position.y + area.size.y);
    if (c.keptSize) {
        EXPECT_EQ(size, glm::ivec2(c.width, c.height));
    }
    if (c.keptPosition) {
        EXPECT_EQ(position, glm::ivec2(c.x, c.y));
    }
    EXPECT_GE(size.x, 600);
    EXPECT_GE(size.y, 300);
}

// The test display is 1280 x 1024 without panels.
const PlacementCase PLACEMENT_CASES[] = {
    {"LookLargerThanTheScreen", R"("width": 65535, "height": 65535)", 0, 0, 0, 0, false, false},
    {"LookWiderThanTheScreen", R"("width": 4000, "height": 800)", 0, 0, 0, 0, false, false},
    {"StoredWidthBeyondTheWindowSystem", "", 100, 100, 65536, 700, false, false},
    {"StoredHugeSquare", "", 0, 0, 16384, 16384, false, false},
    {"StoredOffEveryMonitor", "", 20000, -20000, 720, 360, true, false},
    {"StoredPartlyOffScreenMovesIn", "", -200, 50, 720, 360, true, false},
    {"StoredTallWindowBelowTheTopMovesUp", "", 0, 100, 1280, 1000, true, false},
    {"StoredOverALookIsKept", R"("width": 320, "height": 200)", 40, 50, 720, 360, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, WindowPlacementStartUpTest, ::testing::ValuesIn(PLACEMENT_CASES),
                         [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nevo
