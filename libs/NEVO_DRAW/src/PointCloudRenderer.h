#pragma once
// Draws a point cloud as lit points, with optional normal lines: one vertex array copied from the cloud,
// colours replaceable later. The framework's point-cloud and scan resources own one each.

#include <cstdint>
#include <memory>
#include <vector>

#include "NEVO_DRAW/src/ElementRenderer.h"
#include "QOR/ArrayObject.h"
#include "ZOLT/src/Color.h"
#include "ZOLT/src/PointCloud.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

class NEVO_DRAW_EXPORT PointCloudRenderer : public ElementRenderer {
public:
    // No vertex array until Reset: draws nothing, counts 0 points, refuses colours.
    PointCloudRenderer();
    // Uploads the cloud at once (context current); the cloud may be dropped afterwards.
    explicit PointCloudRenderer(const zolt::PointCloud& cloud);
    ~PointCloudRenderer() override;

    // Replaces the vertex array by one built from the cloud: positions, and normals, "uvs" and
    // "colors" where the cloud has them.
    void Reset(const zolt::PointCloud& cloud);
    std::uint64_t GetPointCount() const;
    // Replaces (or adds) the per-point colours of attribute 3. Throws std::runtime_error when the count
    // differs from the point count; without a vertex array the colours are refused with a logged message.
    void SetColors(const std::vector<zolt::Color3f>& colors);

    bool IsCompatibileWithStyle(const Style* style) override;

protected:
    void OnRenderPoints() override;
    void OnRenderNormals() override;

private:
    std::shared_ptr<qor::ArrayObject> arrayObject;
    // Buffer of attribute 3 within arrayObject; INVALID_BUFFER while there is none.
    std::uint64_t colorBufferIndex = qor::ArrayObject::INVALID_BUFFER;
};

}  // namespace nevo::draw
