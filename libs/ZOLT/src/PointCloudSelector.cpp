/*
 * Keeps a set of point indices of one shared cloud and changes it by ray, by index or by radius.
 * Construction with a cloud, or Initialize, feeds that cloud into the octree, which then answers
 * the rays and radius searches whose results enter or leave the set. Radius searches also read the
 * cloud, to turn an index into a centre. Moving or erasing points in the cloud updates neither
 * octree nor selection, so Initialize has to follow such edits.
 */
#include "ZOLT/src/PointCloudSelector.h"

#include "ZOLT/src/PointCloud.h"

#include <utility>

namespace zolt {

PointCloudSelector::PointCloudSelector() = default;

PointCloudSelector::PointCloudSelector(std::shared_ptr<PointCloud> cloud) : cloud_(std::move(cloud))
{
    if (cloud_) {
        octree_.Include(*cloud_);
    }
}

PointCloudSelector::PointCloudSelector(const PointCloudSelector& other)
    : cloud_(other.cloud_), selection_(other.selection_)
{
    octree_ = other.octree_;
}

PointCloudSelector& PointCloudSelector::operator=(const PointCloudSelector& other)
{
    if (this != &other) {
        cloud_ = other.cloud_;
        octree_ = other.octree_;
        selection_ = other.selection_;
    }
    return *this;
}

PointCloudSelector::PointCloudSelector(PointCloudSelector&& other) noexcept
    : cloud_(std::move(other.cloud_)), selection_(std::move(other.selection_))
{
    octree_ = std::move(other.octree_);
}

PointCloudSelector& PointCloudSelector::operator=(PointCloudSelector&& other) noexcept
{
    if (this != &other) {
        cloud_ = std::move(other.cloud_);
        octree_ = std::move(other.octree_);
        selection_ = std::move(other.selection_);
    }
    return *this;
}

PointCloudSelector::~PointCloudSelector() = default;

void PointCloudSelector::Initialize(std::shared_ptr<PointCloud> cloud)
{
    selection_.clear();
    cloud_ = std::move(cloud);
    // A fresh octree keeps the points of the previous cloud out of later answers; with a null
    // cloud it stays empty.
    octree_ = Octree();
    if (cloud_) {
        octree_.Include(*cloud_);
    }
}

int PointCloudSelector::SelectPoint(const geom::Ray<3>& ray)
{
    const int index = octree_.GetIntersectedPoint(ray, std::nullopt);
    // A negative index means no hit and stays out of the set; picking a selected point again
    // changes nothing but still returns its index.
    if (index >= 0) {
        selection_.insert(index);
    }
    return index;
}

int PointCloudSelector::DeselectPoint(const geom::Ray<3>& ray)
{
    const int index = octree_.GetIntersectedPoint(ray, std::nullopt);
    if (index >= 0) {
        selection_.erase(index);
    }
    return index;
}

void PointCloudSelector::SelectPoint(int index)
{
    selection_.insert(index);
}

void PointCloudSelector::DeselectPoint(int index)
{
    selection_.erase(index);
}

std::vector<std::uint32_t> PointCloudSelector::FindAround(int index, float radius) const
{
    // The sign is tested before the cast, since -1 would become 4294967295 as an unsigned number.
    if (!cloud_ || index < 0 || static_cast<std::uint32_t>(index) >= cloud_->GetSize()) {
        return {};
    }
    const glm::vec3* positions = cloud_->GetPositions();
    if (positions == nullptr) {
        return {};
    }
    return octree_.Find(positions[index], radius);
}

void PointCloudSelector::SelectPointsAround(int index, float radius)
{
    for (const std::uint32_t found : FindAround(index, radius)) {
        selection_.insert(static_cast<int>(found));
    }
}

void PointCloudSelector::DeselectPointsAround(int index, float radius)
{
    // Neighbours that are not selected are passed over by erase without effect.
    for (const std::uint32_t found : FindAround(index, radius)) {
        selection_.erase(static_cast<int>(found));
    }
}

void PointCloudSelector::DeselectAllPoints()
{
    selection_.clear();
}

std::uint64_t PointCloudSelector::CountSelected() const
{
    return selection_.size();
}

const std::set<int>& PointCloudSelector::GetSelectedPoints() const
{
    return selection_;
}

} // namespace zolt
