#pragma once
// What the data modules share when they copy a cloud's per-point channels, colour a float channel
// through a colour map and focus a view on a cloud: the point-cloud, scan and mesh resources and
// gadgets use it.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ZOLT/src/Color.h"
#include "ZOLT/src/PointCloud.h"
#include "nevo_export.h"

namespace nevo::modules::internal {

// Appends a copy of every colour property (zolt::Color3f per point) of the cloud, in property order,
// with its key.
NEVO_EXPORT void CopyColorChannels(const zolt::PointCloud& cloud,
                                   std::vector<std::vector<zolt::Color3f>>& channels, std::vector<std::string>& names);

// The cloud's per-point floats of one float property, in point order.
NEVO_EXPORT std::vector<float> CopyFloatValues(const zolt::PointCloud& cloud,
                                               const zolt::PointCloudProperty& property);

// Appends one record per float property of the cloud, in property order, with its key. A Record has
// values, min and max; the range starts at 0 and widens to every value, so it always holds 0 (a NaN
// value widens nothing).
template <typename Record>
void CopyFloatChannels(const zolt::PointCloud& cloud, std::vector<Record>& records, std::vector<std::string>& names)
{
    for (const zolt::PointCloudProperty& property : cloud.GetProperties()) {
        if (property.data_type != zolt::DataType::Float) continue;
        Record record;
        record.values = CopyFloatValues(cloud, property);
        record.min = 0.0f;
        record.max = 0.0f;
        for (float value : record.values) {
            record.min = std::min(record.min, value);
            record.max = std::max(record.max, value);
        }
        records.push_back(std::move(record));
        names.push_back(property.key);
    }
}

// Colours of a float channel: v maps to (v - min) / ((max - min) / correction), or to 1 when that is
// not below 1 (also for 0 / 0), then through the colour map (a map outside the enumeration gives one
// colour for all). A correction c above 1 gives the top colour to everything above min + range / c.
NEVO_EXPORT std::vector<zolt::Color3f> MapFloatChannel(const std::vector<float>& values, float min, float max,
                                                       float correction, int colorMap);

}  // namespace nevo::modules::internal
