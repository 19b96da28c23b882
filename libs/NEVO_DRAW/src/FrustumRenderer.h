#pragma once
// Draws a camera frustum as sixteen coloured lines (near and far rectangles, side edges, apex lines)
// in the simple-colour pass; colours and width from its FrustumStyle. For hosts of the library.

#include <cstddef>
#include <memory>
#include <vector>

#include "NEVO_DRAW/src/Renderer.h"
#include "ZOLT/src/Color.h"
#include "ZOLT/src/Frustum.h"
#include "nevo_draw_export.h"

namespace qor {
class ArrayObject;
}

namespace nevo::draw {

struct FrustumStyle;

class NEVO_DRAW_EXPORT FrustumRenderer : public Renderer {
public:
    // Draws nothing until SetFrustum.
    FrustumRenderer();
    // Builds GPU buffers: the context must be current.
    explicit FrustumRenderer(const zolt::Frustum& frustum);
    ~FrustumRenderer() override;

    // Rebuilds the line positions; the colours of the last draw stay.
    void SetFrustum(const zolt::Frustum& frustum);

    bool IsCompatibileWithStyle(const Style* style) override;

protected:
    void OnRenderSimple() override;

private:
    // Recolours the groups whose style colour changed and uploads the colours once if any did.
    void UpdateColors(const FrustumStyle* style);

    std::shared_ptr<qor::ArrayObject> array_object_;
    std::size_t color_buffer_ = 0;
    std::vector<zolt::Color3f> colors_;
};

}  // namespace nevo::draw
