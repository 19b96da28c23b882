// The geometry gadget without a window: its state file byte for byte, how reading stops at the first item
// it refuses, and its settings panel on the toolkit's null renderer (rows shown per render mode, the
// matcap selector over the asset directory, what a change stores).

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GeometryPanelTestSupport.h"
#include "NEVO/Engine.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/Resource.h"
#include "NEVO/internal/PendingSaves.h"
#include "NEVO/modules/GeometryGadget.h"
#include "NevoTestSupport.h"
#include "Recorders.h"

namespace nevo::modules {
namespace {

using nevo::testing::Bytes;

class GeometryStandIn : public Resource {
public:
    GeometryStandIn() : Resource("shapes/cube", "GeometryResource") {}
    // No renderer: without a view nothing is added to a scene.
    std::shared_ptr<Gadget> CreateGadget() override { return std::make_shared<GeometryGadget>(this, nullptr); }
};

class ProbedGeometryGadget : public GeometryGadget {
public:
    explicit ProbedGeometryGadget(const Resource* resource) : GeometryGadget(resource, nullptr) {}
    using GeometryGadget::GetStyle;
};

// A style whose every streamed field differs from the default, so a field out of place shows.
void MakeDistinct(draw::GeometryStyle& style)
{
    style.visible = false;
    style.transform.SetPosition(glm::vec3(1.0f, 2.0f, 3.0f));
    style.surfaceMaterial.color = zolt::Color3f(0.1f, 0.2f, 0.3f);
    style.surfaceMaterial.specular = 0.25f;
    style.surfaceMaterial.shininess = 12.0f;
    style.surfaceMaterial.metallic = true;
    style.surfaceMaterial.useLighting = false;
    style.cullBackFacing = true;
    style.pointSize = 7.0f;
    style.colorSource = 5;
    style.showNormals = true;
    style.normalsLength = 0.75f;
    style.normalsColor = zolt::Color3f(0.4f, 0.5f, 0.6f);
    style.normalSource = draw::FacesStyle::PointNormals;
    style.wireColor = zolt::Color3f(0.7f, 0.8f, 0.9f);
    style.wireThickness = 3.5f;
    style.renderMode = draw::GeometryStyle::SolidAndWires;
    style.useMatcap = true;
}

// The style's stream as documented: the base level, version 2, then the fields in stream order.
std::string StyleLevel(const draw::GeometryStyle& style)
{
    std::ostringstream base;
    draw::Style(style).WriteToStream(base);
    Bytes bytes;
    bytes.Add(std::uint32_t{2})
        .Add(style.surfaceMaterial)
        .Byte(style.cullBackFacing)
        .Add(style.pointSize)
        .Add(style.colorSource)
        .Byte(style.showNormals)
        .Add(style.normalsLength)
        .Add(style.normalsColor)
        .Add(style.normalSource)
        .Add(style.wireColor)
        .Add(style.wireThickness)
        .Add(style.renderMode)
        .Byte(style.useMatcap);
    return base.str() + bytes.str();
}

// Base version 0, the style, version 1, the matcap index.
std::string StateFile(const draw::GeometryStyle& style, std::int32_t matcapIndex, std::uint32_t baseVersion = 0,
                      std::uint32_t ownVersion = 1)
{
    return Bytes().Add(baseVersion).str() + StyleLevel(style) + Bytes().Add(ownVersion).Add(matcapIndex).str();
}

class GeometryGadgetTest : public ::testing::Test {
protected:
    // The engine first: it installs its own link, which the recording link then replaces.
    Engine& engine = Engine::CreateInstance();
    testing::RecordingEngineLink link;
    test::Recorders recorders;
    GeometryStandIn resource;

    std::string StatePath() const { return link.Path("GeometryResourceState0.bin"); }
};

TEST_F(GeometryGadgetTest, SavesTheDocumentedHundredAndFortyBytes)
{
    ProbedGeometryGadget gadget(&resource);
    gadget.Initialize();
    MakeDistinct(*gadget.GetStyle());

    ASSERT_TRUE(gadget.SaveState());
    const std::string bytes = test::ReadFileBytes(StatePath());
    EXPECT_EQ(bytes.size(), 140u);
    // No panel was built: the stored index is the one the gadget holds.
    EXPECT_EQ(bytes, StateFile(*gadget.GetStyle(), 5));
}

TEST_F(GeometryGadgetTest, LoadingStopsAtTheFirstRefusedLevel)
{
    draw::GeometryStyle stored;
    MakeDistinct(stored);
    std::string otherStyleVersion = StateFile(stored, 2);
    otherStyleVersion[4 + 45] = 3;  // the style's version word, after the base level of 45 bytes
    struct Case {
        const char* what;
        std::string bytes;
        bool styleRead;
        std::int32_t matcapIndex;
    };
    const Case cases[] = {
        {"current file", StateFile(stored, 2), true, 2},
        {"first word 1 refuses the whole file, index included", StateFile(stored, 2, 1), false, 5},
        {"own level of another version keeps the default index 5", StateFile(stored, 2, 0, 2), true, 5},
        {"file ending before the index applies none of it", StateFile(stored, 2).substr(0, 136), false, 5},
        {"style of another version keeps the default style and index 5", otherStyleVersion, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(StatePath(), c.bytes);
        ProbedGeometryGadget gadget(&resource);
        gadget.Initialize();
        const draw::GeometryStyle& style = *gadget.GetStyle();
        EXPECT_EQ(style.pointSize, c.styleRead ? stored.pointSize : 10.0f);
        EXPECT_EQ(style.renderMode, c.styleRead ? stored.renderMode : draw::GeometryStyle::Solid);
        EXPECT_EQ(style.wireColor.b, c.styleRead ? stored.wireColor.b : 0.0f);
        // The index is what the next save stores.
        ASSERT_TRUE(gadget.SaveState());
        const std::string saved = test::ReadFileBytes(StatePath());
        EXPECT_EQ(saved.substr(136), Bytes().Add(c.matcapIndex).str());
    }
}

TEST_F(GeometryGadgetTest, FocusingLeavesTheCameraAlone)
{
    auto gadget = resource.CreateGadget();
    glm::vec3 target(7.0f);
    glm::vec3 eye(8.0f);
    EXPECT_FALSE(gadget->FocusCamera(target, eye));
    EXPECT_EQ(target, glm::vec3(7.0f));
    EXPECT_EQ(eye, glm::vec3(8.0f));
}

// The panel with an asset directory of its own for the matcaps.
class GeometryGadgetGuiTest : public testing::GadgetPanelTest {
protected:
    std::int32_t StoredMatcapIndex() const
    {
        const std::string bytes = test::ReadFileBytes(link.Path("GeometryResourceState0.bin"));
        std::int32_t index = 0;
        if (bytes.size() != 140) return -100;
        std::memcpy(&index, bytes.data() + 136, 4);
        return index;
    }

    GeometryStandIn resource;
};

const std::vector<std::string> MATERIAL_ROWS = {"Red",     "Green",    "Blue",     "Use lighting",
                                                "Metallic", "Specular", "Shininess"};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

TEST_F(GeometryGadgetGuiTest, RowsFollowTheRenderModeMatcapAndNormalsSwitches)
{
    using Mode = draw::GeometryStyle::RenderMode;
    const std::vector<std::string> wire = Join({{"Wire parameters", "Thickness"}, {"Red", "Green", "Blue"}});
    const std::vector<std::string> pointMaterial = Join({{"Point Material"}, MATERIAL_ROWS});
    const std::vector<std::string> faceMaterial = Join({{"Face Material"}, MATERIAL_ROWS});
    const std::vector<std::string> tail = {"-", "Cull back-facing", "Color source", "-", "Show normals"};
    struct Case {
        const char* what;
        Mode mode;
        bool useMatcap;
        bool showNormals;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"points", Mode::Points, true, false,
         Join({{"Render mode", "Point size"}, pointMaterial, faceMaterial, tail})},
        {"points and wires", Mode::PointsAndWires, false, false,
         Join({{"Render mode"}, wire, pointMaterial, faceMaterial, tail})},
        {"wires", Mode::Wires, false, false, Join({{"Render mode"}, wire, faceMaterial, tail})},
        {"solid", Mode::Solid, false, false, Join({{"Render mode", "Normals", "Use matcap"}, faceMaterial, tail})},
        {"solid with matcap", Mode::Solid, true, false,
         Join({{"Render mode", "Normals", "Use matcap", "Matcap sampler"}, faceMaterial, tail})},
        {"solid and wires with normals", Mode::SolidAndWires, false, true,
         Join({{"Render mode", "Normals"}, wire, {"Use matcap"}, faceMaterial, tail,
               {"Normal parameters", "Length", "Red", "Green", "Blue"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel = MakePanel();
        ProbedGeometryGadget gadget(&resource);
        gadget.GetStyle()->renderMode = c.mode;
        gadget.GetStyle()->useMatcap = c.useMatcap;
        gadget.GetStyle()->showNormals = c.showNormals;
        Generate(gadget, resource.GetId());
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(GeometryGadgetGuiTest, ChangingTheRenderModeReshowsTheRowsAndStoresTheStyle)
{
    ProbedGeometryGadget gadget(&resource);
    gadget.Initialize();
    Generate(gadget, resource.GetId());
    daxo::Combobox* mode = FindCombobox("Render mode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetValueOfSelected(), 3);
    const std::vector<std::string> offered = {"Points", "Wires", "Points & Wires", "Solid", "Solid & Wires"};
    EXPECT_EQ(testing::rows::ItemTexts(mode), offered);

    ChooseItem(mode, 0);
    EXPECT_EQ(gadget.GetStyle()->renderMode, draw::GeometryStyle::Points);
    EXPECT_EQ(Shown()[1], "Point size");
    draw::GeometryStyle expected = *gadget.GetStyle();
    // The change is written once it rests; the gesture ends here.
    internal::SaveAllPending();
    EXPECT_EQ(test::ReadFileBytes(link.Path("GeometryResourceState0.bin")), StateFile(expected, -1));
}

TEST_F(GeometryGadgetGuiTest, NormalSourcesOfferNoNormalMapWithoutOne)
{
    ProbedGeometryGadget gadget(&resource);
    Generate(gadget, resource.GetId());
    daxo::Combobox* normals = FindCombobox("Normals");
    ASSERT_NE(normals, nullptr);
    EXPECT_EQ(testing::rows::ItemTexts(normals), (std::vector<std::string>{"Flat normals", "Point normals"}));

    daxo::Combobox* source = FindCombobox("Color source");
    ASSERT_NE(source, nullptr);
    const std::vector<std::pair<std::string, int>> offered = {{"Material", 0}, {"Normals", 4}, {"Checker", 5},
                                                              {"Texture", 6}};
    ASSERT_EQ(source->getItemCount(), offered.size());
    for (size_t i = 0; i < offered.size(); ++i) {
        ChooseItem(source, static_cast<int>(i));
        EXPECT_EQ(source->GetTextOfSelected(), offered[i].first);
        EXPECT_EQ(gadget.GetStyle()->colorSource, static_cast<std::uint32_t>(offered[i].second));
    }
}

TEST_F(GeometryGadgetGuiTest, PointAndFaceMaterialEditOneMaterial)
{
    ProbedGeometryGadget gadget(&resource);
    gadget.GetStyle()->renderMode = draw::GeometryStyle::Points;
    Generate(gadget, resource.GetId());
    // The first "Red" row after "Point Material" and the one after "Face Material".
    CEGUI::Window* pointPanel = FindControl("Point Material")->getParent()->getParent();
    auto* pointRed = static_cast<CEGUI::Slider*>(testing::rows::FindControl(pointPanel, "Red"));
    ASSERT_NE(pointRed, nullptr);
    pointRed->setCurrentValue(0.25f);
    EXPECT_EQ(gadget.GetStyle()->surfaceMaterial.color.r, 0.25f);

    CEGUI::Window* faceLabelRow = FindControl("Face Material")->getParent();
    size_t faceLabel = 0;
    while (panel->getChildAtIdx(faceLabel) != faceLabelRow) ++faceLabel;
    auto* faceRed =
        static_cast<CEGUI::Slider*>(panel->getChildAtIdx(faceLabel + 1)->getChild("dynamic_control"));
    faceRed->setCurrentValue(0.75f);
    EXPECT_EQ(gadget.GetStyle()->surfaceMaterial.color.r, 0.75f);
}

TEST_F(GeometryGadgetGuiTest, MatcapSelectorListsPngFilesAndStoresTheChoiceShown)
{
    for (const char* name : {"b.png", "a.png", "c.jpg"}) AddMatcapFile(name);
    std::filesystem::create_directory(assets.Path() + "matcaps/d.png");
    struct Case {
        const char* what;
        std::int32_t storedIndex;
        int selected;
    };
    const Case cases[] = {
        // An index outside the list would name no file: the first item is shown instead.
        {"the default 5, past the list, shows the first item", 5, 0},
        {"a stored -1 shows the first item", -1, 0},
        {"a stored index just past the list shows the first item", 2, 0},
        {"a stored index selects its item", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel = MakePanel();
        draw::GeometryStyle stored;
        stored.useMatcap = true;
        test::WriteFileBytes(link.Path("GeometryResourceState0.bin"), StateFile(stored, c.storedIndex));
        ProbedGeometryGadget gadget(&resource);
        gadget.Initialize();
        Generate(gadget, resource.GetId());

        daxo::Combobox* selector = FindCombobox("Matcap sampler");
        ASSERT_NE(selector, nullptr);
        EXPECT_EQ(testing::rows::ItemTexts(selector), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(selector->GetValueOfSelected(), c.selected);
        // The files are no pictures (and no context is current): the matcap stays empty.
        EXPECT_EQ(gadget.GetStyle()->matcapTexture, nullptr);

        // Whatever the selector shows is what a save stores.
        ASSERT_TRUE(gadget.SaveState());
        EXPECT_EQ(StoredMatcapIndex(), c.selected);
        // A choice in the panel is stored with the change itself.
        ChooseItem(selector, 0);
        EXPECT_EQ(StoredMatcapIndex(), 0);
    }
}

// The matcap folder is looked at once per engine update: a matcap another program adds is offered from
// the next update on.
TEST_F(GeometryGadgetGuiTest, MatcapAddedLaterIsOfferedAfterTheNextUpdate)
{
    AddMatcapFile("b.png");
    ProbedGeometryGadget first(&resource);
    first.Initialize();

    // The folder's time is set apart explicitly: file systems with coarse times might not tell.
    const std::string folder = assets.Path() + "matcaps";
    const auto before = std::filesystem::last_write_time(folder);
    AddMatcapFile("a.png");
    std::filesystem::last_write_time(folder, before + std::chrono::seconds(2));
    engine.Update();

    ProbedGeometryGadget next(&resource);
    next.Initialize();
    Generate(next, resource.GetId());
    daxo::Combobox* selector = FindCombobox("Matcap sampler");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(testing::rows::ItemTexts(selector), (std::vector<std::string>{"a", "b"}));
}

// Gadgets started one after another take the matcaps the one before found: one started after the asset
// directory changed must still offer those of the new directory.
TEST_F(GeometryGadgetGuiTest, MatcapsFollowAChangeOfTheAssetDirectory)
{
    AddMatcapFile("b.png");
    ProbedGeometryGadget first(&resource);
    first.Initialize();

    test::FreshDirectory otherAssets;
    std::filesystem::create_directory(otherAssets.Path() + "matcaps");
    for (const char* name : {"x.png", "y.png"}) std::ofstream(otherAssets.Path() + "matcaps/" + name) << "not a png";
    engine.SetAssetDirectory(otherAssets.Path());

    ProbedGeometryGadget next(&resource);
    next.Initialize();
    Generate(next, resource.GetId());
    daxo::Combobox* selector = FindCombobox("Matcap sampler");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(testing::rows::ItemTexts(selector), (std::vector<std::string>{"x", "y"}));
}

TEST_F(GeometryGadgetGuiTest, MissingMatcapDirectoryGivesAnEmptySelector)
{
    std::filesystem::remove_all(assets.Path() + "matcaps");
    ProbedGeometryGadget gadget(&resource);
    gadget.GetStyle()->useMatcap = true;
    Generate(gadget, resource.GetId());
    daxo::Combobox* selector = FindCombobox("Matcap sampler");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->getItemCount(), 0u);
    EXPECT_EQ(selector->GetValueOfSelected(), -1);
    EXPECT_EQ(gadget.GetStyle()->matcapTexture, nullptr);
}

}  // namespace
}  // namespace nevo::modules
