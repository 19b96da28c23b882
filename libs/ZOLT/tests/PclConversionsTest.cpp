/*
 * Checks the conversions between ZOLT scans or point clouds and PCL clouds in both directions. A
 * seeded sparse scan is turned into a cloud and examined cell by cell, then sent through the cloud
 * and back to compare positions and cells. A small hand-made cloud shows which points are dropped
 * and how an unorganised cloud is treated. Points change index on the way, so the scan tests match
 * them by pixel and the small cloud's test by intensity.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/io/PclConversions.h"

namespace {

// Gives the exact bit pattern, because a NaN compares unequal even to itself and EXPECT_EQ on the
// floats could not pass.
std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A 640 x 480 scan with 1000 points at random free pixels, added in random order.
zolt::Scan SparseScan(bool with_normals) {
    zolt::Scan scan;
    scan.SetResolution({640, 480});
    if (with_normals) scan.AddNormals();
    scan.AddIntensities();
    // The fixed seed gives the same pixels on each run.
    std::mt19937 random(7);
    while (scan.GetSize() < 1000) {
        const glm::uvec2 pixel(random() % 640, random() % 480);
        const auto index = scan.AddPointAt(pixel);
        // A refused pixel adds nothing, so the loop draws again until 1000 distinct cells are
        // filled.
        if (index == zolt::Scan::INVALID_INDEX) continue;
        // x and y repeat the pixel and z is 1 + index, so a position tells both its cell and its
        // insertion order, and none is the origin.
        scan.GetPositions()[index] = glm::vec3(pixel, 1.0f + static_cast<float>(index));
        scan.GetIntensities()[index] = 0.5f;
        if (with_normals) scan.GetNormals()[index] = {0, 0, 1};
    }
    return scan;
}

TEST(PclConversionsTest, ScanBecomesAnOrganisedCloudWithNaNHoles) {
    for (const bool with_normals : {true, false}) {
        const zolt::Scan scan = SparseScan(with_normals);
        const auto cloud = zolt::conversions::ZoltScanToPcl(scan);
        ASSERT_EQ(cloud.width, 640u);
        ASSERT_EQ(cloud.height, 480u);
        EXPECT_FALSE(cloud.is_dense);
        int finite = 0;
        for (std::uint32_t row = 0; row < 480; ++row) {
            for (std::uint32_t column = 0; column < 640; ++column) {
                const auto& p = cloud.at(column, row);
                EXPECT_EQ(p.curvature, 0.0f);
                if (scan.GetPointAt(column, row) == zolt::Scan::INVALID_INDEX) {
                    for (const float v : {p.x, p.y, p.z, p.intensity, p.normal_x, p.normal_y, p.normal_z}) {
                        // The hole value is pinned to one pattern, a quiet NaN with its sign bit
                        // set; std::isnan would accept others.
                        ASSERT_EQ(Bits(v), 0xFFC00000u);
                    }
                    continue;
                }
                ++finite;
                EXPECT_EQ(p.x, static_cast<float>(column));
                EXPECT_EQ(p.intensity, 0.5f);
                // Without normals, even a filled cell holds NaN normals.
                EXPECT_EQ(std::isnan(p.normal_z), !with_normals);
            }
        }
        EXPECT_EQ(finite, 1000);
    }
}

TEST(PclConversionsTest, BackToAScanInRowMajorOrderAtTheSameCells) {
    const zolt::Scan scan = SparseScan(true);
    zolt::ScanCameraParams params;
    params.fx = 500;
    zolt::Scan back;
    ASSERT_TRUE(zolt::conversions::PclToZoltScan(zolt::conversions::ZoltScanToPcl(scan), utils::ZOLT_CAMERA_SPACE,
                                                 params, back));
    ASSERT_EQ(back.GetSize(), 1000u);
    EXPECT_EQ(back.GetResolution(), glm::uvec2(640, 480));
    EXPECT_EQ(back.GetCameraParams().fx, 500.0f);
    EXPECT_EQ(back.GetSpace(), std::optional<utils::SpaceDefinition>(utils::ZOLT_CAMERA_SPACE));
    for (std::uint32_t i = 0; i < back.GetSize(); ++i) {
        const glm::uvec2 pixel = back.GetCoords()[i];
        EXPECT_EQ(back.GetPointAt(pixel), i);
        // The source index is looked up through the pixel, since the scan was filled in random
        // order and the result is in row-major order.
        EXPECT_EQ(back.GetPositions()[i], scan.GetPositions()[scan.GetPointAt(pixel)]);
        if (i > 0) {
            const glm::uvec2 previous = back.GetCoords()[i - 1];
            // Strictly increasing, so a cell that came back twice would fail too.
            EXPECT_TRUE(previous.y < pixel.y || (previous.y == pixel.y && previous.x < pixel.x));
        }
    }
}

TEST(PclConversionsTest, OriginAndNaNPointsAreDropped) {
    pcl::PointCloud<pcl::PointXYZINormal> cloud(2, 2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Only the last two survive: 1e-6 from the origin is still a point, so the origin test has to
    // be exact or tighter than that.
    const glm::vec3 positions[] = {{0, 0, 0}, {nan, 1, 1}, {0, 0, 1e-6f}, {1, 2, 3}};
    for (int i = 0; i < 4; ++i) {
        auto& p = cloud.points[i];
        p.x = positions[i].x;
        p.y = positions[i].y;
        p.z = positions[i].z;
        p.normal_x = nan;  // copied as it is
        p.intensity = static_cast<float>(i);
    }
    zolt::PointCloud out;
    zolt::conversions::PclToZoltPointCloud(cloud, std::nullopt, out);
    ASSERT_EQ(out.GetSize(), 2u);
    EXPECT_EQ(out.GetPositions()[0], glm::vec3(0, 0, 1e-6f));
    // Output 1 is input 3, whose intensity was set to its index.
    EXPECT_EQ(out.GetIntensities()[1], 3.0f);
    EXPECT_TRUE(std::isnan(out.GetNormals()[0].x));
    EXPECT_FALSE(out.HasSpace());

    // An unorganised cloud converts to a point cloud in point order and is refused as a scan.
    cloud.width = 4;
    cloud.height = 1;
    zolt::conversions::PclToZoltPointCloud(cloud, utils::ZOLT_CAMERA_SPACE, out);
    // Still 2, not 4: the conversion replaces what the output held from the call before.
    EXPECT_EQ(out.GetSize(), 2u);
    // Has to be in place before the refused conversion, whose message it records.
    utils::testing::ScopedLogCapture capture;
    zolt::Scan scan = SparseScan(false);
    EXPECT_FALSE(zolt::conversions::PclToZoltScan(cloud, utils::ZOLT_CAMERA_SPACE, {}, scan));
    // A refusal leaves the target scan's points in place.
    EXPECT_EQ(scan.GetSize(), 1000u);
    ASSERT_EQ(capture.Messages().size(), 1u);
    EXPECT_EQ(capture.Messages()[0].message, "Can not convert pcl point cloud to scan, point cloud is not organized.");
    EXPECT_EQ(capture.Messages()[0].caller, "utils::PclToZolt");
}

}  // namespace
