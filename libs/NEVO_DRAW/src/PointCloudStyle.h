#pragma once
// Per-view appearance of a point cloud: the points settings, whether normals are shown and how.
// The framework's point-cloud and scan gadgets own one each and store it in their state files.

#include "NEVO_DRAW/src/NormalsStyle.h"
#include "NEVO_DRAW/src/PointsStyle.h"
#include "NEVO_DRAW/src/Style.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

struct NEVO_DRAW_EXPORT PointCloudStyle : public Style {
    PointsStyle points;
    bool showNormals = false;
    NormalsStyle normals;

    PointCloudStyle() = default;
    PointCloudStyle(const PointCloudStyle&) = default;
    PointCloudStyle& operator=(const PointCloudStyle&) = default;
    ~PointCloudStyle() override = default;

    // The Style level, then 58 bytes: version 2, material, culling, point size, colour source,
    // normals shown, normals length, normals colour.
    bool ReadFromStream(std::istream& stream) override;
    void WriteToStream(std::ostream& stream) override;
};

}  // namespace nevo::draw
