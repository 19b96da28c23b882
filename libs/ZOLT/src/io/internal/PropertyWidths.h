#pragma once
// The widths of the point-cloud properties that the library's users read through typed getters, for the
// readers of outside data (block files, import records): GetNormals() reads "normals" as glm::vec3 whatever
// its buffer holds, so a narrower buffer would be read past its end.

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "ZOLT/src/Color.h"
#include "ZOLT/src/PointCloud.h"

namespace zolt::io::internal {

// Bytes per point that a property of the key must hold; 0 for a key no getter reads as a type.
inline std::uint64_t RequiredElementSize(const std::string& key) {
    if (key == PointCloud::POSITIONS || key == PointCloud::NORMALS) return sizeof(glm::vec3);
    if (key == PointCloud::COLORS) return sizeof(Color3f);
    if (key == PointCloud::INTENSITIES) return sizeof(float);
    if (key == PointCloud::UVS) return sizeof(glm::vec2);
    return 0;
}

}  // namespace zolt::io::internal
