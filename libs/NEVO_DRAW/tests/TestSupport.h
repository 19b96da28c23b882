#pragma once
// Small helpers the nevo_draw tests share: vector comparison within a tolerance and raw byte building
// for golden streams.

#include <string>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

namespace nevo::draw::testing {

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Appends the value's bytes as they lie in memory, the way the streams store fields.
template <typename T>
void AppendRaw(std::string& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

}  // namespace nevo::draw::testing
