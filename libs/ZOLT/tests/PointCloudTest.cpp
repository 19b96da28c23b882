/*
 * Exercises a point cloud that keeps its points in parallel property buffers, from layout and
 * capacity through copying and erasing to transforms and cropping. Many tests start from
 * MakeNumberedCloud, which stores the original index of a point as its intensity, and read it back
 * with Ids, so any reordering shows which point went where. The fixtures build on LogCaptureTest,
 * which lets a test compare the logged messages, or their absence, along with the state. Erasing
 * is covered from several sides: fixed cases give exact orders and remaps, random sets are
 * compared with a simple model, and a subclass records the hooks in the order they run.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/PointCloud.h"

namespace {

using utils::testing::LogCaptureTest;
using Logged = utils::testing::LoggedMessage;
using zolt::DataType;
using zolt::PointCloud;

// Point i sits at (i, i + 0.5, -i) and carries its original index as intensity.
PointCloud MakeNumberedCloud(std::uint32_t n, bool with_normals = false)
{
    PointCloud cloud;
    cloud.Resize(n);
    cloud.AddIntensities();
    if (with_normals) {
        cloud.AddNormals();
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const float f = static_cast<float>(i);
        // The position follows from the index alone, so tests can recompute it from the intensity.
        // Point 3 is (3, 3.5, -3), and the differing offsets and signs reveal swapped axes.
        cloud.GetPositions()[i] = {f, f + 0.5f, -f};
        cloud.GetIntensities()[i] = f;
        if (with_normals) {
            cloud.GetNormals()[i] = {0.0f, 0.0f, 1.0f};
        }
    }
    return cloud;
}

// Lists the original indices in the current order of the points. The cloud must still have its
// intensities; the small whole numbers used here convert between float and int without loss.
std::vector<int> Ids(const PointCloud& cloud)
{
    std::vector<int> ids;
    for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) {
        ids.push_back(static_cast<int>(cloud.GetIntensities()[i]));
    }
    return ids;
}

// Keeps the order in which the cloud lists its properties, so comparisons check that order as well
// as the set of keys.
std::vector<std::string> Keys(const PointCloud& cloud)
{
    std::vector<std::string> keys;
    for (const auto& property : cloud.GetProperties()) {
        keys.push_back(property.key);
    }
    return keys;
}

class PointCloudTest : public LogCaptureTest {};

TEST_F(PointCloudTest, NewCloudHoldsOnlyEmptyPositions)
{
    const PointCloud cloud;
    EXPECT_EQ(cloud.GetSize(), 0u);
    EXPECT_EQ(cloud.GetCapacity(), 0u);
    ASSERT_EQ(cloud.GetProperties().size(), 1u);
    const auto& positions = cloud.GetProperties()[0];
    EXPECT_EQ(positions.key, "positions");
    EXPECT_EQ(positions.data_type, DataType::Vec3);
    EXPECT_EQ(positions.element_size, 12u);
    EXPECT_EQ(positions.data, nullptr);
    EXPECT_EQ(cloud.GetPositions(), nullptr);
    EXPECT_FALSE(cloud.HasSpace());
    EXPECT_EQ(cloud.GetSpaceId(), "N/A");
    EXPECT_TRUE(Logs().empty());
}

TEST_F(PointCloudTest, DataTypeSizesFollowTheElementTable)
{
    struct Case {
        std::uint32_t value;
        std::uint64_t size;
    };
    // Values 1 to 5 have a size, and the values on either side of them, up to the largest 32-bit
    // number, must give 0.
    const Case cases[] = {{0, 0}, {1, 4}, {2, 12}, {3, 8}, {4, 12}, {5, 16}, {6, 0}, {0xFFFFFFFFu, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(zolt::GetDataTypeSize(static_cast<DataType>(c.value)), c.size) << "type " << c.value;
    }
    PointCloud cloud;
    cloud.Resize(3);
    // An unknown type is not refused: the property is added with elements of 0 bytes and keeps the
    // type value it was given.
    const auto& odd = cloud.AddProperty("odd", static_cast<DataType>(6));
    EXPECT_EQ(odd.element_size, 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(odd.data_type), 6u);
}

TEST_F(PointCloudTest, AddPropertyReturnsExistingOrRefusesOtherLayout)
{
    PointCloud cloud;
    cloud.Reserve(10);
    // Kept as a raw address so that the later calls can be shown to return this same buffer and
    // not a new one.
    const void* normals = cloud.AddProperty("normals", DataType::Vec3).data;
    ASSERT_NE(normals, nullptr);
    // The whole buffer is writable: 10 elements of 12 bytes.
    std::memset(cloud.GetVoidData("normals"), 0x5A, 120);
    EXPECT_EQ(cloud.AddNormals().data, normals);
    EXPECT_TRUE(Logs().empty());

    // A refused call still returns a property, namely the existing one with its old layout. The
    // caller can only notice the refusal from that layout or from the log.
    const auto& refused = cloud.AddProperty("normals", DataType::Float);
    EXPECT_EQ(refused.data_type, DataType::Vec3);
    EXPECT_EQ(refused.element_size, 12u);
    EXPECT_EQ(refused.data, normals);

    const auto& typed = cloud.AddProperty("tint", DataType::Color3f);
    EXPECT_EQ(typed.data_type, DataType::Color3f);
    EXPECT_EQ(typed.element_size, 12u);
    const auto& raw = cloud.AddProperty("raw tint", std::uint64_t{12});
    EXPECT_EQ(raw.data_type, DataType::Raw);
    EXPECT_EQ(raw.element_size, 12u);
    // The size matches the existing 12 bytes, but the type is Raw and not Color3f, so this counts
    // as another layout and is logged as an error.
    cloud.AddProperty("tint", std::uint64_t{12});

    const std::vector<Logged> expected = {
        {ulog::Type::Error, "Can not add duplicate PointCloud property with key 'normals'.",
         "zolt::PointCloud::AddProperty"},
        {ulog::Type::Error, "Can not add duplicate PointCloud property with key 'tint'.",
         "zolt::PointCloud::AddProperty"},
    };
    EXPECT_EQ(Logs(), expected);
    EXPECT_EQ(Keys(cloud), (std::vector<std::string>{"positions", "normals", "tint", "raw tint"}));
}

TEST_F(PointCloudTest, BufferSizeOverflowThrowsAndLeavesCloudIntact)
{
    PointCloud cloud = MakeNumberedCloud(10);
    // About 2^62 bytes per element. One element would still fit in a 64-bit size, but the ten of
    // this cloud need about 2.5 times 2^64, so an unchecked product would wrap around.
    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max() / 4;
    EXPECT_THROW(cloud.AddProperty("huge", huge), std::bad_alloc);
    // The key must not be registered before the allocation has succeeded, or the cloud would list
    // a property that has no buffer.
    EXPECT_FALSE(cloud.HasProperty("huge"));
    EXPECT_EQ(Keys(cloud), (std::vector<std::string>{"positions", "intensities"}));
    EXPECT_EQ(Ids(cloud), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(PointCloudTest, RemovedPropertyLeavesOthersFindingTheirBuffers)
{
    PointCloud cloud;
    cloud.Resize(2);
    cloud.AddProperty("a", DataType::Float);
    cloud.AddProperty("b", DataType::Float);
    cloud.AddProperty("c", DataType::Float);
    // The values differ between b and c, so a lookup that still used the positions from before the
    // removal would read the wrong buffer.
    cloud.GetPropertyData<float>("b")[1] = 2.0f;
    cloud.GetPropertyData<float>("c")[1] = 3.0f;
    cloud.RemoveProperty("a");
    // Removing a key that does not exist changes nothing and logs nothing.
    cloud.RemoveProperty("missing");
    EXPECT_EQ(Keys(cloud), (std::vector<std::string>{"positions", "b", "c"}));
    EXPECT_FALSE(cloud.HasProperty("a"));
    EXPECT_EQ(cloud.GetVoidData("a"), nullptr);
    EXPECT_EQ(cloud.GetPropertyData<float>("b")[1], 2.0f);
    EXPECT_EQ(cloud.GetPropertyData<float>("c")[1], 3.0f);
    EXPECT_EQ(cloud.GetProperty("c")->data, cloud.GetVoidData("c"));
    EXPECT_FALSE(cloud.GetProperty("a").has_value());
    // A removed key can come back with another layout.
    EXPECT_EQ(cloud.AddProperty("a", DataType::Vec2).element_size, 8u);
    EXPECT_TRUE(Logs().empty());
}

TEST_F(PointCloudTest, CopyIsDeepAndKeepsCapacityOrderAndSpace)
{
    PointCloud source = MakeNumberedCloud(4, true);
    // Raises the capacity above the size of 4, so a copy that allocated only for its points would
    // show up as 4 instead of 9.
    source.Reserve(9);
    source.AddProperty("flags", std::uint64_t{3});
    utils::SpaceDefinition space;
    space.id = "lab";
    source.SetSpace(space);

    PointCloud copy(source);
    PointCloud assigned;
    // The source has no colours, so the assignment must drop this property for the keys to match.
    assigned.AddColors();
    assigned = source;
    for (const PointCloud* target : {&copy, &assigned}) {
        EXPECT_EQ(target->GetSize(), 4u);
        EXPECT_EQ(target->GetCapacity(), 9u);
        EXPECT_EQ(Keys(*target), Keys(source));
        EXPECT_EQ(target->GetProperty("flags")->data_type, DataType::Raw);
        EXPECT_EQ(target->GetProperty("flags")->element_size, 3u);
        EXPECT_EQ(Ids(*target), Ids(source));
        EXPECT_EQ(target->GetSpaceId(), "lab");
        EXPECT_NE(target->GetPositions(), source.GetPositions());
    }
    copy.GetIntensities()[0] = 42.0f;
    EXPECT_EQ(source.GetIntensities()[0], 0.0f);
    EXPECT_TRUE(Logs().empty());
}

TEST_F(PointCloudTest, SelfAssignmentAndSelfMoveKeepTheData)
{
    PointCloud cloud = MakeNumberedCloud(5, true);
    cloud.SetSpace(utils::SpaceDefinition());
    // Through the reference both sides of the next two assignments are the same object. An
    // assignment that released its own buffers before reading the source would lose the points
    // here.
    PointCloud& alias = cloud;
    cloud = alias;
    EXPECT_EQ(Ids(cloud), (std::vector<int>{0, 1, 2, 3, 4}));
    cloud = std::move(alias);
    EXPECT_EQ(Ids(cloud), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(cloud.GetPositions()[4], glm::vec3(4.0f, 4.5f, -4.0f));
    EXPECT_TRUE(cloud.HasNormals());
    EXPECT_TRUE(cloud.HasSpace());
}

TEST_F(PointCloudTest, MoveHandsBuffersOver)
{
    PointCloud source = MakeNumberedCloud(3);
    // The address identifies the buffer: finding it again after each move proves that the points
    // were handed over and not copied.
    const void* buffer = source.GetPositions();
    PointCloud constructed(std::move(source));
    EXPECT_EQ(constructed.GetPositions(), buffer);
    EXPECT_EQ(Ids(constructed), (std::vector<int>{0, 1, 2}));

    // The seven points held here must give way to the three that are moved in.
    PointCloud assigned = MakeNumberedCloud(7);
    assigned = std::move(constructed);
    EXPECT_EQ(assigned.GetPositions(), buffer);
    EXPECT_EQ(assigned.GetSize(), 3u);
    // The moved-from cloud is empty and can be assigned again.
    EXPECT_EQ(constructed.GetSize(), 0u);
    constructed = assigned;
    EXPECT_EQ(Ids(constructed), (std::vector<int>{0, 1, 2}));
}

TEST_F(PointCloudTest, ClonePropertiesOfAddsMissingLayoutsAndSpaceOnly)
{
    PointCloud other;
    other.AddNormals();
    other.AddProperty("weights", std::uint64_t{6});
    // Clashes on purpose with the Float intensities of the target. The target keeps its own
    // layout, and no error is logged, unlike when AddProperty is called with a different layout.
    other.AddProperty("intensities", DataType::Vec2);
    utils::SpaceDefinition space;
    space.id = "other";
    other.SetSpace(space);

    PointCloud cloud = MakeNumberedCloud(3);
    cloud.ClonePropertiesOf(other);
    // The target's own properties come first, followed by the missing ones in the order in which
    // the other cloud lists them.
    EXPECT_EQ(Keys(cloud), (std::vector<std::string>{"positions", "intensities", "normals", "weights"}));
    EXPECT_EQ(cloud.GetProperty("intensities")->data_type, DataType::Float);
    EXPECT_EQ(cloud.GetProperty("weights")->element_size, 6u);
    EXPECT_EQ(cloud.GetProperty("weights")->data_type, DataType::Raw);
    // The other cloud has no points and so no buffers. The new property is allocated for the
    // target's 3 points; only the layout is taken over.
    EXPECT_NE(cloud.GetNormals(), nullptr);
    EXPECT_EQ(cloud.GetSize(), 3u);
    EXPECT_EQ(Ids(cloud), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(cloud.GetSpaceId(), "other");
    EXPECT_TRUE(Logs().empty());
}

TEST_F(PointCloudTest, ResizeReserveAndShrinkSetCapacity)
{
    PointCloud cloud;
    cloud.AddNormals();
    EXPECT_TRUE(cloud.Resize(5));
    EXPECT_EQ(cloud.GetCapacity(), 5u);
    EXPECT_NE(cloud.GetNormals(), nullptr);
    // A smaller size leaves the buffers as large as they were; the spare room is given back by
    // ShrinkToFit.
    EXPECT_TRUE(cloud.Resize(2));
    EXPECT_EQ(cloud.GetSize(), 2u);
    EXPECT_EQ(cloud.GetCapacity(), 5u);
    cloud.ShrinkToFit();
    EXPECT_EQ(cloud.GetCapacity(), 2u);

    cloud = MakeNumberedCloud(5);
    cloud.Reserve(8);
    EXPECT_EQ(cloud.GetCapacity(), 8u);
    // Reserve can also lower the capacity, but not below the number of points: asking for 3 with 5
    // points goes from 8 down to 5 and keeps them all.
    cloud.Reserve(3);
    EXPECT_EQ(cloud.GetCapacity(), 5u);
    EXPECT_EQ(Ids(cloud), (std::vector<int>{0, 1, 2, 3, 4}));

    PointCloud empty;
    empty.AddNormals();
    empty.Reserve(4);
    // With no points the lower limit is 0, so the buffers are released and their pointers become
    // null, while the properties stay registered.
    empty.Reserve(0);
    EXPECT_EQ(empty.GetCapacity(), 0u);
    EXPECT_EQ(empty.GetPositions(), nullptr);
    EXPECT_EQ(empty.GetNormals(), nullptr);
}

TEST_F(PointCloudTest, ClearKeepsSpaceAndEmptyPositions)
{
    PointCloud cloud = MakeNumberedCloud(4, true);
    cloud.SetSpace(utils::SpaceDefinition());
    cloud.Clear();
    EXPECT_EQ(cloud.GetSize(), 0u);
    EXPECT_EQ(cloud.GetCapacity(), 0u);
    // Normals and intensities are removed together with the points, whereas erasing all points
    // keeps the properties and frees only their buffers.
    EXPECT_EQ(Keys(cloud), (std::vector<std::string>{"positions"}));
    EXPECT_EQ(cloud.GetPositions(), nullptr);
    EXPECT_TRUE(cloud.HasSpace());
}

// One erase and its exact result. Both result lists depend on which tail point fills which hole,
// so a change in that pairing breaks these cases even if the right points survive.
struct EraseCase {
    const char* name;
    std::uint32_t size;
    std::vector<std::uint32_t> indices;
    std::vector<int> survivors;  // original indices in their new order
    std::vector<int> remap;      // from an empty remap vector
};

class PointCloudEraseTest : public LogCaptureTest, public ::testing::WithParamInterface<EraseCase> {};

TEST_P(PointCloudEraseTest, MovesTailPointsIntoHoles)
{
    const EraseCase& c = GetParam();
    // The normals add one more buffer that has to follow the same moves.
    PointCloud cloud = MakeNumberedCloud(c.size, true);
    std::vector<std::uint32_t> indices = c.indices;
    std::vector<int> remap;
    EXPECT_TRUE(cloud.Erase(indices, &remap));
    EXPECT_EQ(indices, c.indices);  // the caller's list is not sorted in place
    EXPECT_EQ(Ids(cloud), c.survivors);
    EXPECT_EQ(remap, c.remap);
    // Erase ends by shrinking the buffers, so no spare capacity is left after it.
    EXPECT_EQ(cloud.GetCapacity(), cloud.GetSize());
    // The intensity tells which point now sits here, and its position must have moved along with
    // it.
    for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) {
        const float id = cloud.GetIntensities()[i];
        EXPECT_EQ(cloud.GetPositions()[i], glm::vec3(id, id + 0.5f, -id));
    }
    EXPECT_TRUE(Logs().empty());
}

// Stands for a remap entry of -1. Points that kept their index have it as well as erased ones, so
// the remap alone cannot tell the two apart.
const int X = -1;
// In DuplicatesCountOnce, points 2 and 5 go and 8 of 10 remain. The survivors beyond the new end,
// 8 and 9, fill the holes from the back: 9 goes to 2 and 8 to 5, hence the 5 and 2 at the end of
// the remap. In HeadRun the tail 7, 8, 9 keeps its order as it fills a run of holes. In
// SurvivorBetweenHoles the new size is 2, hole 2 lies beyond it and needs no filling, and only
// point 3 moves, to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointCloudEraseTest,
    ::testing::Values(
        EraseCase{"DuplicatesCountOnce", 10, {5, 5, 2}, {0, 1, 9, 3, 4, 8, 6, 7}, {X, X, X, X, X, X, X, X, 5, 2}},
        EraseCase{"TailMovesNothing", 10, {9, 7, 8}, {0, 1, 2, 3, 4, 5, 6}, {X, X, X, X, X, X, X, X, X, X}},
        EraseCase{"HeadRun", 10, {0, 1, 2}, {7, 8, 9, 3, 4, 5, 6}, {X, X, X, X, X, X, X, 0, 1, 2}},
        EraseCase{"SurvivorBetweenHoles", 4, {0, 2}, {3, 1}, {X, X, X, 0}},
        EraseCase{"Everything", 3, {2, 0, 1}, {}, {X, X, X}},
        EraseCase{"SinglePointCloud", 1, {0}, {}, {X}},
        EraseCase{"MiddleRunLongerThanTail", 8, {2, 3, 4, 5}, {0, 1, 6, 7}, {X, X, X, X, X, X, 2, 3}}),
    [](const ::testing::TestParamInfo<EraseCase>& info) { return std::string(info.param.name); });

TEST_F(PointCloudTest, EraseOfEverythingFreesEveryBuffer)
{
    PointCloud cloud = MakeNumberedCloud(6, true);
    EXPECT_TRUE(cloud.Erase(std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(cloud.GetSize(), 0u);
    EXPECT_EQ(cloud.GetCapacity(), 0u);
    // The properties themselves remain in the list; just their buffers are gone.
    for (const auto& property : cloud.GetProperties()) {
        EXPECT_EQ(property.data, nullptr) << property.key;
    }
}

TEST_F(PointCloudTest, EraseRefusesEmptyOrOutOfRangeLists)
{
    PointCloud cloud = MakeNumberedCloud(4);
    // A value from before, to show that a refused erase does not write to the remap.
    std::vector<int> remap = {7};
    EXPECT_FALSE(cloud.Erase(std::vector<std::uint32_t>{}, &remap));
    // Index 4 is one past the end of four points. The valid index 1 is not erased either, because
    // the list is refused as a whole.
    EXPECT_FALSE(cloud.Erase(std::vector<std::uint32_t>{1, 4}, &remap));
    // No x exceeds 3, so the predicate selects nothing and ends in the same warning as an empty
    // list.
    EXPECT_FALSE(cloud.Erase([](const glm::vec3& p, const glm::vec3&) { return p.x > 100.0f; }, &remap));
    EXPECT_EQ(Ids(cloud), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(cloud.GetCapacity(), 4u);
    EXPECT_EQ(remap, std::vector<int>{7});
    const std::vector<Logged> expected = {
        {ulog::Type::Warning, "No indices for erase were specified.", "zolt::PointCloud::Erase"},
        {ulog::Type::Error, "Some of the point indices are out of range.", "zolt::PointCloud::Erase"},
        {ulog::Type::Warning, "No indices for erase were specified.", "zolt::PointCloud::Erase"},
    };
    EXPECT_EQ(Logs(), expected);
}

TEST_F(PointCloudTest, RemapKeepsEarlierEntriesAndGrowsToTheOldSize)
{
    PointCloud cloud = MakeNumberedCloud(4);
    std::vector<int> remap = {10, 11};
    EXPECT_TRUE(cloud.Erase(std::vector<std::uint32_t>{0}, &remap));
    // Point 3 fills hole 0. Entries 0 and 1 keep their old values although point 0 was erased, and
    // the missing entries 2 and 3 are added as -1 before the move is written. A caller that wants
    // -1 for all unmoved points has to pass an empty vector.
    EXPECT_EQ(remap, (std::vector<int>{10, 11, X, 0}));
}

// Random index sets against a model that only knows which originals must survive.
TEST_F(PointCloudTest, EraseMatchesBruteForceModelOnRandomSets)
{
    // The fixed seed repeats the same sets on every run, so a trial number from a failure message
    // can be reproduced.
    std::mt19937 random(1234);
    for (int trial = 0; trial < 300; ++trial) {
        const std::uint32_t size = 1 + random() % 400;
        PointCloud cloud = MakeNumberedCloud(size, true);
        cloud.AddColors();
        // Five raw bytes per point: the index in the first four and a value derived from it in the
        // fifth. This size matches no typed element, so it tests that moves use the element size
        // of each property.
        cloud.AddProperty("tag", std::uint64_t{5});
        for (std::uint32_t i = 0; i < size; ++i) {
            const float f = static_cast<float>(i);
            cloud.GetColors()[i] = {f, 2.0f * f, 3.0f * f};
            cloud.GetNormals()[i] = {f, 0.0f, 1.0f};
            // The index is copied bytewise because an offset of 5 * i is not aligned for a 32-bit
            // integer.
            std::memcpy(cloud.GetPropertyData<unsigned char>("tag") + 5 * i, &i, 4);
            cloud.GetPropertyData<unsigned char>("tag")[5 * i + 4] = static_cast<unsigned char>(i * 7);
        }
        // Dense, medium and sparse lists (they take different sorting paths); duplicates allowed.
        const std::uint32_t spread[] = {size * 2, std::max(1u, size / 5), size / 40 + 1};
        // The trials take the three limits in turn: with 200 points at most 400, 40 or 6 picks.
        // The lower limit of 1 on the middle one avoids a remainder by zero when the cloud has
        // fewer than 5 points.
        const std::uint32_t picks = 1 + random() % spread[trial % 3];
        std::vector<std::uint32_t> indices;
        // The set counts repeated picks once, so its size is the number of points that must
        // disappear.
        std::set<std::uint32_t> erased;
        for (std::uint32_t k = 0; k < picks; ++k) {
            indices.push_back(random() % size);
            erased.insert(indices.back());
        }
        std::vector<int> remap;
        ASSERT_TRUE(cloud.Erase(indices, &remap));

        ASSERT_EQ(cloud.GetSize(), size - erased.size());
        ASSERT_EQ(remap.size(), size);
        std::vector<int> ids = Ids(cloud);
        // The model says which points survive but not where, so a sorted copy is compared, and the
        // unsorted list still serves to check each slot below.
        std::vector<int> sorted_ids = ids;
        std::sort(sorted_ids.begin(), sorted_ids.end());
        std::vector<int> expected_ids;
        for (std::uint32_t i = 0; i < size; ++i) {
            if (!erased.count(i)) {
                expected_ids.push_back(static_cast<int>(i));
            }
        }
        ASSERT_EQ(sorted_ids, expected_ids) << "trial " << trial;
        std::uint32_t moved = 0;
        for (std::uint32_t i = 0; i < cloud.GetSize(); ++i) {
            const std::uint32_t id = static_cast<std::uint32_t>(ids[i]);
            const float f = static_cast<float>(id);
            ASSERT_EQ(cloud.GetColors()[i].g, 2.0f * f);
            ASSERT_EQ(cloud.GetNormals()[i].x, f);
            std::uint32_t tag = 0;
            std::memcpy(&tag, cloud.GetPropertyData<unsigned char>("tag") + 5 * i, 4);
            ASSERT_EQ(tag, id);
            ASSERT_EQ(cloud.GetPropertyData<unsigned char>("tag")[5 * i + 4], static_cast<unsigned char>(id * 7));
            // A point either stayed at its index (remap -1) or the remap names where it went.
            if (id == i) {
                ASSERT_EQ(remap[id], X);
            } else {
                ASSERT_EQ(remap[id], static_cast<int>(i));
                ++moved;
            }
        }
        for (const std::uint32_t e : erased) {
            ASSERT_EQ(remap[e], X);
        }
        // A move fills a slot that an erased point left, so there can be no more moves than erased
        // points. Closing the gaps by shifting the whole tail would exceed this limit.
        ASSERT_LE(moved, erased.size());
    }
}

// Records the hooks a subclass sees during an erase.
class HookRecordingCloud : public PointCloud {
public:
    std::vector<std::string> calls;
    std::vector<CopyCommand> commands;
    std::uint32_t size_between_hooks = 0;

protected:
    // Records the list and then calls the base class, which does the actual copying; without that
    // call the erase would leave the holes unfilled.
    void ExecuteCopyCommands(const std::vector<CopyCommand>& list) override
    {
        calls.push_back("copy");
        commands = list;
        size_between_hooks = GetSize();
        PointCloud::ExecuteCopyCommands(list);
    }
    // The number passed in is how many points to drop from the end, not the new size. The size
    // noted with it is the one before the base class cuts it down.
    void TruncateSize(std::uint64_t n) override
    {
        calls.push_back("truncate " + std::to_string(n) + " at " + std::to_string(GetSize()));
        PointCloud::TruncateSize(n);
    }

public:
    void ShrinkToFit() override
    {
        calls.push_back("shrink");
        PointCloud::ShrinkToFit();
    }
};

TEST_F(PointCloudTest, EraseRunsTheSubclassHooksInOrder)
{
    HookRecordingCloud cloud;
    cloud.Resize(10);
    EXPECT_TRUE(cloud.Erase([](const glm::vec3&, const glm::vec3&) { return true; }, nullptr));
    // With no survivors there is nothing to move, so the copy hook is not called at all.
    EXPECT_EQ(cloud.calls, (std::vector<std::string>{"truncate 10 at 10", "shrink"}));

    cloud.Resize(10);
    // Cleared after the resize, so that the list holds just the calls of the next erase.
    cloud.calls.clear();
    EXPECT_TRUE(cloud.Erase(std::vector<std::uint32_t>{0, 1, 2}));
    // Copying has to come before truncating, because the points to be moved still lie beyond the
    // new end. Shrinking comes last, when the final size is known.
    EXPECT_EQ(cloud.calls, (std::vector<std::string>{"copy", "truncate 3 at 10", "shrink"}));
    // The moves 7 to 0, 8 to 1 and 9 to 2 are neighbours at both ends and are merged into one
    // command with a count of 3.
    ASSERT_EQ(cloud.commands.size(), 1u);
    EXPECT_EQ(cloud.commands[0].from, 7u);
    EXPECT_EQ(cloud.commands[0].to, 0u);
    EXPECT_EQ(cloud.commands[0].count, 3u);
}

TEST_F(PointCloudTest, PredicateEraseSeesNormalsOrZeroWithoutThem)
{
    struct Case {
        bool with_normals;
        glm::vec3 expected_normal;
    };
    const Case cases[] = {{true, {0.0f, 0.0f, 1.0f}}, {false, {0.0f, 0.0f, 0.0f}}};
    for (const Case& c : cases) {
        PointCloud cloud = MakeNumberedCloud(6, c.with_normals);
        std::vector<glm::vec3> seen;
        EXPECT_TRUE(cloud.Erase(
            [&seen](const glm::vec3& p, const glm::vec3& n) {
                // Noting every call also shows that the predicate runs exactly once for each of
                // the six points.
                seen.push_back(n);
                return static_cast<int>(p.x) % 2 == 1;
            },
            nullptr));
        EXPECT_EQ(seen, std::vector<glm::vec3>(6, c.expected_normal));
        // Points 1, 3 and 5 go and three remain. Only point 4 lies beyond the new end, and it
        // fills hole 1; hole 3 is cut off with the tail.
        EXPECT_EQ(Ids(cloud), (std::vector<int>{0, 4, 2}));
    }
}

TEST_F(PointCloudTest, CloudWithoutPositionsIsLeftAlone)
{
    PointCloud cloud = MakeNumberedCloud(3);
    cloud.RemoveProperty("positions");
    // The predicate accepts everything, but without positions it is given no points, so nothing is
    // erased.
    EXPECT_FALSE(cloud.Erase([](const glm::vec3&, const glm::vec3&) { return true; }, nullptr));
    cloud.Transform(glm::mat4(2.0f), std::nullopt);
    const auto box = zolt::GetPointCloudAabb(cloud);
    // A minimum above the maximum marks a box that no point has extended.
    EXPECT_GT(box.min.x, box.max.x);
    EXPECT_EQ(Ids(cloud), (std::vector<int>{0, 1, 2}));
    cloud.Clear();
    // Clear brings the positions back even after they were removed by key.
    EXPECT_TRUE(cloud.HasProperty("positions"));
}

TEST_F(PointCloudTest, AppendCopiesMatchingPropertiesOnly)
{
    PointCloud cloud = MakeNumberedCloud(2, true);
    PointCloud other;
    other.Resize(2);
    other.AddColors();
    other.AddIntensities();
    // Raw 12-byte normals match typed vec3 normals.
    other.AddProperty("normals", std::uint64_t{12});
    for (int i = 0; i < 2; ++i) {
        other.GetPositions()[i] = glm::vec3(10.0f + i);
        other.GetIntensities()[i] = 10.0f + i;
        other.GetPropertyData<glm::vec3>("normals")[i] = {1.0f, 0.0f, 0.0f};
    }
    utils::SpaceDefinition space;
    space.id = "mine";
    cloud.SetSpace(space);

    EXPECT_TRUE(cloud.Append(other));
    EXPECT_EQ(cloud.GetSize(), 4u);
    // The target decides which properties exist: colours that only the other cloud has are
    // dropped, not added.
    EXPECT_FALSE(cloud.HasColors());
    EXPECT_EQ(Ids(cloud), (std::vector<int>{0, 1, 10, 11}));
    EXPECT_EQ(cloud.GetPositions()[3], glm::vec3(11.0f));
    EXPECT_EQ(cloud.GetNormals()[2], glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(cloud.GetNormals()[1], glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(cloud.GetSpaceId(), "mine");
}

TEST_F(PointCloudTest, AppendToItselfDoublesThePoints)
{
    PointCloud cloud = MakeNumberedCloud(3);
    // Growing the target changes the size and buffers of the source too, as they are one object.
    // Append has to work from the original 3 points, or it would copy the wrong number or read
    // released memory.
    EXPECT_TRUE(cloud.Append(cloud));
    EXPECT_EQ(Ids(cloud), (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(cloud.GetPositions()[5], glm::vec3(2.0f, 2.5f, -2.0f));
}

TEST_F(PointCloudTest, TransformMovesPositionsAndRenormalisesNormals)
{
    PointCloud cloud = MakeNumberedCloud(3, true);
    cloud.AddColors();
    cloud.GetColors()[0] = {0.25f, 0.5f, 0.75f};
    // Neither this normal nor the next has a usable length. Dividing by it would give NaN or blow
    // up noise, so both must come out exactly as they went in, not even scaled by 2.
    cloud.GetNormals()[1] = {0.0f, 0.0f, 0.0f};
    cloud.GetNormals()[2] = {1e-8f, -1e-8f, 0.0f};
    cloud.SetSpace(utils::SpaceDefinition());

    // Going through a 3x3 matrix leaves the last diagonal element at 1. Building the 4x4 matrix
    // from 2 directly would set that one to 2 as well.
    const glm::mat4 scale = glm::mat4(glm::mat3(2.0f));
    cloud.Transform(scale, std::nullopt);
    EXPECT_EQ(cloud.GetPositions()[2], glm::vec3(4.0f, 5.0f, -4.0f));
    EXPECT_EQ(cloud.GetNormals()[0], glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(cloud.GetNormals()[1], glm::vec3(0.0f));
    EXPECT_EQ(cloud.GetNormals()[2], glm::vec3(1e-8f, -1e-8f, 0.0f));
    EXPECT_EQ(cloud.GetColors()[0].g, 0.5f);
    // Without a new space the old one is dropped, since the changed coordinates no longer belong
    // to it.
    EXPECT_FALSE(cloud.HasSpace());

    // A quarter turn about X with a translation: normals turn but do not move.
    glm::mat4 turn(1.0f);
    // The matrix is indexed by column, so this column is where the y axis goes, namely +z, and the
    // next one sends z to -y.
    turn[1] = {0.0f, 0.0f, 1.0f, 0.0f};
    turn[2] = {0.0f, -1.0f, 0.0f, 0.0f};
    turn[3] = {1.0f, 2.0f, 3.0f, 1.0f};
    utils::SpaceDefinition space;
    space.id = "turned";
    cloud.Transform(turn, space);
    // After the scaling, point 1 is at (2, 3, -2). The turn makes it (2, 2, 3), and the
    // translation by (1, 2, 3) gives (3, 4, 6).
    EXPECT_EQ(cloud.GetPositions()[1], glm::vec3(3.0f, 4.0f, 6.0f));
    EXPECT_EQ(cloud.GetNormals()[0], glm::vec3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(cloud.GetSpaceId(), "turned");
}

TEST_F(PointCloudTest, TransformToSpaceChangesAxesAndUnits)
{
    PointCloud cloud;
    cloud.Resize(1);
    cloud.AddNormals();
    cloud.GetPositions()[0] = {0.0f, 0.0f, 1000.0f};
    cloud.GetNormals()[0] = {0.0f, 1.0f, 0.0f};

    EXPECT_FALSE(cloud.TransformToSpace(utils::ZOLT_CAMERA_SPACE));
    EXPECT_EQ(cloud.GetPositions()[0], glm::vec3(0.0f, 0.0f, 1000.0f));

    cloud.SetSpace(utils::MEVTA_CAMERA_SPACE);
    // Asking for the space the cloud already has succeeds and leaves the coordinates alone.
    EXPECT_TRUE(cloud.TransformToSpace(utils::MEVTA_CAMERA_SPACE));
    EXPECT_EQ(cloud.GetPositions()[0], glm::vec3(0.0f, 0.0f, 1000.0f));

    EXPECT_TRUE(cloud.TransformToSpace(utils::ZOLT_CAMERA_SPACE));
    // The z axis changes direction and lengths shrink by 1000, so 1000 becomes -1. The normal
    // below turns with the axes but keeps its unit length.
    EXPECT_NEAR(cloud.GetPositions()[0].z, -1.0f, 1e-6f);
    EXPECT_NEAR(cloud.GetPositions()[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(cloud.GetNormals()[0].y, -1.0f, 1e-6f);
    EXPECT_EQ(cloud.GetSpaceId(), "ZOLT Camera");

    // A unit byte outside the table is refused instead of throwing out of the cloud.
    utils::SpaceDefinition unknown_units = utils::ZOLT_CAMERA_SPACE;
    unknown_units.units = static_cast<utils::Units>(42);
    // Setting the space does not check the units; the refusal comes from the transform, before any
    // point is changed.
    cloud.SetSpace(unknown_units);
    const glm::vec3 before = cloud.GetPositions()[0];
    EXPECT_FALSE(cloud.TransformToSpace(utils::MEVTA_CAMERA_SPACE));
    EXPECT_EQ(cloud.GetPositions()[0], before);

    const std::vector<Logged> expected = {
        {ulog::Type::Error, "Can not transform point cloud to a new space. It has no current space defined.",
         "zolt::PointCloud::TransformToSpace"},
        {ulog::Type::Error, "Can not transform point cloud to a new space. Its length units are not known.",
         "zolt::PointCloud::TransformToSpace"},
    };
    EXPECT_EQ(Logs(), expected);
}

TEST_F(PointCloudTest, AabbOfEmptyCloudIsEmptyBox)
{
    const auto empty = zolt::GetPointCloudAabb(PointCloud());
    // The box starts inverted, so the first point added would set both corners. The lowest float
    // is needed for the maximum because min() of a float type is a small positive number.
    EXPECT_EQ(empty.min, glm::vec3(std::numeric_limits<float>::max()));
    EXPECT_EQ(empty.max, glm::vec3(std::numeric_limits<float>::lowest()));

    const auto box = zolt::GetPointCloudAabb(MakeNumberedCloud(4));
    // The z coordinates are negated indices, so the minimum of z comes from the last point and its
    // maximum from the first.
    EXPECT_EQ(box.min, glm::vec3(0.0f, 0.5f, -3.0f));
    EXPECT_EQ(box.max, glm::vec3(3.0f, 3.5f, 0.0f));
}

TEST_F(PointCloudTest, CroppingKeepsFacesAndNanAndReportsPercentage)
{
    struct Case {
        const char* name;
        std::uint32_t size;
        geom::TAabb<3, float> box;
        std::vector<int> survivors;
        std::vector<Logged> logs;
    };
    const std::string label = "zolt::ErasePointsOutsideAabb";
    // In OneOfEight, point 6 at (6, 6.5, -6) lies exactly on a corner and stays, while point 7 is
    // outside: 1 of 8 is 12.5 percent. An empty cloud gets a message without a percentage, as 0 of
    // 0 has none, and does not reach the warning from Erase that NothingOutside triggers.
    const Case cases[] = {
        {"EmptyCloud", 0, geom::TAabb<3, float>({0, 0, 0}, {1, 1, 1}), {},
         {{ulog::Type::Info, "The AABB cropping removed 0 of 0 points.", label}}},
        {"OneOfEight", 8, geom::TAabb<3, float>({0.0f, 0.5f, -6.0f}, {6.0f, 6.5f, 0.0f}), {0, 1, 2, 3, 4, 5, 6},
         {{ulog::Type::Info, "The AABB cropping removed 1 of 8 (12.500000%) points.", label}}},
        {"NothingOutside", 3, geom::TAabb<3, float>({-1, -1, -5}, {5, 5, 1}), {0, 1, 2},
         {{ulog::Type::Warning, "No indices for erase were specified.", "zolt::PointCloud::Erase"},
          {ulog::Type::Info, "The AABB cropping removed 0 of 3 (0.000000%) points.", label}}},
        {"TwoOfThree", 3, geom::TAabb<3, float>({0.0f, 0.0f, -0.5f}, {0.5f, 0.5f, 0.5f}), {0},
         {{ulog::Type::Info, "The AABB cropping removed 2 of 3 (66.666664%) points.", label}}},
    };
    for (const Case& c : cases) {
        // The captured messages add up over a test, so each case starts from an empty list.
        Logs().clear();
        PointCloud cloud = MakeNumberedCloud(c.size);
        zolt::ErasePointsOutsideAabb(c.box, cloud);
        std::vector<int> ids = Ids(cloud);
        // Cropping erases by moving tail points into holes, so only the set of survivors is
        // compared here.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.survivors) << c.name;
        EXPECT_EQ(Logs(), c.logs) << c.name;
    }

    PointCloud with_nan = MakeNumberedCloud(2);
    // Comparisons with NaN are false, so y is found neither below nor above the box. The other
    // coordinates of this point, 1 and -1, lie on faces, and the point stays.
    with_nan.GetPositions()[1].y = std::nanf("");
    zolt::ErasePointsOutsideAabb(geom::TAabb<3, float>({0, 0, -1}, {1, 1, 0}), with_nan);
    EXPECT_EQ(Ids(with_nan), (std::vector<int>{0, 1}));
}

}  // namespace
