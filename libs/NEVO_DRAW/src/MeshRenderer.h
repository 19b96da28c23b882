#pragma once
// Draws a mesh through the geometry renderer: one vertex array copied from the mesh's cloud and
// triangulation, per-vertex colours replaceable later. The framework's mesh resource owns one.

#include <cstdint>
#include <memory>
#include <vector>

#include "NEVO_DRAW/src/GeometryRenderer.h"
#include "QOR/ArrayObject.h"
#include "ZOLT/src/Color.h"
#include "ZOLT/src/Mesh.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

namespace internal {
struct MeshUploads;
}  // namespace internal

class NEVO_DRAW_EXPORT MeshRenderer : public GeometryRenderer {
public:
    // Uploads positions, normals, "uvs" with tangents (when it also has normals), "colors" and the
    // indices (context current). A mesh without cloud or points gives a renderer that draws nothing; a
    // mesh without triangulation shows its vertices as points in every mode.
    explicit MeshRenderer(const zolt::Mesh& mesh);
    ~MeshRenderer() override;

    // Replaces (or adds) the colours of attribute 3; std::runtime_error when the count differs from the
    // vertex count.
    void SetCustomColors(const std::vector<zolt::Color3f>& colors);

    bool IsCompatibileWithStyle(const Style* style) override;

private:
    // Places the mesh in a shared vertex array; false, with the uploads as they were, when it cannot be.
    bool PlaceInSharedArray(internal::MeshUploads& uploads);

    std::shared_ptr<qor::ArrayObject> arrayObject;
    std::uint64_t colorBufferIndex = qor::ArrayObject::INVALID_BUFFER;
};

}  // namespace nevo::draw
