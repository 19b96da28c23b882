#include "ZOLT/src/Triangulation.h"

namespace zolt {

static_assert(sizeof(glm::uvec3) == 3 * sizeof(std::uint32_t), "faces must pack into a flat index array");

std::uint32_t Triangulation::GetFaceCount() const
{
    return static_cast<std::uint32_t>(faces_.size());
}

std::uint32_t Triangulation::GetIndexCount() const
{
    return static_cast<std::uint32_t>(3 * faces_.size());
}

void Triangulation::SetFaceCount(const std::uint32_t& count)
{
    faces_.resize(count, glm::uvec3(0));
}

void Triangulation::SetIndexCount(const std::uint32_t& count)
{
    faces_.resize(count / 3, glm::uvec3(0));
}

void Triangulation::SetFaces(const std::vector<glm::uvec3>& faces)
{
    faces_ = faces;
}

std::vector<glm::uvec3>& Triangulation::GetFaces()
{
    return faces_;
}

const std::vector<glm::uvec3>& Triangulation::GetFaces() const
{
    return faces_;
}

// The faces are tightly packed uvec3s, so their components form the flat index array. No member is
// accessed, so an empty face list gives a null pointer rather than undefined behaviour.
std::uint32_t* Triangulation::GetIndices()
{
    return reinterpret_cast<std::uint32_t*>(faces_.data());
}

const std::uint32_t* Triangulation::GetIndices() const
{
    return reinterpret_cast<const std::uint32_t*>(faces_.data());
}

} // namespace zolt
