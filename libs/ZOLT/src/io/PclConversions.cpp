/*
 * Converts between grids of pcl points and the library's clouds and scans. Going out, each grid
 * cell gets a point or NaN. Coming in, both conversions prepare the property arrays and reserve
 * room, then share WalkPoints, which packs the usable points without gaps; the scan conversion
 * adds a filter that registers each point's grid cell.
 */
#include "ZOLT/src/io/PclConversions.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

#include "Utils/Log.h"

namespace zolt::conversions {
namespace {

// The point-cloud library's missing value: a quiet NaN with the bit pattern 0xFFC00000.
float MissingValue() {
    // The bytes are copied because a plain conversion would turn the integer into the number
    // 4290772992 instead of a NaN.
    const std::uint32_t bits = 0xFFC00000u;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// All three coordinates must be within about 1.2e-7 of zero, so (0, 0, 0.001) still counts as a
// point.
bool AtOrigin(const pcl::PointXYZINormal& p) {
    return std::fabs(p.x) < FLT_EPSILON && std::fabs(p.y) < FLT_EPSILON && std::fabs(p.z) < FLT_EPSILON;
}

using PointFilter = std::function<bool(std::uint32_t column, std::uint32_t row, std::uint32_t next_index)>;

// Writes the finite points away from the origin into buffers the caller has reserved, row by row,
// and returns how many were written. A cloud of height 1 or less is walked in point order.
std::uint32_t WalkPoints(const pcl::PointCloud<pcl::PointXYZINormal>& cloud, zolt::PointCloud& out,
                         const PointFilter& filter) {
    // These pointers are fetched once, so a filter must not make the cloud reallocate; reserving
    // cloud.size() points beforehand gives it the room.
    glm::vec3* positions = out.GetPositions();
    glm::vec3* normals = out.GetNormals();
    float* intensities = out.GetIntensities();
    const bool organised = cloud.height > 1;
    const std::uint64_t width = organised ? cloud.width : cloud.size();
    const std::uint64_t height = organised ? cloud.height : 1;
    std::uint32_t written = 0;
    for (std::uint64_t row = 0; row < height; ++row) {
        for (std::uint64_t column = 0; column < width; ++column) {
            // With a width of 4, row 2 and column 1 lead to point 9.
            const std::uint64_t at = row * width + column;
            if (at >= cloud.size()) return written;  // a cloud whose width x height exceeds its points
            const pcl::PointXYZINormal& p = cloud.points[at];
            if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z) || AtOrigin(p)) continue;
            // The filter comes after the tests above, so dropped points never claim a grid cell. A
            // refusal leaves written as it was, and the next kept point takes that slot.
            if (filter && !filter(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row), written)) continue;
            positions[written] = glm::vec3(p.x, p.y, p.z);
            normals[written] = glm::vec3(p.normal_x, p.normal_y, p.normal_z);
            intensities[written] = p.intensity;
            ++written;
        }
    }
    return written;
}

}  // namespace

pcl::PointCloud<pcl::PointXYZINormal> ZoltScanToPcl(const zolt::Scan& scan) {
    const std::uint32_t width = scan.GetWidth();
    const std::uint32_t height = scan.GetHeight();
    pcl::PointCloud<pcl::PointXYZINormal> cloud;
    // The width is widened first, as 65536 x 65536 would wrap to 0 in 32 bits. The grid size is
    // set after resizing, since resize may reset width and height.
    cloud.resize(std::size_t{width} * height);
    cloud.width = width;
    cloud.height = height;
    // Tells pcl algorithms that the cloud may contain NaN points.
    cloud.is_dense = false;

    const float missing = MissingValue();
    const glm::vec3* positions = scan.GetPositions();
    const glm::vec3* normals = scan.GetNormals();
    const float* intensities = scan.GetIntensities();
    for (std::uint32_t row = 0; row < height; ++row) {
        for (std::uint32_t column = 0; column < width; ++column) {
            pcl::PointXYZINormal& p = cloud.points[std::size_t{row} * width + column];
            const std::uint32_t index = scan.GetPointAt(column, row);
            if (index == zolt::Scan::INVALID_INDEX) {
                p.x = p.y = p.z = p.intensity = p.normal_x = p.normal_y = p.normal_z = missing;
                continue;
            }
            p.x = positions[index].x;
            p.y = positions[index].y;
            p.z = positions[index].z;
            p.intensity = intensities != nullptr ? intensities[index] : missing;
            p.normal_x = normals != nullptr ? normals[index].x : missing;
            p.normal_y = normals != nullptr ? normals[index].y : missing;
            p.normal_z = normals != nullptr ? normals[index].z : missing;
        }
    }
    return cloud;
}

void PclToZoltPointCloud(const pcl::PointCloud<pcl::PointXYZINormal>& cloud,
                         std::optional<utils::SpaceDefinition> space, zolt::PointCloud& out) {
    out.Clear();
    out.AddNormals();
    out.AddIntensities();
    out.Reserve(static_cast<std::uint32_t>(cloud.size()));
    // The walk writes into reserved room beyond the current size; Resize then makes exactly the
    // written points part of the cloud.
    const std::uint32_t count = WalkPoints(cloud, out, nullptr);
    out.Resize(count);
    out.ShrinkToFit();
    out.SetSpace(space);
}

bool PclToZoltScan(const pcl::PointCloud<pcl::PointXYZINormal>& cloud, utils::SpaceDefinition space,
                   const zolt::ScanCameraParams& params, zolt::Scan& out) {
    if (cloud.height <= 1) {
        ulog::Fail("Can not convert pcl point cloud to scan, point cloud is not organized.", "utils::PclToZolt");
        return false;
    }
    out.Clear();
    out.AddNormals();
    out.AddIntensities();
    out.Reserve(static_cast<std::uint32_t>(cloud.size()));
    // The resolution must be known before the walk, because AddPointAt places points by column and
    // row.
    out.SetResolution(glm::uvec2(cloud.width, cloud.height));
    WalkPoints(cloud, out, [&out](std::uint32_t column, std::uint32_t row, std::uint32_t) {
        // AddPointAt itself grows the scan, so no Resize follows here; a cell it rejects is
        // skipped by the walk.
        return out.AddPointAt(column, row) != zolt::Scan::INVALID_INDEX;
    });
    out.SetSpace(space);
    out.SetCameraBasis(glm::mat3(1.0f), space);
    out.SetCameraParams(params);
    return true;
}

}  // namespace zolt::conversions
