#pragma once
// What the window tests of the views share: a started framework in a fresh intermediate directory on a
// stepped clock, input sent through the window's observers (engine and GUI alike), and a probe resource whose gadget
// records what reaches it.

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../tests/NevoTestSupport.h"
#include "../tests/Recorders.h"
#include "../tests/SteppedClock.h"
#include "NEVO/Camera.h"
#include "NEVO/Engine.h"
#include "NEVO/Gadget.h"
#include "NEVO/GadgetManager.h"
#include "NEVO/Nevo.h"
#include "NEVO/Resource.h"
#include "NEVO/ResourceRegistry.h"
#include "NEVO/ViewControl.h"
#include "NEVO/Viewarea.h"
#include "NEVO_DRAW/src/GeometryRenderer.h"
#include "NEVO_DRAW/src/GeometryStyle.h"
#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "NEVO_DRAW/src/Scene.h"
#include "QOR/Window.h"
#include "QOR/WindowEventObserver.h"

namespace nevo::test {

// One gadget of the probe resource: records the events it receives with the running status, answers
// with the resource's status and, when asked, adds one sphere to its view.
class ProbeGadget : public Gadget {
public:
    struct Settings {
        EventStatus answer = EventStatus::NotConsumed;
        bool addsSphere = false;
        bool canFocus = false;
        bool loadsState = false;
        std::vector<std::string>* journal = nullptr;
        // Runs after a key press is recorded.
        std::function<void()> onKey;
    };

    ProbeGadget(const Resource* resource, Settings settings) : Gadget(resource), settings_(settings) {}

    void Initialize() override {
        Gadget::Initialize();
        if (settings_.loadsState) {
            LoadState();
        }
        if (settings_.addsSphere) {
            handle = AddRenderer(std::make_shared<draw::GeometryRenderer>(draw::GeometryName::SphereSubdiv2),
                                 std::make_shared<draw::GeometryStyle>(), 0);
        }
    }
    bool FocusCamera(glm::vec3& target, glm::vec3& position) const override {
        if (!settings_.canFocus) return false;
        target = glm::vec3(1.0f, 2.0f, 3.0f);
        position = glm::vec3(1.0f, 2.0f, 13.0f);
        return true;
    }
    EventStatus KeyPressed(Key key, const ModKeys&, EventStatus status) override {
        const EventStatus answer = Record("key " + std::to_string(static_cast<int>(key)), status);
        if (settings_.onKey) settings_.onKey();
        return answer;
    }
    EventStatus MouseButtonPressed(MouseButton button, const ModKeys&, EventStatus status) override {
        return Record("press " + std::to_string(static_cast<int>(button)), status);
    }
    EventStatus MouseButtonReleased(MouseButton button, const ModKeys&, EventStatus status) override {
        return Record("release " + std::to_string(static_cast<int>(button)), status);
    }
    EventStatus MouseWheel(float, EventStatus status) override { return Record("wheel", status); }
    EventStatus MouseMoved(float, float, EventStatus status) override { return Record("move", status); }

    int handle = -1;

private:
    EventStatus Record(const std::string& event, EventStatus status) {
        if (settings_.journal) {
            settings_.journal->push_back(GetResourceId().name + " " + event + " " +
                                         std::to_string(static_cast<int>(status)));
        }
        return settings_.answer;
    }

    Settings settings_;
};

class ProbeResource : public Resource {
public:
    ProbeResource(const std::string& name, ProbeGadget::Settings settings = {}, bool makesGadget = true)
        : Resource(name, "ProbeResource"), settings_(settings), makesGadget_(makesGadget) {}
    std::shared_ptr<Gadget> CreateGadget() override {
        return makesGadget_ ? std::make_shared<ProbeGadget>(this, settings_) : nullptr;
    }

private:
    ProbeGadget::Settings settings_;
    bool makesGadget_;
};

// The stored view layout "viewareas.bin" of the given looks.
inline std::string LayoutFileOf(std::vector<ViewareaLook> looks) {
    std::ostringstream stream;
    const std::uint64_t count = looks.size();
    stream.write(reinterpret_cast<const char*>(&count), sizeof(count));
    for (ViewareaLook& look : looks) look.Export(stream);
    return stream.str();
}

// A view at the given fractions of the window, without its sidebar showing.
inline ViewareaLook ViewAt(float x, float y, float width, float height) {
    ViewareaLook look;
    look.position = CompositePosition{{x, 0.0f}, {y, 0.0f}};
    look.size = CompositeSize{{width, 0.0f}, {height, 0.0f}};
    look.sidebarVisible = false;
    return look;
}

class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SetIntermediateDirectory(state.Path());
        SetAssetDirectory(NEVO_ASSET_DIR);
    }
    void TearDown() override { Terminate(); }

    void Start() {
        ASSERT_TRUE(Initialize());
        window = Engine::GetInstance()->GetWindow();
        ASSERT_NE(window, nullptr);
        viewControl = Engine::GetInstance()->GetViewControl();
        ASSERT_NE(viewControl, nullptr);
    }
    // Starts with these views stored from an earlier run.
    void StartWithViews(const std::vector<ViewareaLook>& looks) {
        WriteFileBytes(state.Path() + "viewareas.bin", LayoutFileOf(looks));
        Start();
    }

    // Input reaches every observer of the window, as when the window polls its events.
    void Emit(std::uint8_t group, const std::function<void(qor::WindowEventObserver&)>& event) {
        window->EmitEvent(group, event);
    }
    void MoveMouse(double x, double y) {
        Emit(qor::WindowEventObserver::MouseEvents, [=](qor::WindowEventObserver& o) { o.OnMouseMove(x, y); });
    }
    void PressMouse(int button) {
        Emit(qor::WindowEventObserver::MouseEvents, [=](qor::WindowEventObserver& o) { o.OnMouseDown(button, 0); });
    }
    void ReleaseMouse(int button) {
        Emit(qor::WindowEventObserver::MouseEvents, [=](qor::WindowEventObserver& o) { o.OnMouseUp(button, 0); });
    }
    void PressKey(int key, int mods = 0) {
        Emit(qor::WindowEventObserver::KeyEvents, [=](qor::WindowEventObserver& o) { o.OnKeyDown(key, mods, false); });
    }
    void Wheel(double y) {
        Emit(qor::WindowEventObserver::MouseEvents, [=](qor::WindowEventObserver& o) { o.OnMouseWheel(0.0, y); });
    }

    std::shared_ptr<Viewarea> View(unsigned char id) const { return viewControl->GetViewarea(id); }
    // A probe resource shown in view 0 whose gadget writes the input it gets into the journal.
    std::shared_ptr<ProbeResource> ShowJournalingProbe(std::vector<std::string>& journal) {
        ProbeGadget::Settings settings;
        settings.journal = &journal;
        auto probe = std::make_shared<ProbeResource>("probe", settings);
        AddResource(probe);
        View(0)->GetGadgetManager()->Create(probe->GetId());
        return probe;
    }
    std::string LayoutPath() const { return state.Path() + "viewareas.bin"; }
    // One frame after the changes so far have rested on the engine's clock, so that they are written.
    void UpdateAfterRest() {
        clock.Step(0.5);
        Update();
    }

    // The engine's time moves only when a test steps it.
    testing::SteppedClock clock;
    Recorders recorders;
    FreshDirectory state;
    std::shared_ptr<qor::Window> window;
    ViewControl* viewControl = nullptr;
};

}  // namespace nevo::test
