#include "NEVO/Engine.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <unordered_map>

#include <GLFW/glfw3.h>

#include "DAXO/src/GuiSystem.h"
#include "NEVO/MessageBox.h"
#include "NEVO/MouseButton.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/LayoutChooser.h"
#include "NEVO/LookParser.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/ViewControl.h"
#include "NEVO/WindowManager.h"
#include "NEVO/internal/EngineLink.h"
#include "NEVO/internal/FrameClock.h"
#include "NEVO/internal/MetResources.h"
#include "NEVO/internal/PendingSaves.h"
#include "NEVO/internal/SeparatorLines.h"
#include "NEVO/internal/SettingsFile.h"
#include "NEVO/internal/UsableView.h"
#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "QOR/ArrayObject.h"
#include "QOR/OpenGlInfo.h"
#include "QOR/ProgramList.h"
#include "QOR/ShaderPipeline.h"
#include "QOR/Window.h"
#include "Utils/Log.h"

namespace nevo {
namespace {

const utils::Version RECOMMENDED_OPENGL_VERSION(4, 6, 0);
const char* const EXPECTED_VENDOR = "NVIDIA Corporation";
const char* const LINE_PROGRAM = "LINE_SHADER";

// An engine that has drawn nothing and seen no input for this long sleeps in its event polling ...
constexpr std::chrono::milliseconds IDLE_AFTER{250};
// ... for at most a tenth of a second, so that timed work (tooltips, caret blinking, debug shapes that
// expire) and the host's own loop still come round in time. Shorter waits cost more: each wake-up
// updates every resource, view and GUI window.
constexpr double IDLE_WAIT_SECONDS = 0.1;

std::unique_ptr<Engine>& EngineSlot() {
    static std::unique_ptr<Engine> engine;
    return engine;
}

// One subscription; its owner's entries (Impl::subscriptionsOf) find it by serial.
struct Subscriber {
    // Cleared when the owner leaves; the entry goes with the next compaction of its list. An empty
    // callback is never subscribed, so only a subscription that was left has none.
    Engine::NotificationCallback callback;
    // Tells a subscription apart from a later one of the same owner while a notification runs.
    std::uint64_t serial;

    bool IsLive() const { return static_cast<bool>(callback); }
};

// The subscriptions of one notifier id, in serial order, with the count of those left: thousands of
// gadgets leave one by one when a file closes, and erasing each from the middle would cost their square.
struct SubscriberList {
    std::vector<Subscriber> entries;
    std::size_t left = 0;

    // The first subscription with this serial or a later one; null when there is none.
    Subscriber* FindFrom(std::uint64_t serial) {
        const auto found = std::lower_bound(entries.begin(), entries.end(), serial,
                                            [](const Subscriber& s, std::uint64_t wanted) { return s.serial < wanted; });
        return found != entries.end() ? &*found : nullptr;
    }
    Subscriber* Find(std::uint64_t serial) {
        Subscriber* found = FindFrom(serial);
        return found != nullptr && found->serial == serial ? found : nullptr;
    }
    void Leave(Subscriber& subscriber) {
        subscriber.callback = nullptr;  // what it holds goes now, as before
        if (2 * ++left > entries.size()) {
            const auto isLeft = [](const Subscriber& s) { return !s.IsLive(); };
            entries.erase(std::remove_if(entries.begin(), entries.end(), isLeft), entries.end());
            left = 0;
        }
    }
};

// An owner's subscription as one word: the notifier id above the serial. A gadget makes one, and a
// file of thousands of parts makes thousands of gadgets.
constexpr unsigned SERIAL_BITS = 56;
constexpr std::uint64_t SERIAL_MASK = (std::uint64_t{1} << SERIAL_BITS) - 1;

std::uint64_t PackSubscription(NotifierId id, std::uint64_t serial) {
    return static_cast<std::uint64_t>(static_cast<std::uint8_t>(id)) << SERIAL_BITS | (serial & SERIAL_MASK);
}

NotifierId SubscriptionId(std::uint64_t packed) {
    return static_cast<NotifierId>(static_cast<std::int8_t>(packed >> SERIAL_BITS));
}

std::uint64_t SubscriptionSerial(std::uint64_t packed) {
    return packed & SERIAL_MASK;
}

// What the general options drive: the render system, the camera controller and the view list.
GeneralOptions::Targets OptionTargets(const std::shared_ptr<ViewControl>& viewControl) {
    const std::shared_ptr<draw::RenderSystem> renderSystem = viewControl->GetRenderSystem();
    GeneralOptions::Targets targets;
    targets.setAntiAliasing = [renderSystem](std::uint8_t method) {
        renderSystem->SetAntiAliasingMethod(static_cast<draw::AntiAliasing>(method));
    };
    targets.getAntiAliasing = [renderSystem] { return static_cast<std::uint8_t>(renderSystem->GetAntiAliasingMethod()); };
    targets.setBackgroundColor = [renderSystem](const zolt::Color3f& colour) { renderSystem->SetBackgroundColor(colour); };
    targets.cameraController = viewControl->GetCameraController();
    const std::weak_ptr<ViewControl> views = viewControl;
    targets.getViewLayout = [views] {
        const auto control = views.lock();
        return control ? control->GetViewLayout() : std::vector<ViewareaLook>();
    };
    targets.applyViewLayout = [views](const std::vector<ViewareaLook>& looks) {
        if (const auto control = views.lock()) {
            control->ApplyViewLayout(looks);
        }
    };
    return targets;
}

// Whether the stored layout, shaped as the stored options shape it, fits the window it is shown in: every
// view keeps at least the smallest canvas there (one too small for its sidebar hides it by itself, as at
// any size). Its damage checks judge each view against the largest window there is, where a view of the
// whole window less 32 000 pixels still shows; in the user's window it shows nothing, and the whole
// layout then gives way to the look's, with one warning.
bool FitStoredLayoutInWindow(const std::vector<ViewareaLook>& shaped, const qor::Window& window) {
    glm::vec2 scaling = window.GetContentScaling();
    if (!(scaling.x > 0.0f) || !(scaling.y > 0.0f)) {
        scaling = glm::vec2(1.0f);
    }
    const std::string unusable = internal::FitStoredViews(shaped, glm::vec2(window.GetResolution()) / scaling);
    if (unusable.empty()) {
        return true;
    }
    ulog::Warn("viewareas.bin: " + unusable + "; the look's view layout is used.", "nevo::Engine::Initialize");
    return false;
}

// Whether programs were not built under the hold; if so, says so once, naming the first program's file
// and the asset folder.
bool StopsForPrograms(const qor::ProgramFailureHold& failures, const std::string& assetDirectory) {
    const std::vector<std::string>& messages = failures.Messages();
    if (messages.empty()) {
        return false;
    }
    std::string text = messages.front();
    if (messages.size() > 1) {
        text += " " + std::to_string(messages.size() - 1) + " more program(s) were not built either.";
    }
    ulog::Fail(text + " Shaders are read from the asset folder '" + assetDirectory +
                   "'; without them nothing can be drawn, so the framework does not start.",
               "nevo::Engine::Initialize");
    return true;
}

}  // namespace

// Members in the order the parts are built; they are released in reverse.
struct Engine::Impl {
    WindowManager windowManager;
    std::shared_ptr<qor::Window> window;
    std::unique_ptr<ResourceRegistry> registry;
    daxo::GuiSystem guiSystem;
    // Its windows belong to the GUI: it goes first.
    std::unique_ptr<LayoutChooser> layoutChooser;
    std::shared_ptr<ViewControl> viewControl;
    std::string assetDirectory;
    std::string intermediateDirectory;
    bool redraw = true;
    // When the engine last drew a frame or received input, on the engine's clock; long ago means idle.
    internal::FrameClock::time_point lastActivity = internal::FrameClockNow();
    // Whether the last frame was drawn: whatever moved in it (an action, a camera animation) moves on in
    // the next one, so that one does not wait for events.
    bool drewLastFrame = true;
    // When the last frame that ran its updates began; none before the first. Frame times are measured from it.
    std::optional<internal::FrameClock::time_point> frameStamp;
    bool iconified = false;
    std::unordered_map<NotifierId, SubscriberList> hub;
    // Each owner's subscriptions (PackSubscription), one entry each.
    std::unordered_multimap<const void*, std::uint64_t> subscriptionsOf;
    std::uint64_t nextSerial = 0;
    std::unique_ptr<GeneralOptions> generalOptions;
    std::shared_ptr<qor::ProgramList> programs;
    std::shared_ptr<qor::ArrayObject> separatorLines;
    bool viewLayoutRestored = false;
    // Per stored view: its camera or clipping planes were damaged and replaced by the defaults.
    std::vector<bool> refusedCameras;
    // One bit per mouse button that is down, wherever it went down.
    std::uint32_t heldButtons = 0;
    // The OpenGL errors logged so far.
    std::set<std::string> reportedGlErrors;
};

Engine& Engine::CreateInstance() {
    std::unique_ptr<Engine>& engine = EngineSlot();
    if (!engine) {
        engine.reset(new Engine());
    }
    return *engine;
}

Engine* Engine::GetInstance() {
    return EngineSlot().get();
}

void Engine::DestroyInstance() {
    EngineSlot().reset();
}

Engine::Engine() : impl_(std::make_unique<Impl>()) {
    internal::EngineLink link;
    link.notify = [this](NotifierId id, const ResourceId& resource) { Notify(id, resource); };
    link.requestRedraw = [this] { RequestRedraw(); };
    link.intermediateDirectory = [this] { return GetIntermediateDirectory(); };
    link.registry = [this] { return GetResourceRegistry(); };
    internal::SetEngineLink(link);
}

Engine::~Engine() {
    // The GUI, the render system and the programs delete GPU objects: their context must be current.
    // The shared shapes go with it; the next engine's context gets its own.
    if (impl_->window) {
        impl_->window->SetContextConditional();
        impl_->window->ObserverRemove(this);
        draw::PrimitiveDatabase::GetSingleton().Release();
    }
    impl_.reset();
    internal::SetEngineLink({});
}

bool Engine::Initialize(const std::string& lookPath) {
    Impl& d = *impl_;
    if (d.assetDirectory.empty()) {
        ShowErrorBox("Asset directory is invalid.", "NEVO Initialization Error");
        return false;
    }
    if (d.intermediateDirectory.empty()) {
        SetIntermediateDirectory("./nevo/");
    }

    std::unique_ptr<LookParser> look;
    if (!lookPath.empty()) {
        try {
            look = std::make_unique<LookParser>(lookPath);
        } catch (...) {
            ShowWarningBox("Errors occurred when parsing look json. See log for more info.", "NEVO Initialization");
        }
    }
    if (look) {
        d.windowManager.ApplyWindowLook(look->GetWindowLook());
    }

    // A start-up after a failed one keeps the window that the failed attempt made.
    if (!d.window) {
        d.windowManager.Load();
        d.window = d.windowManager.CreateWindow();
        d.window->ObserverRegister(this, qor::WindowEventObserver::AllEvents);
    }
    d.window->SetContextConditional();

    qor::SetShaderBuildDirectory(d.assetDirectory + "shaders/");
    // Without the programs built here and by the render system nothing is drawn at all: such a start
    // stops, with one message for all of them (a missing or unreadable folder fails every one).
    std::optional<qor::ProgramFailureHold> programFailures(std::in_place, *d.window);
    d.programs = std::make_shared<qor::ProgramList>();
    d.programs->ClearAll();
    qor::ShaderPipeline linePipeline;
    linePipeline.SetVert("core/lines.vert");
    linePipeline.SetFrag("core/lines.frag");
    d.programs->AddFromFile(LINE_PROGRAM, linePipeline, {});
    if (StopsForPrograms(*programFailures, d.assetDirectory)) {
        return false;
    }

    internal::SetWindowViewport(d.window->GetWidth(), d.window->GetHeight());

    if (d.guiSystem.GetContext() == nullptr &&
        !d.guiSystem.Initialize(d.assetDirectory + "resources/", d.window)) {
        return false;
    }

    // The hub has no subscribers yet: the built-in resources' additions reach nobody.
    d.registry = std::make_unique<ResourceRegistry>();

    bool optionsEnabled = true;
    GeneralLook generalLook;
    std::vector<ViewareaLook> views(1);
    if (look) {
        optionsEnabled = look->IsOptionsEnabled();
        generalLook = look->GetGeneralLook();
        if (!look->GetViewareaLooks().empty()) {
            views = look->GetViewareaLooks();
        }
    }

    d.viewControl = std::make_shared<ViewControl>(d.window, optionsEnabled);
    if (StopsForPrograms(*programFailures, d.assetDirectory)) {
        // Its GUI windows go with it: a later start makes its own.
        d.viewControl.reset();
        return false;
    }
    programFailures.reset();
    GeneralOptions::Targets optionTargets = OptionTargets(d.viewControl);
    optionTargets.showLayoutChooser = [this] { ShowLayoutChooser(); };
    optionTargets.requestShaderReload = [this] { RequestShaderReload(); };
    d.generalOptions = std::make_unique<GeneralOptions>(std::move(optionTargets), generalLook);
    d.generalOptions->Load();

    ViewControl::StoredLayout stored = ViewControl::LoadStoredLayout();
    if (!stored.views.empty()) {
        // A resource the stored view never met (a part the file gained since, or one named otherwise
        // then) is shown as the look has it; the user's choices for the others stay.
        for (std::size_t i = 0; i < stored.views.size(); ++i) {
            internal::AdoptUnmetResources(stored.views[i], stored.hidden[i], i < views.size() ? &views[i] : nullptr);
        }
        d.generalOptions->ReshapeViewLooks(stored.views);
        if (!FitStoredLayoutInWindow(stored.views, *d.window)) {
            stored = ViewControl::StoredLayout();
        }
    }
    const bool otherVersion = stored.otherVersion;
    d.refusedCameras = std::move(stored.refusedCameras);
    d.viewLayoutRestored = !stored.views.empty();
    if (d.viewLayoutRestored) {
        views = std::move(stored.views);
    } else {
        d.generalOptions->ReshapeViewLooks(views);
    }
    d.viewControl->ApplyViewLayout(views);
    if (stored.earlierForm) {
        // Written again in the current form, with what the views met beside it.
        d.viewControl->MarkLayoutChanged();
    }
    if (otherVersion) {
        d.viewControl->KeepStoredLayoutFiles();
    }

    BuildSeparatorLines(views);
    OnWindowResize(static_cast<int>(d.window->GetWidth()), static_cast<int>(d.window->GetHeight()));
    CheckGpuVersion();
    // The context stays current: frames and the constructors of renderers that the host makes next
    // need it on this thread.
    return true;
}

void Engine::CheckGpuVersion() {
    const std::string vendor = qor::GetOpenGlVendor();
    std::string message;
    if (vendor != EXPECTED_VENDOR) {
        message += "Graphics card vendor is not supported. Errors may occur.";
    }
    if (qor::GetCurrentOpenGlVersion() < RECOMMENDED_OPENGL_VERSION) {
        message += "OpenGl version on your system is lower then the recommended version " +
                   RECOMMENDED_OPENGL_VERSION.ToString() + ".";
    }
    if (message.empty()) {
        return;
    }
    message += "\n\nDetected:\n" + vendor + "\n" + qor::GetOpenGlRenderer() + "\nOpenGl version " +
               qor::GetOpenGlVersion();
    const bool firstRun = !impl_->generalOptions || !impl_->generalOptions->FileExists();
    if (firstRun) {
        ShowWarningBox(message, "NEVO GPU Warning");
    } else {
        ulog::Warn(message, "nevo::Engine::CheckGpuVersion");
    }
}

void Engine::Update() {
    // Files that other programs changed since the last update are seen from here on.
    internal::StartDiskTick();
    Impl& d = *impl_;
    if (!d.window || !d.viewControl) {
        return;
    }
    if (d.window->ShouldClose()) {
        glfwHideWindow(d.window->GetWindowPtr());
        return;
    }
    d.window->SetContextConditional();
    if (!d.window->IsContextShared()) {
        if (IsIdle()) {
            d.window->WaitEvents(IDLE_WAIT_SECONDS);
        } else {
            d.window->PollEvents();
        }
    }
    d.iconified = d.window->IsIconified();

    // Written while iconified too: a change made just before minimising would otherwise be lost when the
    // session ends or the program is killed before the window comes back.
    if (d.windowManager.IsDirty()) {
        d.windowManager.Save();
    }
    if (d.generalOptions->IsDirty()) {
        d.generalOptions->Save();
    }
    // The view layout and the gadgets' state once they have rested since their last change.
    internal::SaveSettled();
    // An iconified window neither updates nor draws; the engine stays idle and waits for events.
    if (d.iconified) {
        return;
    }

    // The steady clock never goes back; a frame that ended early above leaves the stamp, so the next
    // frame time spans the pause.
    const internal::FrameClock::time_point now = internal::FrameClockNow();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - d.frameStamp.value_or(now)).count();
    const float seconds = static_cast<float>(static_cast<double>(micros < 0 ? -micros : micros) * 1e-6);

    d.registry->Update(seconds);
    d.viewControl->Update(seconds);
    d.guiSystem.Update(seconds);
    d.frameStamp = now;

    d.drewLastFrame = !d.generalOptions->IsOptimizedRendering() || d.guiSystem.IsDirty() || d.redraw;
    if (d.drewLastFrame) {
        d.redraw = false;
        Render();
        NoteActivity();
    }
}

bool Engine::IsIdle() const {
    const Impl& d = *impl_;
    // An iconified window draws nothing until it is restored (known from the last frame: asking the
    // display again would cost a round trip at every wake-up).
    if (d.iconified) {
        return true;
    }
    const bool drawPending = !d.generalOptions || !d.generalOptions->IsOptimizedRendering() || d.redraw ||
                             d.guiSystem.IsDirty();
    return !drawPending && !d.drewLastFrame && internal::FrameClockNow() - d.lastActivity >= IDLE_AFTER;
}

void Engine::NoteUserAction() {
    if (impl_->viewControl) {
        impl_->viewControl->NoteUserAction();
    }
}

void Engine::NoteActivity() {
    impl_->lastActivity = internal::FrameClockNow();
}

void Engine::Render() {
    Impl& d = *impl_;
    // A refresh may arrive while start-up has not built the views yet.
    if (!d.window || !d.viewControl) {
        return;
    }
    d.viewControl->Render();
    d.guiSystem.Draw();
    if (d.separatorLines && d.programs) {
        internal::DrawSeparatorLines(*d.programs, *d.separatorLines, d.window->GetWidth(), d.window->GetHeight());
    }
    d.window->SwapBuffers();
    // An error of one frame is mostly an error of every frame: each is said once.
    const std::string error = qor::GetError();
    if (!error.empty() && d.reportedGlErrors.insert(error).second) {
        ulog::Fail("OpenGL error " + error, "nevo::Engine::Render");
    }
}

void Engine::ClearViews() {
    if (impl_->viewControl) {
        impl_->viewControl->ClearViews();
    }
}

void Engine::SetAssetDirectory(const std::string& path) {
    if (path.empty()) {
        impl_->assetDirectory.clear();
        return;
    }
    const char last = path.back();
    impl_->assetDirectory = (last == '/' || last == '\\') ? path : path + "/";
}

void Engine::SetIntermediateDirectory(const std::string& path) {
    if (path.empty()) {
        impl_->intermediateDirectory.clear();
        return;
    }
    impl_->intermediateDirectory = path.back() == '/' ? path : path + "/";
    // A directory whose files are kept in memory is never made on disk.
    if (!internal::IsKeptInMemory(impl_->intermediateDirectory) &&
        !std::filesystem::is_directory(impl_->intermediateDirectory)) {
        std::filesystem::create_directory(impl_->intermediateDirectory);
    }
}

const std::string& Engine::GetAssetDirectory() const {
    return impl_->assetDirectory;
}

const std::string& Engine::GetIntermediateDirectory() const {
    return impl_->intermediateDirectory;
}

bool Engine::IsWindowVisible() const {
    return impl_->window && glfwGetWindowAttrib(impl_->window->GetWindowPtr(), GLFW_VISIBLE) == GLFW_TRUE;
}

bool Engine::IsCloseRequested() const {
    return impl_->window && impl_->window->ShouldClose();
}

std::shared_ptr<qor::Window> Engine::GetWindow() const {
    return impl_->window;
}

ResourceRegistry* Engine::GetResourceRegistry() const {
    return impl_->registry.get();
}

ViewControl* Engine::GetViewControl() const {
    return impl_->viewControl.get();
}

bool Engine::IsViewLayoutRestored() const {
    return impl_->viewLayoutRestored;
}

bool Engine::IsViewCameraRestored(std::size_t view) const {
    const std::vector<bool>& refused = impl_->refusedCameras;
    return impl_->viewLayoutRestored && view < refused.size() && !refused[view];
}

GeneralOptions* Engine::GetGeneralOptions() const {
    return impl_->generalOptions.get();
}

void Engine::RequestRedraw() {
    impl_->redraw = true;
}

void Engine::RequestShaderReload() {
    if (impl_->viewControl) {
        impl_->viewControl->RequestShaderLoad();
    }
}

void Engine::ShowLayoutChooser() {
    Impl& d = *impl_;
    if (d.guiSystem.GetRoot() == nullptr) {
        return;
    }
    if (!d.layoutChooser) {
        d.layoutChooser = std::make_unique<LayoutChooser>([this](std::uint8_t choice) {
            impl_->generalOptions->SetViewLayout(choice);
            BuildSeparatorLines(impl_->viewControl->GetViewLayout());
        });
    }
    d.layoutChooser->Show(d.guiSystem.GetRoot());
}

void Engine::HideLayoutChooser() {
    if (impl_->layoutChooser) {
        impl_->layoutChooser->Hide();
    }
}

bool Engine::IsLayoutChooserShown() const {
    return impl_->layoutChooser && impl_->layoutChooser->IsShown();
}

void Engine::Subscribe(const void* owner, NotifierId id, const NotificationCallback& callback) {
    // It would never be called.
    if (!callback) {
        return;
    }
    const std::uint64_t serial = impl_->nextSerial++;
    impl_->hub[id].entries.push_back(Subscriber{callback, serial});
    impl_->subscriptionsOf.emplace(owner, PackSubscription(id, serial));
}

void Engine::Unsubscribe(const void* owner) {
    // One entry at a time, found again each time: releasing a callback may run code that subscribes or
    // unsubscribes.
    auto& subscriptions = impl_->subscriptionsOf;
    for (auto found = subscriptions.find(owner); found != subscriptions.end(); found = subscriptions.find(owner)) {
        const std::uint64_t packed = found->second;
        subscriptions.erase(found);
        SubscriberList& list = impl_->hub[SubscriptionId(packed)];
        Subscriber* subscriber = list.Find(SubscriptionSerial(packed));
        if (subscriber != nullptr && subscriber->IsLive()) {
            list.Leave(*subscriber);
        }
    }
}

void Engine::Notify(NotifierId id, const ResourceId& resource) {
    // Callbacks may subscribe or unsubscribe, also under this id: the walk goes by serial and calls those
    // subscribed before it began that are still subscribed when their turn comes. Each runs from a copy,
    // as it may leave while it runs.
    SubscriberList& list = impl_->hub[id];
    const std::uint64_t end = impl_->nextSerial;
    std::uint64_t next = 0;
    for (const Subscriber* subscriber = list.FindFrom(next); subscriber != nullptr && subscriber->serial < end;
         subscriber = list.FindFrom(next)) {
        next = subscriber->serial + 1;
        if (subscriber->IsLive()) {
            const NotificationCallback callback = subscriber->callback;
            callback(resource);
        }
    }
}

void Engine::BuildSeparatorLines(const std::vector<ViewareaLook>& views) {
    impl_->separatorLines = internal::BuildSeparatorLineArray(views);
}

void Engine::SetFileDropCallback(const FileDropCallback& callback) {
    fileDropCallback_ = callback;
}

void Engine::SetKeyDownCallback(const KeyCallback& callback) {
    keyDownCallback_ = callback;
}

void Engine::SetKeyUpCallback(const KeyCallback& callback) {
    keyUpCallback_ = callback;
}

void Engine::OnKeyDown(int key, int mods, bool repeat) {
    NoteActivity();
    NoteUserAction();
    // The GUI gets repeats too; a key it used was typed into its focused text field.
    if (impl_->guiSystem.HandleKeyDown(key, mods, repeat) || repeat) {
        return;
    }
    const Key pressed = static_cast<Key>(key);
    const ModKeys modifiers(mods);
    if (pressed == Key::Tab && impl_->generalOptions && impl_->generalOptions->AreShortcutsEnabled()) {
        if (IsLayoutChooserShown()) {
            HideLayoutChooser();
        } else {
            ShowLayoutChooser();
        }
        RequestRedraw();
    }
    if (impl_->viewControl) {
        impl_->viewControl->OnKeyDown(pressed, modifiers);
    }
    if (keyDownCallback_) {
        keyDownCallback_(pressed, modifiers);
    }
}

void Engine::OnKeyUp(int key, int mods) {
    NoteActivity();
    if (impl_->guiSystem.HandleKeyUp(key, mods)) {
        return;
    }
    if (impl_->viewControl) {
        impl_->viewControl->OnKeyUp(static_cast<Key>(key), ModKeys(mods));
    }
    if (keyUpCallback_) {
        keyUpCallback_(static_cast<Key>(key), ModKeys(mods));
    }
}

void Engine::OnCharacter(char character) {
    NoteActivity();
    impl_->guiSystem.OnCharacter(character);
}

void Engine::OnMouseMove(double x, double y) {
    NoteActivity();
    const bool overGui = impl_->guiSystem.HandleMouseMove(x, y);
    if (!impl_->viewControl) {
        return;
    }
    if (overGui) {
        impl_->viewControl->OnMouseMoveOverGui(x, y);
    } else {
        impl_->viewControl->OnMouseMove(x, y);
    }
}

void Engine::OnMouseDown(int button, int mods) {
    NoteActivity();
    NoteUserAction();
    const std::uint32_t bit = qor::MouseButtonBit(button);
    const bool otherButtonHeld = (impl_->heldButtons & ~bit) != 0;
    impl_->heldButtons |= bit;
    if (impl_->guiSystem.HandleMouseDown(button, mods)) {
        return;
    }
    if (impl_->viewControl) {
        impl_->viewControl->OnMouseDown(static_cast<MouseButton>(button), ModKeys(mods), otherButtonHeld);
    }
}

void Engine::OnMouseUp(int button, int mods) {
    NoteActivity();
    impl_->heldButtons &= ~qor::MouseButtonBit(button);
    const bool pressedOnGui = impl_->guiSystem.HandleMouseUp(button, mods);
    if (!impl_->viewControl) {
        return;
    }
    if (pressedOnGui) {
        impl_->viewControl->OnMouseUpOverGui();
    } else {
        impl_->viewControl->OnMouseUp(static_cast<MouseButton>(button), ModKeys(mods));
    }
    // A release ends a drag (of a camera or a slider): what it changed is written now, not after a rest.
    internal::SaveAllPending();
}

void Engine::OnMouseWheel(double x, double y) {
    NoteActivity();
    NoteUserAction();
    if (impl_->guiSystem.HandleMouseWheel(x, y)) {
        return;
    }
    if (impl_->viewControl) {
        impl_->viewControl->OnMouseWheel(static_cast<float>(x), static_cast<float>(y));
    }
}

void Engine::OnWindowRefresh() {
    Render();
}

void Engine::OnWindowResize(int width, int height) {
    NoteActivity();
    // The GUI first: the views take their canvases' sizes at the new window size.
    impl_->guiSystem.OnWindowResize(width, height);
    if (impl_->viewControl) {
        impl_->viewControl->OnWindowResize(width, height);
    }
}

void Engine::OnContentScale(float x, float y) {
    NoteActivity();
    impl_->guiSystem.OnContentScale(x, y);
}

void Engine::OnFilesDropped(const std::vector<std::string>& paths) {
    NoteActivity();
    NoteUserAction();
    if (fileDropCallback_) {
        fileDropCallback_(paths);
    }
}

}  // namespace nevo
