#pragma once
// Which per-point arrays of a cloud (or a mesh) go to which vertex attribute, checked before upload.
// The point-cloud and mesh renderers upload exactly these lists; tests read them without a context.

#include <cstdint>
#include <vector>

#include <glm/vec4.hpp>

#include "QOR/ArrayObject.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/PointCloud.h"
#include "nevo_draw_export.h"

namespace nevo::draw::internal {

// An attribute, its floats per vertex (2, 3 or 4) and vertexCount elements of them: the record a shared
// vertex array takes as it is.
using VertexUpload = qor::SharedAttribute;

// Positions at 0, normals at 1, "uvs" at 2, "colors" at 3, each only when the cloud holds it with
// that element size and data: a property of another layout (a file may bring one) is left out with a
// logged warning instead of being read past its end. Empty for a cloud without points.
NEVO_DRAW_EXPORT std::vector<VertexUpload> CloudUploads(const zolt::PointCloud& cloud, const char* caller);

// What a mesh renderer uploads: the cloud's arrays, tangents at 4 when "uvs" and normals are both
// there, the triangulation's indices. A mesh without a cloud has no vertices; without a triangulation
// it has no indices. Indices that name no vertex are qor's to refuse.
// The most attributes a mesh renderer uploads: the cloud's four and tangents, or, in a shared vertex
// array, colours in place of the cloud's missing ones.
constexpr std::size_t MESH_UPLOAD_CAPACITY = 5;
struct MeshUploads {
    std::uint32_t vertexCount = 0;
    std::vector<VertexUpload> attributes;
    std::vector<glm::vec4> tangents;
    const std::uint32_t* indices = nullptr;
    std::uint32_t indexCount = 0;
};
// The returned attributes may point into `uploads.tangents`: keep the record alive until uploaded.
NEVO_DRAW_EXPORT void BuildMeshUploads(const zolt::Mesh& mesh, MeshUploads& uploads);

// Adds one buffer per upload to the bound array; returns the buffer index of attribute 3, or
// INVALID_BUFFER when no colours were uploaded.
NEVO_DRAW_EXPORT std::uint64_t UploadAttributes(qor::ArrayObject& array, const std::vector<VertexUpload>& uploads);

// Overwrites the colour buffer of attribute 3 in place, or adds one (its index goes to colorBuffer).
// Throws std::runtime_error when the count differs from the array's vertex count; nothing changes then.
NEVO_DRAW_EXPORT void ReplaceColors(qor::ArrayObject& array, std::uint64_t& colorBuffer,
                                    const std::vector<zolt::Color3f>& colors);

}  // namespace nevo::draw::internal
