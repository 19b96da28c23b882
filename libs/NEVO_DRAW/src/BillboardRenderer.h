#pragma once
// Shows one texture, unlit, on the built-in unit square of the z = 0 plane, placed by the style's
// transform (it does not turn towards the camera). Part of the library's interface for hosts.

#include <memory>
#include <string>

#include "NEVO_DRAW/src/ElementRenderer.h"
#include "QOR/Texture2D.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

class NEVO_DRAW_EXPORT BillboardRenderer : public ElementRenderer {
public:
    BillboardRenderer();
    // Loads the image file (context current); a file that cannot be loaded leaves no texture.
    explicit BillboardRenderer(const std::string& path);
    explicit BillboardRenderer(const std::shared_ptr<qor::Texture2D>& texture);
    ~BillboardRenderer() override;

    void SetTexture(const std::shared_ptr<qor::Texture2D>& texture);
    std::shared_ptr<qor::Texture2D> GetTexture() const;

    bool IsCompatibileWithStyle(const Style* style) override;

protected:
    // Draws the square with the texture, its filters switched for the draw and restored afterwards.
    void OnRenderFaces() override;

private:
    std::shared_ptr<qor::Texture2D> billboardTexture;
};

}  // namespace nevo::draw
