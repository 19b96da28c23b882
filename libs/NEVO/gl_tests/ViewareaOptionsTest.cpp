// The view-area options pop-up on a running framework's first view: the fill, the clamps that come back
// from the view, typing into its spinners, the orbit modes and its placement in its parent.

#include <memory>
#include <string>
#include <vector>

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include "../tests/Recorders.h"
#include "DAXO/src/Combobox.h"
#include "NEVO/Camera.h"
#include "NEVO/Engine.h"
#include "NEVO/Nevo.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/gui/GuiViewareaOptions.h"
#include "QOR/Window.h"
#include "QOR/WindowEventObserver.h"
#include "Utils/tests/LocaleTestSupport.h"

namespace nevo {
namespace {

// Each test starts the whole framework, takes view 0 and builds a second options pop-up in a
// parent window of its own, apart from the one the view control owns. Values are checked in both
// directions: set on the view and read from the controls after a show, or set in the controls and
// read from the view. Controls are driven through CEGUI events or injected input, and one test
// sends a right click through the window's observers to reach the view control's own pop-up. The
// view, the GUI context and the windows are usable only between Initialize and Terminate.
class ViewareaOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
        // A failed assertion here ends SetUp and skips the test body, but TearDown still runs, so
        // it has to cope with an empty view and options.
        ASSERT_TRUE(Initialize());
        view = Engine::GetInstance()->GetViewControl()->GetViewarea(0);
        ASSERT_NE(view, nullptr);
        context = &CEGUI::System::getSingleton().getDefaultGUIContext();
        // A parent of its own beside the view control's pop-up, 600 x 400 pixels inside the window.
        parent = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "options_test_parent");
        // The scale parts are zero, so the area is in plain pixels whatever the window's size.
        // With its corner at (0, 0), positions in the parent equal positions in the window, which
        // the injected mouse positions rely on.
        parent->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 600), CEGUI::UDim(0, 400)));
        // The parent covers part of the view, including the point (320, 260) that is right-clicked
        // below. Passing the mouse through keeps the parent itself from being the target there,
        // while its children still receive the mouse.
        parent->setMousePassThroughEnabled(true);
        context->getRootWindow()->addChild(parent);
        options = std::make_unique<GuiViewareaOptions>(parent);
    }
    // The pop-up and the reference to the view are given up before Terminate, so neither outlives
    // the GUI and the engine it came from.
    void TearDown() override
    {
        options.reset();
        view.reset();
        Terminate();
    }

    // The cast is unchecked, so the caller must name the control's real type. CEGUI's getChild
    // throws for an unknown name rather than returning null.
    template <typename Control = CEGUI::Window>
    Control* Get(const char* name)
    {
        return static_cast<Control*>(options->GetWindow()->getChild(name));
    }
    CEGUI::Spinner* Spinner(const char* name) { return Get<CEGUI::Spinner>(name); }
    // The edit box is the spinner's inner child. It holds the text being typed, which can differ
    // from the spinner's current value until the text is accepted.
    CEGUI::Editbox* EditOf(const char* spinner) { return static_cast<CEGUI::Editbox*>(Spinner(spinner)->getChild("__auto_editbox__")); }
    daxo::Combobox* Combo(const char* name) { return Get<daxo::Combobox>(name); }
    // Picks the item as the user does: select it, then accept the selection.
    void Choose(const char* combo, std::size_t index)
    {
        Combo(combo)->setItemSelectState(index, true);
        CEGUI::WindowEventArgs args(Combo(combo));
        // Selecting an item from code does not by itself count as accepting it, so the event that
        // a click in the list would raise is fired by hand.
        Combo(combo)->fireEvent(CEGUI::Combobox::EventListSelectionAccepted, args, CEGUI::Combobox::EventNamespace);
    }
    // Characters go to the active window, so the edit box must be activated first. The plain cast
    // to a code point holds for ASCII text only.
    void Type(const std::string& text)
    {
        for (char c : text) context->injectChar(static_cast<CEGUI::String::value_type>(c));
    }
    void PressEnter()
    {
        context->injectKeyDown(CEGUI::Key::Return);
        context->injectKeyUp(CEGUI::Key::Return);
    }
    // The middle of the 600 x 400 parent, where nothing is clamped: a pop-up of 460 x 175 covers x
    // from 70 to 530 and y from 112.5 to 287.5.
    void ShowAtCentre() { options->Show({300.0f, 200.0f}, view.get()); }

    test::Recorders recorders;
    test::FreshDirectory state;
    std::shared_ptr<Viewarea> view;
    CEGUI::GUIContext* context = nullptr;
    CEGUI::Window* parent = nullptr;
    std::unique_ptr<GuiViewareaOptions> options;
};

TEST_F(ViewareaOptionsTest, BuildsTheHiddenPopUpWithItsItems)
{
    CEGUI::Window* popup = options->GetWindow();
    EXPECT_EQ(popup->getParent(), parent);
    EXPECT_FALSE(options->IsVisible());
    // The placement tests below have this height built into their expected corners, for example
    // 112.5 = 200 - 175 / 2, so a new height means new numbers there.
    EXPECT_EQ(popup->getPixelSize(), CEGUI::Sizef(460.0f, 175.0f));
    EXPECT_EQ(Get("lab_viewopt")->getFont()->getName(), "InriaSans-10-Bold");

    struct Item {
        std::string text;
        unsigned id;
    };
    // Lists each item as "text=id", so that one comparison checks the labels, the ids and their
    // order. Ids equal indices here, which lets other tests pass either number.
    const auto items = [this](const char* combo) {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < Combo(combo)->getItemCount(); ++i) {
            const CEGUI::ListboxItem* item = Combo(combo)->getListboxItemFromIndex(i);
            texts.push_back(std::string(item->getText().c_str()) + "=" + std::to_string(item->getID()));
        }
        return texts;
    };
    EXPECT_EQ(items("combo_ground"), (std::vector<std::string>{"None=0", "Plane XY=1", "Plane YZ=2", "Plane ZX=3"}));
    EXPECT_EQ(items("combo_cameramode"),
              (std::vector<std::string>{"Orbit=0", "Orbit Pos X=1", "Orbit Neg X=2", "Orbit Pos Y=3", "Orbit Neg Y=4",
                                        "Orbit Pos Z=5", "Orbit Neg Z=6"}));
    EXPECT_EQ(Spinner("spin_gridunits")->getStepSize(), 0.1);
    EXPECT_EQ(Spinner("spin_projnear")->getMaximumValue(), 1e9);
    EXPECT_EQ(Spinner("spin_projnear")->getTextInputMode(), CEGUI::Spinner::FloatingPoint);
    // Every part of the pattern is optional, so half-typed text such as "" or "0." stays valid
    // while typing. A decimal comma does not match.
    EXPECT_EQ(EditOf("spin_projfar")->getValidationString(), "-?\\d*\\.?\\d*");
}

TEST_F(ViewareaOptionsTest, ShowsCentredOnThePositionButInsideTheParent)
{
    struct Case {
        glm::vec2 position;
        CEGUI::Vector2f corner;
    };
    const CEGUI::Sizef size = options->GetWindow()->getPixelSize();
    const float halfWidth = size.d_width / 2;
    // The left edge is x - 230 kept within 0 to 140 (600 - 460), the top edge y - 87.5 kept within
    // 0 to 226 (400 - 175 + 1). For y = 390 the top would be 302.5 and becomes 226; for y = 313 it
    // is 225.5 and stays.
    const Case cases[] = {
        {{300.0f, 200.0f}, {300.0f - halfWidth, 112.5f}},
        // Near the bottom: the pop-up's bottom edge at most one pixel below the parent's.
        {{300.0f, 390.0f}, {300.0f - halfWidth, 226.0f}},
        {{300.0f, 313.0f}, {300.0f - halfWidth, 225.5f}},
        // Near the top and the sides it stays whole inside.
        {{300.0f, 10.0f}, {300.0f - halfWidth, 0.0f}},
        {{10.0f, 100.0f}, {0.0f, 12.5f}},
        {{590.0f, 100.0f}, {600.0f - size.d_width, 12.5f}},
        {{-50.0f, -50.0f}, {0.0f, 0.0f}},
        {{650.0f, 450.0f}, {600.0f - size.d_width, 226.0f}},
    };
    for (const Case& c : cases) {
        options->Show(c.position, view.get());
        EXPECT_TRUE(options->IsVisible());
        const CEGUI::UVector2 corner = options->GetWindow()->getPosition();
        // Comparing whole UDims also demands a zero scale part, so the position must be stored in
        // pixels, with halves such as 112.5 left unrounded.
        EXPECT_EQ(corner.d_x, CEGUI::UDim(0.0f, c.corner.d_x)) << c.position.x << "," << c.position.y;
        EXPECT_EQ(corner.d_y, CEGUI::UDim(0.0f, c.corner.d_y)) << c.position.x << "," << c.position.y;
    }

    // In a parent smaller than the pop-up its top-left corner stays in the parent's.
    parent->setSize(CEGUI::USize(CEGUI::UDim(0, 300), CEGUI::UDim(0, 100)));
    // Both upper limits are negative here, 300 - 460 = -160 across and 100 - 175 + 1 = -74 down,
    // so the lower limit of 0 has to win over them.
    options->Show({290.0f, 90.0f}, view.get());
    EXPECT_EQ(options->GetWindow()->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
}

TEST_F(ViewareaOptionsTest, FillsTheControlsWithoutChangingTheView)
{
    // Everything is set before the pop-up is shown, so the controls can only get these values from
    // the fill.
    view->SetGridMode(3);
    view->SetAxesVisible(false);
    view->SetGridUnits(2.5f);
    view->SetNear(0.5f);
    view->SetFar(250.0f);
    view->GetCamera()->SetFixedRotationEnabled(true);
    view->GetCamera()->SetFixedRotationAxis({0.0f, 0.0f, -1.0f});

    ShowAtCentre();
    EXPECT_EQ(Combo("combo_ground")->GetValueOfSelected(), 3);
    EXPECT_EQ(Combo("combo_cameramode")->GetTextOfSelected(), "Orbit Neg Z");
    EXPECT_FALSE(Get<CEGUI::ToggleButton>("check_drawaxes")->isSelected());
    EXPECT_FLOAT_EQ(Spinner("spin_gridunits")->getCurrentValue(), 2.5f);
    EXPECT_FLOAT_EQ(Spinner("spin_projnear")->getCurrentValue(), 0.5f);
    EXPECT_FLOAT_EQ(Spinner("spin_projfar")->getCurrentValue(), 250.0f);

    // The fill's own events changed nothing in the view.
    EXPECT_EQ(view->GetGridMode(), 3);
    EXPECT_FALSE(view->IsAxesVisible());
    EXPECT_FLOAT_EQ(view->GetGridUnits(), 2.5f);
    EXPECT_EQ(view->GetNearFar(), std::make_pair(0.5f, 250.0f));
    EXPECT_TRUE(view->GetCamera()->IsFixedRotationEnabled());
    EXPECT_EQ(view->GetCamera()->GetFixedRotationAxis(), glm::vec3(0.0f, 0.0f, -1.0f));
}

TEST_F(ViewareaOptionsTest, ClampedPlanesComeBackIntoTheSpinners)
{
    view->SetNear(1.0f);
    view->SetFar(100.0f);
    ShowAtCentre();

    // Setting the value from code raises the spinner's change event at once, unlike typing: the
    // view clamps 0 to 0.0001 and the spinner must then show the clamped number.
    Spinner("spin_projnear")->setCurrentValue(0.0);
    EXPECT_FLOAT_EQ(view->GetNearFar().first, 0.0001f);
    EXPECT_FLOAT_EQ(Spinner("spin_projnear")->getCurrentValue(), 0.0001f);

    Spinner("spin_projnear")->setCurrentValue(5.0);
    // Far may not lie below near. With near already at 5, a far of 2 is raised to 5 and near stays
    // as it is.
    Spinner("spin_projfar")->setCurrentValue(2.0);
    EXPECT_EQ(view->GetNearFar(), std::make_pair(5.0f, 5.0f));
    EXPECT_FLOAT_EQ(Spinner("spin_projfar")->getCurrentValue(), 5.0f);

    Spinner("spin_gridunits")->setCurrentValue(0.3);
    EXPECT_FLOAT_EQ(view->GetGridUnits(), 0.3f);
}

TEST_F(ViewareaOptionsTest, ValueTypedDigitByDigitIsNotRewrittenBeforeItIsAccepted)
{
    view->SetNear(1.0f);
    view->SetFar(100.0f);
    ShowAtCentre();
    CEGUI::Editbox* nearEdit = EditOf("spin_projnear");

    struct Step {
        std::string type;
        bool accept;
        std::string shown;
        float stored;
    };
    // "0" alone would be clamped to 0.0001 if it were taken at once; it is only taken on Enter.
    const Step steps[] = {
        {"0", false, "0", 1.0f},
        {".", false, "0.", 1.0f},
        {"5", false, "0.5", 1.0f},
        {"", true, "0.5", 0.5f},
    };
    nearEdit->activate();
    // Clearing the text must not store anything either: the first step still expects the near
    // plane at 1.
    nearEdit->setText("");
    for (const Step& step : steps) {
        Type(step.type);
        if (step.accept) PressEnter();
        EXPECT_EQ(nearEdit->getText(), step.shown) << step.type;
        EXPECT_FLOAT_EQ(view->GetNearFar().first, step.stored) << step.type;
    }

    // Accepting 0 stores the clamp and shows it at once.
    nearEdit->activate();
    nearEdit->setText("");
    Type("0");
    EXPECT_EQ(nearEdit->getText(), "0");
    PressEnter();
    EXPECT_FLOAT_EQ(view->GetNearFar().first, 0.0001f);
    EXPECT_FLOAT_EQ(Spinner("spin_projnear")->getCurrentValue(), 0.0001f);
    // Only a difference from "0" is asked for, since the exact text depends on how the spinner
    // formats 0.0001.
    EXPECT_NE(nearEdit->getText(), "0");
}

TEST_F(ViewareaOptionsTest, OrbitModesFollowTheCamerasFixedAxis)
{
    Camera* camera = view->GetCamera();
    struct Case {
        bool fixed;
        glm::vec3 axis;
        std::string shown;
    };
    // A fixed axis has a mode of its own only if it is exactly a positive or negative unit axis. A
    // diagonal, or one off by 0.001, shows as plain "Orbit", and so does an exact axis while fixed
    // rotation is off.
    const Case cases[] = {
        {true, {0, 1, 0}, "Orbit Pos Y"},
        {true, {-1, 0, 0}, "Orbit Neg X"},
        {true, {0, 0, 1}, "Orbit Pos Z"},
        {true, {1, 1, 0}, "Orbit"},
        {true, {0.001f, 1.0f, 0}, "Orbit"},
        {false, {0, 1, 0}, "Orbit"},
    };
    for (const Case& c : cases) {
        camera->SetFixedRotationEnabled(c.fixed);
        camera->SetFixedRotationAxis(c.axis);
        ShowAtCentre();
        EXPECT_EQ(Combo("combo_cameramode")->GetTextOfSelected(), c.shown) << c.shown;
    }

    // Index 6 is "Orbit Neg Z", hence the axis (0, 0, -1). Index 0 switches fixed rotation off.
    Choose("combo_cameramode", 6);
    EXPECT_TRUE(camera->IsFixedRotationEnabled());
    EXPECT_EQ(camera->GetFixedRotationAxis(), glm::vec3(0, 0, -1));
    EXPECT_EQ(options->GetCameraModeIndex(), 6);
    Choose("combo_cameramode", 0);
    EXPECT_FALSE(camera->IsFixedRotationEnabled());
    EXPECT_EQ(Combo("combo_cameramode")->GetTextOfSelected(), "Orbit");
}

TEST_F(ViewareaOptionsTest, GridAxesAndResetReachTheView)
{
    // The check box must start out selected, because a CEGUI toggle raises its change event only
    // when its state really changes.
    view->SetAxesVisible(true);
    ShowAtCentre();
    Choose("combo_ground", 2);
    EXPECT_EQ(view->GetGridMode(), 2);
    Get<CEGUI::ToggleButton>("check_drawaxes")->setSelected(false);
    EXPECT_FALSE(view->IsAxesVisible());

    // Reset moves the camera home and leaves the controls as they were.
    view->GetCamera()->SetPosition({5.0f, 1.0f, 0.0f});
    view->GetCamera()->SetFixedRotationEnabled(true);
    view->GetCamera()->SetFixedRotationAxis({1.0f, 0.0f, 0.0f});
    // Refills the open pop-up from the camera, so the combo box reads "Orbit Pos X" before the
    // reset. That it still does afterwards shows that the reset does not refill the controls.
    options->LoadValues();
    CEGUI::WindowEventArgs args(Get("btn_cam_reset"));
    Get("btn_cam_reset")->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    EXPECT_EQ(view->GetCamera()->GetPosition(), glm::vec3(2.0f, 2.0f, 2.0f));
    EXPECT_FALSE(view->GetCamera()->IsFixedRotationEnabled());
    EXPECT_EQ(Combo("combo_cameramode")->GetTextOfSelected(), "Orbit Pos X");
}

TEST_F(ViewareaOptionsTest, HidesWhenTheMouseLeaves)
{
    ShowAtCentre();
    // The mouse has to enter the pop-up before it can leave it. The second position, (550, 20), is
    // outside the pop-up but still inside the parent.
    context->injectMousePosition(300.0f, 200.0f);
    EXPECT_TRUE(options->IsVisible());
    context->injectMousePosition(550.0f, 20.0f);
    EXPECT_FALSE(options->IsVisible());
}

TEST_F(ViewareaOptionsTest, RightClickOnAViewOpensTheViewControlsPopUpThere)
{
    CEGUI::Window* popup = context->getRootWindow()->getChild("Panel");
    EXPECT_FALSE(popup->isVisible());
    // A value set just before the click, which the spinner can show only if opening the pop-up
    // fills it from this view.
    view->SetNear(0.25f);
    // The click as the window delivers it, to the GUI first and then to the views.
    using Observer = qor::WindowEventObserver;
    qor::Window& window = *Engine::GetInstance()->GetWindow();
    // The button events carry no position, so the move must come first to place the click. The
    // expected top edge is 260 - 87.5 = 172.5.
    window.EmitEvent(Observer::MouseEvents, [](Observer& o) { o.OnMouseMove(320.0, 260.0); });
    window.EmitEvent(Observer::MouseEvents, [](Observer& o) { o.OnMouseDown(1, 0); });
    window.EmitEvent(Observer::MouseEvents, [](Observer& o) { o.OnMouseUp(1, 0); });
    ASSERT_TRUE(popup->isVisible());
    const float halfWidth = popup->getPixelSize().d_width / 2;
    EXPECT_EQ(popup->getPosition(), CEGUI::UVector2(CEGUI::UDim(0, 320.0f - halfWidth), CEGUI::UDim(0, 172.5f)));
    EXPECT_FLOAT_EQ(static_cast<CEGUI::Spinner*>(popup->getChild("spin_projnear"))->getCurrentValue(), 0.25f);
}

TEST_F(ViewareaOptionsTest, DecimalNumbersStayDecimalPointsUnderACommaLocale)
{
    utils::testing::ScopedCommaLocale locale;
    if (!locale.Active()) GTEST_SKIP() << "no decimal-comma locale could be built here";
    options.reset();
    // Built only once the comma locale is active, so that numbers converted during construction,
    // such as the step of 0.1, are tested under it too.
    GuiViewareaOptions commaOptions(parent);
    auto* grid = static_cast<CEGUI::Spinner*>(commaOptions.GetWindow()->getChild("spin_gridunits"));
    EXPECT_EQ(grid->getStepSize(), 0.1);
    view->SetGridUnits(1.5f);
    commaOptions.Show({300.0f, 200.0f}, view.get());
    EXPECT_EQ(grid->getText(), "1.5");
    // If "1.5" were read back by the locale's rules, parsing would stop at the point and the view
    // would end up with 1.
    EXPECT_FLOAT_EQ(view->GetGridUnits(), 1.5f);
}

}  // namespace
}  // namespace nevo
