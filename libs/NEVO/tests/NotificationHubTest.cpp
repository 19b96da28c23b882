#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/Engine.h"

namespace nevo {
namespace {

class NotificationHubTest : public ::testing::Test {
protected:
    Engine& engine = Engine::CreateInstance();
    std::vector<std::string> calls;
    int a = 0, b = 0, c = 0;

    Engine::NotificationCallback Record(const std::string& who) {
        return [this, who](const ResourceId& id) { calls.push_back(who + ":" + id.name); };
    }
    void TearDown() override {
        for (const void* owner : {static_cast<const void*>(&a), static_cast<const void*>(&b), static_cast<const void*>(&c)}) {
            engine.Unsubscribe(owner);
        }
    }
};

TEST_F(NotificationHubTest, SubscribersOfOneIdAreCalledInSubscriptionOrder) {
    engine.Subscribe(&a, NotifierId::ResourceAdded, Record("a"));
    engine.Subscribe(&b, NotifierId::ResourceAdded, Record("b"));
    engine.Subscribe(&c, NotifierId::ResourceRemoved, Record("c"));
    engine.Notify(NotifierId::ResourceAdded, ResourceId("cloud", "PointCloudResource"));
    engine.Notify(NotifierId::GadgetCreated, ResourceId("nobody", "x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:cloud", "b:cloud"}));

    // Order holds after an earlier subscriber left.
    engine.Unsubscribe(&a);
    engine.Subscribe(&a, NotifierId::ResourceAdded, Record("a"));
    calls.clear();
    engine.Notify(NotifierId::ResourceAdded, ResourceId("m", "t"));
    EXPECT_EQ(calls, (std::vector<std::string>{"b:m", "a:m"}));
}

TEST_F(NotificationHubTest, UnsubscribeRemovesEveryEntryOfTheOwnerOnly) {
    engine.Subscribe(&a, NotifierId::GuiValueChanged, Record("a1"));
    engine.Subscribe(&a, NotifierId::GuiValueChanged, Record("a2"));
    engine.Subscribe(&a, NotifierId::ResourceChanged, Record("a3"));
    engine.Subscribe(&b, NotifierId::GuiValueChanged, Record("b"));
    engine.Notify(NotifierId::GuiValueChanged, ResourceId("r", "t"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a1:r", "a2:r", "b:r"}));

    engine.Unsubscribe(&c);  // never subscribed: nothing changes
    engine.Unsubscribe(&a);
    calls.clear();
    engine.Notify(NotifierId::GuiValueChanged, ResourceId("r", "t"));
    engine.Notify(NotifierId::ResourceChanged, ResourceId("r", "t"));
    EXPECT_EQ(calls, (std::vector<std::string>{"b:r"}));
}

// A callback may subscribe and unsubscribe under the id being notified: the walk neither breaks nor
// calls a subscription removed meanwhile; one added meanwhile is called from the next notification on.
TEST_F(NotificationHubTest, CallbacksMayChangeTheListBeingNotified) {
    engine.Subscribe(&a, NotifierId::ResourceRemoved, [&](const ResourceId& id) {
        calls.push_back("a:" + id.name);
        engine.Unsubscribe(&b);
        for (int i = 0; i < 64; ++i) {
            engine.Subscribe(&c, NotifierId::ResourceRemoved, Record("c"));
        }
    });
    engine.Subscribe(&b, NotifierId::ResourceRemoved, Record("b"));
    engine.Notify(NotifierId::ResourceRemoved, ResourceId("x", "t"));
    EXPECT_EQ(calls, (std::vector<std::string>{"a:x"}));
    engine.Unsubscribe(&a);
    engine.Unsubscribe(&c);
    engine.Subscribe(&c, NotifierId::ResourceRemoved, Record("c"));
    calls.clear();
    engine.Notify(NotifierId::ResourceRemoved, ResourceId("y", "t"));
    EXPECT_EQ(calls, (std::vector<std::string>{"c:y"}));
}

// A callback in the middle of a walk makes most owners leave, before and after it and its own, so the
// list is compacted under the walk: every later subscriber still there is called once, in order, and the
// callback that let its own owner go finishes from its copy.
TEST_F(NotificationHubTest, WalkGoesOnWhenTheListIsCompactedUnderIt) {
    constexpr int OWNERS = 40;
    constexpr int TRIGGER = 21;
    std::vector<char> owners(OWNERS);
    std::vector<int> called;
    for (int i = 0; i < OWNERS; ++i) {
        engine.Subscribe(&owners[i], NotifierId::ResourceAdded, [this, &owners, &called, i](const ResourceId&) {
            called.push_back(i);
            if (i != TRIGGER) return;
            for (int j = 0; j < OWNERS; ++j) {
                if (j % 5 != 0) engine.Unsubscribe(&owners[j]);
            }
            called.push_back(-i);
        });
    }
    engine.Notify(NotifierId::ResourceAdded, ResourceId("r", "t"));
    std::vector<int> expected;
    for (int i = 0; i <= TRIGGER; ++i) expected.push_back(i);
    expected.insert(expected.end(), {-TRIGGER, 25, 30, 35});
    EXPECT_EQ(called, expected);

    called.clear();
    engine.Notify(NotifierId::ResourceAdded, ResourceId("r", "t"));
    EXPECT_EQ(called, (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35}));
    for (char& owner : owners) engine.Unsubscribe(&owner);
}

// Thousands of owners leaving one by one, in several patterns and with notifications between, leave
// exactly the others, still in subscription order; an owner that leaves and comes back is called last,
// and what a callback holds is let go when its owner leaves.
TEST_F(NotificationHubTest, ManyOwnersLeaveInAnyOrderAndTheRestKeepTheirOrder) {
    constexpr int OWNERS = 3000;
    std::vector<char> owners(OWNERS);
    std::vector<int> called;
    const auto held = std::make_shared<int>(0);
    for (int i = 0; i < OWNERS; ++i) {
        engine.Subscribe(&owners[i], NotifierId::GuiValueChanged, [&called, i, held](const ResourceId&) { called.push_back(i); });
        if (i % 2 == 0) engine.Subscribe(&owners[i], NotifierId::ResourceChanged, [](const ResourceId&) {});
    }
    std::vector<bool> live(OWNERS, true);
    const auto check = [&](const std::string& step) {
        called.clear();
        engine.Notify(NotifierId::GuiValueChanged, ResourceId("r", "t"));
        std::vector<int> expected;
        for (int i = 0; i < OWNERS; ++i) {
            if (live[i]) expected.push_back(i);
        }
        EXPECT_EQ(called, expected) << step;
    };
    struct Pattern {
        const char* what;
        std::function<bool(int)> leaves;
    };
    const Pattern patterns[] = {
        {"every third", [](int i) { return i % 3 == 1; }},
        {"a run in the middle", [](int i) { return i >= 1000 && i < 1800; }},
        {"from the end", [](int i) { return i >= 2500; }},
        {"nearly all", [](int i) { return i % 97 != 0; }},
    };
    for (const Pattern& pattern : patterns) {
        for (int i = OWNERS - 1; i >= 0; --i) {
            if (live[i] && pattern.leaves(i)) {
                engine.Unsubscribe(&owners[i]);
                live[i] = false;
            }
        }
        check(pattern.what);
    }
    EXPECT_EQ(held.use_count(), 1 + std::count(live.begin(), live.end(), true)) << "left callbacks hold nothing";

    engine.Subscribe(&owners[1], NotifierId::GuiValueChanged, [&called](const ResourceId&) { called.push_back(-1); });
    called.clear();
    engine.Notify(NotifierId::GuiValueChanged, ResourceId("r", "t"));
    ASSERT_FALSE(called.empty());
    EXPECT_EQ(called.back(), -1) << "a new subscription comes after the older ones";
    for (int i = 0; i < OWNERS; ++i) engine.Unsubscribe(&owners[i]);
    called.clear();
    engine.Notify(NotifierId::GuiValueChanged, ResourceId("r", "t"));
    EXPECT_TRUE(called.empty());
}

}  // namespace
}  // namespace nevo
