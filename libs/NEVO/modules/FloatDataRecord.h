#pragma once
// One float channel of a cloud's points with its range, as the mesh and point-cloud resources keep it
// for their gadgets' colour mapping (MeshResource::DataRecord, PointCloudResource::DataRecord).

#include <vector>

namespace nevo::modules {

// A value per point, in point order; the range starts at 0 and widens to every value, so it always
// holds 0.
struct FloatDataRecord {
    std::vector<float> values;
    float min = 0.0f;
    float max = 0.0f;
};

}  // namespace nevo::modules
