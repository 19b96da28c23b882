/*
 * Checks resource ids and the registry that lists resources by id, tells subscribers about changes
 * and passes updates on. FakeResource reports its updates and its destruction through pointers
 * into the test, and a RecordingEngineLink attached to the registry collects the notifications. A
 * typical test attaches the link before it adds resources, changes the list and then compares the
 * recorded notifications, the listed ids and the lookups. The order of events matters as much as
 * the result: subscribers are told while the old state can still be reached, and a replaced
 * resource keeps its place in the list.
 */
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/Resource.h"
#include "NEVO/ResourceRegistry.h"
#include "NevoTestSupport.h"

namespace nevo {
namespace {

using testing::Notification;
using testing::RecordingEngineLink;

// The pointers are optional and not owned. A flag given as destroyed must outlive the resource,
// because the destructor writes to it.
class FakeResource : public Resource {
public:
    FakeResource(const std::string& name, const std::string& type, std::vector<float>* updates = nullptr,
                 bool* destroyed = nullptr)
        : Resource(name, type), updates_(updates), destroyed_(destroyed)
    {
    }
    ~FakeResource() override
    {
        if (destroyed_) *destroyed_ = true;
    }
    std::shared_ptr<Gadget> CreateGadget() override { return nullptr; }
    void Update(float seconds) override
    {
        if (updates_) updates_->push_back(seconds);
    }
    using Resource::DrawOnNextUpdate;

private:
    std::vector<float>* updates_;
    bool* destroyed_;
};

std::shared_ptr<FakeResource> Make(const std::string& name, const std::string& type = "Fake")
{
    return std::make_shared<FakeResource>(name, type);
}

TEST(ResourceId, ParsesTextForm)
{
    struct Case {
        std::string text, type, name;
    };
    // A text without a colon becomes both type and name, so "plain" is a valid id. With a leading
    // colon the type is empty, which makes the id invalid.
    const Case cases[] = {
        {"PointCloudResource:scans/a", "PointCloudResource", "scans/a"},
        {"plain", "plain", "plain"},
        {"T:a:b", "T", "a:b"},  // only the first colon separates
        {":name", "", "name"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const ResourceId id(c.text);
        EXPECT_EQ(id.type, c.type) << c.text;
        EXPECT_EQ(id.name, c.name) << c.text;
    }
    EXPECT_EQ(ResourceId("scans/a", "PointCloudResource").ToString(), "PointCloudResource:scans/a");
}

TEST(ResourceId, SplitsPathAndValidity)
{
    struct Case {
        std::string name, path, leaf;
    };
    // The split is at the last slash, which belongs to neither side. "/c" and "c" therefore give
    // the same path and leaf, and "a/" has an empty leaf.
    const Case cases[] = {{"a/b/c", "a/b", "c"}, {"c", "", "c"}, {"a/", "a", ""}, {"/c", "", "c"}};
    for (const Case& c : cases) {
        const ResourceId id(c.name, "T");
        EXPECT_EQ(id.GetNamePath(), c.path) << c.name;
        EXPECT_EQ(id.GetNameWithoutPath(), c.leaf) << c.name;
    }
    ResourceId id("n", "t");
    // An id needs both a type and a name to be valid. Invalidating one makes it equal to a
    // default-constructed id.
    EXPECT_TRUE(id.IsValid());
    EXPECT_FALSE(ResourceId("", "t").IsValid());
    EXPECT_FALSE(ResourceId("n", "").IsValid());
    id.Invalidate();
    EXPECT_EQ(id, ResourceId::INVALID);
    EXPECT_EQ(ResourceId(), ResourceId::INVALID);
}

TEST(ResourceId, OrdersByTypeThenName)
{
    // The type decides first: "z" of type A comes before "a" of type B, and names count just
    // between ids of one type.
    EXPECT_TRUE(ResourceId("z", "A") < ResourceId("a", "B"));
    EXPECT_FALSE(ResourceId("a", "B") < ResourceId("z", "A"));
    EXPECT_TRUE(ResourceId("a", "T") < ResourceId("b", "T"));
    EXPECT_FALSE(ResourceId("a", "T") < ResourceId("a", "T"));
    EXPECT_NE(ResourceId("a", "T"), ResourceId("a", "U"));
}

TEST(ResourceRegistry, AddReplaceRemoveNotifyInOrder)
{
    ResourceRegistry registry(false);
    // The link holds a pointer to the registry, so it is declared second and destroyed first.
    RecordingEngineLink link(&registry);
    const ResourceId a("a", "Fake"), b("b", "Fake");

    registry.Add(Make("a"));
    registry.Add(Make("b"));
    auto replacement = Make("a");
    registry.Add(replacement);
    // Adding under an id that is already listed swaps the resource without moving the id to the
    // end. Subscribers hear ResourceChanged for it, not a removal and an addition.
    EXPECT_EQ(registry.GetResourceIds(), (std::vector<ResourceId>{a, b})) << "replaced in place";
    EXPECT_EQ(registry.Get(a), replacement);

    registry.ResetGadgets(b);
    registry.ResetGadgets(ResourceId("missing", "Fake"));
    registry.Remove(ResourceId("missing", "Fake"));
    registry.Remove(a);
    EXPECT_EQ(registry.Get(a), nullptr);

    // Seven calls lead to five notifications: resetting or removing an id that isn't listed is
    // silent. Resetting the gadgets of a listed one is reported as ResourceChanged, just like a
    // replacement.
    const std::vector<Notification> expected{{NotifierId::ResourceAdded, a},
                                             {NotifierId::ResourceAdded, b},
                                             {NotifierId::ResourceChanged, a},
                                             {NotifierId::ResourceChanged, b},
                                             {NotifierId::ResourceRemoved, a}};
    EXPECT_EQ(link.notifications, expected);
}

TEST(ResourceRegistry, ReplacedResourceLivesUntilSubscribersAreTold)
{
    ResourceRegistry registry(false);
    RecordingEngineLink link(&registry);
    bool oldDestroyed = false;
    // The test keeps no reference of its own, so the flag shows exactly when the registry lets go
    // of the old resource.
    registry.Add(std::make_shared<FakeResource>("a", "Fake", nullptr, &oldDestroyed));
    // Starts as false, so the test also fails if no ResourceChanged arrives at all.
    bool aliveWhileTold = false;
    link.onNotify = [&](NotifierId kind, const ResourceId&) {
        if (kind == NotifierId::ResourceChanged) aliveWhileTold = !oldDestroyed;
    };
    registry.Add(Make("a"));
    EXPECT_TRUE(aliveWhileTold);
    EXPECT_TRUE(oldDestroyed) << "released once everyone was told";
}

TEST(ResourceRegistry, RemovedResourceIsReachableWhileTold)
{
    ResourceRegistry registry(false);
    RecordingEngineLink link(&registry);
    registry.Add(Make("a"));
    registry.Add(Make("b"));
    std::vector<bool> reachable;
    // Subscribers may still look up the resource they are told about, so each removal must be
    // announced before its entry goes. This also holds when the whole registry is emptied.
    link.onNotify = [&](NotifierId, const ResourceId& id) { reachable.push_back(registry.Get(id) != nullptr); };
    // Drops the two notifications from adding, so the count below covers the removals alone.
    link.notifications.clear();
    registry.RemoveAll();
    EXPECT_EQ(reachable, (std::vector<bool>{true, true}));
    EXPECT_EQ(link.notifications.size(), 2u);
    EXPECT_TRUE(registry.GetResourceIds().empty());
}

TEST(ResourceRegistry, RemoveWithPrefixKeepsListOrder)
{
    struct Case {
        std::string prefix;
        std::vector<std::string> removed, kept;
    };
    // The prefix is compared as plain text from the start of the name, not by folders: "scan"
    // takes "scans/a" as well as "scan" itself. It doesn't match further inside, as in
    // "x/scans/c", and a prefix longer than the name, such as "scans/ab" against "scans/a",
    // matches nothing.
    const Case cases[] = {
        {"scans/", {"scans/a", "scans/b"}, {"scan", "x/scans/c"}},
        {"scan", {"scans/a", "scan", "scans/b"}, {"x/scans/c"}},
        {"scans/ab", {}, {"scans/a", "scan", "scans/b", "x/scans/c"}},
    };
    for (const Case& c : cases) {
        ResourceRegistry registry(false);
        RecordingEngineLink link(&registry);
        for (const char* name : {"scans/a", "scan", "scans/b", "x/scans/c"}) registry.Add(Make(name));
        link.notifications.clear();
        registry.RemoveWithPrefix(c.prefix);
        std::vector<std::string> removed, kept;
        for (const auto& n : link.notifications) {
            EXPECT_EQ(n.kind, NotifierId::ResourceRemoved);
            removed.push_back(n.id.name);
        }
        for (const auto& id : registry.GetResourceIds()) kept.push_back(id.name);
        // The order is compared too: removals are announced in list order, and the ids that stay
        // keep their order among themselves.
        EXPECT_EQ(removed, c.removed) << c.prefix;
        EXPECT_EQ(kept, c.kept) << c.prefix;
    }
}

// Lookups must follow every change of the list: replacing in place, removing from the middle, adding
// again, removing by prefix and emptying. Ids that share a name or whose texts run together stay apart.
TEST(ResourceRegistry, LookupsFollowEveryChangeOfTheList)
{
    ResourceRegistry registry(false);
    RecordingEngineLink link(&registry);
    // The map and the order list are a plain model of what the registry should hold. After each
    // step the check compares the registry with this model.
    std::map<ResourceId, std::shared_ptr<FakeResource>> expected;
    std::vector<ResourceId> order;
    const auto add = [&](const std::string& name, const std::string& type) {
        auto resource = Make(name, type);
        registry.Add(resource);
        const ResourceId id(name, type);
        // A replaced id keeps its position, so just a new one is appended to the order.
        if (expected.count(id) == 0) order.push_back(id);
        expected[id] = resource;
    };
    // Changes the model alone. The test calls the registry itself, once per change, which lets one
    // RemoveWithPrefix call match several removals here.
    const auto remove = [&](const ResourceId& id) {
        expected.erase(id);
        order.erase(std::remove(order.begin(), order.end(), id), order.end());
    };
    const auto check = [&](const std::string& step) {
        EXPECT_EQ(registry.GetResourceIds(), order) << step;
        for (const auto& [id, resource] : expected) EXPECT_EQ(registry.Get(id), resource) << step << ": " << id.ToString();
        // Listed ids and unlisted ones of listed and unknown types.
        std::vector<ResourceId> probes = order;
        // The type "c" is listed or not depending on the step: "new" of type "c" has another of
        // its type while "ab" is there and none once it is removed.
        for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
                 {"new", "A"}, {"new", "c"}, {"part", "Z"}, {"", ""}}) {
            probes.emplace_back(name, type);
        }
        for (const ResourceId& probe : probes) {
            // The answer is worked out by a plain scan of the model. The id asked about need not
            // be listed itself, and it doesn't count as another one of its type.
            const bool other = std::any_of(order.begin(), order.end(), [&](const ResourceId& id) {
                return id.type == probe.type && id.name != probe.name;
            });
            EXPECT_EQ(registry.HasOtherOfType(probe), other) << step << ": " << probe.ToString();
        }
    };

    // "ab" with "c" and "a" with "bc" both run together to "abc", and two ids share the name
    // "part". A lookup that joined the texts or ignored the type would mix them up.
    for (const auto& [name, type] : std::vector<std::pair<std::string, std::string>>{
             {"part", "A"}, {"part", "B"}, {"ab", "c"}, {"a", "bc"}, {"x/1", "A"}, {"x/2", "A"}, {"y", "A"}}) {
        add(name, type);
    }
    check("added");

    // A weak pointer doesn't keep the resource alive. The model's own reference is overwritten by
    // the add that follows, so any reference left over would be the registry's.
    const std::weak_ptr<FakeResource> replaced = expected[ResourceId("part", "B")];
    add("part", "B");
    check("replaced in place");
    EXPECT_TRUE(replaced.expired()) << "the registry keeps no reference to a replaced resource";

    registry.Remove(ResourceId("ab", "c"));
    remove(ResourceId("ab", "c"));
    EXPECT_EQ(registry.Get(ResourceId("ab", "c")), nullptr);
    check("removed from the middle");
    // Removing an id that is already gone must leave the list and the other lookups as they were.
    registry.Remove(ResourceId("ab", "c"));
    check("removed twice");

    // After a removal the id counts as new, so it goes to the end and not back to its old place.
    add("ab", "c");
    check("added again at the end");

    registry.RemoveWithPrefix("x/");
    remove(ResourceId("x/1", "A"));
    remove(ResourceId("x/2", "A"));
    EXPECT_EQ(registry.Get(ResourceId("x/1", "A")), nullptr);
    check("removed by prefix");

    registry.RemoveAll();
    // "y" did have others of type A before, such as "part", so a lookup by type that outlived the
    // emptying would show here.
    for (const ResourceId& id : std::vector<ResourceId>{ResourceId("y", "A"), ResourceId("z", "A"), ResourceId("a", "bc")}) {
        EXPECT_FALSE(registry.HasOtherOfType(id)) << "emptied: " << id.ToString();
    }
    // The model still holds the ids from before the emptying at this point; it is cleared only
    // after each of them has been looked up in vain.
    for (const auto& entry : expected) EXPECT_EQ(registry.Get(entry.first), nullptr) << entry.first.ToString();
    expected.clear();
    order.clear();
    link.notifications.clear();
    registry.ResetGadgets(ResourceId("y", "A"));
    EXPECT_TRUE(link.notifications.empty()) << "an emptied registry knows no id";
    add("y", "A");
    check("added after emptying");
    // The id was listed before, yet it is announced as added and not as changed, so nothing of the
    // old entry may remain.
    EXPECT_EQ(link.notifications, (std::vector<Notification>{{NotifierId::ResourceAdded, ResourceId("y", "A")}}));
}

// The lookups go by the id that the listed resource holds: a replacement must be found by its own id
// once the resource it replaced is gone and its memory serves others, and through every regrowth.
TEST(ResourceRegistry, ReplacementIsFoundAfterTheReplacedResourceIsGone)
{
    ResourceRegistry registry(false);
    RecordingEngineLink link(&registry);
    bool replacedDestroyed = false;
    registry.Add(std::make_shared<FakeResource>("part", "A", nullptr, &replacedDestroyed));
    const auto replacement = Make("part", "A");
    registry.Add(replacement);
    // The rest of the test makes sense only if the first resource, and the id stored in it, are
    // really gone. Otherwise a lookup that still pointed to the old id would go unnoticed.
    ASSERT_TRUE(replacedDestroyed);

    std::vector<std::shared_ptr<FakeResource>> others;
    // Two hundred additions make the list grow repeatedly and allocate new resources that may take
    // over the freed memory.
    for (int i = 0; i < 200; ++i) {
        others.push_back(Make("other " + std::to_string(i), "A"));
        registry.Add(others.back());
    }
    EXPECT_EQ(registry.Get(ResourceId("part", "A")), replacement);
    EXPECT_EQ(registry.Get(ResourceId("other 7", "A")), others[7]);
    EXPECT_TRUE(registry.HasOtherOfType(ResourceId("part", "A")));
    registry.Remove(ResourceId("part", "A"));
    EXPECT_EQ(registry.Get(ResourceId("part", "A")), nullptr);
    // Just the replacement goes, and the 200 others stay listed.
    EXPECT_EQ(registry.GetResourceIds().size(), others.size());
}

TEST(ResourceRegistry, UpdatesInListOrderAndResourcesReachTheEngine)
{
    ResourceRegistry registry(false);
    RecordingEngineLink link(&registry);
    std::vector<float> first, second;
    auto one = std::make_shared<FakeResource>("1", "Fake", &first);
    registry.Add(one);
    registry.Add(std::make_shared<FakeResource>("2", "Fake", &second));
    // Each resource must get the call exactly once, with the seconds passed on unchanged.
    registry.Update(0.25f);
    EXPECT_EQ(first, std::vector<float>{0.25f});
    EXPECT_EQ(second, std::vector<float>{0.25f});

    link.notifications.clear();
    // Here the resource is asked, not the registry. The request must still reach the subscribers
    // under the resource's own id, and a redraw request must reach the engine.
    one->ResetGadgets();
    EXPECT_EQ(link.notifications, (std::vector<Notification>{{NotifierId::ResourceChanged, one->GetId()}}));
    one->DrawOnNextUpdate();
    EXPECT_EQ(link.redraws, 1);

    // The test's own pointer keeps the resource alive after its removal, so it can be asked again.
    // It must then have lost its connection to the registry, and the call ends quietly.
    registry.Remove(one->GetId());
    link.notifications.clear();
    one->ResetGadgets();
    EXPECT_TRUE(link.notifications.empty()) << "an unregistered resource asks nobody";
}

TEST(ResourceRegistry, BuiltInLooks)
{
    // Nothing is added to this registry, so the looks and ids of the global resources have to be
    // available without any resource listed under them.
    const ResourceRegistry registry(false);
    const ResourceLook animator = registry.GetGlobalResourceLook(GlobalResource::CameraAnimator);
    EXPECT_EQ(animator.id, ResourceId("Camera Animator", "CameraAnimResource"));
    EXPECT_EQ(animator.displayMode, ResourceLook::NO_ROLE);
    EXPECT_TRUE(animator.guiEnabled);
    EXPECT_FALSE(animator.selectEnabled);

    const ResourceLook debugger = registry.GetGlobalResourceLook(GlobalResource::Debugger);
    // The id can be asked for on its own. For the debugger the name and the type are the same
    // text.
    EXPECT_EQ(registry.GetGlobalResourceId(GlobalResource::Debugger), ResourceId("Debugger", "Debugger"));
    EXPECT_EQ(debugger.displayMode, ResourceLook::PERMANENT);
    EXPECT_FALSE(debugger.guiEnabled);
    EXPECT_FALSE(debugger.selectEnabled);
}

}  // namespace
}  // namespace nevo
