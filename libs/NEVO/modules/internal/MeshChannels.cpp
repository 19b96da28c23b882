/*
 * Reduces vertex arrays to a centre and a ranged channel, whose range MakeRangeMapping turns into
 * a function that captures two floats and so may outlive the record.
 */
#include "NEVO/modules/internal/MeshChannels.h"

#include <cmath>

namespace nevo::modules::internal {

glm::vec3 CenterOfEveryTenthVertex(const glm::vec3* positions, std::uint32_t count)
{
    if (positions == nullptr || count == 0) return glm::vec3(0.0f);
    glm::vec3 sum(0.0f);
    std::uint32_t taken = 0;
    for (std::uint64_t i = 0; i < count; i += 10) {
        sum += positions[i];
        ++taken;
    }
    return sum / static_cast<float>(taken);
}

MeshResource::DataRecord MakeDataRecord(const float* values, std::uint32_t count)
{
    MeshResource::DataRecord record;
    if (values == nullptr) return record;
    record.values.assign(values, values + count);
    for (float v : record.values) {
        if (v <= record.min) record.min = v;
        if (v >= record.max) record.max = v;
    }
    return record;
}

std::function<float(float)> MakeRangeMapping(const MeshResource::DataRecord& record, float rangeCorrection)
{
    const float lo = record.min;
    // With min 0, max 10 and a correction of 2 the scale is 5: 2.5 maps to 0.5 and 7 to 1.
    const float scale = (record.max - record.min) / rangeCorrection;
    if (scale == 0.0f || std::isnan(scale)) {
        return [](float) { return 1.0f; };
    }
    return [lo, scale](float x) {
        const float mapped = (x - lo) / scale;
        // The comparison is false for NaN, so a NaN value maps to 1.
        return 1.0f > mapped ? mapped : 1.0f;
    };
}

}  // namespace nevo::modules::internal
