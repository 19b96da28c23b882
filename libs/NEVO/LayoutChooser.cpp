/*
 * Builds the layout-choice overlay from generated CEGUI layout text and reports the button the
 * user picks. The table of four buttons drives both the text and the event subscriptions:
 * ChooserLayout turns each entry into a window named "layout" plus its index, and Build finds the
 * buttons again by those names. Show builds on first use and attaches the overlay to the root; a
 * click on the backdrop or a button detaches it, and a button click first passes the button's id
 * to the callback. The built window tree is kept between showings and destroyed with the chooser.
 */
#include "NEVO/LayoutChooser.h"

#include <string>
#include <vector>

#include <CEGUI/WindowManager.h>
#include <CEGUI/widgets/PushButton.h>

#include "NEVO/CeguiWindows.h"
#include "NEVO/internal/LayoutText.h"
#include "NEVO/internal/ToolkitConnections.h"

namespace nevo {
namespace {

// Sizes the table and bounds both loops over it. It must match the number of entries: a missing
// one would be zero-filled, and its null texts cannot be turned into strings.
const int LAYOUT_COUNT = 4;

struct PicturePanel {
    const char* name;
    const char* area;
    const char* verticalAlignment;    // empty: the toolkit's default
    const char* horizontalAlignment;  // empty: the toolkit's default
};

// Each button carries its view layout as id and holds a label and small panels that picture the layout.
struct LayoutButton {
    // Written to the window's ID property and read back in OnLayoutChosen as the chosen layout.
    int id;
    const char* area;
    const char* label;
    std::vector<PicturePanel> pictures;
};

const LayoutButton BUTTONS[LAYOUT_COUNT] = {
    {1, "{{-0.2,0},{-0.2,0},{0.05,0},{0.05,0}}", "Single View",
     {{"Panel", "{{0,0},{0,-1},{1,-40},{1,-41}}", "Centre", "Centre"}}},
    {2, "{{0.2,0},{-0.2,0},{0.45,0},{0.05,0}}", "Dual Split",
     {{"Panel", "{{0,20},{0,0},{0.5,-10},{1,-40}}", "Centre", ""},
      {"Panel2", "{{0,-20},{0,0},{0.5,-50},{1,-40}}", "Centre", "Right"}}},
    {3, "{{-0.2,0},{0.2,0},{0.05,0},{0.45,0}}", "B Split",
     {{"Panel2", "{{0,-20},{0,20},{0.5,-50},{0.5,-10}}", "", "Right"},
      {"Panel22", "{{0,-20},{0,-20},{0.5,-50},{0.5,-50}}", "Bottom", "Right"},
      {"Panel", "{{0,20},{0,0},{0.5,-10},{1,-40}}", "Centre", ""}}},
    {4, "{{0.2,0},{0.2,0},{0.45,0},{0.45,0}}", "Quad Split",
     {{"Panel", "{{0,20},{0,20},{0.5,-10},{0.5,-10}}", "", ""},
      {"Panel2", "{{0,-20},{0,20},{0.5,-50},{0.5,-10}}", "", "Right"},
      {"Panel3", "{{0,20},{0,-20},{0.5,-10},{0.5,-50}}", "Bottom", ""},
      {"Panel22", "{{0,-20},{0,-20},{0.5,-50},{0.5,-50}}", "Bottom", "Right"}}},
};

// Name and value go into the XML unescaped, so they must not hold quotes, ampersands or angle
// brackets.
std::string Property(const std::string& name, const std::string& value) {
    return "<Property name=\"" + name + "\" value=\"" + value + "\" />";
}

std::string Alignments(const char* vertical, const char* horizontal) {
    std::string text;
    if (*vertical != '\0') text += Property("VerticalAlignment", vertical);
    if (*horizontal != '\0') text += Property("HorizontalAlignment", horizontal);
    return text;
}

// The window's name comes from the table index and its ID from the entry, so the first button is
// "layout0" with ID 1. Build relies on these names.
std::string ButtonLayout(int index, const LayoutButton& button) {
    std::string text = "<Window type=\"DarkNevo/PushButton\" name=\"layout" + std::to_string(index) + "\">" +
                       Property("ID", std::to_string(button.id)) + Property("Area", button.area) +
                       Property("BackColorPushed", "FF16DF67") + Property("BackColorHovered", "FF11B252") +
                       Alignments("Centre", "Centre");
    // The label hangs below its button: bottom-aligned with a top of 40 and a height of 32, it
    // starts 8 pixels under the button's lower edge. It therefore must not be clipped by its
    // parent.
    text += "<Window type=\"DarkNevo/Label\" name=\"Label\">" + Property("MaxSize", "{{1,0},{1,0}}") +
            Property("Area", "{{0,0},{0,40},{0,200},{0,72}}") + Property("Font", "InriaSans-12-Normal") +
            Property("ClippedByParent", "false") + Alignments("Bottom", "Centre") + Property("Text", button.label) +
            "</Window>";
    // The picture panels cover much of the button, so they let the mouse through; otherwise they
    // would take the clicks meant for it.
    for (const PicturePanel& picture : button.pictures) {
        text += std::string("<Window type=\"DarkNevo/Panel\" name=\"") + picture.name + "\">" +
                Property("MaxSize", "{{1,0},{1,0}}") + Property("Area", picture.area) + Property("Color", "55FFFFFF") +
                Property("MousePassThroughEnabled", "true") +
                Alignments(picture.verticalAlignment, picture.horizontalAlignment) + "</Window>";
    }
    return text + "</Window>";
}

// The overlay's layout text: a dimmed backdrop over the whole window holding the four buttons.
std::string ChooserLayout() {
    // Mouse input stops at the backdrop instead of propagating to the window it is attached to.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><GUILayout version=\"4\">"
                       "<Window type=\"DarkNevo/Panel\" name=\"over-background\">" +
                       Property("MaxSize", "{{1,0},{1,0}}") + Property("Area", "{{0,0},{0,-1},{1,0},{1,-1}}") +
                       Property("Color", "AA000000") + Property("AlwaysOnTop", "true") +
                       Property("MouseInputPropagationEnabled", "false");
    for (int i = 0; i < LAYOUT_COUNT; ++i) {
        text += ButtonLayout(i, BUTTONS[i]);
    }
    return text + "</Window></GUILayout>";
}

}  // namespace

LayoutChooser::LayoutChooser(ChoiceCallback onChosen)
    : onChosen_(std::move(onChosen)), connections_(std::make_unique<internal::ToolkitConnections>()) {}

// The handlers are bound to this object, so they are disconnected first. The overlay may already
// have gone with its parent window, or the toolkit may have shut down, hence the checks for the
// manager and a living window.
LayoutChooser::~LayoutChooser() {
    connections_->DisconnectAll();
    CEGUI::WindowManager* windows = CEGUI::WindowManager::getSingletonPtr();
    if (windows != nullptr && overlay_ != nullptr && windows->isAlive(overlay_)) {
        windows->destroyWindow(overlay_);
    }
}

void LayoutChooser::Show(CEGUI::Window* guiRoot) {
    if (overlay_ == nullptr) {
        Build();
    }
    guiRoot->addChild(overlay_);
}

// Does nothing when the overlay is unbuilt or already detached. Detaching does not destroy it, so
// its subscriptions stay in force.
void LayoutChooser::Hide() {
    if (overlay_ != nullptr && overlay_->getParent() != nullptr) {
        overlay_->getParent()->removeChild(overlay_);
    }
}

bool LayoutChooser::IsShown() const {
    return overlay_ != nullptr && overlay_->getParent() != nullptr;
}

// Must run once per chooser, which Show ensures by testing for null; a second run would lose the
// pointer to the first overlay.
void LayoutChooser::Build() {
    overlay_ = internal::LoadLayoutText(ChooserLayout());
    connections_->Add(overlay_->subscribeEvent(CEGUI::Window::EventMouseClick,
                                                    CEGUI::Event::Subscriber(&LayoutChooser::OnBackdropClicked, this)));
    for (int i = 0; i < LAYOUT_COUNT; ++i) {
        CEGUI::Window* button = GetChildRecursive("layout" + std::to_string(i), overlay_);
        connections_->Add(button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                                      CEGUI::Event::Subscriber(&LayoutChooser::OnLayoutChosen, this)));
    }
}

bool LayoutChooser::OnBackdropClicked(const CEGUI::EventArgs&) {
    Hide();
    return true;
}

bool LayoutChooser::OnLayoutChosen(const CEGUI::EventArgs& args) {
    // The toolkit raises the click event with window arguments, which makes this downcast valid;
    // the window is the clicked button.
    const CEGUI::Window* button = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    if (onChosen_) {
        onChosen_(static_cast<std::uint8_t>(button->getID()));
    }
    // Runs after the callback, so the callback must leave this chooser alive.
    Hide();
    return true;
}

}  // namespace nevo
