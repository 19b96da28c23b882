#pragma once
// Moves point data between the library's clouds and scans and the point-cloud library's
// pcl::PointCloud<pcl::PointXYZINormal>, so hosts can hand scans to its algorithms and take results back.
//
// zolt does not pass the point-cloud library on to its hosts: a host that includes this header puts its
// headers (and the Eigen headers they include) on its own include path, for example with CMake
//   find_package(PCL REQUIRED COMPONENTS common)
//   target_include_directories(host PRIVATE ${PCL_INCLUDE_DIRS})
// or with pkg-config `pkg-config --cflags pcl_common`. No library of it needs to be linked. zolt has
// these functions (and installs this header) only where it was built with those headers installed.

#include <optional>

#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/PointCloud.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/ScanCameraParams.h"
#include "zolt_export.h"

namespace zolt::conversions {

// An organised cloud of the scan's width x height; pixels without a point, and missing normals or
// intensities, are NaN.
ZOLT_EXPORT pcl::PointCloud<pcl::PointXYZINormal> ZoltScanToPcl(const zolt::Scan& scan);

// The finite points away from the origin, row by row, with normals and intensities. Unorganised clouds
// (height 1) are walked in point order.
ZOLT_EXPORT void PclToZoltPointCloud(const pcl::PointCloud<pcl::PointXYZINormal>& cloud,
                                     std::optional<utils::SpaceDefinition> space, zolt::PointCloud& out);

// Each kept point at the grid cell it came from. Refuses an unorganised cloud with a message, leaving
// the scan untouched.
ZOLT_EXPORT bool PclToZoltScan(const pcl::PointCloud<pcl::PointXYZINormal>& cloud, utils::SpaceDefinition space,
                               const zolt::ScanCameraParams& params, zolt::Scan& out);

}  // namespace zolt::conversions
