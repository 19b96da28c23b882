// Every text of a view's GUI shows whole: the labels, check boxes, buttons, drop lists and value fields of
// the generated panels of each kind of data, of the global options and of the camera animator, at the
// sidebar's default width and beside its scroll bar, and those of the view's options; a title that the
// header cannot hold ends in an ellipsis and shows whole as its tooltip. Each test saves the window.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "DAXO/tests/gl/GlPixels.h"
#include "ModuleFrameSupport.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/Sidebar.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/gui/GuiViewareaOptions.h"
#include "NEVO/modules/GeometryResource.h"
#include "NEVO/modules/ImageResource.h"
#include "NEVO/modules/MeshResource.h"
#include "NEVO/modules/PointCloudResource.h"
#include "NEVO/modules/ScanResource.h"
#include "NEVO/modules/SkeletonResource.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/Skeleton.h"

namespace nevo {
namespace {

// Names as files and their parts give them: one too long for any header, one with characters of
// several bytes.
const char* const LONG_MESH_NAME = "teapots.DAE mesh Cylinder.002 of the second teapot";
const char* const SCAN_NAME = "my scan \xE2\x80\x93 gr\xC3\xB6\xC3\x9F" "e .ply";
const char* const ELLIPSIS = "\xE2\x80\xA6";
// Every panel of the sidebar keeps this much free at its left.
const float PANEL_LEFT_MARGIN = 7.0f;

// The pixel width a window's look gives its text: an edit box's "TextArea", else the area of the first
// text its look draws. Empty for a window whose look draws no text.
std::optional<float> TextRoom(const CEGUI::Window* window)
{
    const CEGUI::String& lookName = window->getLookNFeel();
    if (lookName.empty()) return std::nullopt;
    const CEGUI::WidgetLookFeel& look = CEGUI::WidgetLookManager::getSingleton().getWidgetLook(lookName);
    if (dynamic_cast<const CEGUI::Editbox*>(window) != nullptr) {
        return look.getNamedArea("TextArea").getArea().getPixelRect(*window).getWidth();
    }
    for (const CEGUI::String& name : look.getImagerySectionNames(true)) {
        auto texts = look.getImagerySection(name).getTextComponentIterator();
        if (!texts.isAtEnd()) return (*texts).getComponentArea().getPixelRect(*window).getWidth();
    }
    return std::nullopt;
}

std::string PathOf(const CEGUI::Window* window)
{
    return window->getNamePath().c_str();
}

// The window's text as drawn in its font: an edit box's text as it is, any other's with its markup read.
float DrawnWidth(const CEGUI::Window* window, const CEGUI::String& text)
{
    if (dynamic_cast<const CEGUI::Editbox*>(window) != nullptr) return window->getFont()->getTextExtent(text);
    return window->getRenderedString().getHorizontalExtent(window);
}

// Every window below `top` (itself included) whose text, or for a drop list any item's text, is wider than
// the room its look gives it; one line each, saying by how much.
std::vector<std::string> CutTexts(const CEGUI::Window* top)
{
    std::vector<std::string> cut;
    const std::function<void(const CEGUI::Window*)> visit = [&](const CEGUI::Window* window) {
        const std::optional<float> room = TextRoom(window);
        const auto check = [&](const CEGUI::String& text, float width) {
            if (width > *room + 0.5f) {
                cut.push_back(PathOf(window) + ": \"" + text.c_str() + "\" takes " + std::to_string(width) +
                              " of " + std::to_string(*room) + " pixels");
            }
        };
        if (room && !window->getText().empty()) check(window->getText(), DrawnWidth(window, window->getText()));
        if (const auto* combo = dynamic_cast<const CEGUI::Combobox*>(window)) {
            const CEGUI::Window* edit = combo->getEditbox();
            const std::optional<float> editRoom = TextRoom(edit);
            for (size_t i = 0; i < combo->getItemCount(); ++i) {
                const CEGUI::String& item = combo->getListboxItemFromIndex(i)->getText();
                const float width = edit->getFont()->getTextExtent(item);
                if (editRoom && width > *editRoom + 0.5f) {
                    cut.push_back(PathOf(combo) + " item \"" + item.c_str() + "\" takes " + std::to_string(width) +
                                  " of " + std::to_string(*editRoom) + " pixels");
                }
            }
        }
        for (size_t i = 0; i < window->getChildCount(); ++i) visit(window->getChildAtIdx(i));
    };
    visit(top);
    return cut;
}

// A title is whole, or its head followed by the ellipsis with the whole title as its tooltip.
void ExpectTitleWholeOrShortened(const CEGUI::Window* title)
{
    const std::string shown = title->getText().c_str();
    const std::string whole = title->getTooltipText().c_str();
    if (whole.empty()) return;
    SCOPED_TRACE(whole);
    const std::string ellipsis = ELLIPSIS;
    ASSERT_GT(shown.size(), ellipsis.size());
    EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
    const std::string head = shown.substr(0, shown.size() - ellipsis.size());
    EXPECT_EQ(whole.compare(0, head.size(), head), 0) << shown;
}

// A small opaque picture.
std::string WritePicture(const std::string& path)
{
    const std::uint8_t rgb[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    stbi_write_png(path.c_str(), 2, 2, 3, rgb, 6);
    return path;
}

// A cloud with every part a panel has rows for: normals, colours and a data value.
zolt::PointCloud RichCloud()
{
    zolt::PointCloud cloud;
    cloud.Resize(4);
    cloud.AddNormals();
    cloud.AddColors();
    cloud.AddIntensities();
    for (std::uint32_t i = 0; i < 4; ++i) {
        cloud.GetPositions()[i] = glm::vec3(static_cast<float>(i), 0.0f, 0.0f);
        cloud.GetNormals()[i] = glm::vec3(0.0f, 0.0f, 1.0f);
        cloud.GetColors()[i] = zolt::Color3f(1.0f, 0.0f, 0.0f);
        cloud.GetIntensities()[i] = static_cast<float>(i);
    }
    return cloud;
}

zolt::Skeleton TwoBones()
{
    zolt::Skeleton skeleton;
    skeleton.AddBoneToRoot("spine", glm::vec3(0.0f, 1.0f, 0.0f));
    skeleton.AddBone("neck", "spine", glm::vec3(0.0f, 2.0f, 0.0f));
    return skeleton;
}

zolt::SkeletonAction Walk()
{
    zolt::SkeletonAction action;
    action.name = "walk";
    action.root_position.AddKeyframe(0.0f, glm::vec3(0.0f));
    action.root_position.AddKeyframe(10.0f, glm::vec3(1.0f, 0.0f, 0.0f));
    return action;
}

class WholeTextsTest : public testing::ModuleFrameTest {
protected:
    // One view with its sidebar in a window of that size.
    void StartWindow(int width, int height)
    {
        const std::string path = state.Path() + "look.json";
        std::ofstream(path) << "{\"nevo\": {\"version\": \"1.0\", \"width\": " << width << ", \"height\": " << height
                            << ", \"views\": [{\"position\": \"0,0;0,0\", \"size\": \"1,0;1,0\"}]}}";
        ASSERT_TRUE(Initialize(path));
        view = Engine::GetInstance()->GetViewControl()->GetViewarea(0).get();
        ASSERT_NE(view, nullptr);
        sidebarWindow = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow()->getChildRecursive(
            "layout_container");
        ASSERT_NE(sidebarWindow, nullptr);
        pane = static_cast<CEGUI::ScrollablePane*>(sidebarWindow->getParent()->getParent());
        sidebarWindow = pane->getParent();
    }

    // A resource of every kind of data, with the parts that give its panel the most rows.
    void AddEveryKind()
    {
        const std::string picture = WritePicture(state.Path() + "albedo.png");
        zolt::Mesh mesh = testing::MakeCube();
        mesh.points->AddProperty(zolt::PointCloud::UVS, zolt::DataType::Vec2);
        mesh.points->AddIntensities();
        mesh.material = std::make_shared<zolt::MaterialModel>();
        mesh.material->SetTextureFile(zolt::MaterialTextures::Diffuse, picture);
        mesh.material->SetTextureFile(zolt::MaterialTextures::NormalMap, picture);
        const std::vector<std::shared_ptr<Resource>> added = {
            modules::AddPointCloud("cloud", RichCloud()),
            modules::AddScan(SCAN_NAME, testing::MakeSmallScan()),
            modules::AddMesh(LONG_MESH_NAME, mesh),
            modules::AddImage("picture.png", picture),
            modules::AddSkeleton("walker", TwoBones(), Walk()),
        };
        auto geometry = std::make_shared<modules::GeometryResource>("sphere", draw::GeometryName::SphereSubdiv2);
        AddResource(geometry);
        for (const auto& resource : added) {
            ASSERT_NE(resource, nullptr);
            ids.push_back(resource->GetId());
        }
        ids.push_back(geometry->GetId());
    }

    void ExpectEveryTextWhole()
    {
        Update();
        Update();
        EXPECT_EQ(CutTexts(sidebarWindow), std::vector<std::string>{});
        for (CEGUI::Window* title : Titles()) ExpectTitleWholeOrShortened(title);
    }

    // The titles of the panels that the sidebar's list holds.
    std::vector<CEGUI::Window*> Titles() const
    {
        std::vector<CEGUI::Window*> titles;
        CEGUI::Window* list = pane->getChildRecursive("layout_container");
        for (size_t i = 0; i < list->getChildCount(); ++i) {
            if (CEGUI::Window* header = list->getChildAtIdx(i)->getChildRecursive("panel_header")) {
                titles.push_back(header->getChild("lab_title"));
            }
        }
        return titles;
    }
    CEGUI::Window* Title(const std::string& whole) const
    {
        for (CEGUI::Window* title : Titles()) {
            const std::string tooltip = title->getTooltipText().c_str();
            if ((tooltip.empty() ? std::string(title->getText().c_str()) : tooltip) == whole) return title;
        }
        return nullptr;
    }

    // The panels' width: the list's less their left margin and, while it shows, the scroll bar's.
    float PanelWidth() const
    {
        return Titles().front()->getParent()->getPixelSize().d_width;
    }
    void ToggleToolbarButton(const char* name)
    {
        CEGUI::Window* button = sidebarWindow->getChildRecursive(name);
        CEGUI::WindowEventArgs args(button);
        button->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    }

    void SaveWindow(const std::string& file)
    {
        std::filesystem::create_directories(NEVO_TEST_OUTPUT_DIR);
        const std::shared_ptr<qor::Window> window = Engine::GetInstance()->GetWindow();
        Update();
        EXPECT_TRUE(daxo::testing::WindowFrame(glm::uvec2(window->GetWidth(), window->GetHeight()))
                        .SavePng(std::string(NEVO_TEST_OUTPUT_DIR) + "/" + file));
    }

    // The framework's, alive until the test ends.
    Viewarea* view = nullptr;
    CEGUI::Window* sidebarWindow = nullptr;
    CEGUI::ScrollablePane* pane = nullptr;
    std::vector<ResourceId> ids;
};

// Every panel at once overflows the list: the scroll bar takes its width from the panels, which is as
// narrow as the sidebar gets.
TEST_F(WholeTextsTest, EveryPanelShowsItsTextsWholeBesideTheScrollBar)
{
    ASSERT_NO_FATAL_FAILURE(StartWindow(640, 480));
    ASSERT_NO_FATAL_FAILURE(AddEveryKind());
    for (const ResourceId& id : ids) view->GetGadgetManager()->Create(id);
    ToggleToolbarButton("toggle_options");
    ToggleToolbarButton("toggle_video");
    Update();
    Update();
    CEGUI::Scrollbar* scrollbar = pane->getVertScrollbar();
    ASSERT_TRUE(scrollbar->isEffectiveVisible()) << "the list must be longer than the sidebar";
    EXPECT_EQ(Titles().size(), ids.size() + 3) << "the inspector, the options, the animator and every resource";
    EXPECT_FLOAT_EQ(PanelWidth(), pane->getPixelSize().d_width - PANEL_LEFT_MARGIN - scrollbar->getPixelSize().d_width);
    ExpectEveryTextWhole();

    CEGUI::Window* longTitle = Title(LONG_MESH_NAME);
    ASSERT_NE(longTitle, nullptr);
    EXPECT_EQ(std::string(longTitle->getTooltipText().c_str()), LONG_MESH_NAME);
    ASSERT_NE(Title(SCAN_NAME), nullptr);
    // The picture shows the mesh's panel, the longest of them.
    CEGUI::Window* list = pane->getChildRecursive("layout_container");
    pane->setVerticalScrollPosition(longTitle->getParent()->getParent()->getUnclippedOuterRect().get().top() -
                                    list->getUnclippedOuterRect().get().top());
    SaveWindow("whole_texts_beside_scroll_bar.png");
}

// A window tall enough for the inspector and any one panel below it: the list needs no scroll bar and the
// panels take the sidebar's whole width.
TEST_F(WholeTextsTest, EachPanelShowsItsTextsWholeAtTheDefaultWidth)
{
    ASSERT_NO_FATAL_FAILURE(StartWindow(900, 1000));
    ASSERT_NO_FATAL_FAILURE(AddEveryKind());
    CEGUI::Scrollbar* scrollbar = pane->getVertScrollbar();
    struct Step {
        std::string name;
        std::function<void()> open;
        std::function<void()> close;
    };
    std::vector<Step> steps = {
        {"global options", [&] { ToggleToolbarButton("toggle_options"); },
         [&] { ToggleToolbarButton("toggle_options"); }},
        {"camera animator", [&] { ToggleToolbarButton("toggle_video"); }, [&] { ToggleToolbarButton("toggle_video"); }},
    };
    for (const ResourceId& id : ids) {
        steps.push_back({id.name, [&, id] { view->GetSidebar()->SelectResource(id); }, [] {}});
    }
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.open();
        Update();
        Update();
        ASSERT_FALSE(scrollbar->isEffectiveVisible()) << "the window must hold the panel without scrolling";
        ASSERT_EQ(Titles().size(), 2u);
        EXPECT_FLOAT_EQ(PanelWidth(), pane->getPixelSize().d_width - PANEL_LEFT_MARGIN);
        ExpectEveryTextWhole();
        std::string file = "whole_texts_default_" + std::to_string(&step - steps.data()) + ".png";
        SaveWindow(file);
        step.close();
    }
}

// The view's options show the near and far planes whole, however many digits they take.
TEST_F(WholeTextsTest, ViewOptionsShowTheirTextsAndPlanesWhole)
{
    ASSERT_NO_FATAL_FAILURE(StartWindow(640, 480));
    // A parent of its own beside the view control's pop-up, as large as the window.
    CEGUI::Window* parent = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "options_parent");
    parent->setMousePassThroughEnabled(true);
    CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow()->addChild(parent);
    GuiViewareaOptions options(parent);
    struct Case {
        float nearPlane;
        float farPlane;
        float gridUnits;
    };
    const Case cases[] = {
        {0.00985432f, 1000.0f, 1.0f},
        {0.000123457f, 1.23457e+08f, 0.123457f},
        {0.0001f, 98765.4f, 1234.57f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nearPlane << " " << c.farPlane << " " << c.gridUnits);
        view->SetNear(c.nearPlane);
        view->SetFar(c.farPlane);
        view->SetGridUnits(c.gridUnits);
        options.Show({320.0f, 240.0f}, view);
        Update();
        EXPECT_EQ(CutTexts(options.GetWindow()), std::vector<std::string>{});
    }
    SaveWindow("whole_texts_view_options.png");
}

}  // namespace
}  // namespace nevo
