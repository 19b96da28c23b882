#pragma once
// A set of selected points of one point cloud, grown by picking with a ray or by a radius around a point.
// Offered to hosts (a mouse click turned into a ray by the caller); picks through an Octree.

#include "GEOM/Geometry.h"
#include "ZOLT/src/Octree.h"
#include "zolt_export.h"

#include <cstdint>
#include <memory>
#include <set>

namespace zolt {

class PointCloud;

// The octree is built from the cloud's positions at construction or Initialize: picking answers from
// those positions until Initialize is called again, while the radius operations take their centre from
// the cloud's current positions. A selector without a cloud picks and finds nothing.
class ZOLT_EXPORT PointCloudSelector {
public:
    PointCloudSelector();
    explicit PointCloudSelector(std::shared_ptr<PointCloud> cloud);
    // The copy shares the cloud and has the same selection and an octree of its own.
    PointCloudSelector(const PointCloudSelector& other);
    PointCloudSelector& operator=(const PointCloudSelector& other);
    // The source is left without cloud and octree.
    PointCloudSelector(PointCloudSelector&& other) noexcept;
    PointCloudSelector& operator=(PointCloudSelector&& other) noexcept;
    ~PointCloudSelector();

    // Empties the selection and indexes the new cloud alone.
    void Initialize(std::shared_ptr<PointCloud> cloud);

    // Picks the point the ray hits (Octree::GetIntersectedPoint without a tolerance) and adds it to,
    // or removes it from, the selection; returns its index or -1 when the ray hits no point.
    int SelectPoint(const geom::Ray<3>& ray);
    int DeselectPoint(const geom::Ray<3>& ray);
    // By index, without testing it against the cloud.
    void SelectPoint(int index);
    void DeselectPoint(int index);
    // Every indexed point strictly within the radius of the current position of point `index`, the point
    // itself included; nothing when the index names no point of the cloud.
    void SelectPointsAround(int index, float radius);
    void DeselectPointsAround(int index, float radius);
    void DeselectAllPoints();

    std::uint64_t CountSelected() const;
    // Ascending, each index once.
    const std::set<int>& GetSelectedPoints() const;

private:
    std::vector<std::uint32_t> FindAround(int index, float radius) const;

    std::shared_ptr<PointCloud> cloud_;
    Octree octree_;
    std::set<int> selection_;
};

} // namespace zolt
