/*
 * Gives the host free functions over a single engine and guards them with two flags. Directory and
 * callback setters go through LiveEngine, which may create the engine ahead of start-up; the other
 * calls, apart from start-up and tear-down themselves, use StartedEngine and fall back to a
 * neutral result when it is null. Initialize turns the engine on, and Terminate saves pending
 * changes, clears the views, destroys the engine and bars any later use. The flags are plain
 * variables without locking, so calls must not overlap across threads.
 */
#include "NEVO/Nevo.h"

#include <filesystem>
#include <stdexcept>

#include "NEVO/Debugger.h"
#include "NEVO/Engine.h"
#include "NEVO/GeneralOptions.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO/internal/NativeWindow.h"
#include "NEVO/internal/PendingSaves.h"
#include "QOR/Window.h"
#include "Utils/Log.h"

namespace nevo {
namespace {

// Set by a successful start-up and never cleared.
bool initialized = false;
// Set by Terminate: the engine is gone for good, and no call may build a new one on a null window.
bool terminated = false;

// The framework's one place that creates the engine: the directory and callback setters work before
// start-up, so the first of them (or start-up itself) brings the engine into being.
Engine* LiveEngine() {
    return terminated ? nullptr : &Engine::CreateInstance();
}

// After a failed start-up the engine object may exist while initialized is still false, so these
// calls stay refused.
Engine* StartedEngine() {
    return initialized && !terminated ? Engine::GetInstance() : nullptr;
}

const ViewControl* StartedViewControl() {
    Engine* engine = StartedEngine();
    return engine ? engine->GetViewControl() : nullptr;
}

// Null when the framework is not running, when there is no view control or when the id has no
// view; callers test this one result.
std::shared_ptr<Viewarea> StartedViewarea(unsigned char viewId) {
    const ViewControl* viewControl = StartedViewControl();
    return viewControl ? viewControl->GetViewarea(viewId) : nullptr;
}

}  // namespace

utils::Version GetVersion() {
    static const utils::Version version("0.7.0");
    return version;
}

void SetAssetDirectory(const std::string& path) {
    Engine* engine = LiveEngine();
    if (!engine) {
        return;
    }
    std::error_code error;
    // The error_code overload reports trouble through its result instead of throwing, so an
    // unreadable path counts as no directory. An empty path skips the test and goes on to the
    // engine.
    if (!path.empty() && !std::filesystem::is_directory(path, error)) {
        ulog::Warn("Specified asset directory does not exist. Assets will not be loaded. \nPath: " + path,
                   "nevo::SetAssetDirectory");
        return;
    }
    engine->SetAssetDirectory(path);
}

void SetIntermediateDirectory(const std::string& path) {
    if (Engine* engine = LiveEngine()) {
        engine->SetIntermediateDirectory(path);
    }
}

bool Initialize() {
    return Initialize(std::string());
}

bool Initialize(const std::string& lookPath) {
    const char* caller = "nevo::Initialize";
    // A failed start-up leaves both flags false, so a later attempt gets past this test.
    if (initialized || terminated) {
        ulog::Fail("Cannot initialize system again, it was initialized already.", caller);
        return false;
    }
    try {
        // LiveEngine cannot return null here, because the terminated case has just been refused.
        initialized = LiveEngine()->Initialize(lookPath);
    } catch (const std::runtime_error& exception) {
        // Runtime errors, such as those thrown for a bad look, become a log entry and a false
        // result. Other exception types go on to the host.
        ulog::Fail(exception.what(), caller);
        initialized = false;
    }
    return initialized;
}

void Terminate() {
    if (terminated) {
        return;
    }
    // Asks for an existing engine rather than using LiveEngine, so that tear-down does not create
    // one.
    if (Engine* engine = Engine::GetInstance()) {
        // Changes still waiting to rest are written while every view and gadget lives.
        internal::SaveAllPending();
        // The views are released while the engine still exists, before the instance itself is
        // destroyed.
        engine->ClearViews();
        Engine::DestroyInstance();
    }
    // Set even when no engine was ever created, so Terminate before start-up also rules out a
    // later Initialize.
    terminated = true;
}

bool IsOpen() {
    Engine* engine = StartedEngine();
    return engine && engine->IsWindowVisible() && !engine->IsCloseRequested();
}

void Update() {
    if (Engine* engine = StartedEngine()) {
        engine->Update();
    }
}

void AddResource(const std::shared_ptr<Resource>& resource) {
    Engine* engine = StartedEngine();
    if (engine && engine->GetResourceRegistry()) {
        engine->GetResourceRegistry()->Add(resource);
    }
}

void RemoveAllResources() {
    Engine* engine = StartedEngine();
    if (engine && engine->GetResourceRegistry()) {
        engine->GetResourceRegistry()->RemoveAll();
    }
}

void RemoveResourcesWithPrefix(const std::string& prefix) {
    Engine* engine = StartedEngine();
    // Every id starts with the empty text, so an empty prefix is stopped here before it reaches
    // the registry.
    if (engine && engine->GetResourceRegistry() && !prefix.empty()) {
        engine->GetResourceRegistry()->RemoveWithPrefix(prefix);
    }
}

// Returns a plain reference, which does not keep the debugger alive; hosts should fetch it anew
// rather than hold it across resource removal or Terminate.
Debugger& Debug() {
    Engine* engine = StartedEngine();
    ResourceRegistry* registry = engine ? engine->GetResourceRegistry() : nullptr;
    if (registry) {
        const std::shared_ptr<Resource> resource = registry->Get(registry->GetGlobalResourceId(GlobalResource::Debugger));
        // A host resource that took the debugger's id is not the debugger.
        if (auto* debugger = dynamic_cast<Debugger*>(resource.get())) {
            return *debugger;
        }
    }
    const std::string message = "Can not return nevo::Debugger. Have you initialized NEVO?";
    ulog::Crash(message, "nevo::Debug");
    // There is no neutral debugger to return by reference, so this accessor throws where the
    // others fall back.
    throw std::runtime_error(message);
}

std::vector<ActiveResourceInfo> GetActiveResources() {
    const ViewControl* viewControl = StartedViewControl();
    return viewControl ? viewControl->GetActiveResources() : std::vector<ActiveResourceInfo>();
}

bool IsAxesVisible(unsigned char viewId) {
    const std::shared_ptr<Viewarea> viewarea = StartedViewarea(viewId);
    // A missing view reads as hidden axes, so false alone does not prove that the view exists.
    return viewarea && viewarea->IsAxesVisible();
}

void SetAxesVisible(unsigned char viewId, bool visible) {
    if (const std::shared_ptr<Viewarea> viewarea = StartedViewarea(viewId)) {
        viewarea->SetAxesVisible(visible);
    }
}

void SetSidebarVisible(unsigned char viewId, bool visible) {
    if (const std::shared_ptr<Viewarea> viewarea = StartedViewarea(viewId)) {
        viewarea->SetSidebarVisible(visible);
    }
}

zolt::Color3b GetBackgroundColor() {
    Engine* engine = StartedEngine();
    const GeneralOptions* options = engine ? engine->GetGeneralOptions() : nullptr;
    return options ? options->GetBackgroundColor() : zolt::Color3b();
}

void SetFileDropCallback(const FileDropCallback& callback) {
    if (Engine* engine = LiveEngine()) {
        engine->SetFileDropCallback(callback);
    }
}

void SetKeyDownCallback(const KeyCallback& callback) {
    if (Engine* engine = LiveEngine()) {
        engine->SetKeyDownCallback(callback);
    }
}

void SetKeyUpCallback(const KeyCallback& callback) {
    if (Engine* engine = LiveEngine()) {
        engine->SetKeyUpCallback(callback);
    }
}

// The shared pointer keeps the window alive while its native handle is read; the returned number
// itself owns nothing.
NativeWindowHandle GetWindowHandle() {
    Engine* engine = StartedEngine();
    const std::shared_ptr<qor::Window> window = engine ? engine->GetWindow() : nullptr;
    return window ? internal::GetNativeWindowHandle(*window) : 0;
}

}  // namespace nevo
