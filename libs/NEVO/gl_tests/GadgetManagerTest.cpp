// The gadget manager of a view in a running framework: creation and removal with their announcements
// and scene instances, iteration order, camera framing and the viewport that follows the canvas.

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <CEGUI/CEGUI.h>

#include "ViewTestSupport.h"

namespace nevo {
namespace {

using test::ProbeGadget;
using test::ProbeResource;

class GadgetManagerTest : public test::ViewFixture {
protected:
    GadgetManager& Manager() { return *View(0)->GetGadgetManager(); }

    // Keeps the ids of the gadget-created notifications in `created`.
    void RecordCreated() {
        Engine::GetInstance()->Subscribe(this, NotifierId::GadgetCreated, [this](const ResourceId& id) { created.push_back(id); });
    }
    void TearDown() override {
        Engine::GetInstance()->Unsubscribe(this);
        test::ViewFixture::TearDown();
    }

    // A resource shown by a probe gadget that adds one sphere instance, added to the registry.
    static std::shared_ptr<ProbeResource> AddSphereProbe(const std::string& name) {
        ProbeGadget::Settings sphere;
        sphere.addsSphere = true;
        auto resource = std::make_shared<ProbeResource>(name, sphere);
        AddResource(resource);
        return resource;
    }

    std::vector<ResourceId> created;
};

TEST_F(GadgetManagerTest, CreateAnnouncesTheGadgetAndRemoveTakesOnlyItsInstances) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RecordCreated();
    std::vector<std::string> listened;
    Manager().AddCreationListener([&](const ResourceId& id) { listened.push_back("created " + id.name); });
    Manager().AddRemovalListener([&](const ResourceId& id) { listened.push_back("removed " + id.name); });

    const auto first = AddSphereProbe("first");
    const auto second = AddSphereProbe("second");
    const unsigned before = View(0)->GetScene()->GetInstanceCount();
    const auto firstGadget = std::dynamic_pointer_cast<ProbeGadget>(Manager().Create(first->GetId()));
    const auto secondGadget = std::dynamic_pointer_cast<ProbeGadget>(Manager().Create(second->GetId()));
    ASSERT_TRUE(firstGadget && secondGadget);
    EXPECT_NE(firstGadget->handle, -1);
    EXPECT_EQ(View(0)->GetScene()->GetInstanceCount(), before + 2);
    EXPECT_EQ(created, (std::vector<ResourceId>{first->GetId(), second->GetId()}));

    Manager().Remove(first->GetId());
    EXPECT_FALSE(Manager().HasGadget(first->GetId()));
    ASSERT_EQ(View(0)->GetScene()->GetInstanceCount(), before + 1);
    EXPECT_EQ(View(0)->GetScene()->GetInstances().back().id, secondGadget->handle);
    EXPECT_EQ(listened, (std::vector<std::string>{"created first", "created second", "removed first"}));
}

TEST_F(GadgetManagerTest, ResourceWithoutGadgetIsWarnedAboutAndNothingIsStored) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RecordCreated();
    const auto empty = std::make_shared<ProbeResource>("empty", ProbeGadget::Settings{}, false);
    AddResource(empty);
    EXPECT_EQ(Manager().Create(empty->GetId()), nullptr);
    EXPECT_TRUE(recorders.log->Has(ulog::Type::Warning, "Gadget instantiated by \"ProbeResource:empty\" is nullptr.",
                                   "nevo::GadgetManager::Create"));
    EXPECT_FALSE(Manager().HasGadget(empty->GetId()));
    EXPECT_TRUE(created.empty());
    // Focus after the failed creation: a warning and false, never an exception out of a GUI handler.
    EXPECT_FALSE(Manager().FocusCamera(empty->GetId()));
    EXPECT_TRUE(recorders.log->Has(ulog::Type::Warning, "View with id 'ProbeResource:empty' do not exist.",
                                   "nevo::GadgetManager::FocusCamera"));
    try {
        Manager().GetGadget(empty->GetId());
        ADD_FAILURE() << "GetGadget of an absent id returned";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "View with id 'ProbeResource:empty' do not exist.");
    }
}

TEST_F(GadgetManagerTest, GadgetsAreVisitedInIdOrder) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // Only the probes: the built-in resources, shown in every view, leave first.
    RemoveAllResources();
    for (const std::string name : {"zeta", "alpha", "mid"}) {
        const auto probe = std::make_shared<ProbeResource>(name);
        AddResource(probe);
        Manager().Create(probe->GetId());
    }
    const auto walk = [this] {
        std::vector<std::string> order;
        Manager().ForEachGadget([&](Gadget& gadget) { order.push_back(gadget.GetResourceId().name); });
        return order;
    };
    EXPECT_EQ(walk(), (std::vector<std::string>{"alpha", "mid", "zeta"}));
    EXPECT_EQ(Manager().GetGadgetCount(), 3u);

    // Every walk sees the gadgets of its moment, however many walks ran before.
    const auto beta = std::make_shared<ProbeResource>("beta");
    AddResource(beta);
    Manager().Create(beta->GetId());
    EXPECT_EQ(walk(), (std::vector<std::string>{"alpha", "beta", "mid", "zeta"}));
    Manager().Remove(ResourceId("mid", "ProbeResource"));
    EXPECT_EQ(walk(), (std::vector<std::string>{"alpha", "beta", "zeta"}));

    // A call that removes a later gadget and adds another: the removed one is skipped, the added one
    // waits for the next walk.
    const auto omega = std::make_shared<ProbeResource>("omega");
    AddResource(omega);
    std::vector<std::string> visited;
    Manager().ForEachGadget([&](Gadget& gadget) {
        visited.push_back(gadget.GetResourceId().name);
        if (gadget.GetResourceId().name == "alpha") {
            Manager().Remove(ResourceId("zeta", "ProbeResource"));
            Manager().Create(omega->GetId());
        }
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_EQ(walk(), (std::vector<std::string>{"alpha", "beta", "omega"}));
}

// Gadgets are placed after the one made last when their ids follow it: parts that come in the order of
// their numbers, whose texts are not in that order ("part 10" before "part 2"), and orders that go back
// and forth must all be walked in id order, and a gadget made again must find the one it replaces.
TEST_F(GadgetManagerTest, GadgetsMadeInAnyOrderAreWalkedInIdOrder) {
    ASSERT_NO_FATAL_FAILURE(Start());
    struct Case {
        const char* what;
        std::vector<int> numbers;
    };
    const Case cases[] = {
        {"numbers up", {0, 1, 2, 3, 9, 10, 11, 19, 20, 21, 100, 101}},
        {"numbers down", {101, 100, 21, 20, 19, 11, 10, 9, 3, 2, 1, 0}},
        {"back and forth", {5, 50, 6, 51, 4, 500, 7, 49, 55, 1, 60, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveAllResources();
        std::vector<std::string> expected;
        for (int number : c.numbers) {
            const auto probe = std::make_shared<ProbeResource>("part " + std::to_string(number));
            AddResource(probe);
            Manager().Create(probe->GetId());
            expected.push_back(probe->GetId().name);
        }
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> walked;
        Manager().ForEachGadget([&](Gadget& gadget) { walked.push_back(gadget.GetResourceId().name); });
        EXPECT_EQ(walked, expected);
        for (const std::string& name : expected) {
            EXPECT_TRUE(Manager().HasGadget(ResourceId(name, "ProbeResource"))) << name;
        }

        // Made again in the same order, each replaces its former gadget.
        for (int number : c.numbers) {
            const ResourceId id("part " + std::to_string(number), "ProbeResource");
            const std::shared_ptr<Gadget> again = Manager().Create(id);
            EXPECT_EQ(Manager().GetGadget(id), again) << id.name;
        }
        EXPECT_EQ(Manager().GetGadgetCount(), expected.size());
    }
}

// A resource whose gadget presents another resource, as a host's gadget may.
class ForeignResource : public Resource {
public:
    ForeignResource(const std::string& name, const Resource* shown) : Resource(name, "ProbeResource"), shown_(shown) {}
    std::shared_ptr<Gadget> CreateGadget() override {
        return std::make_shared<ProbeGadget>(shown_, ProbeGadget::Settings{});
    }

private:
    const Resource* shown_;
};

// Look-ups try the gadget made last before they search: once it is removed or replaced they must give the
// search's answer, and a gadget that names another resource is still kept under the id it was made for.
TEST_F(GadgetManagerTest, LookupsFollowTheGadgetMadeLastThroughRemovalAndReplacement) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RemoveAllResources();
    const auto probe = AddSphereProbe("probe");
    const auto other = AddSphereProbe("other");
    const unsigned before = View(0)->GetScene()->GetInstanceCount();

    Manager().Create(probe->GetId());
    Manager().Remove(probe->GetId());
    EXPECT_FALSE(Manager().HasGadget(probe->GetId()));
    EXPECT_THROW(Manager().GetGadget(probe->GetId()), std::runtime_error);
    EXPECT_EQ(View(0)->GetScene()->GetInstanceCount(), before);

    // Made twice: the second replaces the first and its instance, and is the one found.
    Manager().Create(probe->GetId());
    const auto replacing = std::dynamic_pointer_cast<ProbeGadget>(Manager().Create(probe->GetId()));
    ASSERT_TRUE(replacing);
    EXPECT_EQ(Manager().GetGadget(probe->GetId()), replacing);
    EXPECT_EQ(View(0)->GetScene()->GetInstanceCount(), before + 1);

    // With another gadget made since, the replacing one still takes out its own instance.
    Manager().Create(other->GetId());
    replacing->RemoveRenderer(replacing->handle);
    EXPECT_EQ(View(0)->GetScene()->GetInstanceCount(), before + 1);
    Manager().Remove(other->GetId());
    EXPECT_EQ(View(0)->GetScene()->GetInstanceCount(), before);
    EXPECT_EQ(Manager().GetGadget(probe->GetId()), replacing);

    const auto foreign = std::make_shared<ForeignResource>("foreign", other.get());
    AddResource(foreign);
    const std::shared_ptr<Gadget> shownElsewhere = Manager().Create(foreign->GetId());
    ASSERT_TRUE(shownElsewhere);
    EXPECT_EQ(shownElsewhere->GetResourceId(), other->GetId());
    EXPECT_TRUE(Manager().HasGadget(foreign->GetId()));
    EXPECT_FALSE(Manager().HasGadget(other->GetId()));
    std::vector<Gadget*> walked;
    Manager().ForEachGadget([&](Gadget& gadget) { walked.push_back(&gadget); });
    // "foreign" before "probe".
    EXPECT_EQ(walked, (std::vector<Gadget*>{shownElsewhere.get(), replacing.get()}));
    Manager().Remove(foreign->GetId());
    EXPECT_FALSE(Manager().HasGadget(foreign->GetId()));
    EXPECT_EQ(Manager().GetGadgetCount(), 1u);
}

TEST_F(GadgetManagerTest, GadgetOfSeveralInstancesTakesOutThoseLeftWhenRemovedAndMadeAgain) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RemoveAllResources();
    const auto several = AddSphereProbe("several");
    const auto single = AddSphereProbe("single");
    const draw::Scene& scene = *View(0)->GetScene();
    const unsigned before = scene.GetInstanceCount();
    const auto kept = std::dynamic_pointer_cast<ProbeGadget>(Manager().Create(single->GetId()));
    ASSERT_TRUE(kept);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("made " + std::to_string(round + 1) + " times");
        const auto gadget = std::dynamic_pointer_cast<ProbeGadget>(Manager().Create(several->GetId()));
        ASSERT_TRUE(gadget);
        const auto addSphere = [&] {
            return gadget->AddRenderer(std::make_shared<draw::GeometryRenderer>(draw::GeometryName::SphereSubdiv2),
                                       std::make_shared<draw::GeometryStyle>(), 0);
        };
        const int second = addSphere();
        const int third = addSphere();
        ASSERT_EQ(scene.GetInstanceCount(), before + 4);
        // Its first instance and a later one go by hand; the remaining one goes with the gadget.
        gadget->RemoveRenderer(gadget->handle);
        gadget->RemoveRenderer(second);
        ASSERT_EQ(scene.GetInstanceCount(), before + 2);
        EXPECT_EQ(scene.GetInstances().back().id, third);

        Manager().Remove(several->GetId());
        ASSERT_EQ(scene.GetInstanceCount(), before + 1);
        EXPECT_EQ(scene.GetInstances().back().id, kept->handle);
    }
}

TEST_F(GadgetManagerTest, FocusMovesTheCameraOnlyWhenTheGadgetCanFrame) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ProbeGadget::Settings framing;
    framing.canFocus = true;
    const auto blind = std::make_shared<ProbeResource>("blind");
    const auto framed = std::make_shared<ProbeResource>("framed", framing);
    AddResource(blind);
    AddResource(framed);
    Manager().Create(blind->GetId());
    Manager().Create(framed->GetId());
    Camera* camera = Manager().GetCamera();
    camera->SetFixedRotationEnabled(true);
    const Camera::Pose before = camera->GetPose();

    EXPECT_FALSE(Manager().FocusCamera(blind->GetId()));
    EXPECT_EQ(camera->GetPose().position, before.position);
    EXPECT_TRUE(camera->IsFixedRotationEnabled());

    EXPECT_TRUE(Manager().FocusCamera(framed->GetId()));
    EXPECT_EQ(camera->GetTarget(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(camera->GetPosition(), glm::vec3(1.0f, 2.0f, 13.0f));
    EXPECT_FALSE(camera->IsFixedRotationEnabled());
}

TEST_F(GadgetManagerTest, OneResourceInTwoViewsKeepsOneStateFilePerView) {
    ASSERT_NO_FATAL_FAILURE(StartWithViews({test::ViewAt(0, 0, 0.3f, 1), test::ViewAt(0.3f, 0, 0.3f, 1),
                                            test::ViewAt(0.6f, 0, 0.4f, 1)}));
    ProbeGadget::Settings stateful;
    stateful.loadsState = true;
    const auto probe = std::make_shared<ProbeResource>("shared", stateful);
    AddResource(probe);
    View(0)->GetGadgetManager()->Create(probe->GetId());
    View(2)->GetGadgetManager()->Create(probe->GetId());
    Engine::GetInstance()->Notify(NotifierId::GuiValueChanged, probe->GetId());
    UpdateAfterRest();
    EXPECT_TRUE(std::filesystem::is_regular_file(state.Path() + "ProbeResourceState0.bin"));
    EXPECT_FALSE(std::filesystem::exists(state.Path() + "ProbeResourceState1.bin"));
    EXPECT_TRUE(std::filesystem::is_regular_file(state.Path() + "ProbeResourceState2.bin"));
}

TEST_F(GadgetManagerTest, ViewportFollowsTheCanvasTimesTheContentScale) {
    ASSERT_NO_FATAL_FAILURE(Start());
    window->OverrideContentScaling(glm::vec2(2.0f, 2.0f));
    // The canvas fills the view window while the sidebar is hidden.
    View(0)->SetSidebarVisible(false);
    CEGUI::Window* viewWindow = View(0)->GetWindow();
    viewWindow->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 100), CEGUI::UDim(0, 50)));
    viewWindow->setSize(CEGUI::USize(CEGUI::UDim(0, 300), CEGUI::UDim(0, 200)));
    const CEGUI::Vector2f canvasPosition = View(0)->GetCanvas()->getPixelPosition();
    const CEGUI::Sizef canvasSize = View(0)->GetCanvas()->getPixelSize();
    ASSERT_EQ(canvasPosition, CEGUI::Vector2f(100, 50));
    ASSERT_EQ(canvasSize, CEGUI::Sizef(300, 200));
    const geom::TRect<int> viewport = View(0)->GetScene()->GetViewport();
    EXPECT_EQ(viewport.min, glm::ivec2(200, 100));
    EXPECT_EQ(viewport.size(), glm::ivec2(600, 400));
}

}  // namespace
}  // namespace nevo
