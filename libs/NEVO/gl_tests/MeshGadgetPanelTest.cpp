// The mesh gadget's settings panel in a running framework (the toolkit's own renderer on the window),
// each scenario in a process of its own: the rows a mesh gets, the colour sources it offers, what a
// choice stores, and which choice a stored style comes back as.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "../tests/FramedPoints.h"
#include "../tests/GadgetPanelRows.h"
#include "../tests/NevoTestSupport.h"
#include "DAXO/src/ArrayPanel.h"
#include "DAXO/src/Combobox.h"
#include "ModuleFrameSupport.h"
#include "NEVO/Camera.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/gui/GuiGenerator.h"
#include "NEVO/modules/GeometryResource.h"
#include "NEVO/modules/ImageResource.h"
#include "NEVO/modules/MeshGadget.h"
#include "NEVO/modules/MeshResource.h"
#include "NEVO/modules/internal/SharedTextures.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/Scene.h"
#include "ZOLT/src/Image.h"
#include "QOR/Texture2D.h"

namespace nevo::modules {
namespace {

class ProbedMeshGadget : public MeshGadget {
public:
    using MeshGadget::MeshGadget;
    using GeometryGadget::GetStyle;
};

// Parts a test mesh may carry beside the cube's corners and faces.
struct MeshParts {
    bool colours = false;
    bool uvs = false;
    bool floats = false;
    std::string albedo;
    std::string normalMap;
    // A picture the model file carried inside itself, for the diffuse slot.
    std::shared_ptr<const zolt::Image> embeddedAlbedo;
};

// A mesh gadget's state file that shades with the matcap at the index: the geometry level (version 0,
// a style with matcap shading on), then the mesh level (version 1, the matcap index).
std::string MatcapStateBytes(std::int32_t matcapIndex)
{
    draw::GeometryStyle matcap;
    matcap.useMatcap = true;
    std::ostringstream style;
    style.write("\0\0\0\0", 4);
    matcap.WriteToStream(style);
    return style.str() + nevo::testing::Bytes().Add(std::uint32_t{1}).Add(matcapIndex).str();
}

zolt::Mesh MakeMesh(const MeshParts& parts)
{
    zolt::Mesh mesh = testing::MakeCube();
    zolt::PointCloud& cloud = *mesh.points;
    if (parts.colours) {
        cloud.AddColors();
        for (std::uint32_t i = 0; i < 8; ++i) cloud.GetColors()[i] = zolt::Color3f(1.0f, 0.0f, 0.0f);
    }
    if (parts.uvs) {
        cloud.AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
        glm::vec2* uvs = cloud.GetPropertyData<glm::vec2>(zolt::PointCloud::UVS);
        for (std::uint32_t i = 0; i < 8; ++i) uvs[i] = glm::vec2(0.5f);
    }
    if (parts.floats) {
        cloud.AddIntensities();
        for (std::uint32_t i = 0; i < 8; ++i) cloud.GetIntensities()[i] = static_cast<float>(i);
    }
    if (!parts.albedo.empty() || !parts.normalMap.empty() || parts.embeddedAlbedo) {
        mesh.material = std::make_shared<zolt::MaterialModel>();
        mesh.material->SetTextureFile(zolt::MaterialTextures::Diffuse, parts.albedo);
        mesh.material->SetTextureFile(zolt::MaterialTextures::NormalMap, parts.normalMap);
        mesh.material->SetEmbeddedTexture(zolt::MaterialTextures::Diffuse, parts.embeddedAlbedo);
    }
    return mesh;
}

class MeshGadgetPanelTest : public testing::ModuleFrameTest {
protected:
    // A small opaque picture in the test's directory.
    std::string WritePicture(const std::string& name)
    {
        const std::string path = state.Path() + name;
        const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
        stbi_write_png(path.c_str(), 2, 2, 3, rgb, 6);
        return path;
    }

    // The gadget's panel on a hidden window of its own, built as the sidebar builds it.
    void Generate(Gadget& gadget, const ResourceId& id)
    {
        CEGUI::Window* root = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
        panel = CEGUI::WindowManager::getSingleton().createWindow("DarkNevo/ArrayPanel",
                                                                  "mesh_panel_" + std::to_string(++panels));
        panel->setSize(CEGUI::USize(CEGUI::UDim(0.0f, 300.0f), CEGUI::UDim(0.0f, 10.0f)));
        root->addChild(panel);
        // Not drawn over the view the tests look at.
        panel->setVisible(false);
        generator = std::make_unique<GuiGenerator>(id, panel);
        generator->SetAutoTestConditionsEnabled(false);
        gadget.GenerateGui(*generator);
        generator->SetAutoTestConditionsEnabled(true);
        generator->TestElementConditions();
    }

    daxo::Combobox* FindCombobox(const std::string& caption) const
    {
        return testing::rows::FindCombobox(panel, caption);
    }

    // The style's colour source in the stored state file: after the gadget's version word, the style's
    // 45-byte base level, its version, the 28-byte material, the cull flag and the point size.
    std::uint32_t StoredColorSource() const
    {
        const std::string bytes = test::ReadFileBytes(state.Path() + "MeshResourceState0.bin");
        std::uint32_t source = 99;
        if (bytes.size() == 140) std::memcpy(&source, bytes.data() + 4 + 45 + 4 + 28 + 1 + 4, 4);
        return source;
    }

    std::string StateWithColorSource(std::uint32_t source) const
    {
        draw::GeometryStyle style;
        style.colorSource = source;
        std::ostringstream stream;
        stream.write("\0\0\0\0", 4);
        style.WriteToStream(stream);
        return stream.str() + nevo::testing::Bytes().Add(std::uint32_t{1}).Add(std::int32_t{5}).str();
    }

    CEGUI::Window* panel = nullptr;
    int panels = 0;
    std::unique_ptr<GuiGenerator> generator;
};

TEST_F(MeshGadgetPanelTest, MeshInformationAndColourSourcesFollowTheMesh)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    const std::string picture = WritePicture("albedo.png");
    struct Case {
        const char* what;
        MeshParts parts;
        std::vector<std::string> sources;
        std::vector<std::string> normals;
    };
    const std::vector<std::string> plainNormals = {"Flat normals", "Point normals"};
    const Case cases[] = {
        {"plain", {}, {"Material", "Normals"}, plainNormals},
        {"colours and texture coordinates", {true, true, false, "", "", nullptr},
         {"Material", "Normals", "Vertex colors", "Checker"}, plainNormals},
        {"float data", {false, false, true, "", "", nullptr}, {"Material", "Normals", "Float data mapping"}, plainNormals},
        {"albedo and normal map that load", {false, false, false, picture, picture, nullptr},
         {"Material", "Normals", "Albedo texture"}, {"Flat normals", "Point normals", "Normal map"}},
        {"texture files that do not load", {false, false, false, picture + ".missing", picture + ".missing", nullptr},
         {"Material", "Normals"}, plainNormals},
        {"embedded albedo", {false, false, false, "", "", std::make_shared<zolt::Image>(2, 2)},
         {"Material", "Normals", "Albedo texture"}, plainNormals},
        {"embedded albedo without pixels", {false, false, false, "", "", std::make_shared<zolt::Image>()},
         {"Material", "Normals"}, plainNormals},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshResource resource("parts/cube", MakeMesh(c.parts));
        ProbedMeshGadget gadget(&resource);
        Generate(gadget, resource.GetId());

        for (size_t i = 0; i < 3; ++i) {
            const char* const labels[] = {"Points: 8", "Faces: 12", "Space: N/A"};
            EXPECT_EQ(panel->getChildAtIdx(i)->getChild("dynamic_control")->getText(), labels[i]);
        }
        daxo::Combobox* sources = FindCombobox("Color source");
        ASSERT_NE(sources, nullptr);
        EXPECT_EQ(testing::rows::ItemTexts(sources), c.sources);
        EXPECT_EQ(sources->GetTextOfSelected(), "Material");
        daxo::Combobox* normals = FindCombobox("Normals");
        ASSERT_NE(normals, nullptr);
        EXPECT_EQ(testing::rows::ItemTexts(normals), c.normals);
    }
}

TEST_F(MeshGadgetPanelTest, ChosenColourSourceIsDrawnAndStoredWithTheChange)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    MeshResource resource("parts/cube", MakeMesh({true, true, true, WritePicture("albedo.png"), "", nullptr}));
    ProbedMeshGadget gadget(&resource);
    gadget.Initialize();
    Generate(gadget, resource.GetId());
    daxo::Combobox* sources = FindCombobox("Color source");
    ASSERT_NE(sources, nullptr);
    ASSERT_EQ(testing::rows::ItemTexts(sources),
              (std::vector<std::string>{"Material", "Normals", "Vertex colors", "Float data mapping", "Checker",
                                        "Albedo texture"}));
    struct Step {
        size_t item;
        std::uint32_t style;
    };
    // Back to "Material" last: the per-vertex colours stay untouched meanwhile.
    const Step steps[] = {{4, 5}, {1, 4}, {2, 3}, {5, 6}, {3, 3}, {0, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.item);
        testing::rows::ChooseItem(sources, step.item);
        EXPECT_EQ(gadget.GetStyle()->colorSource, step.style);
        EXPECT_EQ(StoredColorSource(), step.style);
    }
}

TEST_F(MeshGadgetPanelTest, StoredColourSourceComesBackAsAChoiceTheMeshOffers)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    struct Case {
        const char* what;
        MeshParts parts;
        std::uint32_t stored;
        std::string shown;
        std::uint32_t drawn;
    };
    const Case cases[] = {
        {"per-vertex with colours", {true, false, false, "", "", nullptr}, 3, "Vertex colors", 3},
        {"per-vertex with float data only", {false, false, true, "", "", nullptr}, 3, "Float data mapping", 3},
        {"per-vertex without channels", {}, 3, "Material", 0},
        {"checker with texture coordinates", {false, true, false, "", "", nullptr}, 5, "Checker", 5},
        {"checker without texture coordinates", {}, 5, "Material", 0},
        {"texture without albedo", {}, 6, "Material", 0},
        {"normals", {}, 4, "Normals", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteFileBytes(state.Path() + "MeshResourceState0.bin", StateWithColorSource(c.stored));
        MeshResource resource("parts/cube", MakeMesh(c.parts));
        ProbedMeshGadget gadget(&resource);
        gadget.Initialize();
        EXPECT_EQ(gadget.GetStyle()->colorSource, c.drawn);
        Generate(gadget, resource.GetId());
        daxo::Combobox* sources = FindCombobox("Color source");
        ASSERT_NE(sources, nullptr);
        EXPECT_EQ(sources->GetTextOfSelected(), c.shown);
    }
}

TEST_F(MeshGadgetPanelTest, MatcapShadingUsesTheShippedCapturesChosenInThePanel)
{
    test::WriteFileBytes(state.Path() + "MeshResourceState0.bin", MatcapStateBytes(5));
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:cube"}));
    const auto resource = AddMesh("cube", testing::MakeCube());
    // The view's own gadget, whose style the view draws with.
    auto gadget =
        Engine::GetInstance()->GetViewControl()->GetViewarea(0)->GetGadgetManager()->GetGadget(resource->GetId());
    ASSERT_NE(gadget, nullptr);

    Generate(*gadget, resource->GetId());
    daxo::Combobox* selector = FindCombobox("Matcap sampler");
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(testing::rows::ItemTexts(selector),
              (std::vector<std::string>{"basalt", "bronze", "chrome", "clay", "gold", "porcelain", "red_wax"}));
    EXPECT_EQ(selector->GetTextOfSelected(), "porcelain");
    Engine::GetInstance()->RequestRedraw();
    const daxo::testing::WindowFrame porcelain = Frame();
    porcelain.SavePng("MeshGadgetPanelTest_porcelain.png");

    testing::rows::ChooseItem(selector, 6);
    Engine::GetInstance()->RequestRedraw();
    const daxo::testing::WindowFrame wax = Frame();
    wax.SavePng("MeshGadgetPanelTest_red_wax.png");
    // The front faces of the cube, by the capture's colours.
    const int left = WIDTH / 2 - 20;
    const int right = WIDTH / 2 + 20;
    const int y = HEIGHT / 2 + 10;
    for (const testing::Rgb& c : {testing::At(porcelain, left, y), testing::At(porcelain, right, y)}) {
        EXPECT_GT(c.r, 120);
        EXPECT_LT(std::abs(c.r - c.b), 20);
    }
    for (const testing::Rgb& c : {testing::At(wax, left, y), testing::At(wax, right, y)}) {
        EXPECT_GT(c.r, 2 * c.g);
        EXPECT_GT(c.r, 2 * c.b);
    }
}

// Views without a sidebar build no panel, yet each draws the matcap its state file names: the gadgets of
// one context share one texture per matcap file, and two files are never mixed up.
TEST_F(MeshGadgetPanelTest, EachViewDrawsItsStoredMatcapWithoutAPanel)
{
    // porcelain, red wax and porcelain again.
    const std::int32_t stored[] = {5, 6, 5};
    for (int view = 0; view < 3; ++view) {
        test::WriteFileBytes(state.Path() + "MeshResourceState" + std::to_string(view) + ".bin",
                             MatcapStateBytes(stored[view]));
    }
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:cube"}, 3));
    AddMesh("cube", testing::MakeCube());
    Engine::GetInstance()->RequestRedraw();
    const daxo::testing::WindowFrame frame = Frame();
    frame.SavePng("MeshGadgetPanelTest_matcaps_per_view.png");

    const int third = WIDTH / 3;
    const int y = HEIGHT / 2 + 10;
    for (int dx : {-12, 12}) {
        SCOPED_TRACE(dx);
        const testing::Rgb porcelain = testing::At(frame, third / 2 + dx, y);
        const testing::Rgb wax = testing::At(frame, third + third / 2 + dx, y);
        const testing::Rgb again = testing::At(frame, 2 * third + third / 2 + dx, y);
        EXPECT_GT(porcelain.r, 120);
        EXPECT_LT(std::abs(porcelain.r - porcelain.b), 20);
        EXPECT_GT(wax.r, 2 * wax.g);
        EXPECT_GT(wax.r, 2 * wax.b);
        EXPECT_EQ(std::tie(again.r, again.g, again.b), std::tie(porcelain.r, porcelain.g, porcelain.b));
    }
}

// Two matcap files may show the same text ("a.b.png" and "a.png" both read "a"): the stored index picks
// the file at that place in the listing, not the file its text names.
TEST_F(MeshGadgetPanelTest, StoredMatcapIndexPicksTheListedFile)
{
    test::FreshDirectory assets;
    std::filesystem::copy(NEVO_ASSET_DIR, assets.Path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove_all(assets.Path() + "matcaps");
    std::filesystem::create_directory(assets.Path() + "matcaps");
    const auto writeMatcap = [&](const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        const std::uint8_t rgb[] = {r, g, b, r, g, b, r, g, b, r, g, b};
        stbi_write_png((assets.Path() + "matcaps/" + name).c_str(), 2, 2, 3, rgb, 6);
    };
    // Listed in byte order: "a.b.png" first.
    writeMatcap("a.b.png", 255, 0, 0);
    writeMatcap("a.png", 0, 0, 255);
    test::WriteFileBytes(state.Path() + "MeshResourceState0.bin", MatcapStateBytes(0));
    SetAssetDirectory(assets.Path());
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:cube"}));
    AddMesh("cube", testing::MakeCube());
    Engine::GetInstance()->RequestRedraw();
    const daxo::testing::WindowFrame frame = Frame();
    for (int dx : {-20, 20}) {
        const testing::Rgb c = testing::At(frame, WIDTH / 2 + dx, HEIGHT / 2 + 10);
        EXPECT_GT(c.r, 2 * c.b) << dx;
    }
}

// The texture cache behind the matcaps and material pictures: one texture per file, mipmap choice and
// context while anything holds it, and never one that nothing holds.
TEST_F(MeshGadgetPanelTest, SharedTexturesAreOnePerFileWhileHeld)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    const std::string a = WritePicture("a.png");
    const std::string b = WritePicture("b.png");
    std::shared_ptr<qor::Texture2D> first = internal::LoadSharedTexture(a, false);
    ASSERT_NE(first, nullptr);
    struct Case {
        const char* what;
        std::string path;
        bool mipmaps;
        bool same;
    };
    const Case cases[] = {
        {"the same file", a, false, true},
        {"the same file with mipmaps", a, true, false},
        {"another file", b, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<qor::Texture2D> texture = internal::LoadSharedTexture(c.path, c.mipmaps);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture == first, c.same);
    }
    EXPECT_EQ(internal::LoadSharedTexture(state.Path() + "missing.png", false), nullptr);

    const std::weak_ptr<qor::Texture2D> released = first;
    first.reset();
    EXPECT_TRUE(released.expired());
    EXPECT_NE(internal::LoadSharedTexture(a, false), nullptr);
}

// A picture embedded in the model file is drawn as the mesh's albedo, the right way up: the cube's upper
// corners sample the picture's upper rows (red), its lower corners the lower rows (blue).
TEST_F(MeshGadgetPanelTest, EmbeddedPictureIsDrawnTheRightWayUp)
{
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:cube"}));
    auto picture = std::make_shared<zolt::Image>(2, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 2; ++x) {
            picture->SetPixel(x, y, y < 2 ? zolt::Color3b(230, 20, 20) : zolt::Color3b(20, 20, 230));
        }
    }
    zolt::Mesh mesh = MakeMesh({false, true, false, "", "", picture});
    glm::vec2* uvs = mesh.points->GetPropertyData<glm::vec2>(zolt::PointCloud::UVS);
    // v = 0.75 is the middle of the picture's second row from the top, v = 0.25 of its third.
    for (std::uint32_t i = 0; i < 8; ++i) uvs[i] = glm::vec2(0.5f, (i & 2) ? 0.75f : 0.25f);
    AddMesh("cube", mesh);
    Engine::GetInstance()->RequestRedraw();
    const daxo::testing::WindowFrame frame = Frame();
    frame.SavePng("MeshGadgetPanelTest_embedded_picture.png");
    // The cube is seen from above a corner: its top face over the middle, two side faces below it.
    constexpr int TOP_FACE_Y = HEIGHT / 2 - 30;
    constexpr int LOW_SIDE_Y = HEIGHT / 2 + 40;

    const testing::Rgb top = testing::At(frame, WIDTH / 2, TOP_FACE_Y);
    EXPECT_GT(top.r, 2 * top.b);
    EXPECT_GT(top.r, 2 * top.g);
    for (int dx : {-20, 20}) {
        SCOPED_TRACE(dx);
        const testing::Rgb low = testing::At(frame, WIDTH / 2 + dx, LOW_SIDE_Y);
        EXPECT_GT(low.b, 2 * low.r);
        EXPECT_GT(low.b, 2 * low.g);
    }
}

// With "Float data mapping" chosen, each row of its panel redraws the mesh: another "Data" channel,
// another "Color map", and a "Range Correction" that pushes most values to the top of the map.
TEST_F(MeshGadgetPanelTest, FloatDataRowsDriveTheDrawnColours)
{
    ASSERT_NO_FATAL_FAILURE(Start({"MeshResource:cube"}));
    zolt::Mesh mesh = testing::MakeCube();
    zolt::PointCloud& cloud = *mesh.points;
    cloud.AddIntensities();
    cloud.AddProperty("weight", zolt::DataType::Float);
    for (std::uint32_t i = 0; i < 8; ++i) {
        cloud.GetIntensities()[i] = static_cast<float>(i);
        cloud.GetPropertyData<float>("weight")[i] = static_cast<float>(7 - i);
    }
    const auto resource = AddMesh("cube", mesh);
    auto gadget =
        Engine::GetInstance()->GetViewControl()->GetViewarea(0)->GetGadgetManager()->GetGadget(resource->GetId());
    ASSERT_NE(gadget, nullptr);
    Generate(*gadget, resource->GetId());
    daxo::Combobox* sources = FindCombobox("Color source");
    ASSERT_NE(sources, nullptr);
    ASSERT_EQ(testing::rows::ItemTexts(sources)[2], "Float data mapping");
    testing::rows::ChooseItem(sources, 2);

    // The cube's faces at a few places of the view.
    const auto sample = [this](const std::string& name) {
        Engine::GetInstance()->RequestRedraw();
        const daxo::testing::WindowFrame frame = Frame();
        frame.SavePng("MeshGadgetPanelTest_float_" + name + ".png");
        std::vector<testing::Rgb> colours;
        for (int dx : {-20, 0, 20}) {
            colours.push_back(testing::At(frame, WIDTH / 2 + dx, HEIGHT / 2 + 10));
        }
        return colours;
    };
    const auto difference = [](const std::vector<testing::Rgb>& a, const std::vector<testing::Rgb>& b) {
        int sum = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            sum += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b);
        }
        return sum;
    };
    struct Step {
        const char* row;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"Data", [this] { testing::rows::ChooseItem(FindCombobox("Data"), 1); }},
        {"Color map", [this] { testing::rows::ChooseItem(FindCombobox("Color map"), 1); }},
        {"Range Correction",
         [this] { static_cast<CEGUI::Slider*>(testing::rows::FindControl(panel, "Range Correction"))->setCurrentValue(10.0f); }},
    };
    ASSERT_NE(FindCombobox("Data"), nullptr);
    ASSERT_NE(FindCombobox("Color map"), nullptr);
    ASSERT_NE(testing::rows::FindControl(panel, "Range Correction"), nullptr);
    std::vector<testing::Rgb> before = sample("start");
    for (const Step& step : steps) {
        step.change();
        const std::vector<testing::Rgb> after = sample(step.row);
        EXPECT_GT(difference(before, after), 30) << step.row;
        before = after;
    }
}

// Whether a window below the root shows the text.
bool Shows(const CEGUI::Window* window, const std::string& text)
{
    if (window->getText() == text) return true;
    for (size_t i = 0; i < window->getChildCount(); ++i) {
        if (Shows(window->getChildAtIdx(i), text)) return true;
    }
    return false;
}

TEST_F(MeshGadgetPanelTest, SidebarShowsThePanelsOfGeometryMeshAndImage)
{
    ASSERT_NO_FATAL_FAILURE(
        Start({"MeshResource:cube", "GeometryResource:shapes/a", "ImageResource:pictures/none"}, 1, true));
    AddMesh("cube", testing::MakeCube());
    AddResource(std::make_shared<GeometryResource>("shapes/a", draw::GeometryName::PlaneZ));
    AddImage("pictures/none", std::shared_ptr<qor::Texture2D>());
    const daxo::testing::WindowFrame frame = Frame();
    frame.SavePng("MeshGadgetPanelTest_sidebar.png");

    const CEGUI::Window* root = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
    for (const char* text : {"Points: 8", "Render mode", "Matcap sampler", "Color source", "Nearest filtering",
                             "Color Transformation"}) {
        EXPECT_TRUE(Shows(root, text)) << text;
    }
    EXPECT_FALSE(recorders.log->HasFromCaller("nevo::Engine::Render"));
}

// Focused in a view, the gadget frames the mesh for that view: seen through the view's camera and the
// clipping planes the gadget gave it, every finite vertex lies inside and between the planes and the mesh
// fills a fair share, wherever its vertices crowd and whatever broken vertices it holds; the view aims at
// the middle of the mesh's box.
TEST_F(MeshGadgetPanelTest, FocusFramesTheWholeMeshAroundItsCentre)
{
    ASSERT_NO_FATAL_FAILURE(Start({}));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<glm::vec3> extra;  // vertices after the cube's eight
        glm::vec3 scale, offset;
    };
    std::vector<glm::vec3> crowd;
    for (int i = 0; i < 40; ++i) crowd.emplace_back(-0.5f + 0.001f * i, -0.5f, -0.5f);
    const Case cases[] = {
        {"the 8-vertex cube", {}, glm::vec3(1.0f), {0, 0, 0}},
        {"a cube whose vertices crowd one corner", crowd, glm::vec3(1.0f), {0, 0, 0}},
        {"a cube with a NaN vertex", {{nan, 0.0f, 0.0f}}, glm::vec3(1.0f), {0, 0, 0}},
        {"a flat box 1e-5 across", {}, {1e-5f, 1e-5f, 0.0f}, {0, 0, 0}},
        {"a long box far from the origin", {}, {40.0f, 1.0f, 1.0f}, {1e5f, -1e5f, 1e5f}},
    };
    const std::shared_ptr<Viewarea> view = Engine::GetInstance()->GetViewControl()->GetViewarea(0);
    ASSERT_NE(view, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zolt::Mesh mesh = MakeMesh({});
        mesh.points->Resize(static_cast<std::uint32_t>(8 + c.extra.size()));
        glm::vec3* positions = mesh.points->GetPositions();
        std::copy(c.extra.begin(), c.extra.end(), positions + 8);
        std::vector<glm::vec3> finite;
        for (std::uint32_t i = 0; i < mesh.points->GetSize(); ++i) {
            positions[i] = positions[i] * c.scale + c.offset;
            if (std::isfinite(positions[i].x)) finite.push_back(positions[i]);
        }
        const auto resource = std::make_shared<MeshResource>(std::string("parts/") + c.what, mesh);
        AddResource(resource);
        GadgetManager& gadgets = *view->GetGadgetManager();
        ASSERT_NE(gadgets.Create(resource->GetId()), nullptr);
        ASSERT_TRUE(gadgets.FocusCamera(resource->GetId()));
        Camera& camera = *view->GetCamera();
        EXPECT_LT(glm::distance(camera.GetPose().target, c.offset), 1e-6f * (1.0f + glm::length(c.offset)));

        const testing::ProjectedPoints seen = testing::ProjectPoints(*view->GetScene(), camera, finite);
        EXPECT_TRUE(seen.inside);
        EXPECT_TRUE(seen.betweenPlanes);
        EXPECT_GT(seen.fill, 0.4f) << "too small in the view";
        gadgets.Remove(resource->GetId());
    }
}

}  // namespace
}  // namespace nevo::modules
