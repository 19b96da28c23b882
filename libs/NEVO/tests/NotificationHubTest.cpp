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

}  // namespace
}  // namespace nevo
