#include "NEVO/ViewControl.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include <CEGUI/CEGUI.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "NEVO/CameraController.h"
#include "NEVO/Engine.h"
#include "NEVO/Framing.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/Sidebar.h"
#include "NEVO/Viewarea.h"
#include "NEVO/gui/GuiViewareaOptions.h"
#include "NEVO/internal/EngineLink.h"
#include "NEVO/internal/LayoutText.h"
#include "NEVO/internal/MetResources.h"
#include "NEVO/internal/PendingSaves.h"
#include "NEVO/internal/RecordStream.h"
#include "NEVO/internal/SettingsFile.h"
#include "NEVO/internal/ViewLights.h"
#include "NEVO/internal/ViewareaWindows.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/Scene.h"
#include "QOR/Window.h"
#include "Utils/GlmFinite.h"
#include "Utils/Log.h"

namespace nevo {
namespace {

const char* const LAYOUT_FILE = "viewareas.bin";
constexpr float RIGHT_CLICK_THRESHOLD = 5.0f;
constexpr float RESTORED_SIZE = 0.85f;
constexpr float RESTORED_OFFSET = 0.1f;
constexpr float FONT_SIZE = 12.0f;

// A view control lives inside the engine, which therefore exists whenever its members ask.
Engine& OwningEngine() {
    return *Engine::GetInstance();
}

// Through the engine link: the stored layout is also read while no engine runs.
std::string LayoutPath() {
    return internal::IntermediateDirectory() + LAYOUT_FILE;
}

std::string MetResourcesPath() {
    return internal::IntermediateDirectory() + internal::MET_RESOURCES_FILE;
}

// The smallest record a view can take in the layout file: one without resource looks.
std::uint64_t MinimumRecordBytes() {
    std::ostringstream stream;
    ViewareaLook().Export(stream);
    return stream.str().size();
}

// The render system holds at most MAX_VIEWS scenes.
void CapViewCount(std::vector<ViewareaLook>& looks, const char* caller) {
    if (looks.size() > ViewControl::MAX_VIEWS) {
        ulog::Warn("The view layout holds " + std::to_string(looks.size()) + " views; only the first " +
                       std::to_string(ViewControl::MAX_VIEWS) + " are shown.",
                   caller);
        looks.resize(ViewControl::MAX_VIEWS);
    }
}

using glm_ext::IsFinite;

bool IsFinite(const CompositeFloat& value) {
    return std::isfinite(value.relative) && std::isfinite(value.pixels);
}

// Beyond these a stored view's place or size puts it wholly outside any window (a damaged file): the
// relative part in shares of the window, the pixel part in pixels.
constexpr float FARTHEST_RELATIVE = 10.0f;
constexpr float FARTHEST_PIXELS = 100000.0f;
// No window is wider or taller than this: the window library shrinks a window to its driver's largest
// viewport, which is 16384 or 32768 on current drivers.
constexpr float LARGEST_WINDOW_SIDE = 32768.0f;
// A view needs at least this many pixels across to show anything and its sidebar button (26 pixels from
// its corner); a stored size that stays below it even in the largest window never shows a view.
constexpr float SMALLEST_VIEW_SIDE = 32.0f;
// A stored camera or target farther than this from the origin is damage. Framing aims at data reaching
// at most FARTHEST_FRAMABLE from the origin from about three radii away (45 degrees and its margin; 8.5
// radii in a view three times taller than wide), so its eye stays within ten times that. Zooming or
// dollying real data there takes hundreds of wheel steps past the point where the data is a speck.
constexpr double FARTHEST_CAMERA = 10.0 * static_cast<double>(FARTHEST_FRAMABLE);
// The views draw into a 24-bit fixed-point depth buffer through the standard projection, which puts a
// point d in front of the eye at depth 1 - near / d (for far much larger than near): beyond near * 2^24
// every point takes the cleared depth 1 and is not drawn. Planes farther apart than that lose the far
// part of the view; a near plane 1e-9 with data 3 away, or 1e-38 with anything, leaves nothing.
constexpr double RESOLVED_PLANE_RATIO = 16777216.0;
// The options pop-up lets the user pick planes in these ranges (the near plane's setter keeps it down
// to 1e-9, the spinners end at 1e9): such a choice is the user's, kept even when its ratio is wider.
constexpr float SMALLEST_CHOSEN_NEAR = 1e-9f;
constexpr float FARTHEST_CHOSEN_FAR = 1e9f;

bool IsWithinReach(const CompositeFloat& value) {
    return IsFinite(value) && std::abs(value.relative) <= FARTHEST_RELATIVE && std::abs(value.pixels) <= FARTHEST_PIXELS;
}

bool IsWithinReach(const glm::vec3& point) {
    return IsFinite(point) && glm::length(glm::dvec3(point)) <= FARTHEST_CAMERA;
}

// Whether the extent gives a usable view in the largest window; with its relative part not negative no
// smaller window gives it more.
bool CanShowAView(const CompositeFloat& extent) {
    return extent.relative * LARGEST_WINDOW_SIDE + extent.pixels >= SMALLEST_VIEW_SIDE;
}

bool IsResolvable(float nearDistance, float farDistance) {
    const bool chosen = nearDistance >= SMALLEST_CHOSEN_NEAR && farDistance <= FARTHEST_CHOSEN_FAR;
    if (!chosen && static_cast<double>(farDistance) / nearDistance > RESOLVED_PLANE_RATIO) {
        return false;
    }
    // The projection's depth terms, as the scene computes them: planes beyond 1e19 overflow the product.
    const float depthScale = (farDistance + nearDistance) / (farDistance - nearDistance);
    const float depthOffset = 2.0f * farDistance * nearDistance / (farDistance - nearDistance);
    return std::isfinite(depthScale) && std::isfinite(depthOffset);
}

// A stored view holds values the look files and the view's setters would refuse only when the file was
// damaged; each such field goes back to the default of a fresh view, with one line naming it, so it is
// neither shown nor written back. The result tells whether the camera or its clipping planes were among
// them: that view then has no camera of the user's to restore.
bool ResetDamagedFields(ViewareaLook& look, std::size_t index) {
    const ViewareaLook fresh;
    const std::string view = std::string(LAYOUT_FILE) + ": view " + std::to_string(index) + " ";
    const auto reset = [&view](auto& field, const auto& value, const char* name, const char* why) {
        ulog::Warn(view + name + " " + why + "; the default is used.", "nevo::ViewControl::LoadViewLayout");
        field = value;
    };
    if (!IsWithinReach(look.position.x) || !IsWithinReach(look.position.y)) {
        reset(look.position, fresh.position, "position", "is not finite or lies far outside the window");
    }
    if (!IsWithinReach(look.size.width) || !IsWithinReach(look.size.height) || look.size.width.relative < 0.0f ||
        look.size.height.relative < 0.0f) {
        reset(look.size, fresh.size, "size", "is not a finite size or far larger than the window");
    } else if (!CanShowAView(look.size.width) || !CanShowAView(look.size.height)) {
        reset(look.size, fresh.size, "size", "leaves no usable view in any window");
    }
    if (look.gridMode < ViewareaLook::GRID_NONE || look.gridMode > ViewareaLook::GRID_ZX) {
        reset(look.gridMode, fresh.gridMode, "grid mode", "is not one of the grid modes");
    }
    if (!std::isfinite(look.gridUnits) || look.gridUnits <= 0.0f) {
        reset(look.gridUnits, fresh.gridUnits, "grid units", "is not a positive number");
    }
    bool cameraRefused = false;
    if (!std::isfinite(look.nearDistance) || look.nearDistance <= 0.0f) {
        reset(look.nearDistance, fresh.nearDistance, "near plane", "is not a positive number");
        cameraRefused = true;
    }
    if (!std::isfinite(look.farDistance) || look.farDistance <= 0.0f) {
        reset(look.farDistance, fresh.farDistance, "far plane", "is not a positive number");
        cameraRefused = true;
    }
    // Equal planes leave the projection nothing to divide by.
    if (look.nearDistance >= look.farDistance) {
        ulog::Warn(view + "near plane is not below the far plane; the defaults are used.",
                   "nevo::ViewControl::LoadViewLayout");
        look.nearDistance = fresh.nearDistance;
        look.farDistance = fresh.farDistance;
        cameraRefused = true;
    } else if (!IsResolvable(look.nearDistance, look.farDistance)) {
        ulog::Warn(view + "near and far planes lie beyond what the depth buffer resolves; the defaults are used.",
                   "nevo::ViewControl::LoadViewLayout");
        look.nearDistance = fresh.nearDistance;
        look.farDistance = fresh.farDistance;
        cameraRefused = true;
    }
    Camera::Pose& pose = look.camera.pose;
    const glm::mat4 viewMatrix = pose.GetViewMatrix();
    bool finiteView = true;
    for (int column = 0; column < 4; ++column) {
        finiteView = finiteView && std::isfinite(viewMatrix[column].x) && std::isfinite(viewMatrix[column].y) &&
                      std::isfinite(viewMatrix[column].z) && std::isfinite(viewMatrix[column].w);
    }
    if (!IsWithinReach(pose.position) || !IsWithinReach(pose.target) || !IsFinite(pose.up) || !finiteView) {
        reset(pose, fresh.camera.pose, "camera pose", "gives no usable view");
        cameraRefused = true;
    }
    if (!IsFinite(look.camera.fixedRotationAxis)) {
        reset(look.camera.fixedRotationAxis, fresh.camera.fixedRotationAxis, "fixed rotation axis", "is not finite");
    }
    return cameraRefused;
}

}  // namespace

ViewControl::ViewControl(std::shared_ptr<qor::Window> window, const bool& optionsEnabled)
    : window_(std::move(window)), optionsEnabled_(optionsEnabled) {
    cameraController_ = std::make_shared<CameraController>();
    Engine& engine = OwningEngine();
    engine.Subscribe(this, NotifierId::GadgetCreated, [this](const ResourceId&) { shadersPending_ = true; });

    renderSystem_ = std::make_shared<draw::RenderSystem>(window_->GetResolution(), draw::RenderSystem::Mode::Visualization);
    renderSystem_->SetShaderBuildDirectory(engine.GetAssetDirectory() + "shaders/");
    renderSystem_->LoadShaders();
    AddLights();
    renderSystem_->GetTextRenderer()->LoadFont(engine.GetAssetDirectory() + "resources/InriaSans-Regular.ttf", FONT_SIZE);

    rootWindow_ = CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
    viewareaOptions_ = std::make_unique<GuiViewareaOptions>(rootWindow_);
}

ViewControl::~ViewControl() {
    // The engine's own tear-down has already let go of it: its hub may be gone.
    if (Engine* engine = Engine::GetInstance()) {
        engine->Unsubscribe(this);
    }
    viewareas_.clear();
    // Nothing is written at tear-down; the framework's Terminate wrote what was pending.
    internal::DropPendingSave(this);
    viewareaOptions_.reset();
    if (layoutTemplate_ && CEGUI::WindowManager::getSingletonPtr()) {
        CEGUI::WindowManager::getSingleton().destroyWindow(layoutTemplate_);
    }
}

void ViewControl::AddLights() {
    for (const shader::Light& light : internal::ViewLights()) {
        lights_.push_back(renderSystem_->AddLight(light));
    }
}

std::vector<ViewareaLook> ViewControl::LoadViewLayout(std::vector<bool>* refusedCameras) {
    StoredLayout stored = LoadStoredLayout();
    if (refusedCameras) {
        *refusedCameras = std::move(stored.refusedCameras);
    }
    return std::move(stored.views);
}

ViewControl::StoredLayout ViewControl::LoadStoredLayout() {
    const char* caller = "nevo::ViewControl::LoadViewLayout";
    StoredLayout stored;
    std::ifstream file;
    const std::string path = LayoutPath();
    if (!internal::OpenSettingsFile(path, file, caller)) {
        return stored;
    }
    // Whatever is wrong with the file, one line says so and the look's layout is used.
    const auto damaged = [&](const std::string& what) {
        ulog::Warn("\"" + path + "\" " + what + "; the stored view layout is not used, the look's is.", caller);
        return StoredLayout();
    };
    std::uint64_t count = 0;
    if (!internal::ReadField(file, count)) {
        return damaged("is cut short before its view count");
    }
    // The count comes from outside: it must fit the bytes that follow. Records are then read one by one,
    // and only as many as can be shown, so nothing is allocated on the count's word.
    const std::uint64_t remaining = internal::BytesLeft(file).value_or(0);
    if (count > remaining / MinimumRecordBytes()) {
        return damaged("claims " + std::to_string(count) + " views in " + std::to_string(remaining) + " bytes");
    }
    std::vector<ViewareaLook> looks;
    std::vector<internal::HiddenResources> hidden;
    bool earlierForm = false;
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(count, MAX_VIEWS); ++i) {
        ViewareaLook look;
        internal::HiddenResources met;
        std::int32_t version = 0;
        const internal::StoredRecord read = internal::ReadStoredViewRecord(file, look, met, earlierForm, version);
        const std::string view = "view " + std::to_string(i) + " of " + std::to_string(count);
        if (read == internal::StoredRecord::OtherVersion) {
            // Another build's layout: theirs to read again, so the file stays until the user changes the layout.
            ulog::Warn("\"" + path + "\" holds " + view + " in version " + std::to_string(version) + ", not " +
                           std::to_string(ViewareaLook::VERSION) +
                           "; the stored view layout is not used, the look's is, and the file is left as it is "
                           "until the view layout changes.",
                       caller);
            stored.otherVersion = true;
            return stored;
        }
        if (read == internal::StoredRecord::Damaged) {
            return damaged(file.fail() ? "is cut short in " + view : "holds " + view + " in a damaged form");
        }
        looks.push_back(std::move(look));
        hidden.push_back(std::move(met));
    }
    if (count > MAX_VIEWS) {
        ulog::Warn("The view layout holds " + std::to_string(count) + " views; only the first " +
                       std::to_string(MAX_VIEWS) + " are shown.",
                   caller);
    }
    // A layout in the earlier form lists what its views met itself; one in the current form has it beside.
    if (!earlierForm) {
        const std::string metPath = MetResourcesPath();
        std::ifstream metFile;
        if (internal::OpenSettingsFile(metPath, metFile, caller)) {
            if (auto met = internal::ReadMetResources(metFile, looks, metPath, stored.otherVersion)) {
                std::move(met->begin(), met->end(), hidden.begin());
            }
        }
    }
    std::vector<bool> refused(looks.size(), false);
    for (std::size_t i = 0; i < looks.size(); ++i) {
        refused[i] = ResetDamagedFields(looks[i], i);
    }
    stored.views = std::move(looks);
    stored.refusedCameras = std::move(refused);
    stored.hidden = std::move(hidden);
    stored.earlierForm = earlierForm;
    return stored;
}

void ViewControl::ApplyViewLayout(const std::vector<ViewareaLook>& requested) {
    std::vector<ViewareaLook> looks = requested;
    CapViewCount(looks, "nevo::ViewControl::ApplyViewLayout");
    const std::size_t oldCount = viewareas_.size();
    const std::size_t newCount = looks.size();
    for (std::size_t i = 0; i < std::min(oldCount, newCount); ++i) {
        viewareas_[i]->SetPosition(looks[i].position);
        viewareas_[i]->SetSize(looks[i].size);
    }
    for (std::size_t i = oldCount; i < newCount; ++i) {
        CreateViewarea(looks[i]);
    }
    if (newCount < oldCount) {
        for (std::size_t i = newCount; i < oldCount; ++i) {
            renderSystem_->RemoveScene(viewareas_[i]->GetScene());
        }
        viewareas_.resize(newCount);
        cameraController_->RemoveScenes(oldCount - newCount);
    }
    cameraController_->SetCameraGroup({});
}

CEGUI::Window* ViewControl::LoadLayoutTemplate() const {
    const char* caller = "nevo::ViewControl::LoadLayoutTemplate";
    CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* layout = nullptr;
    try {
        layout = internal::LoadLayoutText(
            internal::ReadTextFile(OwningEngine().GetAssetDirectory() + "resources/ViewArea.layout"));
    } catch (const CEGUI::Exception& error) {
        ulog::Fail(std::string("The view-area layout cannot be loaded, no view is shown: ") + error.what(), caller);
        return nullptr;
    }
    const std::string sidebarButtonPath =
        std::string(internal::VIEWAREA_CANVAS) + "/" + internal::VIEWAREA_SIDEBAR_BUTTON;
    if (!layout || !layout->isChild(sidebarButtonPath) || !layout->isChild(internal::VIEWAREA_SIDEBAR)) {
        ulog::Fail("The view-area layout needs a window \"render_canvas\" holding \"btn_toggle_sidebar\" and a "
                   "window \"sidebar\"; no view is shown.",
                   caller);
        if (layout) {
            windows.destroyWindow(layout);
        }
        return nullptr;
    }
    const std::string sidebarLacks = Sidebar::MissingWindows(layout->getChild(internal::VIEWAREA_SIDEBAR));
    if (!sidebarLacks.empty()) {
        ulog::Fail("The view-area layout's sidebar lacks " + sidebarLacks + "; no view is shown.", caller);
        windows.destroyWindow(layout);
        return nullptr;
    }
    return layout;
}

void ViewControl::CreateViewarea(const ViewareaLook& look) {
    if (!layoutTemplate_) {
        layoutTemplate_ = LoadLayoutTemplate();
        if (!layoutTemplate_) {
            return;
        }
    }
    const unsigned id = static_cast<unsigned>(viewareas_.size());
    CEGUI::Window* window = layoutTemplate_->clone(true);
    rootWindow_->addChild(window);
    window->setName("ViewArea" + std::to_string(id));

    const auto viewarea = std::make_shared<Viewarea>(id, window, *this);
    viewareas_.push_back(viewarea);

    CEGUI::Window* canvas = viewarea->GetCanvas();
    // The scene shows through the canvas: the GUI leaves the mouse there to the views and the camera,
    // while the widgets on it (the sidebar toggle) still take their clicks.
    canvas->setMousePassThroughEnabled(true);

    viewarea->ApplyLook(look);
}

std::vector<ViewareaLook> ViewControl::GetViewLayout() const {
    std::vector<ViewareaLook> looks;
    for (const auto& viewarea : viewareas_) {
        looks.push_back(viewarea->GetLook());
    }
    return looks;
}

// The bytes of "viewareas.bin" and of the met set beside it, as the views stand now.
struct ViewControl::LayoutFiles {
    std::vector<ViewareaLook> looks;
    std::vector<std::vector<ResourceLook>> unshown;

    void WriteLayout(std::ostream& file) {
        internal::WriteField(file, static_cast<std::uint64_t>(looks.size()));
        for (ViewareaLook& look : looks) {
            look.Export(file);
        }
    }
    void WriteMet(std::ostream& file) { internal::WriteMetResources(file, looks, unshown); }
    std::string Bytes() {
        std::ostringstream both;
        WriteLayout(both);
        WriteMet(both);
        return both.str();
    }
};

ViewControl::LayoutFiles ViewControl::CurrentLayoutFiles() const {
    LayoutFiles files{GetViewLayout(), {}};
    for (const auto& viewarea : viewareas_) {
        files.unshown.push_back(viewarea->GetUnshownResources());
    }
    return files;
}

void ViewControl::SaveViewLayout() {
    internal::DropPendingSave(this);
    if (!layoutChanged_) {
        return;
    }
    LayoutFiles files = CurrentLayoutFiles();
    if (keptUntilUserActs_ || (keptLayoutBody_ && internal::LeavesKeptFileAlone(keptLayoutBody_, files.Bytes()))) {
        layoutChanged_ = false;
        return;
    }
    const char* caller = "nevo::ViewControl::SaveViewLayout";
    const bool written =
        internal::SaveSettingsFile(LayoutPath(), caller, [&files](std::ostream& file) { files.WriteLayout(file); });
    // Beside the layout, tied to it by the views' resource looks, and only once the layout is written: a
    // layout that stays keeps the met set that matches it.
    if (written) {
        internal::SaveSettingsFile(MetResourcesPath(), caller, [&files](std::ostream& file) { files.WriteMet(file); });
    }
    // A layout that could not be written stays marked, so the next save (at the latest at exit) tries again.
    layoutChanged_ = !written;
}

void ViewControl::KeepStoredLayoutFiles() {
    keptUntilUserActs_ = true;
}

void ViewControl::NoteUserAction() {
    if (!keptUntilUserActs_) {
        return;
    }
    keptUntilUserActs_ = false;
    keptLayoutBody_ = CurrentLayoutFiles().Bytes();
}

void ViewControl::MarkLayoutChanged() {
    layoutChanged_ = true;
    // A camera moves in many small steps: the file is written once the layout rests, at a drag's end or
    // at exit, not at every step.
    internal::MarkSavePending(this, [this] { SaveViewLayout(); });
}

void ViewControl::RequestShaderLoad() {
    shadersPending_ = true;
}

void ViewControl::AddScene(std::shared_ptr<draw::Scene> scene, std::shared_ptr<Camera> camera) {
    scene->SetLights(lights_);
    renderSystem_->AddScene(scene);
    cameraController_->AddScene(scene, std::move(camera));
    shadersPending_ = true;
}

void ViewControl::Update(float seconds) {
    if (shadersPending_) {
        renderSystem_->LoadShaders();
        shadersPending_ = false;
    }
    for (const auto& viewarea : viewareas_) {
        viewarea->Update(seconds);
    }
}

void ViewControl::Render() {
    // A window refresh may draw between a new renderer and the next update, which loads its programs.
    if (shadersPending_) {
        ulog::Debug("Programs of renderers added since the last update are not loaded yet; their instances are "
                    "skipped in this drawing.",
                    "nevo::ViewControl::Render");
    }
    for (const auto& viewarea : viewareas_) {
        viewarea->RenderTexts(renderSystem_->GetTextRenderer());
    }
    renderSystem_->Render();
}

void ViewControl::OnKeyDown(Key key, const ModKeys& mods) {
    const GeneralOptions* options = OwningEngine().GetGeneralOptions();
    const bool shortcuts = options && options->AreShortcutsEnabled();
    if (shortcuts && (key == Key::F11 || (key == Key::Enter && mods.IsAnySet(ModKeys::Alt)))) {
        ToggleFullscreen();
        return;
    }
    // Escape closes what lies open over the views, and goes no further when it did.
    if (key == Key::Escape && CloseOverlays()) {
        return;
    }
    if (shortcuts && key == Key::R) {
        renderSystem_->ReloadShaders();
        internal::RequestRedraw();
    }
    if (Viewarea* viewarea = GetViewareaUnderMouse()) {
        viewarea->KeyPressed(key, mods);
    }
}

bool ViewControl::CloseOverlays() {
    bool closed = false;
    Engine& engine = OwningEngine();
    if (engine.IsLayoutChooserShown()) {
        engine.HideLayoutChooser();
        closed = true;
    }
    if (viewareaOptions_->IsVisible()) {
        viewareaOptions_->Hide();
        closed = true;
    }
    if (closed) {
        internal::RequestRedraw();
    }
    return closed;
}

void ViewControl::ToggleFullscreen() {
    if (window_->IsFullscreen()) {
        if (windowedRect_.width == 0) {
            const float width = static_cast<float>(window_->GetWidth());
            const float height = static_cast<float>(window_->GetHeight());
            window_->SetWindowedMode(static_cast<int>(width * RESTORED_SIZE), static_cast<int>(height * RESTORED_SIZE),
                                     static_cast<int>(width * RESTORED_OFFSET),
                                     static_cast<int>(height * RESTORED_OFFSET));
        } else {
            window_->SetWindowedMode(windowedRect_.width, windowedRect_.height, windowedRect_.x, windowedRect_.y);
        }
    } else {
        const glm::ivec2 position = window_->GetPosition();
        windowedRect_.x = position.x;
        windowedRect_.y = position.y;
        windowedRect_.width = static_cast<std::int32_t>(window_->GetWidth());
        windowedRect_.height = static_cast<std::int32_t>(window_->GetHeight());
        window_->SetFullscreenMode();
    }
}

void ViewControl::OnKeyUp(Key key, const ModKeys& mods) {
    if (Viewarea* viewarea = GetViewareaUnderMouse()) {
        viewarea->KeyReleased(key, mods);
    }
}

void ViewControl::OnMouseMove(double x, double y) {
    FollowMouse(x, y);
    if (Viewarea* viewarea = GetViewareaUnderMouse()) {
        viewarea->MouseMoved(mousePosition_.x, mousePosition_.y);
    }
}

void ViewControl::OnMouseMoveOverGui(double x, double y) {
    FollowMouse(x, y);
}

void ViewControl::FollowMouse(double x, double y) {
    mousePosition_ = glm::vec2(static_cast<float>(x), static_cast<float>(y));
    cameraController_->InjectMouseMove(x, y);
    if (rightClickPending_ && glm::distance(GuiMousePosition(), pressPosition_) > RIGHT_CLICK_THRESHOLD) {
        rightClickPending_ = false;
    }
}

void ViewControl::OnMouseDown(MouseButton button, const ModKeys& mods, bool otherButtonHeld) {
    Viewarea* viewarea = GetViewareaUnderMouse();
    if (button == MouseButton::Right) {
        rightPressedViewarea_ = viewarea ? std::optional<unsigned>(viewarea->GetId()) : std::nullopt;
        rightClickPending_ = viewarea != nullptr;
    }
    if (viewarea) {
        viewarea->MouseButtonPressed(button, mods);
    }
    if (!viewareaOptions_->IsVisible()) {
        cameraController_->ActivateSceneUnderMouse(button, mods, otherButtonHeld);
    }
    pressPosition_ = GuiMousePosition();
}

void ViewControl::OnMouseUp(MouseButton button, const ModKeys& mods) {
    EndCameraDrag();
    // Every right release ends its click, wherever it is released.
    const std::optional<unsigned> rightPressed =
        button == MouseButton::Right ? std::exchange(rightPressedViewarea_, std::nullopt) : std::nullopt;
    Viewarea* viewarea = GetViewareaUnderMouse();
    if (!viewarea) {
        return;
    }
    // A gadget may change the views while it takes the release: the view is found again by its id.
    const unsigned id = viewarea->GetId();
    viewarea->MouseButtonReleased(button, mods);
    // Only a right click that began over a view joins views or opens the options.
    if (!rightPressed) {
        return;
    }
    if (*rightPressed != id) {
        std::set<unsigned> group = cameraController_->GetCameraGroup();
        group.insert(*rightPressed);
        group.insert(id);
        cameraController_->SetCameraGroup(group);
        internal::RequestRedraw();
    } else if (rightClickPending_ && optionsEnabled_ && id < viewareas_.size()) {
        viewareaOptions_->Show(GuiMousePosition(), viewareas_[id].get());
    }
}

void ViewControl::OnMouseUpOverGui() {
    EndCameraDrag();
}

void ViewControl::EndCameraDrag() {
    if (const std::optional<unsigned> steered = cameraController_->DeactivateArea()) {
        if (*steered < viewareas_.size()) {
            viewareas_[*steered]->MarkLayoutChanged();
        }
    }
}

void ViewControl::OnMouseWheel(float, float y) {
    if (Viewarea* viewarea = GetViewareaUnderMouse()) {
        viewarea->MouseWheel(y);
    }
    if (const std::optional<unsigned> zoomed = cameraController_->ZoomSceneUnderMouse(y)) {
        if (*zoomed < viewareas_.size()) {
            viewareas_[*zoomed]->MarkLayoutChanged();
        }
    }
}

void ViewControl::OnWindowResize(int width, int height) {
    renderSystem_->SetFramebufferSize(
        glm::uvec2(static_cast<unsigned>(std::max(width, 0)), static_cast<unsigned>(std::max(height, 0))));
    for (const auto& viewarea : viewareas_) {
        // The GUI has its new size: a sidebar may hide or come back, which sets the canvas's width.
        viewarea->FitSidebarToSize();
        const CEGUI::Sizef size = viewarea->GetCanvas()->getPixelSize();
        viewarea->ViewResized(static_cast<unsigned>(static_cast<int>(size.d_width)),
                              static_cast<unsigned>(static_cast<int>(size.d_height)));
    }
}

std::shared_ptr<Viewarea> ViewControl::GetViewarea(unsigned char id) const {
    return id < viewareas_.size() ? viewareas_[id] : nullptr;
}

std::vector<ActiveResourceInfo> ViewControl::GetActiveResources() const {
    std::vector<ActiveResourceInfo> result;
    for (const auto& viewarea : viewareas_) {
        const std::vector<ActiveResourceInfo> own = viewarea->GetActiveResources();
        result.insert(result.end(), own.begin(), own.end());
    }
    return result;
}

void ViewControl::ClearViews() {
    viewareas_.clear();
}

std::shared_ptr<draw::RenderSystem> ViewControl::GetRenderSystem() const {
    return renderSystem_;
}

std::shared_ptr<CameraController> ViewControl::GetCameraController() const {
    return cameraController_;
}

glm::vec2 ViewControl::GuiMousePosition() const {
    return mousePosition_ / window_->GetContentScaling();
}

Viewarea* ViewControl::GetViewareaUnderMouse() const {
    for (const auto& viewarea : viewareas_) {
        if (viewarea->IsUnderMouse(mousePosition_)) {
            return viewarea.get();
        }
    }
    return nullptr;
}

}  // namespace nevo
