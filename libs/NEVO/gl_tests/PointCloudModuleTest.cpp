// The point-cloud module in a running framework: what the resource copies out of a cloud, the panel its
// gadget generates, the state file a GUI change writes and a new gadget reads, and what the view shows.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tests/FramedPoints.h"
#include "../tests/NevoTestSupport.h"
#include "NEVO/Camera.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/internal/PendingSaves.h"
#include "NEVO/modules/PointCloudGadget.h"
#include "NEVO/modules/PointCloudResource.h"
#include "NEVO_DRAW/src/PointCloudRenderer.h"
#include "NEVO_DRAW/src/PointCloudStyle.h"
#include "NEVO_DRAW/src/Scene.h"
#include "StartedFrameworkTest.h"
#include "ZOLT/src/PointCloud.h"

namespace nevo::modules {
namespace {

// The gadget with its style and colouring choice open to the test.
class ProbedPointCloudGadget : public PointCloudGadget {
public:
    using PointCloudGadget::GetColoring;
    using PointCloudGadget::GetStyle;
    using PointCloudGadget::PointCloudGadget;
};

// A point-cloud resource whose gadgets are probed; its id and state file are the plain resource's.
class ProbedPointCloudResource : public PointCloudResource {
public:
    using PointCloudResource::PointCloudResource;
    // Show casts the created gadget to the probed type, so a resource that is to be used with Show
    // has to hand out this type here.
    std::shared_ptr<Gadget> CreateGadget() override { return std::make_shared<ProbedPointCloudGadget>(this); }
};

// Switches for the optional channels of MakeCloud; positions are there regardless. The constants
// and case tables below fill this by position, so the order of the fields matters: {true, false,
// false, true, false} is a cloud with normals and intensities only. A field inserted in the middle
// would silently change what those tables mean.
struct CloudParts {
    bool normals = false;
    bool colors = false;
    bool tint = false;
    bool intensities = false;
    bool space = false;
};

// count x count points on the plane z = 0 around the origin, 0.1 apart; intensities rise from left to
// right from 5 to 10, colours are red, the "tint" channel green.
zolt::PointCloud MakeCloud(const CloudParts& parts, std::uint32_t count = 9)
{
    zolt::PointCloud cloud;
    cloud.Resize(count * count);
    glm::vec3* positions = cloud.GetPositions();
    for (std::uint32_t y = 0; y < count; ++y) {
        for (std::uint32_t x = 0; x < count; ++x) {
            // Half the side of the grid, which centres it on the origin: 9 points a side give 0.05
            // * 8 = 0.4, so x and y run from -0.4 to 0.4; 50 points a side reach 2.45.
            const float half = 0.05f * static_cast<float>(count - 1);
            positions[y * count + x] = glm::vec3(0.1f * x - half, 0.1f * y - half, 0.0f);
        }
    }
    if (parts.normals) {
        cloud.AddNormals();
        for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) cloud.GetNormals()[i] = glm::vec3(0, 0, 1);
    }
    if (parts.colors) {
        cloud.AddColors();
        for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) cloud.GetColors()[i] = zolt::Color3f(1, 0, 0);
    }
    if (parts.intensities) {
        cloud.AddIntensities();
        for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) {
            // i % count is the column, so all points of a column share a value: with 9 columns the
            // first gets 5, the middle one 7.5 and the last 10. The division by count - 1 needs a
            // count of at least 2 when intensities are asked for.
            cloud.GetIntensities()[i] = 5.0f + 5.0f * static_cast<float>(i % count) / static_cast<float>(count - 1);
        }
    }
    // A second colour channel, reached by name and type instead of through GetColors. Its green
    // differs from the red of the plain colours, so a test can tell which of the two a colouring
    // option delivers.
    if (parts.tint) {
        cloud.AddProperty("tint", zolt::DataType::Color3f);
        auto* tint = cloud.GetPropertyData<zolt::Color3f>("tint");
        for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) tint[i] = zolt::Color3f(0, 1, 0);
    }
    if (parts.space) cloud.SetSpace(utils::ZOLT_CAMERA_SPACE);
    return cloud;
}

std::string Text(const glm::ivec3& colour)
{
    return std::to_string(colour.r) + ", " + std::to_string(colour.g) + ", " + std::to_string(colour.b);
}

const CloudParts FULL{true, true, true, true, true};
const CloudParts POSITIONS_ONLY{};

// Fixture for the tests that need a look inside the gadget: Add registers a resource, Show creates
// its gadget by the resource's id, and StateFile is where the tests look for the saved choices or
// plant their own.
class PointCloudModuleTest : public test::StartedFrameworkTest {
protected:
    // The id is the same on each call. Tests that add several clouds in a loop therefore rely on
    // the newest resource answering for that id, and on the gadget shown next belonging to it.
    std::shared_ptr<PointCloudResource> Add(const CloudParts& parts, std::uint32_t count = 9)
    {
        auto resource = std::make_shared<ProbedPointCloudResource>("clouds/cloud", MakeCloud(parts, count));
        AddResource(resource);
        return resource;
    }

    // Gives null both when no gadget was created and when the gadget is not the probed type, so
    // callers assert the result before they use it. A resource made with AddPointCloud or as a
    // plain PointCloudResource is not meant for this helper.
    std::shared_ptr<ProbedPointCloudGadget> Show(const std::shared_ptr<PointCloudResource>& resource)
    {
        return std::dynamic_pointer_cast<ProbedPointCloudGadget>(Gadgets()->Create(resource->GetId()));
    }

    std::string StateFile() const { return StatePath("PointCloudResourceState0.bin"); }
};

TEST_F(PointCloudModuleTest, ResourceKeepsItsOwnCopyOfTheCloud)
{
    // 50 x 50 points make the 2500 that the counts below expect. The cloud is a temporary,
    // destroyed at the end of this statement.
    std::shared_ptr<PointCloudResource> resource = AddPointCloud("clouds/full", MakeCloud(FULL, 50));
    // The host's cloud is gone: the resource answers from its own copies.
    EXPECT_EQ(Engine::GetInstance()->GetResourceRegistry()->Get(ResourceId("clouds/full", "PointCloudResource")),
              resource);
    EXPECT_EQ(resource->GetPointCount(), 2500u);
    EXPECT_EQ(resource->GetRenderer()->GetPointCount(), 2500u);
    EXPECT_TRUE(resource->HasNormals());
    EXPECT_EQ(resource->GetSpaceId(), "ZOLT Camera");
    ASSERT_TRUE(resource->GetSpace().has_value());

    EXPECT_EQ(resource->GetColoringOptionNames(), (std::vector<std::string>{"colors", "tint"}));
    ASSERT_NE(resource->GetColoringOption(1), nullptr);
    EXPECT_EQ(*resource->GetColoringOption(1), std::vector<zolt::Color3f>(2500, zolt::Color3f(0, 1, 0)));
    // Options are numbered from 0, so with two colour channels 2 is the first index past the end;
    // it has to give null, not the last option. The float data below follows the same rule, with 1
    // as the first index past its single channel.
    EXPECT_EQ(resource->GetColoringOption(2), nullptr);

    EXPECT_EQ(resource->GetFDataOptionNames(), (std::vector<std::string>{"intensities"}));
    const PointCloudResource::DataRecord* record = resource->GetFDataOption(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->values.size(), 2500u);
    // The lower end expected is 0 although the smallest intensity in the cloud is 5: the range is
    // not simply the smallest to the largest value. The upper end is the largest value, 10, found
    // in the last column.
    EXPECT_EQ(record->min, 0.0f);
    EXPECT_EQ(record->max, 10.0f);
    EXPECT_EQ(resource->GetFDataOption(1), nullptr);

    // A symmetric grid around the origin, sampled at every second point of 2500.
    EXPECT_NEAR(glm::length(resource->GetCenterOfMass()), 0.0f, 0.05f);
    // Only a lower bound, to leave room for sampling. The grid reaches 2.45 from the centre along
    // both axes and the root-mean-square distance of its points is about 2.04, so a radius of 1 or
    // less would mean that a good part of the cloud was missed.
    EXPECT_GT(resource->GetApproxRadius(), 1.0f);
}

TEST_F(PointCloudModuleTest, ResourceOfAnEmptyCloudWithoutSpace)
{
    std::shared_ptr<PointCloudResource> resource = AddPointCloud("empty", zolt::PointCloud());
    EXPECT_EQ(resource->GetPointCount(), 0u);
    // A mean over no points would be 0 / 0. The centre and the radius have to be exact zeros here;
    // a NaN compares unequal to everything and would fail both checks.
    EXPECT_EQ(resource->GetCenterOfMass(), glm::vec3(0.0f));
    EXPECT_EQ(resource->GetApproxRadius(), 0.0f);
    EXPECT_FALSE(resource->HasNormals());
    EXPECT_FALSE(resource->IsColoringAvailable());
    EXPECT_FALSE(resource->HasFloatData());
    EXPECT_EQ(resource->GetSpaceId(), "N/A");
    EXPECT_FALSE(resource->GetSpace().has_value());
    // Its gadget builds a panel and draws nothing.
    auto gadget = Gadgets()->Create(resource->GetId());
    ASSERT_NE(gadget, nullptr);
    CEGUI::Window* panel = GeneratePanel(*gadget);
    EXPECT_EQ(test::RowTexts(panel).front(), "Point count: 0");
    // Nothing is checked after this frame; the step is there to run the drawing code with a point
    // count of zero.
    Update();
}

TEST_F(PointCloudModuleTest, PanelOfACloudWithOnlyPositions)
{
    // The size can be worked out by hand: four corners at squared distance 0.02, four edge points
    // at 0.01 and the centre at 0 add up to 0.12; divided by 9 that is 0.0133, its root 0.115, and
    // twice that 0.23. Without a space no unit follows the number, which leaves the trailing blank
    // in the expected text.
    auto gadget = Show(Add(POSITIONS_ONLY, 3));
    ASSERT_NE(gadget, nullptr);
    CEGUI::Window* panel = GeneratePanel(*gadget);
    // Nine points 0.1 apart: twice the root-mean-square distance from the centre is about 0.23.
    EXPECT_EQ(test::RowTexts(panel),
              (std::vector<std::string>{"Point count: 9", "Point space: N/A", "Approx size: 0.23 ", "", "Point size",
                                        "Back-face culling", "", "Color source", "", "Red", "Green", "Blue"}));
    // "Normals" is offered even though this cloud has none; only "Colors" and "Data Mapping"
    // depend on the channels present. The stored colour source counts along the full list:
    // Material 0, Normals 1, Colors 2, Data Mapping 3.
    EXPECT_EQ(test::DroplistItems(panel, "Color source"), (std::vector<std::string>{"Material", "Normals"}));
}

TEST_F(PointCloudModuleTest, PanelOfACloudWithEveryKindOfChannel)
{
    auto gadget = Show(Add(FULL));
    ASSERT_NE(gadget, nullptr);
    CEGUI::Window* panel = GeneratePanel(*gadget);
    // RowTexts also lists rows that are hidden at the moment: "Length" is expected among these
    // rows, yet further down it is absent from ShownRowTexts until the normals are displayed. Use
    // ShownRowTexts for checks of visibility.
    const std::vector<std::string> rows = test::RowTexts(panel);
    EXPECT_EQ(rows[1], "Point space: ZOLT Camera");
    // Checks that the text ends in the unit: the last " m" must start two characters before the
    // end.
    EXPECT_EQ(rows[2].rfind(" m"), rows[2].size() - 2) << rows[2];
    EXPECT_EQ(test::DroplistItems(panel, "Color source"),
              (std::vector<std::string>{"Material", "Normals", "Colors", "Data Mapping"}));
    EXPECT_EQ(test::DroplistItems(panel, "Coloring Option"), (std::vector<std::string>{"colors", "tint"}));
    EXPECT_EQ(test::DroplistItems(panel, "Data"), (std::vector<std::string>{"intensities"}));
    for (const char* row : {"Use lighting", "Color map", "Correction", "Display normals", "Length"}) {
        EXPECT_NE(std::find(rows.begin(), rows.end(), row), rows.end()) << row;
    }

    // Each colour source shows its own rows only.
    struct Case {
        const char* item;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    const Case cases[] = {
        {"Material", {"Red"}, {"Coloring Option", "Data", "Correction"}},
        {"Normals", {}, {"Red", "Coloring Option", "Data"}},
        {"Colors", {"Coloring Option"}, {"Red", "Data", "Color map"}},
        {"Data Mapping", {"Data", "Color map", "Correction"}, {"Red", "Coloring Option"}},
    };
    // All cases run on the same panel, one after the other, so each choice must also hide the rows
    // that the previous one brought up. "Normals" has no rows of its own to show and is there for
    // what it hides.
    for (const Case& c : cases) {
        ASSERT_TRUE(test::ChooseDroplistItem(panel, "Color source", c.item));
        const std::vector<std::string> shown = test::ShownRowTexts(panel);
        for (const auto& row : c.shown) EXPECT_NE(std::find(shown.begin(), shown.end(), row), shown.end()) << c.item;
        for (const auto& row : c.hidden) EXPECT_EQ(std::find(shown.begin(), shown.end(), row), shown.end()) << c.item;
    }
    // The normals' length shows only while they are displayed.
    const std::vector<std::string> before = test::ShownRowTexts(panel);
    EXPECT_EQ(std::find(before.begin(), before.end(), "Length"), before.end());
    ASSERT_TRUE(test::SetCheckbox(panel, "Display normals", true));
    const std::vector<std::string> after = test::ShownRowTexts(panel);
    EXPECT_NE(std::find(after.begin(), after.end(), "Length"), after.end());
    // The checkbox must reach the style that is drawn, not just the visibility of the panel's
    // rows.
    EXPECT_TRUE(gadget->GetStyle()->showNormals);
}

TEST_F(PointCloudModuleTest, NewGadgetStartsWithTheModulesDefaults)
{
    auto gadget = Show(Add(FULL));
    ASSERT_NE(gadget, nullptr);
    const draw::PointCloudStyle& style = *gadget->GetStyle();
    EXPECT_EQ(style.points.pointSize, 1.0f);
    EXPECT_FALSE(style.points.material.useLighting);
    EXPECT_EQ(style.normals.length, 0.005f);
    EXPECT_EQ(style.normals.color.r, 0.0f);
    EXPECT_NEAR(style.normals.color.g, 245.0f / 255.0f, 1e-6f);
    EXPECT_NEAR(style.normals.color.b, 1.0f, 1e-6f);
    EXPECT_FALSE(style.showNormals);
    EXPECT_EQ(gadget->GetColoring().colorMap, 5);
    EXPECT_EQ(gadget->GetColoring().correction, 1.0f);

    // A cloud that brings colours shows them ("Colors", per-point colours in the style); one without
    // shows the material.
    struct Case {
        CloudParts parts;
        std::int32_t colorSource;
        // The style numbers its colour sources differently from the gadget. Material is 0 in both,
        // but the gadget's Normals (1) becomes 4 in the style, while Colors (2) and Data Mapping
        // (3) both become 3, as either ends in one colour per point. Keep the two columns apart
        // when adding a case.
        std::uint32_t styleColorSource;
    };
    // The middle case has normals and intensities but no colours: float data alone does not make a
    // new gadget start with Data Mapping, it stays with the material.
    const Case cases[] = {{FULL, 2, 3}, {CloudParts{true, false, false, true, false}, 0, 0}, {POSITIONS_ONLY, 0, 0}};
    for (const Case& c : cases) {
        auto shown = Show(Add(c.parts));
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->GetColoring().colorSource, c.colorSource) << c.parts.colors;
        EXPECT_EQ(shown->GetStyle()->points.colorSource, c.styleColorSource) << c.parts.colors;
    }
    // Without a state file nothing is written until the user changes something.
    EXPECT_FALSE(std::filesystem::exists(StateFile()));
}

TEST_F(PointCloudModuleTest, ColourSourceChangeWritesTheStateThatTheNextGadgetRestores)
{
    auto resource = Add(FULL);
    auto gadget = Show(resource);
    ASSERT_NE(gadget, nullptr);
    CEGUI::Window* panel = GeneratePanel(*gadget);
    // A full cloud starts with "Colors", so the "Color map" row is still hidden when this choice
    // is made; it has to count all the same. Rainbow is entry 0 and the default is 5, and the
    // source goes from 2 to 3, so neither value restored later can be mistaken for a default.
    ASSERT_TRUE(test::ChooseDroplistItem(panel, "Color map", "Rainbow"));
    ASSERT_TRUE(test::ChooseDroplistItem(panel, "Color source", "Data Mapping"));
    EXPECT_EQ(gadget->GetStyle()->points.colorSource, 3u);
    // The changes are written once they rest; the gesture ends here.
    internal::SaveAllPending();

    // Base version, the style, version 0 and the five fields.
    const std::string bytes = test::ReadFileBytes(StateFile());
    ASSERT_EQ(bytes.size(), 131u);
    // In order: the version, colour source 3, colouring option 0, data option 0, correction 1.0
    // and colour map 0. Six values of 4 bytes make 24, which is why the fields start at 131 - 24 =
    // 107; the 103 bytes between them and the base version are the style. A change to the style's
    // stored form moves both numbers.
    const std::string fields = testing::Bytes()
                                   .Add(std::uint32_t{0})
                                   .Add(std::int32_t{3})
                                   .Add(std::int32_t{0})
                                   .Add(std::int32_t{0})
                                   .Add(1.0f)
                                   .Add(std::int32_t{0})
                                   .str();
    EXPECT_EQ(bytes.substr(0, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(107), fields);

    // The next start of the view makes a new gadget, which reads the file.
    Gadgets()->Remove(resource->GetId());
    auto restored = Show(resource);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetColoring().colorSource, 3);
    EXPECT_EQ(restored->GetColoring().colorMap, 0);
    EXPECT_EQ(restored->GetStyle()->points.colorSource, 3u);
    CEGUI::Window* restoredPanel = GeneratePanel(*restored);
    const std::vector<std::string> shown = test::ShownRowTexts(restoredPanel);
    // "Correction" is shown only under Data Mapping. Nothing was chosen on this panel, so its
    // presence proves that the restored source also sets which rows are visible at the start.
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Correction"), shown.end());
}

TEST_F(PointCloudModuleTest, StoredChoicesAreRepairedForTheResourceAtHand)
{
    struct Case {
        const char* name;
        CloudParts parts;
        std::int32_t source, coloring, data;
        bool lighting, normalsShown;
        std::int32_t expectedSource, expectedColoring, expectedData;
        std::uint32_t styleSource;
        bool expectedLighting, expectedNormalsShown;
    };
    // A source whose channels are missing falls back to Material, 0. An option past the end goes
    // to 0 and is not clamped to the last one: 5 with two colour channels gives 0, not 1, while
    // the source itself stays. Lighting and displayed normals survive only if the cloud has
    // normals, so the first case loses both and the third keeps them.
    const Case cases[] = {
        {"colours without channels", POSITIONS_ONLY, 2, 1, 0, true, true, 0, 0, 0, 0, false, false},
        {"data without channels", POSITIONS_ONLY, 3, 0, 1, false, false, 0, 0, 0, 0, false, false},
        {"colouring option past the two channels", FULL, 2, 5, 0, true, true, 2, 0, 0, 3, true, true},
        {"data option past the one channel", FULL, 3, 0, 4, true, false, 3, 0, 0, 3, true, false},
        {"normals as colours", FULL, 1, 0, 0, true, false, 1, 0, 0, 4, true, false},
    };
    for (const Case& c : cases) {
        draw::PointCloudStyle style;
        style.points.material.useLighting = c.lighting;
        style.showNormals = c.normalsShown;
        // Builds the state file by hand in the layout the gadget writes: base version, style, the
        // gadget's version, then source, colouring option, data option, correction and colour map.
        // The order must match the gadget's reading, since nothing in the file names its fields.
        std::ostringstream file;
        testing::Bytes base;
        base.Add(std::uint32_t{0});
        file << base.str();
        style.WriteToStream(file);
        file << testing::Bytes()
                    .Add(std::uint32_t{0})
                    .Add(c.source)
                    .Add(c.coloring)
                    .Add(c.data)
                    .Add(1.0f)
                    .Add(std::int32_t{1})
                    .str();
        // Written before Show, because a gadget takes over the stored state when it is created;
        // each case overwrites the file of the one before.
        test::WriteFileBytes(StateFile(), file.str());

        auto resource = Add(c.parts);
        auto gadget = Show(resource);
        ASSERT_NE(gadget, nullptr) << c.name;
        EXPECT_EQ(gadget->GetColoring().colorSource, c.expectedSource) << c.name;
        EXPECT_EQ(gadget->GetColoring().coloringOption, c.expectedColoring) << c.name;
        EXPECT_EQ(gadget->GetColoring().dataOption, c.expectedData) << c.name;
        EXPECT_EQ(gadget->GetStyle()->points.colorSource, c.styleSource) << c.name;
        EXPECT_EQ(gadget->GetStyle()->points.material.useLighting, c.expectedLighting) << c.name;
        EXPECT_EQ(gadget->GetStyle()->showNormals, c.expectedNormalsShown) << c.name;
        // Each case uses the same resource id, so this gadget must go before the next case can get
        // one that reads its own file.
        Gadgets()->Remove(resource->GetId());
    }
}

// The focus shows every finite point of the cloud inside the view, between its clipping planes and
// filling a fair share of it, seen from outside: also a cloud with broken points, a tiny one and one far
// from the origin.
TEST_F(PointCloudModuleTest, FocusFramesTheWholeCloudFromOutside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float scale;
        glm::vec3 offset;
        bool broken;
    };
    // The scale is applied before the offset. The grid is 0.8 wide, so 1.25e-5 makes it 1e-5 wide
    // and 12.5 makes it 10 wide. At 1e5 neighbouring floats are about 0.008 apart, still fine
    // enough for points that lie 1.25 apart.
    const Case cases[] = {
        {"a 0.8 wide grid", 1.0f, {0, 0, 0}, false},
        {"the grid with a NaN and an infinite point", 1.0f, {0.5f, 0, 0}, true},
        {"a grid 1e-5 wide", 1.25e-5f, {0, 0, 0}, false},
        {"a 10 wide grid at 1e5", 12.5f, {1e5f, 1e5f, 1e5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zolt::PointCloud cloud = MakeCloud(FULL, 9);
        glm::vec3* positions = cloud.GetPositions();
        for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) positions[i] = positions[i] * c.scale + c.offset;
        // Copied before any point is broken, so that the indices of the two lists still agree when
        // the broken ones are taken out.
        std::vector<glm::vec3> finite(positions, positions + cloud.GetSize());
        if (c.broken) {
            // Only one coordinate is NaN here, and that must already rule out the whole point.
            // Index 4 is the middle of the first row and 40 (4 * 9 + 4) the centre of the grid, so
            // the extent of the remaining points stays the same.
            positions[4].y = nan;
            positions[40] = glm::vec3(0.0f, -inf, inf);
            // The higher index goes first; erasing 4 before it would move the point at 40 down to
            // 39 and remove the wrong one.
            finite.erase(finite.begin() + 40);
            finite.erase(finite.begin() + 4);
        }
        auto resource = std::make_shared<PointCloudResource>(std::string("clouds/") + c.what, cloud);
        AddResource(resource);
        ASSERT_NE(Gadgets()->Create(resource->GetId()), nullptr);
        ASSERT_TRUE(Gadgets()->FocusCamera(resource->GetId()));

        // Uses the camera as FocusCamera left it, and the test's own list of finite points instead
        // of anything the resource computed, so an error in the resource's centre or radius cannot
        // hide itself.
        const nevo::testing::ProjectedPoints seen =
            nevo::testing::ProjectPoints(*View()->GetScene(), *View()->GetCamera(), finite);
        EXPECT_TRUE(seen.inside);
        EXPECT_TRUE(seen.betweenPlanes);
        EXPECT_GT(seen.fill, 0.4f) << "too small in the view";
        EXPECT_TRUE(std::isfinite(resource->GetApproxRadius()));
        Gadgets()->Remove(resource->GetId());
    }
}

// The view looks straight at the grid; big points make it a solid square in the middle of the view.
TEST_F(PointCloudModuleTest, DataMappingShowsTheColourMapInsteadOfTheMaterial)
{
    auto resource = Add(FULL, 20);
    auto gadget = Show(resource);
    ASSERT_NE(gadget, nullptr);
    Camera::Pose pose;
    pose.position = {0, 0, 6};
    pose.up = {0, 1, 0};
    View()->GetCamera()->SetPose(pose);
    CEGUI::Window* panel = GeneratePanel(*gadget);
    // At the default size of 1 the background would show between the points, and a single sampled
    // pixel could miss the cloud.
    ASSERT_TRUE(test::SetSpinnerValue(panel, "Point size", 20.0));
    // Chosen explicitly, because a cloud with colours starts with "Colors" and would be drawn red
    // in the first frame.
    ASSERT_TRUE(test::ChooseDroplistItem(panel, "Color source", "Material"));

    const daxo::testing::WindowFrame material = Draw("point_cloud_material.png");
    ASSERT_TRUE(test::ChooseDroplistItem(panel, "Color map", "Rainbow"));
    ASSERT_TRUE(test::ChooseDroplistItem(panel, "Color source", "Data Mapping"));
    const daxo::testing::WindowFrame mapped = Draw("point_cloud_data_mapping.png");

    // The material's grey covers the square in the middle of the view; the rainbow map gives its left
    // and right parts different hues, neither of them grey.
    const glm::ivec3 grey(179, 179, 179);
    // Both samples lie in the same pixel row. The intensities rise from left to right only, so it
    // is the horizontal distance that makes the mapped colours differ.
    const glm::ivec2 left(120, 240), right(270, 240);
    // Compares channel by channel: one channel beyond the tolerance is enough to make two colours
    // differ. The match with grey is tight at 6, while the checks for a difference use 40, so that
    // slight shading cannot pass for another hue.
    const auto near = [](const glm::ivec3& a, const glm::ivec3& b, int tolerance) {
        return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::ivec3(tolerance)));
    };
    EXPECT_TRUE(near(Colour(material, left.x, left.y), grey, 6)) << Text(Colour(material, left.x, left.y));
    EXPECT_TRUE(near(Colour(material, right.x, right.y), grey, 6)) << Text(Colour(material, right.x, right.y));
    EXPECT_FALSE(near(Colour(mapped, left.x, left.y), grey, 40)) << Text(Colour(mapped, left.x, left.y));
    EXPECT_FALSE(near(Colour(mapped, right.x, right.y), grey, 40)) << Text(Colour(mapped, right.x, right.y));
    // Without this check a map that paints the whole cloud in one colour other than grey would
    // pass.
    EXPECT_FALSE(near(Colour(mapped, left.x, left.y), Colour(mapped, right.x, right.y), 40));
    // The window's size is a round trip to the X server: asked once, not per pixel.
    const glm::ivec2 size(FrameSize());
    int changed = 0;
    for (int y = 0; y < size.y; ++y) {
        for (int x = 0; x < size.x; ++x) {
            changed += material.At(x, y) != mapped.At(x, y) ? 1 : 0;
        }
    }
    // The two sampled pixels say little about the rest of the square; this lower bound asks for a
    // change over an area of the window.
    EXPECT_GT(changed, 2000);
}

}  // namespace
}  // namespace nevo::modules
