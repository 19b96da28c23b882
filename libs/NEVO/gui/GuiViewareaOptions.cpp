/*
 * Builds a pop-up from an embedded layout and keeps its controls and one view in step. Show stores
 * the view, places the window and calls LoadValues, which copies the view's settings into the
 * controls. A change by the user goes the other way: the control's handler writes the value to the
 * view and calls LoadValues again, so the controls show what the view then holds. The ready_ flag
 * separates the two directions, as filling a control can raise the same event as a user's change.
 */
#include "NEVO/gui/GuiViewareaOptions.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <CEGUI/widgets/ListboxItem.h>
#include <CEGUI/widgets/PushButton.h>
#include <CEGUI/widgets/Spinner.h>
#include <CEGUI/widgets/ToggleButton.h>

#include "DAXO/src/Combobox.h"
#include "DAXO/src/WidgetHelpers.h"
#include "NEVO/Camera.h"
#include "NEVO/CeguiWindows.h"
#include "NEVO/Viewarea.h"
#include "NEVO/internal/LayoutText.h"
#include "NEVO/internal/WindowLifetime.h"

namespace nevo {

namespace {

// Combo box and spinner parts: the scroll bars of a drop list keep the old mouse capture and show no
// arrow buttons; a spinner's arrows repeat while held; its edit box takes decimal numbers only.
#define NEVO_COMBO_PARTS                                                                                   \
    R"(<Property name="ReadOnly" value="true" />)"                                                         \
    R"(<AutoWindow namePath="__auto_droplist__/__auto_vscrollbar__"><Property name="RestoreOldCapture" value="true" />)" \
    R"(<AutoWindow namePath="__auto_incbtn__"><Property name="Visible" value="false" /></AutoWindow>)"     \
    R"(<AutoWindow namePath="__auto_decbtn__"><Property name="Visible" value="false" /></AutoWindow></AutoWindow>)" \
    R"(<AutoWindow namePath="__auto_droplist__/__auto_hscrollbar__"><Property name="RestoreOldCapture" value="true" />)" \
    R"(<AutoWindow namePath="__auto_incbtn__"><Property name="Visible" value="false" /></AutoWindow>)"     \
    R"(<AutoWindow namePath="__auto_decbtn__"><Property name="Visible" value="false" /></AutoWindow></AutoWindow>)"

// A macro rather than a constant, because only adjacent literals merge into the one LAYOUT string.
// Each part of the edit box's pattern is optional, so text still being typed, such as "-" or
// "12.", passes.
#define NEVO_SPINNER_PARTS                                                                                 \
    R"(<Property name="TextInputMode" value="FloatingPoint" />)"                                           \
    R"(<AutoWindow namePath="__auto_editbox__"><Property name="ValidationString" value="-?\d*\.?\d*" /></AutoWindow>)" \
    R"(<AutoWindow namePath="__auto_incbtn__"><Property name="MouseAutoRepeatEnabled" value="true" /></AutoWindow>)" \
    R"(<AutoWindow namePath="__auto_decbtn__"><Property name="MouseAutoRepeatEnabled" value="true" /></AutoWindow>)"

// The near and far planes and the grid units are as wide as six significant digits in the spinners'
// font ("0.000123457", "1.23457e+08") and their arrows: the pop-up is wide enough for both planes side by side.
const char* const LAYOUT = R"(<?xml version="1.0" encoding="UTF-8"?>
<GUILayout version="4">
<Window type="DarkNevo/Panel" name="Panel">
<Property name="Area" value="{{0,0},{0,0},{0,460},{0,175}}" />
<Property name="MaxSize" value="{{1,0},{1,0}}" />
<Property name="AlwaysOnTop" value="true" />
<Property name="RiseOnClickEnabled" value="false" />
<Window type="DarkNevo/Checkbox" name="check_drawaxes">
<Property name="Area" value="{{0,20},{0,46},{0,173},{0,66}}" />
<Property name="Text" value="Draw global axes" />
</Window>
<Window type="DarkNevo/Label" name="lab_cameraopt">
<Property name="Area" value="{{0.5,10},{0,5},{1,-10},{0,27}}" />
<Property name="Font" value="InriaSans-10-Bold" />
<Property name="Text" value="Camera options" />
<Property name="BackgroundVisible" value="true" />
</Window>
<Window type="DarkNevo/Combobox" name="combo_ground">
<Property name="Area" value="{{0,77},{0,78},{0,172},{0,103}}" />
)" NEVO_COMBO_PARTS R"(
</Window>
<Window type="DarkNevo/Label" name="lab_groundgrid">
<Property name="Area" value="{{0,19},{0,80},{0,58},{0,100}}" />
<Property name="Text" value="Grid" />
<Property name="HorzFormatting" value="LeftAligned" />
</Window>
<Window type="DarkNevo/Label" name="lab_viewopt">
<Property name="Area" value="{{0,5},{0,5},{0.5,-10},{0,27}}" />
<Property name="Font" value="InriaSans-10-Bold" />
<Property name="Text" value="View options" />
<Property name="BackgroundVisible" value="true" />
</Window>
<Window type="DarkNevo/SeparatorVer" name="SeparatorVer">
<Property name="Area" value="{{0.5,-5},{0,0},{0.5,4},{1,0}}" />
</Window>
<Window type="DarkNevo/Spinner" name="spin_gridunits">
<Property name="Area" value="{{0,115},{0,113},{0,200},{0,135}}" />
<Property name="StepSize" value="0.1" />
<Property name="CurrentValue" value="1" />
<Property name="MinimumValue" value="0" />
)" NEVO_SPINNER_PARTS R"(
</Window>
<Window type="DarkNevo/Label" name="lab_groundgrid_units">
<Property name="Area" value="{{0,18},{0,114},{0,105},{0,134}}" />
<Property name="Text" value="Grid cell units" />
<Property name="HorzFormatting" value="LeftAligned" />
</Window>
<Window type="DarkNevo/Label" name="lab_orbitaxis2">
<Property name="Area" value="{{0.5,20},{0,77},{0.5,176},{0,100}}" />
<Property name="Text" value="Near / Far clipping planes" />
<Property name="HorzFormatting" value="LeftAligned" />
</Window>
<Window type="DarkNevo/Spinner" name="spin_projnear">
<Property name="Area" value="{{0.5,20},{0,100},{0.5,120},{0,122}}" />
<Property name="CurrentValue" value="10" />
<Property name="MaximumValue" value="1e+009" />
<Property name="MinimumValue" value="0" />
)" NEVO_SPINNER_PARTS R"(
</Window>
<Window type="DarkNevo/Spinner" name="spin_projfar">
<Property name="Area" value="{{0.5,125},{0,100},{0.5,225},{0,122}}" />
<Property name="MaximumValue" value="1e+009" />
<Property name="MinimumValue" value="0" />
)" NEVO_SPINNER_PARTS R"(
</Window>
<Window type="DarkNevo/Label" name="lab_cameramode">
<Property name="Area" value="{{0.5,20},{0,49},{0.5,62},{0,69}}" />
<Property name="Text" value="Mode" />
<Property name="HorzFormatting" value="LeftAligned" />
</Window>
<Window type="DarkNevo/Combobox" name="combo_cameramode">
<Property name="Area" value="{{0.5,65},{0,46},{0.5,177},{0,70}}" />
)" NEVO_COMBO_PARTS R"(
</Window>
<Window type="DarkNevo/PushButton" name="btn_cam_reset">
<Property name="Area" value="{{0.5,20},{0,135},{0.5,180},{0,160}}" />
<Property name="Text" value="Reset camera view" />
</Window>
</Window>
</GUILayout>
)";

#undef NEVO_COMBO_PARTS
#undef NEVO_SPINNER_PARTS

// The fixed orbit axes of camera modes 1 to 6.
const glm::vec3 MODE_AXES[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The window that fired a window event, as the widget type its handler was subscribed on.
template <typename Widget>
Widget* WindowOf(const CEGUI::EventArgs& args)
{
    // Neither cast is checked: the event must carry WindowEventArgs, and Widget must fit the type
    // the window has in the layout.
    return static_cast<Widget*>(static_cast<const CEGUI::WindowEventArgs&>(args).window);
}

// The tolerance is absolute and per component, so length counts as well as direction: (2, 0, 0) is
// off by 1 in x and does not match (1, 0, 0).
bool SameAxis(const glm::vec3& a, const glm::vec3& b)
{
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(a[i] - b[i]) > FLT_EPSILON) return false;
    }
    return true;
}

}  // namespace

GuiViewareaOptions::GuiViewareaOptions(CEGUI::Window* parent) : parent_(parent)
{
    window_ = internal::LoadLayoutText(LAYOUT);
    // Hidden before it joins the parent, so nothing shows until the first Show.
    window_->hide();
    parent_->addChild(window_);

    // LoadValues selects an entry by its position while OnSelectionAccepted reads its value, so
    // each value must equal its position in the list.
    static_cast<daxo::Combobox*>(window_->getChild("combo_ground"))
        ->AddValueItems({{"None", 0}, {"Plane XY", 1}, {"Plane YZ", 2}, {"Plane ZX", 3}});
    // "Orbit" is position 0 and the rest follow the order of MODE_AXES, shifted by one; a new or
    // moved entry needs the same change there and in the 1 to 6 ranges below.
    static_cast<daxo::Combobox*>(window_->getChild("combo_cameramode"))
        ->AddItems({"Orbit", "Orbit Pos X", "Orbit Neg X", "Orbit Pos Y", "Orbit Neg Y", "Orbit Pos Z", "Orbit Neg Z"});

    // The area event, unlike EventMouseLeaves, does not fire when the pointer moves on to a
    // control inside the pop-up, which would close it before it could be used.
    window_->subscribeEvent(CEGUI::Window::EventMouseLeavesArea,
                            CEGUI::Event::Subscriber(&GuiViewareaOptions::OnMouseLeaves, this));
    window_->getChild("btn_cam_reset")
        ->subscribeEvent(CEGUI::PushButton::EventClicked, CEGUI::Event::Subscriber(&GuiViewareaOptions::OnResetClicked, this));
    // Both boxes share one handler that tells them apart by window name, so a name changed in the
    // layout must change here, in LoadValues and in the handler. The spinners below work the same
    // way.
    for (const char* combo : {"combo_ground", "combo_cameramode"}) {
        window_->getChild(combo)->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                                                 CEGUI::Event::Subscriber(&GuiViewareaOptions::OnSelectionAccepted, this));
    }
    window_->getChild("check_drawaxes")
        ->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                         CEGUI::Event::Subscriber(&GuiViewareaOptions::OnDrawAxesChanged, this));
    for (const char* spinner : {"spin_gridunits", "spin_projnear", "spin_projfar"}) {
        window_->getChild(spinner)->subscribeEvent(CEGUI::Spinner::EventValueChanged,
                                                   CEGUI::Event::Subscriber(&GuiViewareaOptions::OnSpinnerChanged, this));
    }
}

GuiViewareaOptions::~GuiViewareaOptions()
{
    // The toolkit may have ended first and taken every window with it.
    internal::DestroyCeguiWindow(window_, parent_);
}

// Centres the pop-up on the position, then shifts it into the parent. With a pop-up of 460 by 175
// in a parent of 800 by 600, position (790, 590) gives the corner (560, 502.5), which is limited
// to (340, 426).
void GuiViewareaOptions::Show(const glm::vec2& position, Viewarea* viewarea)
{
    const CEGUI::Sizef size = window_->getPixelSize();
    const CEGUI::Sizef room = parent_->getPixelSize();
    glm::vec2 corner = position - glm::vec2(size.d_width, size.d_height) * 0.5f;
    // Inside the parent at every edge (its bottom edge may hang one pixel below); in a parent smaller
    // than the pop-up its top-left part shows, where each half's first controls are.
    corner.x = std::max(0.0f, std::min(corner.x, room.d_width - size.d_width));
    // The limit to 0 is applied last, so it wins when the parent is the smaller one: a room of 100
    // gives 100 - 175 + 1 = -74, which becomes 0.
    corner.y = std::max(0.0f, std::min(corner.y, room.d_height - size.d_height + 1.0f));
    // Stored before LoadValues below, which reads the view from here.
    viewarea_ = viewarea;
    daxo::SetPosition(window_, 0.0f, corner.x, 0.0f, corner.y);
    // Shown first, since CEGUI does not activate a hidden window.
    window_->show();
    window_->activate();
    LoadValues();
}

// The view stays stored, so once it is gone LoadValues and GetCameraModeIndex must not be called
// until Show has been given another.
void GuiViewareaOptions::Hide() { window_->hide(); }

// This is the window's own flag, which stays true while only a parent is hidden.
bool GuiViewareaOptions::IsVisible() const { return window_->isVisible(); }

// Each setter may raise a change event. With ready_ still true, its handler would write to the
// view and start another load in the middle of this one. Without a view nothing is touched, so
// ready_ stays false until the first real fill.
void GuiViewareaOptions::LoadValues()
{
    if (viewarea_ == nullptr) return;
    ready_ = false;
    // The grid mode is used as a list position and must be 0 to 3: CEGUI throws for a position
    // past the end of the list.
    static_cast<CEGUI::Combobox*>(window_->getChild("combo_ground"))
        ->setItemSelectState(static_cast<std::size_t>(viewarea_->GetGridMode()), true);
    static_cast<CEGUI::Combobox*>(window_->getChild("combo_cameramode"))
        ->setItemSelectState(static_cast<std::size_t>(GetCameraModeIndex()), true);
    static_cast<CEGUI::ToggleButton*>(window_->getChild("check_drawaxes"))->setSelected(viewarea_->IsAxesVisible());
    // A spinner rewrites its text only when its value changes, and the spinners take typed text only
    // when it is accepted: a value being typed is never rewritten under the user.
    static_cast<CEGUI::Spinner*>(window_->getChild("spin_gridunits"))->setCurrentValue(viewarea_->GetGridUnits());
    // The spinners limit what they show to the layout's range. A distance above 1e+009 shows as
    // 1e+009 while the view keeps its own, because the event of the fill is ignored.
    const auto [nearDistance, farDistance] = viewarea_->GetNearFar();
    static_cast<CEGUI::Spinner*>(window_->getChild("spin_projnear"))->setCurrentValue(nearDistance);
    static_cast<CEGUI::Spinner*>(window_->getChild("spin_projfar"))->setCurrentValue(farDistance);
    ready_ = true;
}

// Finds the mode by comparing the camera's axis with the table, where mode m sits at index m - 1:
// an axis of (0, -1, 0) matches MODE_AXES[3] and gives 4. A missing view or camera gives 0, so the
// list can still be filled.
int GuiViewareaOptions::GetCameraModeIndex() const
{
    const Camera* camera = viewarea_ != nullptr ? viewarea_->GetCamera() : nullptr;
    if (camera == nullptr || !camera->IsFixedRotationEnabled()) return 0;
    for (int mode = 1; mode <= 6; ++mode) {
        if (SameAxis(MODE_AXES[mode - 1], camera->GetFixedRotationAxis())) return mode;
    }
    return 0;
}

bool GuiViewareaOptions::OnSelectionAccepted(const CEGUI::EventArgs& args)
{
    // The view is tested as well as the flag: when Show is given a null view, LoadValues returns
    // early and ready_ keeps the true of an earlier fill.
    if (!ready_ || viewarea_ == nullptr) return true;
    const auto* combo = WindowOf<const CEGUI::Combobox>(args);
    const CEGUI::ListboxItem* item = combo->getSelectedItem();
    if (item == nullptr) return true;
    const int id = static_cast<int>(item->getID());
    if (combo->getName() == "combo_ground") {
        viewarea_->SetGridMode(id);
    } else if (combo->getName() == "combo_cameramode") {
        Camera* camera = viewarea_->GetCamera();
        // Id 5 takes MODE_AXES[4], the +Z axis. Id 0, and any id outside the table, goes back to
        // free orbit instead of reading past its end.
        if (id >= 1 && id <= 6) {
            camera->SetFixedRotationEnabled(true);
            camera->SetFixedRotationAxis(MODE_AXES[id - 1]);
        } else {
            camera->SetFixedRotationEnabled(false);
        }
    }
    // Reads everything back, so the controls follow the view even where it settled on something
    // other than the choice.
    LoadValues();
    return true;
}

bool GuiViewareaOptions::OnDrawAxesChanged(const CEGUI::EventArgs& args)
{
    if (!ready_ || viewarea_ == nullptr) return true;
    viewarea_->SetAxesVisible(WindowOf<CEGUI::ToggleButton>(args)->isSelected());
    LoadValues();
    return true;
}

// Serves the three spinners and picks the setting by the name of the one that fired.
bool GuiViewareaOptions::OnSpinnerChanged(const CEGUI::EventArgs& args)
{
    if (!ready_ || viewarea_ == nullptr) return true;
    const CEGUI::Spinner* spinner = WindowOf<CEGUI::Spinner>(args);
    const CEGUI::String& name = spinner->getName();
    // The view works in float, so a spinner's 0.1 arrives as about 0.100000001. The reload below
    // may set that slightly different value on the spinner, and ready_ keeps the resulting event
    // from coming back here.
    const auto value = static_cast<float>(spinner->getCurrentValue());
    if (name == "spin_gridunits") {
        viewarea_->SetGridUnits(value);
    } else if (name == "spin_projnear") {
        viewarea_->SetNear(value);
    } else if (name == "spin_projfar") {
        viewarea_->SetFar(value);
    }
    // All the fields are reloaded, not just the one that fired, so if setting one plane moves the
    // other, that shows at once.
    LoadValues();
    return true;
}

bool GuiViewareaOptions::OnResetClicked(const CEGUI::EventArgs&)
{
    if (!ready_ || viewarea_ == nullptr) return true;
    viewarea_->ResetCamera();
    return true;
}

// Show centres the pop-up on its position, and the shift into the parent keeps a position inside
// the parent covered. A pointer at that position therefore starts inside, and this runs once it
// moves out.
bool GuiViewareaOptions::OnMouseLeaves(const CEGUI::EventArgs&)
{
    Hide();
    return true;
}

}  // namespace nevo
