#pragma once
// Faces of a triangle mesh: three vertex indices per triangle, contiguous so the list doubles as the flat
// index array that renderers upload and the block file stores. Shared by zolt::Mesh objects.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "zolt_export.h"

namespace zolt {

class ZOLT_EXPORT Triangulation {
public:
    std::uint32_t GetFaceCount() const;
    // Three per face.
    std::uint32_t GetIndexCount() const;
    // New faces are (0, 0, 0).
    void SetFaceCount(const std::uint32_t& count);
    // Keeps count / 3 whole faces; a remainder is dropped.
    void SetIndexCount(const std::uint32_t& count);
    void SetFaces(const std::vector<glm::uvec3>& faces);
    std::vector<glm::uvec3>& GetFaces();
    const std::vector<glm::uvec3>& GetFaces() const;
    // The first of GetIndexCount() indices; not to be read without faces. Valid until the face list is
    // resized or replaced.
    std::uint32_t* GetIndices();
    const std::uint32_t* GetIndices() const;

private:
    // Indices refer to points of the mesh's vertex cloud; nothing here checks them against its size.
    std::vector<glm::uvec3> faces_;
};

} // namespace zolt
