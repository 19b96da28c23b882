#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/CameraLook.h"
#include "NEVO/ResourceLook.h"
#include "NEVO/ViewareaLook.h"
#include "NevoTestSupport.h"

namespace nevo {
namespace {

using testing::Bytes;

template <typename Record>
std::string Write(Record record)
{
    std::ostringstream out;
    record.Export(out);
    return out.str();
}

template <typename Record>
bool Read(const std::string& bytes, Record& record)
{
    std::istringstream in(bytes);
    return record.Import(in);
}

Bytes CameraLookBytes(std::int32_t version = 0)
{
    Bytes bytes;
    bytes.Add(version).Floats({1, 2, 3, 4, 5, 6, 0, 0, 1}).Byte(1).Floats({1, 0, 0});
    return bytes;
}

TEST(LookRecords, CameraLookIsFiftyThreeBytes)
{
    CameraLook look;
    look.pose = {{1, 2, 3}, {4, 5, 6}, {0, 0, 1}};
    look.fixedRotationEnabled = true;
    look.fixedRotationAxis = {1, 0, 0};
    EXPECT_EQ(Write(look), CameraLookBytes().str());
    EXPECT_EQ(Write(CameraLook()).size(), 53u);

    CameraLook back;
    ASSERT_TRUE(Read(CameraLookBytes().str(), back));
    EXPECT_EQ(back.pose.position, glm::vec3(4, 5, 6));
    EXPECT_TRUE(back.fixedRotationEnabled);
    EXPECT_FALSE(Read(CameraLookBytes(1).str(), back));
    EXPECT_FALSE(Read(CameraLookBytes().str().substr(0, 52), back));
}

TEST(LookRecords, ResourceLookStoresTheIdText)
{
    ResourceLook look;
    look.id = ResourceId("scans/a", "PointCloudResource");
    look.displayMode = ResourceLook::AUTO_SELECT;
    look.selectEnabled = false;
    Bytes expected;
    expected.Add(std::int32_t(0)).Text("PointCloudResource:scans/a").Byte(1).Byte(1).Byte(0);
    EXPECT_EQ(Write(look), expected.str());

    ResourceLook back;
    ASSERT_TRUE(Read(expected.str(), back));
    EXPECT_EQ(back.id, look.id);
    EXPECT_EQ(back.displayMode, ResourceLook::AUTO_SELECT);
    EXPECT_TRUE(back.guiEnabled);
    EXPECT_FALSE(back.selectEnabled);
}

TEST(LookRecords, DamagedResourceLooksFailWithoutHarm)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"other version", Bytes().Add(std::int32_t(1)).Text("T:a").Byte(0).Byte(1).Byte(1).str()},
        {"negative length", Bytes().Add(std::int32_t(0)).Add(std::int32_t(-5)).str()},
        {"length past the end", Bytes().Add(std::int32_t(0)).Add(std::int32_t(0x7fffffff)).Byte('a').str()},
        {"flags missing", Bytes().Add(std::int32_t(0)).Text("T:a").Byte(0).str()},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        ResourceLook look;
        EXPECT_FALSE(Read(c.bytes, look)) << c.what;
    }
}

ViewareaLook SampleView(int resourceCount)
{
    ViewareaLook view;
    view.position = {{0.5f, 10.0f}, {0.0f, -2.0f}};
    view.size = {{0.5f, 0.0f}, {1.0f, -10.0f}};
    view.axesVisible = false;
    view.gridMode = ViewareaLook::GRID_YZ;
    view.gridUnits = 2.5f;
    view.sidebarVisible = false;
    view.nearDistance = 0.05f;
    view.farDistance = 300.0f;
    view.camera.pose.target = {1, 1, 1};
    view.cameraAnimatorEnabled = false;
    view.settingsEnabled = false;
    for (int i = 0; i < resourceCount; ++i) {
        ResourceLook look;
        look.id = ResourceId("r" + std::to_string(i), "Type");
        look.displayMode = static_cast<std::uint8_t>(i % 3);
        view.resourceLooks.push_back(look);
    }
    return view;
}

TEST(LookRecords, ViewareaLookLayoutAndRoundTrip)
{
    const ViewareaLook view = SampleView(3);
    const std::string bytes = Write(view);
    std::size_t resourceBytes = 0;
    for (const ResourceLook& look : view.resourceLooks) resourceBytes += Write(look).size();
    EXPECT_EQ(resourceBytes, 3u * (4 + 4 + std::string("Type:r0").size() + 3));
    EXPECT_EQ(bytes.size(), 4u + 32 + 1 + 4 + 4 + 1 + 1 + 4 + 4 + 8 + resourceBytes + 53);

    Bytes head;
    head.Add(std::int32_t(3)).Floats({0.5f, 10.0f, 0.0f, -2.0f, 0.5f, 0.0f, 1.0f, -10.0f}).Byte(0);
    head.Add(std::int32_t(2)).Floats({2.5f}).Byte(1).Byte(0).Floats({0.05f, 300.0f}).Add(std::uint64_t(3));
    EXPECT_EQ(bytes.substr(0, head.size()), head.str());

    ViewareaLook back;
    ASSERT_TRUE(Read(bytes, back));
    EXPECT_EQ(Write(back), bytes);
    EXPECT_TRUE(back.cameraAnimatorEnabled) << "not stored";
    EXPECT_TRUE(back.settingsEnabled) << "not stored";
    ASSERT_EQ(back.resourceLooks.size(), 3u);
    EXPECT_EQ(back.resourceLooks[2].id, ResourceId("r2", "Type"));
}

TEST(LookRecords, DamagedViewareaLooksFail)
{
    const std::string good = Write(SampleView(2));
    std::string hugeCount = good;
    const std::uint64_t count = 0xffffffffffffffffull;
    hugeCount.replace(4 + 32 + 1 + 4 + 4 + 1 + 1 + 4 + 4, 8, reinterpret_cast<const char*>(&count), 8);
    std::string laterVersion = good;
    laterVersion[0] = 4;
    std::string earlierVersion = good;
    earlierVersion[0] = 1;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {{"a later version", laterVersion},
                          {"an earlier version", earlierVersion},
                          {"count beyond the stream", hugeCount},
                          {"camera look cut", good.substr(0, good.size() - 1)},
                          {"fixed fields cut", good.substr(0, 20)}};
    for (const Case& c : cases) {
        ViewareaLook view;
        EXPECT_FALSE(Read(c.bytes, view)) << c.what;
    }
}

ResourceLook Role(const char* name, std::uint8_t mode, bool selectEnabled = true)
{
    ResourceLook look;
    look.id = ResourceId(name, "MeshResource");
    look.displayMode = mode;
    look.selectEnabled = selectEnabled;
    return look;
}

std::vector<std::string> Roles(const ViewareaLook& view)
{
    std::vector<std::string> roles;
    for (const ResourceLook& look : view.resourceLooks) {
        roles.push_back(look.id.name + " " + std::to_string(look.displayMode) + (look.selectEnabled ? "" : " unselectable"));
    }
    return roles;
}

// A version 2 record names the shown resources only; version 3 names every resource the view met. The
// bytes are the same: a version 2 record reads as one that does not name its hidden resources, and is
// written back as version 2.
TEST(LookRecords, VersionTwoRecordsReadAsNamingShownResourcesOnly)
{
    ViewareaLook view = SampleView(2);
    std::string bytes = Write(view);
    ASSERT_EQ(bytes[0], 3);
    bytes[0] = 2;
    ViewareaLook old;
    ASSERT_TRUE(Read(bytes, old));
    EXPECT_FALSE(old.namesHiddenResources);
    EXPECT_EQ(Write(old), bytes);
    EXPECT_EQ(Roles(old), Roles(view));

    bytes[0] = 3;
    ViewareaLook current;
    ASSERT_TRUE(Read(bytes, current));
    EXPECT_TRUE(current.namesHiddenResources);
}

// The stored record against the look of a file that has gained parts: the record's choices for what it
// met stay (a hidden part, a pinned one, its pick), what it never met takes the look's role.
TEST(LookRecords, UnmetResourcesTakeTheirLooksRole)
{
    constexpr std::uint8_t NONE = ResourceLook::NO_ROLE, PICK = ResourceLook::AUTO_SELECT,
                           PIN = ResourceLook::PERMANENT;
    ViewareaLook look;
    look.resourceLooks = {Role("a", PIN), Role("hidden", PIN), Role("pinned", PIN), Role("new", PIN),
                          Role("unselectable", PIN, false), Role("new", PICK)};
    struct Case {
        const char* what;
        std::vector<ResourceLook> stored;
        bool namesHidden;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"the record's pick is kept, the look's pick of a new part only adds its switches",
         {Role("a", PIN), Role("a", PICK), Role("hidden", NONE), Role("pinned", PIN)},
         true,
         {"a 2", "a 1", "hidden 0", "pinned 2", "new 2", "unselectable 2 unselectable", "new 0"}},
        {"a record that picks nothing takes the look's pick of a new part",
         {Role("a", PIN), Role("hidden", NONE), Role("pinned", PIN)},
         true,
         {"a 2", "hidden 0", "pinned 2", "new 2", "unselectable 2 unselectable", "new 1"}},
        {"a record of a file whose parts were all renamed shows the look's",
         {Role("gone", PIN), Role("gone", PICK)},
         true,
         {"gone 2", "gone 1", "a 2", "hidden 2", "pinned 2", "new 2", "unselectable 2 unselectable", "new 0"}},
        {"a version 2 record may have hidden what it does not name: it is kept as it is",
         {Role("a", PIN), Role("pinned", PIN)},
         false,
         {"a 2", "pinned 2"}},
        {"a version 2 record that names none of the look's parts (named otherwise then) shows the look's",
         {Role("built-in", PIN), Role("l.ply mesh 0", PIN), Role("l.ply mesh 0", PICK)},
         false,
         {"built-in 2", "l.ply mesh 0 2", "l.ply mesh 0 1", "a 2", "hidden 2", "pinned 2", "new 2",
          "unselectable 2 unselectable", "new 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewareaLook stored;
        stored.resourceLooks = c.stored;
        stored.namesHiddenResources = c.namesHidden;
        stored.AdoptUnmetResources(look);
        EXPECT_EQ(Roles(stored), c.expected);
    }
}

}  // namespace
}  // namespace nevo
