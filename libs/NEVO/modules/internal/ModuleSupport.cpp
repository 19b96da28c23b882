/*
 * Copies per-point properties out of a cloud into vectors of their own and turns float values into
 * colours, with CopyElements as the one raw copy behind both colour and float channels.
 */
#include "NEVO/modules/internal/ModuleSupport.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "ZOLT/src/ColorMap.h"

namespace nevo::modules::internal {

namespace {

// The first count elements of a property's buffer; an empty cloud may have no buffer at all.
template <typename T>
std::vector<T> CopyElements(const zolt::PointCloud& cloud, const zolt::PointCloudProperty& property)
{
    static_assert(std::is_trivially_copyable_v<T>, "property elements are copied as raw bytes");
    const std::uint32_t count = cloud.GetSize();
    std::vector<T> elements(count);
    // Without a buffer the vector keeps its value-initialised elements, so the result has one
    // element per point either way.
    if (count > 0 && property.data != nullptr) {
        std::memcpy(static_cast<void*>(elements.data()), property.data, sizeof(T) * count);
    }
    return elements;
}

}  // namespace

void CopyColorChannels(const zolt::PointCloud& cloud, std::vector<std::vector<zolt::Color3f>>& channels,
                       std::vector<std::string>& names)
{
    for (const zolt::PointCloudProperty& property : cloud.GetProperties()) {
        if (property.data_type != zolt::DataType::Color3f) continue;
        channels.push_back(CopyElements<zolt::Color3f>(cloud, property));
        names.push_back(property.key);
    }
}

// The property's type is not checked here; the caller must pass a float one, as CopyFloatChannels
// does by its filter.
std::vector<float> CopyFloatValues(const zolt::PointCloud& cloud, const zolt::PointCloudProperty& property)
{
    return CopyElements<float>(cloud, property);
}

std::vector<zolt::Color3f> MapFloatChannel(const std::vector<float>& values, float min, float max, float correction,
                                           int colorMap)
{
    const float low = min;
    // For min -2, max 6 and correction 2 the step is 4, so 0 gives 0.5 and 3 gives 1.25, which is
    // cut to 1.
    const float step = (max - min) / correction;
    const auto normalise = [low, step](float value) {
        const float t = (value - low) / step;
        // False for a NaN quotient, so 0 / 0 gives the top of the map.
        return t < 1.0f ? t : 1.0f;
    };
    return zolt::MapValuesToColors(values, normalise, static_cast<zolt::ColorMap>(colorMap));
}

}  // namespace nevo::modules::internal
