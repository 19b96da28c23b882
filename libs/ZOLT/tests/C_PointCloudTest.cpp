/*
 * Exercises the C_PointCloud and C_Scan wrappers against the clouds they own: forwarding, copy and
 * move ownership, and the operations a scan refuses. Refusals are observed twice, in the unchanged
 * state of the cloud and in the messages returned by Logs(). Several tests reach a C_Scan through
 * a C_PointCloud reference, so they cover what happens when scan and plain cloud are mixed through
 * the base type.
 */
#include <gtest/gtest.h>

#include "Utils/tests/LogTestSupport.h"
#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/C_PointCloud.h"
#include "ZOLT/src/C_Scan.h"

namespace {

using utils::testing::LogCaptureTest;
using Logged = utils::testing::LoggedMessage;
using zolt::C_PointCloud;
using zolt::C_Scan;

// Reaches the owned cloud, which the wrappers keep to themselves.
class OpenCloud : public C_PointCloud {
public:
    using C_PointCloud::GetPointCloud;
};

// Adds nothing to the log-capturing base, which supplies the Logs() the tests compare against.
class C_PointCloudTest : public LogCaptureTest {};

TEST_F(C_PointCloudTest, ForwardsToTheOwnedCloud)
{
    C_PointCloud cloud;
    cloud.Resize(4);
    EXPECT_EQ(cloud.GetSize(), 4u);
    cloud.AddIntensities();
    cloud.AddNormals();
    EXPECT_TRUE(cloud.HasNormals());
    for (int i = 0; i < 4; ++i) {
        cloud.GetPositions()[i] = glm::vec3(static_cast<float>(i));
        cloud.GetIntensities()[i] = static_cast<float>(i);
    }
    const std::uint32_t erase[] = {0, 2};
    cloud.Erase(erase, 2);
    ASSERT_EQ(cloud.GetSize(), 2u);
    // Erasing fills holes from the end instead of shifting, so order is not kept. Intensities 0,
    // 1, 2, 3 without indices 0 and 2 become 3, 1: the last point moves into slot 0 and point 1
    // stays put.
    EXPECT_EQ(cloud.GetIntensities()[0], 3.0f);
    EXPECT_EQ(cloud.GetIntensities()[1], 1.0f);
    EXPECT_EQ(cloud.GetCapacity(), 2u);

    // Positions count as a property without being added, so the two Add calls make three, with
    // intensities at index 1.
    ASSERT_EQ(cloud.GetPropertyCount(), 3u);
    EXPECT_EQ(cloud.GetProperties()[1].key, "intensities");
    const zolt::PointCloudProperty raw = cloud.AddProperty("raw", std::uint64_t{7});
    EXPECT_EQ(raw.element_size, 7u);
    // A duplicate key yields the existing 7-byte property, not a new 4-byte float one, and logs
    // the single error expected at the end.
    EXPECT_EQ(cloud.AddProperty("raw", zolt::DataType::Float).element_size, 7u);
    EXPECT_TRUE(cloud.HasProperty("raw"));
    cloud.RemoveProperty("raw");
    EXPECT_FALSE(cloud.HasProperty("raw"));

    C_PointCloud other;
    other.Resize(1);
    // The appended cloud lacks intensities and normals, yet its point is accepted without a log
    // entry: 2 + 1 = 3.
    cloud.Append(other);
    EXPECT_EQ(cloud.GetSize(), 3u);
    cloud.Clear();
    EXPECT_EQ(cloud.GetPropertyCount(), 1u);

    const std::vector<Logged> expected = {{ulog::Type::Error, "Can not add duplicate PointCloud property with key 'raw'.",
                                           "zolt::PointCloud::AddProperty"}};
    // The whole log is compared, so an extra message from any earlier call would also fail here.
    EXPECT_EQ(Logs(), expected);
}

TEST_F(C_PointCloudTest, MissingPropertyIsAnEmptyDescriptor)
{
    const C_PointCloud cloud;
    C_PointCloud writable;
    // Covers a const wrapper, a non-const one and a null key, which must act like an unknown key.
    for (const zolt::PointCloudProperty& property : {cloud.GetProperty("nothing"), writable.GetProperty("nothing"),
                                                     writable.GetProperty(nullptr)}) {
        EXPECT_EQ(property.key, "");
        EXPECT_EQ(property.element_size, 0u);
        EXPECT_EQ(property.data_type, zolt::DataType::Raw);
        EXPECT_EQ(property.data, nullptr);
    }
    // Three 4-byte floats, available even while the cloud has no points.
    EXPECT_EQ(cloud.GetProperty("positions").element_size, 12u);
}

TEST_F(C_PointCloudTest, TransformLeavesTheCloudWithoutSpace)
{
    OpenCloud cloud;
    cloud.Resize(1);
    cloud.GetPositions()[0] = {1.0f, 2.0f, 3.0f};
    cloud.GetPointCloud().SetSpace(utils::ZOLT_CAMERA_SPACE);
    cloud.Transform(glm::mat4(2.0f));
    EXPECT_FALSE(cloud.GetPointCloud().HasSpace());
}

TEST_F(C_PointCloudTest, CopiesAreDeepAndMovesHandOwnership)
{
    C_PointCloud source;
    source.Resize(2);
    source.GetPositions()[0] = glm::vec3(5.0f);
    C_PointCloud copy(source);
    copy.GetPositions()[0] = glm::vec3(6.0f);
    EXPECT_EQ(source.GetPositions()[0], glm::vec3(5.0f));

    // The reference makes both assignments below self-assignments; the value 6 must survive each.
    C_PointCloud& alias = copy;
    copy = alias;
    copy = std::move(alias);
    EXPECT_EQ(copy.GetPositions()[0], glm::vec3(6.0f));

    // Taken before the move, since an equal address afterwards shows that the buffer was handed
    // over and not copied.
    const glm::vec3* buffer = source.GetPositions();
    C_PointCloud moved(std::move(source));
    EXPECT_EQ(moved.GetPositions(), buffer);
    C_PointCloud target;
    target = std::move(moved);
    EXPECT_EQ(target.GetPositions(), buffer);
    // source and moved own nothing now; destroying all three frees the cloud once (checked by ASan).
}

TEST_F(C_PointCloudTest, ScanWrapperCopiesOwnScan)
{
    C_Scan scan;
    scan.SetResolution({3, 2});
    const glm::uvec2 pixels[] = {{0, 0}, {2, 1}};
    EXPECT_EQ(scan.AddPointsAt(pixels, 2), 0u);
    // The batch above took indices 0 and 1, so this point gets 2. Adding to the same occupied
    // pixel again is refused with INVALID_INDEX.
    EXPECT_EQ(scan.AddPointAt(1, 1), 2u);
    EXPECT_EQ(scan.AddPointAt(glm::uvec2(1, 1)), zolt::Scan::INVALID_INDEX);

    C_Scan copy(scan);
    C_Scan assigned;
    assigned = scan;
    for (C_Scan* wrapper : {&copy, &assigned}) {
        EXPECT_EQ(wrapper->GetResolution(), glm::uvec2(3, 2));
        EXPECT_EQ(wrapper->GetWidth(), 3u);
        EXPECT_EQ(wrapper->GetHeight(), 2u);
        EXPECT_EQ(wrapper->GetPointAt(2, 1), 1u);
        EXPECT_NE(wrapper->GetCoords(), scan.GetCoords());
    }
    const std::uint32_t first = 0;
    copy.Erase(&first, 1);
    // The last point, at pixel (1, 1), moves into slot 0, and the pixel lookup must follow. The
    // source scan keeps its own points and lookup.
    EXPECT_EQ(copy.GetCoords()[0], glm::uvec2(1, 1));
    EXPECT_FALSE(copy.IsPointAt(0, 0));
    EXPECT_TRUE(scan.IsPointAt(glm::uvec2(0, 0)));
    EXPECT_EQ(scan.GetPointAt(glm::uvec2(1, 1)), 2u);
}

TEST_F(C_PointCloudTest, ScanWrapperRefusesResizeAndAppend)
{
    C_Scan scan;
    scan.SetResolution({2, 2});
    scan.AddPointAt(0, 0);
    // Calls through the base type must still reach the scan's own refusals, as the logged function
    // names show.
    C_PointCloud& cloud = scan;
    cloud.Resize(5);
    cloud.Append(C_PointCloud());
    EXPECT_EQ(scan.GetSize(), 1u);
    const std::vector<Logged> expected = {
        {ulog::Type::Error, "Point cloud of type 'Scan' can not use interface function Resize.", "zolt::Scan::Resize"},
        {ulog::Type::Error, "Point cloud of type Scan can not use interface method Append.", "zolt::Scan::Append"},
    };
    EXPECT_EQ(Logs(), expected);
}

TEST_F(C_PointCloudTest, ScanWrapperKeepsItsScanAgainstPlainClouds)
{
    C_Scan scan;
    scan.SetResolution({2, 2});
    C_PointCloud plain;
    C_PointCloud& as_cloud = scan;
    // Copy and move assignment are each refused with one error, leaving the scan's resolution and
    // its ability to add points intact.
    as_cloud = plain;
    as_cloud = std::move(plain);
    EXPECT_EQ(scan.GetResolution(), glm::uvec2(2, 2));
    EXPECT_EQ(scan.AddPointAt(1, 1), 0u);
    ASSERT_EQ(Logs().size(), 2u);
    EXPECT_EQ(Logs()[0].message, "A scan wrapper can not take a point cloud that is not a scan.");

    // A plain wrapper may take a scan; it then holds a copy of the scan.
    C_PointCloud holder;
    holder = scan;
    EXPECT_EQ(holder.GetSize(), 1u);
}

TEST_F(C_PointCloudTest, ScanWrapperCameraUsesZoltCameraBasis)
{
    C_Scan scan;
    // glm takes columns, so this is a quarter turn about z: x maps to y, and y to -x.
    const glm::mat3 basis(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(-1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    scan.SetCameraBasis(basis);
    EXPECT_EQ(scan.GetCameraBasis(), basis);
    scan.SetCameraPosition({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(scan.GetCameraPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    zolt::ScanCameraParams params;
    params.fx = params.fy = 100.0f;
    scan.SetCameraParams(params);
    EXPECT_EQ(scan.GetCameraParams().fx, 100.0f);
    glm::vec2 uv;
    // The point lies one unit along the camera's forward axis, which is negative z.
    EXPECT_TRUE(C_Scan::GetCameraUV({0.0f, 0.0f, -1.0f}, zolt::ScanCameraParams(), uv));
    scan.Transform(glm::mat4(1.0f));
    EXPECT_EQ(C_Scan::CAMERA_SPACE_FORWARD, glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(C_Scan::CAMERA_SPACE_RIGHT, zolt::Scan::CAMERA_SPACE_RIGHT);
    EXPECT_EQ(C_Scan::CAMERA_SPACE_UP, zolt::Scan::CAMERA_SPACE_UP);
}

}  // namespace
