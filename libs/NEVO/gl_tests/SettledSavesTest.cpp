// Settings reach the disk once they rest, not at every step of a gesture: a camera drag, a camera that
// moves by itself and a slider drag each write their file at most twice, and what changed just before a
// normal exit is on disk afterwards. Every write is counted as it replaces its file.

#include <cstdint>
#include <sstream>
#include <string>

#include <CEGUI/CEGUI.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "GeneratedPanelProbe.h"
#include "NEVO/GlobalResource.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/modules/CameraAnimGadget.h"
#include "SaveCounter.h"
#include "SidebarFixture.h"

namespace nevo::test {
namespace {

constexpr int LEFT = 0;
constexpr double FRAME_TIME = 1.0 / 60.0;

// One slider whose level is the gadget's whole state: the base level's version word, then the float.
class LevelGadget : public Gadget {
public:
    using Gadget::Gadget;
    void Initialize() override {
        Gadget::Initialize();
        LoadState();
    }
    void GenerateGui(GuiGenerator& generator) override {
        generator.AddSlidingFloat("Level")->SetMinMax(0.0f, 1.0f)->SetLink(&level);
    }
    float level = 0.0f;

protected:
    bool ReadFromStream(std::istream& stream) override {
        return Gadget::ReadFromStream(stream) && stream.read(reinterpret_cast<char*>(&level), sizeof level);
    }
    void WriteToStream(std::ostream& stream) const override {
        Gadget::WriteToStream(stream);
        stream.write(reinterpret_cast<const char*>(&level), sizeof level);
    }
};

class LevelResource : public Resource {
public:
    LevelResource() : Resource("level", "LevelResource") {}
    std::shared_ptr<Gadget> CreateGadget() override { return std::make_shared<LevelGadget>(this); }
};

class SettledSavesTest : public SidebarFixture {
protected:
    // The camera of view 0 as the layout file holds it; read directly, as after the framework is gone.
    Camera::Pose StoredCamera() const {
        std::istringstream stream(ReadFileBytes(LayoutPath()));
        std::uint64_t count = 0;
        ViewareaLook look;
        stream.read(reinterpret_cast<char*>(&count), sizeof count);
        EXPECT_EQ(count, 1u);
        EXPECT_TRUE(look.Import(stream));
        return look.camera.pose;
    }
    static void ExpectSamePose(const Camera::Pose& stored, const Camera::Pose& shown) {
        EXPECT_LT(glm::distance(stored.position, shown.position), 1e-5f);
        EXPECT_LT(glm::distance(stored.target, shown.target), 1e-5f);
    }
    float StoredLevel() const {
        const std::string bytes = ReadFileBytes(state.Path() + "LevelResourceState0.bin");
        float level = -1.0f;
        EXPECT_EQ(bytes.size(), 8u);
        if (bytes.size() == 8u) bytes.copy(reinterpret_cast<char*>(&level), sizeof level, 4);
        return level;
    }
    // Frames until everything changed so far is written, then forgets the writes.
    void Settle() {
        Update();
        UpdateAfterRest();
        saves.Clear();
    }

    SaveCounter saves;
};

TEST_F(SettledSavesTest, OrbitDragWritesTheLayoutAtMostTwiceAndTheLastZoomBeforeExit) {
    ASSERT_NO_FATAL_FAILURE(StartWithViews({ViewAt(0, 0, 1, 1)}));
    Settle();
    Camera& camera = *View(0)->GetCamera();
    const Camera::Pose start = camera.GetPose();

    MoveMouse(300.0, 300.0);
    PressMouse(LEFT);
    for (int step = 1; step <= 60; ++step) {
        MoveMouse(300.0 + 4.0 * step, 300.0 + step);
        clock.Step(FRAME_TIME);
        Update();
    }
    ReleaseMouse(LEFT);
    for (int frame = 0; frame < 3; ++frame) UpdateAfterRest();
    EXPECT_GE(saves.Of("viewareas.bin"), 1);
    EXPECT_LE(saves.Of("viewareas.bin"), 2);
    EXPECT_GT(glm::distance(camera.GetPose().position, start.position), 0.1f) << "the drag turned the camera";
    ExpectSamePose(StoredCamera(), camera.GetPose());

    // A zoom right before the exit is not written during its frames, but at the exit.
    saves.Clear();
    Wheel(1.0);
    Update();
    const Camera::Pose zoomed = camera.GetPose();
    EXPECT_GT(glm::distance(zoomed.position, StoredCamera().position), 1e-3f);
    EXPECT_EQ(saves.Of("viewareas.bin"), 0);
    Terminate();
    EXPECT_EQ(saves.Of("viewareas.bin"), 1);
    ExpectSamePose(StoredCamera(), zoomed);
}

// The camera animator turns the camera at every frame: the layout is written once it stops and rests.
TEST_F(SettledSavesTest, RotatingCameraWritesTheLayoutOnceItStops) {
    ASSERT_NO_FATAL_FAILURE(StartWithViews({ViewAt(0, 0, 1, 1)}));
    const ResourceId animatorId =
        Engine::GetInstance()->GetResourceRegistry()->GetGlobalResourceId(GlobalResource::CameraAnimator);
    const auto animator = std::dynamic_pointer_cast<modules::CameraAnimGadget>(View(0)->GetGadgetManager()->Create(animatorId));
    ASSERT_NE(animator, nullptr);
    CEGUI::Window* panel = MakeGeneratedPanel();
    GuiGenerator generator(animatorId, panel);
    animator->GenerateGui(generator);
    Settle();

    ASSERT_TRUE(ClickButton(panel, "Rotate around"));
    const Camera::Pose start = View(0)->GetCamera()->GetPose();
    for (int frame = 0; frame < 120; ++frame) {
        clock.Step(FRAME_TIME);
        Update();
    }
    ASSERT_TRUE(animator->IsRotating());
    EXPECT_GT(glm::distance(View(0)->GetCamera()->GetPose().position, start.position), 0.1f);
    EXPECT_EQ(saves.Of("viewareas.bin"), 0) << "nothing written while the camera turns";

    ASSERT_TRUE(ClickButton(panel, "Stop animation"));
    for (int frame = 0; frame < 3; ++frame) UpdateAfterRest();
    EXPECT_EQ(saves.Of("viewareas.bin"), 1);
    ExpectSamePose(StoredCamera(), View(0)->GetCamera()->GetPose());
}

TEST_F(SettledSavesTest, SliderDragWritesTheStateAtMostTwiceAndTheLastChangeBeforeExit) {
    ASSERT_NO_FATAL_FAILURE(StartWithSidebar());
    const auto resource = std::make_shared<LevelResource>();
    AddResource(resource);
    sidebar->SelectResource(resource->GetId());
    const auto gadget = std::dynamic_pointer_cast<LevelGadget>(gadgets->GetGadget(resource->GetId()));
    ASSERT_NE(gadget, nullptr);
    Settle();

    // The slider of the "Level" row in the gadget's panel.
    CEGUI::Window* levelPanel = nullptr;
    for (std::size_t i = 0; i < container->getChildCount(); ++i) {
        CEGUI::Window* panel = container->getChildAtIdx(i);
        if (panel->getChild("panel_header")->getChild("lab_title")->getText() == "level") levelPanel = panel;
    }
    ASSERT_NE(levelPanel, nullptr);
    auto* slider = dynamic_cast<CEGUI::Slider*>(
        levelPanel->getChild("client_window")->getChild("generated_element_0")->getChild("dynamic_control"));
    ASSERT_NE(slider, nullptr);
    const CEGUI::Rectf thumb = slider->getThumb()->getUnclippedOuterRect().get();
    const CEGUI::Rectf track = slider->getUnclippedOuterRect().get();
    ASSERT_GT(thumb.getWidth(), 0.0f);
    const double y = thumb.top() + thumb.getHeight() / 2;
    const double x = thumb.left() + thumb.getWidth() / 2;
    const double step = (track.right() - x) / 40.0;

    MoveMouse(x, y);
    PressMouse(LEFT);
    for (int i = 1; i <= 30; ++i) {
        MoveMouse(x + step * i, y);
        clock.Step(FRAME_TIME);
        Update();
    }
    ReleaseMouse(LEFT);
    for (int frame = 0; frame < 3; ++frame) UpdateAfterRest();
    EXPECT_GT(gadget->level, 0.3f) << "the drag moved the level";
    EXPECT_GE(saves.Of("LevelResourceState0.bin"), 1);
    EXPECT_LE(saves.Of("LevelResourceState0.bin"), 2);
    EXPECT_EQ(StoredLevel(), gadget->level);

    // A change right before the exit is written at the exit.
    saves.Clear();
    slider->setCurrentValue(0.125f);
    Update();
    ASSERT_EQ(gadget->level, 0.125f);
    EXPECT_EQ(saves.Of("LevelResourceState0.bin"), 0);
    Terminate();
    EXPECT_EQ(saves.Of("LevelResourceState0.bin"), 1);
    EXPECT_EQ(StoredLevel(), 0.125f);
}

}  // namespace
}  // namespace nevo::test
