// A file of three parts of one kind in a running framework: a setting changed on one part stays with
// that part, on this run and the next, and picking parts in the resource inspector never hides a part
// that the view holds permanently. Each test runs in a process of its own; the next run of a scenario
// is the test's own process after a forked first run.

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "ModuleFrameSupport.h"
#include "NEVO/Camera.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/ResourceLook.h"
#include "NEVO/Sidebar.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/modules/MeshGadget.h"
#include "NEVO/modules/MeshResource.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/Scene.h"
#include "QOR/WindowEventObserver.h"
#include "ZOLT/src/MaterialModel.h"

namespace nevo {
namespace {

enum class Hue { None, Red, Green, Blue, Magenta };

const char* HueName(Hue hue) {
    switch (hue) {
        case Hue::Red: return "red";
        case Hue::Green: return "green";
        case Hue::Blue: return "blue";
        case Hue::Magenta: return "magenta";
        default: return "none";
    }
}

Hue HueOf(const testing::Rgb& c) {
    const int low = 40;
    if (c.r > low && c.g * 2 < c.r && c.b * 2 < c.r) return Hue::Red;
    if (c.g > low && c.r * 2 < c.g && c.b * 2 < c.g) return Hue::Green;
    if (c.b > low && c.r * 2 < c.b && c.g * 2 < c.b) return Hue::Blue;
    if (c.r > low && c.b > low && c.g * 2 < c.r && c.g * 2 < c.b) return Hue::Magenta;
    return Hue::None;
}

// Three cubes side by side in a file's order, each in its material's colour.
const char* const PARTS[] = {"teapots.DAE mesh 0", "teapots.DAE mesh 1", "teapots.DAE mesh 2"};
const zolt::Color4b FILE_COLOURS[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
const Hue FILE_HUES[] = {Hue::Red, Hue::Green, Hue::Blue};
constexpr float SPACING = 1.8f;

ResourceId Part(int index) { return ResourceId(PARTS[index], "MeshResource"); }

// A mesh and its gadget as the mesh module makes them, the gadget's style open to the test.
class TintableMeshGadget : public modules::MeshGadget {
public:
    using MeshGadget::MeshGadget;
    using GeometryGadget::GetStyle;
};

class TintableMesh : public modules::MeshResource {
public:
    using MeshResource::MeshResource;
    std::shared_ptr<Gadget> CreateGadget() override { return std::make_shared<TintableMeshGadget>(this); }
};

class FilePartsTest : public ::testing::Test {
protected:
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 480;

    void SetUp() override {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
    }
    void TearDown() override { Terminate(); }

    // One view that shows every part permanently and, as a file viewer does, selects the first at
    // start; the sidebar shows when asked, and the part withoutPanel (if any) gets no settings panel.
    void Start(bool sidebar, int withoutPanel = -1) {
        std::string units;
        for (int i = 0; i < 3; ++i) {
            units += std::string(units.empty() ? "" : ", ") + "{\"id\": \"MeshResource:" + PARTS[i] +
                     "\", \"permanent\": true" + (i == withoutPanel ? ", \"gui-enabled\": false}" : "}");
        }
        units += std::string(", {\"id\": \"MeshResource:") + PARTS[0] + "\", \"auto-select\": true}";
        const std::string path = state.Path() + "look.json";
        std::ofstream(path) << "{\"nevo\": {\"version\": \"1.0\", \"width\": " << WIDTH << ", \"height\": " << HEIGHT
                            << ", \"background\": \"000000\", \"views\": [{\"position\": \"0,0;0,0\", "
                            << "\"size\": \"1,0;1,0\", \"sidebar-enabled\": true, "
                            << "\"sidebar-visible\": " << (sidebar ? "true" : "false")
                            << ", \"axes\": false, \"units\": [" << units << "]}]}}";
        ASSERT_TRUE(Initialize(path));
        view = Engine::GetInstance()->GetViewControl()->GetViewarea(0).get();
        ASSERT_NE(view, nullptr);
    }

    // The parts as the host hands them over, then a camera that sees all three, each in a third of the
    // view's canvas.
    void AddParts() {
        for (int i = 0; i < 3; ++i) {
            zolt::Mesh cube = testing::MakeCube();
            glm::vec3* positions = cube.points->GetPositions();
            for (std::uint32_t p = 0; p < 8; ++p) positions[p].x += SPACING * static_cast<float>(i - 1);
            cube.material = std::make_shared<zolt::MaterialModel>();
            cube.material->SetMaterialColor(zolt::MaterialColors::Diffuse, FILE_COLOURS[i]);
            AddResource(std::make_shared<TintableMesh>(PARTS[i], cube));
        }
        // The front faces lie at z 0.5; the view's half width there is three units.
        const float halfWidth = std::tan(view->GetScene()->GetFovX() / 2.0f);
        Camera::Pose pose;
        pose.target = glm::vec3(0.0f);
        pose.position = glm::vec3(0.0f, 0.0f, 0.5f + 3.0f / halfWidth);
        pose.up = glm::vec3(0.0f, 1.0f, 0.0f);
        view->GetCamera()->SetPose(pose);
        view->SetNear(0.1f);
        view->SetFar(100.0f);
    }

    // The colour that most of the lit pixels show in each third of the canvas, along its middle row.
    std::array<Hue, 3> HuesAcross() {
        Update();
        Update();
        const daxo::testing::WindowFrame frame(glm::uvec2(WIDTH, HEIGHT));
        frame.SavePng(state.Path() + "parts.png");
        if (const char* keep = std::getenv("NEVO_KEEP_TEST_IMAGES")) {
            frame.SavePng(std::string(keep) + "/FilePartsTest_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
        }
        const int canvasWidth = static_cast<int>(view->GetCanvas()->getPixelSize().d_width);
        std::array<Hue, 3> hues{};
        for (int third = 0; third < 3; ++third) {
            std::map<Hue, int> counts;
            for (int x = third * canvasWidth / 3; x < (third + 1) * canvasWidth / 3; ++x) {
                const Hue hue = HueOf(testing::At(frame, x, HEIGHT / 2));
                if (hue != Hue::None) ++counts[hue];
            }
            hues[third] = Hue::None;
            int most = 0;
            for (const auto& [hue, count] : counts) {
                if (count > most) {
                    most = count;
                    hues[third] = hue;
                }
            }
        }
        return hues;
    }
    void ExpectHues(const std::array<Hue, 3>& expected) {
        const std::array<Hue, 3> shown = HuesAcross();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(shown[i], expected[i]) << PARTS[i] << " shows " << HueName(shown[i]) << ", not "
                                             << HueName(expected[i]);
        }
    }

    // What a colour control does: writes the style, then tells that the resource's settings changed.
    void TintPart(int index, const zolt::Color3f& colour) {
        const auto gadget =
            std::dynamic_pointer_cast<TintableMeshGadget>(view->GetGadgetManager()->GetGadget(Part(index)));
        ASSERT_NE(gadget, nullptr);
        gadget->GetStyle()->surfaceMaterial.color = colour;
        Engine::GetInstance()->Notify(NotifierId::GuiValueChanged, Part(index));
    }

    // A pick in the inspector: the part's list entry clicked through the window's observers, with the
    // list scrolled into sight first.
    void PickInInspector(int index) {
        auto* pane = static_cast<CEGUI::ScrollablePane*>(view->GetWindow()->getChildRecursive("scroll_panel"));
        ASSERT_NE(pane, nullptr);
        pane->setVerticalScrollPosition(0.0f);
        Update();
        CEGUI::Window* list = view->GetWindow()->getChildRecursive("ListUnits");
        ASSERT_NE(list, nullptr);
        CEGUI::Window* item = FindByText(list, PARTS[index]);
        ASSERT_NE(item, nullptr) << PARTS[index] << " is not listed";
        const CEGUI::Rectf area = item->getUnclippedOuterRect().get();
        const std::shared_ptr<qor::Window> window = Engine::GetInstance()->GetWindow();
        using Observer = qor::WindowEventObserver;
        const glm::vec2 centre(area.left() + area.getWidth() / 2, area.top() + area.getHeight() / 2);
        window->EmitEvent(Observer::MouseEvents, [&](Observer& o) { o.OnMouseMove(centre.x, centre.y); });
        window->EmitEvent(Observer::MouseEvents, [](Observer& o) { o.OnMouseDown(0, 0); });
        window->EmitEvent(Observer::MouseEvents, [](Observer& o) { o.OnMouseUp(0, 0); });
        Update();
    }

    // The list's entries show the resources' full names.
    static CEGUI::Window* FindByText(CEGUI::Window* parent, const std::string& text) {
        for (size_t i = 0; i < parent->getChildCount(); ++i) {
            CEGUI::Window* child = parent->getChildAtIdx(i);
            if (child->getText() == text) return child;
            if (CEGUI::Window* found = FindByText(child, text)) return found;
        }
        return nullptr;
    }

    void ExpectEveryPartShown() {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(view->GetGadgetManager()->HasGadget(Part(i))) << PARTS[i] << " is hidden";
        }
        ExpectHues({FILE_HUES[0], FILE_HUES[1], FILE_HUES[2]});
    }

    // Runs the first run in a child process, which ends it as a host does; false when it failed.
    template <typename FirstRun>
    bool RunFirst(const FirstRun& firstRun) {
        const pid_t child = fork();
        if (child == 0) {
            firstRun();
            Terminate();
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    test::Recorders recorders;
    test::FreshDirectory state;
    // Owned by the view control.
    Viewarea* view = nullptr;
};

TEST_F(FilePartsTest, ChangeToOnePartStaysWithThatPartAcrossARestart) {
    const bool firstRun = RunFirst([this] {
        ASSERT_NO_FATAL_FAILURE(Start(false));
        AddParts();
        ExpectHues({Hue::Red, Hue::Green, Hue::Blue});
        TintPart(1, zolt::Color3f(1.0f, 0.0f, 1.0f));
        ExpectHues({Hue::Red, Hue::Magenta, Hue::Blue});
        // The last part's gadget made again, as a replaced resource or a new pick makes it: it reads
        // its own settings, not the tinted part's.
        view->GetGadgetManager()->Create(Part(2));
        ExpectHues({Hue::Red, Hue::Magenta, Hue::Blue});
    });
    ASSERT_TRUE(firstRun) << "the first run failed";

    ASSERT_NO_FATAL_FAILURE(Start(false));
    AddParts();
    ExpectHues({Hue::Red, Hue::Magenta, Hue::Blue});
    // No file shared by the parts was left behind for a later run to hand to all of them.
    EXPECT_FALSE(std::filesystem::exists(state.Path() + "MeshResourceState0.bin"));
}

TEST_F(FilePartsTest, PickingEachPartInTheInspectorHidesNoneAlsoAfterARestart) {
    const int picks[] = {1, 2, 0, 1};
    const bool firstRun = RunFirst([&] {
        ASSERT_NO_FATAL_FAILURE(Start(true));
        AddParts();
        ExpectEveryPartShown();
        for (int pick : picks) {
            SCOPED_TRACE(PARTS[pick]);
            ASSERT_NO_FATAL_FAILURE(PickInInspector(pick));
            EXPECT_EQ(view->GetSidebar()->GetActiveResource(), Part(pick));
            ExpectEveryPartShown();
        }
    });
    ASSERT_TRUE(firstRun) << "the first run failed";

    // The stored view layout replaces the look: it still holds every part, the last pick active.
    ASSERT_NO_FATAL_FAILURE(Start(true));
    AddParts();
    EXPECT_EQ(view->GetSidebar()->GetActiveResource(), Part(1)) << view->GetSidebar()->GetActiveResource().ToString();
    ExpectEveryPartShown();
    for (int pick : {2, 0}) {
        SCOPED_TRACE(PARTS[pick]);
        ASSERT_NO_FATAL_FAILURE(PickInInspector(pick));
        ExpectEveryPartShown();
    }
}

// A part hidden in a run keeps its look's panel switch off in the next: what the view met is stored
// with its switches, and the look's entry for a part the view met does not apply again.
TEST_F(FilePartsTest, AHiddenPartKeepsItsPanelSwitchOffAcrossARestart) {
    const bool firstRun = RunFirst([this] {
        ASSERT_NO_FATAL_FAILURE(Start(true, 1));
        AddParts();
        ASSERT_EQ(view->GetSidebar()->GetGuiDisabled().count(Part(1)), 1u);
        // As the sidebar does when the user picks another part in the place of one it does not pin.
        view->GetGadgetManager()->Remove(Part(1));
        ExpectHues({Hue::Red, Hue::None, Hue::Blue});
    });
    ASSERT_TRUE(firstRun) << "the first run failed";

    ASSERT_NO_FATAL_FAILURE(Start(true, 1));
    AddParts();
    ExpectHues({Hue::Red, Hue::None, Hue::Blue});
    EXPECT_FALSE(view->GetGadgetManager()->HasGadget(Part(1)));
    EXPECT_EQ(view->GetSidebar()->GetGuiDisabled().count(Part(1)), 1u) << "the panel switch came back on";
}

}  // namespace
}  // namespace nevo
