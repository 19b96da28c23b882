#pragma once
// Comparisons and byte builders shared by the tests of transforms, bones, skeletons and transform files.
// Golden records are built with AppendFloat from their documented layout.

#include <cstring>
#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

namespace transform_test {

inline bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Appends the float's raw (little-endian) bytes.
inline void AppendFloat(std::string& bytes, float value)
{
    char raw[sizeof(float)];
    std::memcpy(raw, &value, sizeof(float));
    bytes.append(raw, sizeof(float));
}

inline void ExpectVecNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, tolerance)
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << ") expected (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

} // namespace transform_test
