// The built-in debugger: its drawing calls on the shapes it shares with every view, nevo::Debug, and,
// each scenario in a process of its own, a debug sphere and a skeleton posed from its action in the
// framework's window until the sphere's time runs out.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "../tests/Recorders.h"
#include "../tests/SteppedClock.h"
#include "NEVO/Debugger.h"
#include "NEVO/Engine.h"
#include "NEVO/Nevo.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/internal/DebuggerState.h"
#include "NEVO/modules/SkeletonResource.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/LineFieldRenderer.h"
#include "NEVO_DRAW/src/LineFieldStyle.h"
#include "NEVO_DRAW/src/Scene.h"
#include "QOR/tests/GlTestSupport.h"
#include "SkeletonStateBytes.h"
#include "WindowCapture.h"

namespace nevo {
namespace {

using internal::DebuggerState;

// These tests build a Debugger themselves and read its state directly instead of looking at
// pixels. The frames it asks for are counted in link.redraws, so a test can tell a call that needs
// a new picture from one that doesn't.
class DebuggerTest : public qor::testing::GlTest {
protected:
    // The cast is unchecked, so the index must name an object whose style really is a
    // GeometryStyle. The tests pass BOX and SPHERE only; the LINES style is cast to LineFieldStyle
    // where it is needed.
    const draw::GeometryStyle& Shape(const Debugger& debugger, DebuggerState::ObjectIndex index) const
    {
        return static_cast<const draw::GeometryStyle&>(*debugger.GetState().objects[index]->style);
    }

    // Members are initialised in the order they are declared, so the engine instance exists before
    // the link is constructed. Keep this order.
    Engine& engine = Engine::CreateInstance();
    testing::RecordingEngineLink link;
};

// Compares component by component with an absolute tolerance of 1e-5. The checks are non-fatal, so
// one call reports each axis that differs, with its index after the label.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* what)
{
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " " << i;
}

TEST_F(DebuggerTest, StartsWithThreeHiddenShapes)
{
    const Debugger debugger("Debugger");
    EXPECT_EQ(debugger.GetId(), ResourceId("Debugger", "Debugger"));
    const DebuggerState& state = debugger.GetState();
    // Fatal, because the indexing by BOX, SPHERE and LINES below would read past the end of a
    // shorter list.
    ASSERT_EQ(state.objects.size(), 3u);
    for (const auto& object : state.objects) {
        EXPECT_NE(object->renderer, nullptr);
        EXPECT_FALSE(object->style->visible);
        // A negative lifetime is the state of a shape with no time left to run; the message below
        // starts the same way.
        EXPECT_FLOAT_EQ(object->lifetime, -1.0f);
    }
    EXPECT_EQ(Shape(debugger, DebuggerState::BOX).renderMode, draw::GeometryStyle::Wires);
    EXPECT_EQ(Shape(debugger, DebuggerState::SPHERE).renderMode, draw::GeometryStyle::Wires);
    // The pointer form of dynamic_cast gives null for another type, so this really tests the
    // style's type, which the static_cast in Shape would not.
    EXPECT_NE(dynamic_cast<draw::LineFieldStyle*>(state.objects[DebuggerState::LINES]->style.get()), nullptr);
    EXPECT_TRUE(state.message.empty());
    EXPECT_FLOAT_EQ(state.messageLifetime, -1.0f);
}

TEST_F(DebuggerTest, DrawingCallsPlaceColourAndTimeTheirShape)
{
    Debugger debugger("Debugger");
    const DebuggerState& state = debugger.GetState();
    const zolt::Color3f red(1.0f, 0.0f, 0.0f);
    const zolt::Color3f green(0.0f, 1.0f, 0.0f);

    // Of two boxes in one frame only the second stands.
    debugger.DrawBox(geom::TAabb<3, float>({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}), green, 5.0f);
    // Size is maximum minus minimum, (3-1, 6-2, 7-3) = (2, 4, 4), and the centre is the mean of
    // the corners, (2, 4, 5). Colour and lifetime must also come from this call and not from the
    // green box before it.
    debugger.DrawBox(geom::TAabb<3, float>({1.0f, 2.0f, 3.0f}, {3.0f, 6.0f, 7.0f}), red, 2.0f);
    const draw::GeometryStyle& box = Shape(debugger, DebuggerState::BOX);
    EXPECT_TRUE(box.visible);
    ExpectNear(box.transform.GetScaling(), {2.0f, 4.0f, 4.0f}, "box size");
    ExpectNear(box.transform.GetPosition(), {2.0f, 4.0f, 5.0f}, "box centre");
    EXPECT_EQ(box.wireColor, red);
    EXPECT_FLOAT_EQ(state.objects[DebuggerState::BOX]->lifetime, 2.0f);
    // Both calls ask for a frame, although the second box replaces the first.
    EXPECT_EQ(link.redraws, 2);

    debugger.DrawSphere(geom::TSphere<3, float>{{1.0f, -1.0f, 0.5f}, 0.25f}, green, 3.0f);
    const draw::GeometryStyle& sphere = Shape(debugger, DebuggerState::SPHERE);
    EXPECT_TRUE(sphere.visible);
    // The sphere is scaled by its radius, whereas the box is scaled by its full edge lengths.
    ExpectNear(sphere.transform.GetScaling(), {0.25f, 0.25f, 0.25f}, "sphere radius");
    ExpectNear(sphere.transform.GetPosition(), {1.0f, -1.0f, 0.5f}, "sphere centre");
    EXPECT_EQ(sphere.wireColor, green);
    EXPECT_EQ(link.redraws, 3);

    const auto& linesObject = *state.objects[DebuggerState::LINES];
    const auto& lines = static_cast<const draw::LineFieldRenderer&>(*linesObject.renderer);
    debugger.DrawLines({{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}}, green, 1.0f);
    EXPECT_TRUE(linesObject.style->visible);
    EXPECT_EQ(lines.GetLineCount(), 2u);
    EXPECT_EQ(static_cast<const draw::LineFieldStyle&>(*linesObject.style).color, green);
    EXPECT_EQ(link.redraws, 4);

    // No lines: the previous ones must not show again, while the time still runs.
    debugger.DrawLines({}, red, 0.5f);
    EXPECT_FALSE(linesObject.style->visible);
    EXPECT_FLOAT_EQ(linesObject.lifetime, 0.5f);
    // The countdown also runs for the hidden, empty line field: 0.5 - 0.5 leaves exactly 0.
    debugger.Update(0.5f);
    EXPECT_FLOAT_EQ(linesObject.lifetime, 0.0f);

    // A message asks for no frame of its own.
    const int redraws = link.redraws;
    debugger.LogMessage("step 3", 4.0f);
    EXPECT_EQ(state.message, "step 3");
    EXPECT_FLOAT_EQ(state.messageLifetime, 4.0f);
    EXPECT_EQ(link.redraws, redraws);
}

TEST_F(DebuggerTest, UpdateHidesWhatRanOutAndAsksForAFrame)
{
    Debugger debugger("Debugger");
    debugger.DrawSphere(geom::TSphere<3, float>{{0.0f, 0.0f, 0.0f}, 1.0f}, zolt::Color3f(1, 1, 1), 0.5f);
    // DrawSphere has already asked for a frame. Resetting the count leaves only the requests that
    // come from Update.
    link.redraws = 0;
    debugger.Update(0.5f);
    EXPECT_TRUE(Shape(debugger, DebuggerState::SPHERE).visible);
    EXPECT_EQ(link.redraws, 0);
    // The lifetime of 0.5 was used up by the first step, yet the sphere is still visible after the
    // second. Only the third call hides it, and that call asks for the frame that removes it from
    // the picture.
    debugger.Update(0.5f);
    EXPECT_TRUE(Shape(debugger, DebuggerState::SPHERE).visible);
    debugger.Update(0.5f);
    EXPECT_FALSE(Shape(debugger, DebuggerState::SPHERE).visible);
    EXPECT_EQ(link.redraws, 1);
}

// The framework's window with one view, a skeleton posed by its action and debug shapes.
class DebuggerWindowTest : public ::testing::Test {
protected:
    // The size goes both into the look file and into each capture, so the two cannot drift apart.
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 240;

    using Pixel = testing::WindowPixel;

    // Only sets the directories and leaves starting to Start(), because a test may first have to
    // write stored gadget states into the directory or check the behaviour before initialisation.
    void SetUp() override
    {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
    }
    void TearDown() override { Terminate(); }

    // One view over the whole window (or two side by side), no axes, no sidebar, the named resources
    // shown permanently in every view.
    bool Start(const std::vector<std::string>& permanent, int views = 1)
    {
        std::string units;
        for (const std::string& id : permanent) {
            // The separator goes in front of every entry but the first; an empty list leaves
            // "units" an empty array.
            units += std::string(units.empty() ? "" : ", ") + "{\"id\": \"" + id + "\", \"permanent\": true}";
        }
        // This tail closes both the units array and the view's object, so each view placed below
        // must end with it exactly once.
        const std::string rest = "\"axes\": false, \"sidebar-enabled\": false, \"units\": [" + units + "]}";
        // Any count other than 1 gives the two half-width views.
        const std::string placed = views == 1 ? "{\"position\": \"0,0;0,0\", \"size\": \"1,0;1,0\", " + rest
                                              : "{\"position\": \"0,0;0,0\", \"size\": \"0.5,0;1,0\", " + rest +
                                                    ", {\"position\": \"0.5,0;0,0\", \"size\": \"0.5,0;1,0\", " + rest;
        const std::string path = state.Path() + "look.json";
        // The stream is a temporary, destroyed at the end of this statement. The file is therefore
        // flushed and closed before Initialize reads it.
        std::ofstream(path) << "{\"nevo\": {\"version\": \"1.0\", \"width\": " << WIDTH << ", \"height\": " << HEIGHT
                            << ", \"views\": [" << placed << "]}}";
        return Initialize(path);
    }

    // Window pixel (top-left origin) of a world point in a view.
    static glm::ivec2 PixelOf(const glm::vec3& point, unsigned char view = 0)
    {
        const auto scene = Engine::GetInstance()->GetViewControl()->GetViewarea(view)->GetScene();
        const draw::ProjectionParams params = scene->GetProjectionParams();
        const glm::vec4 clip = params.projectionMatrix.mat * params.viewMatrix.mat * glm::vec4(point, 1.0f);
        // The division by w is only meaningful for points in front of the camera. NDC y grows
        // upwards and window y downwards, hence the 1 - y below. In a 320 x 240 viewport at the
        // origin, NDC (0.5, 0.5) becomes pixel (240, 60).
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        return {static_cast<int>(params.viewportX0 + (ndc.x + 1.0f) * 0.5f * params.viewportWidth),
                static_cast<int>(params.viewportY0 + (1.0f - ndc.y) * 0.5f * params.viewportHeight)};
    }

    static bool IsMagenta(const Pixel& p) { return p.r > 200 && p.g < 80 && p.b > 200; }
    static bool IsMessageGreen(const Pixel& p) { return p.g > 150 && p.r < 150 && p.b < 100; }
    // Anything but the background (3D3D3D).
    static bool IsDrawn(const Pixel& p)
    {
        // The differences are summed over the three channels, so a slight deviation still counts
        // as background: a pixel 10 off in each channel gives 30 and is not drawn.
        return std::abs(p.r - 0x3D) + std::abs(p.g - 0x3D) + std::abs(p.b - 0x3D) > 30;
    }
    static int DrawnAround(const testing::WindowCapture& image, glm::ivec2 at)
    {
        // The upper bounds are exclusive, so this is a 7 x 7 square centred on the pixel and the
        // result is at most 49.
        return image.Count(at.x - 3, at.y - 3, at.x + 4, at.y + 4, IsDrawn);
    }

    // Shapes run out by the frame times, which the test steps.
    testing::SteppedClock clock;
    test::Recorders recorders;
    test::FreshDirectory state;
};

TEST_F(DebuggerWindowTest, DebugReachesTheBuiltInDebuggerOnlyWhileItIsRegistered)
{
    EXPECT_THROW(Debug(), std::runtime_error);
    const std::string refusal = "Can not return nevo::Debugger. Have you initialized NEVO?";
    EXPECT_TRUE(recorders.log->Has(ulog::Type::Critical, refusal, "nevo::Debug"));

    ASSERT_TRUE(Start({}));
    ResourceRegistry* registry = Engine::GetInstance()->GetResourceRegistry();
    const ResourceId id = registry->GetGlobalResourceId(GlobalResource::Debugger);
    // Comparing addresses shows that Debug() hands out the registered object itself and not a
    // copy.
    EXPECT_EQ(&Debug(), registry->Get(id).get());
    EXPECT_EQ(registry->GetGlobalResourceLook(GlobalResource::Debugger).displayMode, ResourceLook::PERMANENT);

    RemoveAllResources();
    // Without this, the message logged by the first refusal would satisfy the last check.
    recorders.log->messages.clear();
    EXPECT_THROW(Debug(), std::runtime_error);
    EXPECT_TRUE(recorders.log->Has(ulog::Type::Critical, refusal, "nevo::Debug"));
}

TEST_F(DebuggerWindowTest, SphereAndActionPosedSkeletonShowUntilTheSphereRunsOut)
{
    // One bone up from the origin; the action holds the root at (-1, 0, 1) over its two seconds.
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("spine", glm::vec3(0.0f, 1.0f, 0.0f));
    zolt::SkeletonAction action;
    action.name = "aside";
    // Two equal keyframes hold the root still, so the expected position doesn't depend on how far
    // the action has played.
    action.root_position.AddKeyframe(0.0f, glm::vec3(-1.0f, 0.0f, 1.0f));
    action.root_position.AddKeyframe(2.0f, glm::vec3(-1.0f, 0.0f, 1.0f));
    // The view's skeleton gadget plays the action ("Action Auto") from its stored state.
    testing::SkeletonState stored;
    stored.posingOption = 2;
    // Has to be written before the view's gadget loads its state. The digit in the file name is
    // the view's index.
    test::WriteFileBytes(state.Path() + "SkeletonResourceState0.bin", stored.Bytes());

    // The look names the resource before it exists; the name given to AddSkeleton must match the
    // part after the colon.
    ASSERT_TRUE(Start({"SkeletonResource:walker"}));
    modules::AddSkeleton("walker", skeleton, action);
    Debug().DrawSphere(geom::TSphere<3, float>{{0.8f, 0.0f, -0.8f}, 0.4f}, zolt::Color3f(1.0f, 0.0f, 1.0f), 0.2f);
    Debug().LogMessage("debugging", 10.0f);
    Update();
    Update();
    const testing::WindowCapture shown = testing::WindowCapture::Grab(WIDTH, HEIGHT);
    shown.SavePng("debugger_sphere_and_posed_skeleton.png");

    const glm::ivec2 sphere = PixelOf({0.8f, 0.0f, -0.8f});
    // Projects a point one radius (0.4) above the centre and measures the vertical distance in
    // pixels.
    const int radius = std::abs(PixelOf({0.8f, 0.4f, -0.8f}).y - sphere.y);
    ASSERT_GT(radius, 5);
    // Seen from nearby, the outline lies a little outside the projected radius.
    const int reach = radius * 3 / 2;
    // The upper bounds are exclusive, hence the + 1. A radius of 20 would give a reach of 30 and a
    // square 61 pixels wide.
    const int magenta =
        shown.Count(sphere.x - reach, sphere.y - reach, sphere.x + reach + 1, sphere.y + reach + 1, IsMagenta);
    EXPECT_GT(magenta, 2 * radius) << "the sphere's wires around " << sphere.x << ", " << sphere.y;
    // Equal counts for the square and the whole window mean that nothing magenta lies outside it.
    // The same count serves as the reference for the next capture.
    EXPECT_EQ(shown.Count(0, 0, WIDTH, HEIGHT, IsMagenta), magenta) << "nothing magenta elsewhere";

    // The bone's middle, (0, 0.5, 0) at rest, shifted by the action's root position (-1, 0, 1).
    const glm::ivec2 posed = PixelOf({-1.0f, 0.5f, 1.0f});
    const glm::ivec2 rest = PixelOf({0.0f, 0.5f, 0.0f});
    EXPECT_GT(DrawnAround(shown, posed), 10) << "the bone where the action puts it";
    EXPECT_EQ(DrawnAround(shown, rest), 0) << "nothing left at the rest pose";

    EXPECT_GT(shown.Count(15, HEIGHT - 45, 120, HEIGHT - 10, IsMessageGreen), 10) << "the message, bottom left";

    // Within its 0.2 seconds the sphere stays.
    clock.Step(0.15);
    Update();
    Update();
    const testing::WindowCapture within = testing::WindowCapture::Grab(WIDTH, HEIGHT);
    EXPECT_EQ(within.Count(0, 0, WIDTH, HEIGHT, IsMagenta), magenta);

    // Past them the sphere goes at the next update, and that frame is drawn without it.
    clock.Step(0.1);
    // The clock has now advanced 0.15 + 0.1 = 0.25 seconds, past the sphere's 0.2 but far short of
    // the message's 10.
    Update();
    Update();
    const testing::WindowCapture expired = testing::WindowCapture::Grab(WIDTH, HEIGHT);
    expired.SavePng("debugger_sphere_expired.png");
    EXPECT_EQ(expired.Count(0, 0, WIDTH, HEIGHT, IsMagenta), 0);
    EXPECT_GT(DrawnAround(expired, posed), 10) << "the skeleton stays";
    EXPECT_GT(expired.Count(15, HEIGHT - 45, 120, HEIGHT - 10, IsMessageGreen), 10) << "the message stays";
}

TEST_F(DebuggerWindowTest, OnlyTheViewInRealtimeFollowsTheHostsPose)
{
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("spine", glm::vec3(0.0f, 1.0f, 0.0f));
    // View 0 shows the host's pose ("Realtime"), view 1 the rest pose.
    testing::SkeletonState realtime;
    realtime.posingOption = 3;
    test::WriteFileBytes(state.Path() + "SkeletonResourceState0.bin", realtime.Bytes());
    // A default state is written out for view 1, so the two views differ only in their posing
    // option.
    test::WriteFileBytes(state.Path() + "SkeletonResourceState1.bin", testing::SkeletonState().Bytes());

    ASSERT_TRUE(Start({"SkeletonResource:walker"}, 2));
    const auto resource = modules::AddSkeleton("walker", skeleton);
    zolt::SkeletonPose moved = resource->GetPose();
    // Down by 0.8, within the narrow view: the moved bone and the resting one do not overlap at their middles.
    moved.root_transform.SetPosition(glm::vec3(0.0f, -0.8f, 0.0f));
    // The bone now spans y from -0.8 to 0.2 with its middle at -0.3, while at rest it spans 0 to 1
    // with its middle at 0.5. Neither middle lies on the other bone, so each view can be probed at
    // both places.
    resource->SetPose(moved);
    Update();
    Update();
    const testing::WindowCapture frame = testing::WindowCapture::Grab(WIDTH, HEIGHT);
    frame.SavePng("skeleton_realtime_and_rest.png");

    EXPECT_GT(DrawnAround(frame, PixelOf({0.0f, -0.3f, 0.0f}, 0)), 10) << "view 0 follows the host";
    EXPECT_EQ(DrawnAround(frame, PixelOf({0.0f, 0.5f, 0.0f}, 0)), 0);
    EXPECT_GT(DrawnAround(frame, PixelOf({0.0f, 0.5f, 0.0f}, 1)), 10) << "view 1 keeps the rest pose";
    // Each view is checked for the pose it must show and for the absence of the other, so a pose
    // leaking between the views would fail.
    EXPECT_EQ(DrawnAround(frame, PixelOf({0.0f, -0.3f, 0.0f}, 1)), 0);
}

}  // namespace
}  // namespace nevo
