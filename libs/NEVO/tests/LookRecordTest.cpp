/*
 * Pins the stored byte layout of the camera, resource and viewarea looks. Expected bytes are put
 * together by hand, so Export and Import are each held against the layout and not merely against
 * one another. A viewarea record contains the other two kinds, so a change to either of them moves
 * its bytes as well. Damaged or foreign records must make Import return false.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "NEVO/CameraLook.h"
#include "NEVO/ResourceLook.h"
#include "NEVO/ViewareaLook.h"
#include "NevoTestSupport.h"

namespace nevo {
namespace {

using testing::Bytes;

// Takes the record by value, so an element of a const view or a temporary can be exported without
// touching the original.
template <typename Record>
std::string Write(Record record)
{
    std::ostringstream out;
    record.Export(out);
    return out.str();
}

// Hands on the result of Import; bytes left over after the record are not looked at.
template <typename Record>
bool Read(const std::string& bytes, Record& record)
{
    std::istringstream in(bytes);
    return record.Import(in);
}

Bytes CameraLookBytes(std::int32_t version = 0)
{
    Bytes bytes;
    // 4 bytes of version, 9 floats (36), a flag byte and 3 floats (12) make 53.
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
    // The second vector of the pose is the position, so a swapped order would show here.
    EXPECT_EQ(back.pose.position, glm::vec3(4, 5, 6));
    EXPECT_TRUE(back.fixedRotationEnabled);
    EXPECT_FALSE(Read(CameraLookBytes(1).str(), back));
    // 52 bytes cut into the last float of the axis, and one missing byte is enough to fail.
    EXPECT_FALSE(Read(CameraLookBytes().str().substr(0, 52), back));
}

TEST(LookRecords, ResourceLookStoresTheIdText)
{
    ResourceLook look;
    look.id = ResourceId("scans/a", "PointCloudResource");
    look.displayMode = ResourceLook::AUTO_SELECT;
    look.selectEnabled = false;
    Bytes expected;
    // Version, length and text of the id as "type:name", then display mode, panel flag and
    // selection flag. The flags differ, so exchanging them would be noticed.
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
    // A length is refused when negative and when the stream holds less than it promises:
    // 0x7fffffff is announced, but a single byte follows.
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

// Sets values away from a fresh view's, so a field that is not restored cannot pass by chance.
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
        // Runs through the display modes 0, 1 and 2, so three resources cover each once.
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
    // Each resource look takes 4 + 4 + 7 + 3 = 18 bytes, 54 for the three.
    EXPECT_EQ(resourceBytes, 3u * (4 + 4 + std::string("Type:r0").size() + 3));
    // The fixed part is 63 bytes, including the 8-byte count, so the record has 63 + 54 + 53 =
    // 170.
    EXPECT_EQ(bytes.size(), 4u + 32 + 1 + 4 + 4 + 1 + 1 + 4 + 4 + 8 + resourceBytes + 53);

    Bytes head;
    head.Add(std::int32_t(2)).Floats({0.5f, 10.0f, 0.0f, -2.0f, 0.5f, 0.0f, 1.0f, -10.0f}).Byte(0);
    head.Add(std::int32_t(2)).Floats({2.5f}).Byte(1).Byte(0).Floats({0.05f, 300.0f}).Add(std::uint64_t(3));
    EXPECT_EQ(bytes.substr(0, head.size()), head.str());

    ViewareaLook back;
    ASSERT_TRUE(Read(bytes, back));
    // Exporting the copy again compares all stored fields at once.
    EXPECT_EQ(Write(back), bytes);
    // The sample had these two switched off; they come back on because the record does not carry
    // them.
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
    // The offset adds up the fields before the resource count: 55 bytes.
    hugeCount.replace(4 + 32 + 1 + 4 + 4 + 1 + 1 + 4 + 4, 8, reinterpret_cast<const char*>(&count), 8);
    // The version comes first, low byte first, so replacing one byte turns 2 into another small
    // number.
    const auto withVersion = [&good](char version) {
        std::string bytes = good;
        bytes[0] = version;
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The camera look is last, so dropping the final byte damages it. 20 bytes hold the version
    // and the four position floats but no size.
    const Case cases[] = {{"version 3, which an earlier build wrote", withVersion(3)},
                          {"a later version", withVersion(4)},
                          {"an earlier version", withVersion(1)},
                          {"count beyond the stream", hugeCount},
                          {"camera look cut", good.substr(0, good.size() - 1)},
                          {"fixed fields cut", good.substr(0, 20)}};
    for (const Case& c : cases) {
        ViewareaLook view;
        EXPECT_FALSE(Read(c.bytes, view)) << c.what;
    }
}

}  // namespace
}  // namespace nevo
