// Start-up with a damaged "viewareas.bin" or "window.bin", or one that leaves no usable view in the
// window: the damaged values are refused with a warning, and the window opens at its look's size with a view that shows the model as on a first start.
// Each case runs in a process of its own.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "ModuleFrameSupport.h"
#include "NEVO/Camera.h"
#include "NEVO/LookParser.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/modules/MeshResource.h"

namespace nevo::modules {
namespace {

struct DamageCase {
    const char* name;
    // Damages the stored view; none: no "viewareas.bin" is written.
    std::function<void(ViewareaLook&)> damageView;
    // The stored window's size; (0, 0): no "window.bin" is written.
    glm::ivec2 storedWindow;
    const char* warnedBy;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

const DamageCase CASES[] = {
    {"NearTinyFarHuge",
     [](ViewareaLook& v) {
         v.nearDistance = 1e-38f;
         v.farDistance = 3e38f;
     },
     {}, "nevo::ViewControl::LoadViewLayout"},
    {"NearBelowTheSetterFloor", [](ViewareaLook& v) { v.nearDistance = 1e-45f; }, {},
     "nevo::ViewControl::LoadViewLayout"},
    {"SizeOfNoView", [](ViewareaLook& v) { v.size.width = {1.0f, -99999.0f}; }, {}, "nevo::ViewControl::LoadViewLayout"},
    {"EyeFarBeyondFraming", [](ViewareaLook& v) { v.camera.pose.position = glm::vec3(1e17f, 0.0f, 0.0f); }, {},
     "nevo::ViewControl::LoadViewLayout"},
    {"OnePixelWindow", nullptr, {1, 1}, "nevo::WindowManager::Import"},
    // Sound in the largest window a driver gives, below a usable view in this one.
    {"WholeWindowLessAlmostAll", [](ViewareaLook& v) { v.size.width = {1.0f, -32736.0f}; }, {},
     "nevo::Engine::Initialize"},
    {"ViewOf32Pixels", [](ViewareaLook& v) { v.size = {{0.0f, 32.0f}, {0.0f, 32.0f}}; }, {}, "nevo::Engine::Initialize"},
    {"WindowOf150By75", nullptr, {150, 75}, "nevo::WindowManager::Import"},
};

class DamagedViewStartUpTest : public testing::ModuleFrameTest, public ::testing::WithParamInterface<DamageCase> {
protected:
    // The look's one view showing the cube, as the stored layout of an earlier run holds it, damaged.
    void StoreDamagedFiles(const DamageCase& c)
    {
        if (c.damageView) {
            const std::string lookPath = state.Path() + "stored_look.json";
            std::ofstream(lookPath) << R"({"nevo": {"version": "1.0", "views": [{"position": "0,0;0,0", "size": "1,0;1,0",)"
                                    << R"( "sidebar-enabled": false, "axes": false,)"
                                    << R"( "units": [{"id": "MeshResource:cube", "permanent": true}]}]}})";
            ViewareaLook view = LookParser(lookPath).GetViewareaLooks().at(0);
            c.damageView(view);
            std::ostringstream layout;
            const std::uint64_t count = 1;
            layout.write(reinterpret_cast<const char*>(&count), sizeof(count));
            view.Export(layout);
            test::WriteFileBytes(state.Path() + "viewareas.bin", layout.str());
        }
        if (c.storedWindow.x != 0) {
            test::WriteFileBytes(state.Path() + "window.bin",
                                 test::Bytes<std::int32_t>(0) + test::Bytes<std::int32_t>(100) +
                                     test::Bytes<std::int32_t>(100) + test::Bytes<std::int32_t>(c.storedWindow.x) +
                                     test::Bytes<std::int32_t>(c.storedWindow.y) + std::string(4, '\0'));
        }
    }
};

TEST_P(DamagedViewStartUpTest, RefusesTheDamageAndShowsTheModel)
{
    const DamageCase& c = GetParam();
    StoreDamagedFiles(c);
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:cube"}));
    EXPECT_TRUE(recorders.log->HasFromCaller(c.warnedBy));
    AddMesh("cube", testing::MakeCube());

    const auto window = Engine::GetInstance()->GetWindow();
    EXPECT_EQ(window->GetUnscaledResolution(), glm::uvec2(WIDTH, HEIGHT));
    const std::shared_ptr<Viewarea> view = Engine::GetInstance()->GetViewControl()->GetViewarea(0);
    ASSERT_NE(view, nullptr);
    // The refused values are the first start's: the default camera and planes.
    const ViewareaLook fresh;
    const Camera::Pose pose = view->GetCamera()->GetPose();
    EXPECT_EQ(pose.position, fresh.camera.pose.position);
    EXPECT_EQ(pose.target, fresh.camera.pose.target);
    EXPECT_EQ(view->GetNearFar(), std::make_pair(fresh.nearDistance, fresh.farDistance));

    const daxo::testing::WindowFrame frame = Frame();
    std::filesystem::create_directories(NEVO_TEST_OUTPUT_DIR);
    frame.SavePng(std::string(NEVO_TEST_OUTPUT_DIR) + "/damaged_view_" + c.name + ".png");
    // The cube, seen from the default corner, stands in the middle of the whole window's view: drawn in
    // the centre, with black background along the window's edges.
    const daxo::testing::Rgba black{0, 0, 0, 255};
    constexpr int TOLERANCE = 8;
    const auto drawn = [&](int x0, int y0, int x1, int y1) {
        return (x1 - x0) * (y1 - y0) - frame.CountNear(x0, y0, x1, y1, black, TOLERANCE);
    };
    const int centre = drawn(WIDTH / 2 - 8, HEIGHT / 2 - 8, WIDTH / 2 + 8, HEIGHT / 2 + 8);
    EXPECT_EQ(centre, 16 * 16) << "no model in the middle of the view";
    EXPECT_GT(drawn(0, 0, WIDTH, HEIGHT), WIDTH * HEIGHT / 10) << "the model fills too little of the window";
    EXPECT_EQ(drawn(2, 2, WIDTH - 2, 6) + drawn(2, HEIGHT - 6, WIDTH - 2, HEIGHT - 2), 0) << "the model is cut off";

    // The next save writes sound values.
    view->MarkLayoutChanged();
    Engine::GetInstance()->GetViewControl()->SaveViewLayout();
    recorders.log->messages.clear();
    const std::vector<ViewareaLook> saved = ViewControl::LoadViewLayout();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_FALSE(recorders.log->HasFromCaller("nevo::ViewControl::LoadViewLayout"));
    EXPECT_EQ(saved[0].nearDistance, fresh.nearDistance);
    EXPECT_EQ(saved[0].size.width.pixels, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedViewStartUpTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nevo::modules
