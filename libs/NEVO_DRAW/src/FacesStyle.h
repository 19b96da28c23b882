#pragma once
// Settings of one faces draw of an element renderer: material, colour and normal sources with their
// textures, wireframe and material capture. Filled per draw by each renderer from its own style.

#include <cstdint>
#include <memory>

#include "NEVO_DRAW/src/shader/Material.h"
#include "QOR/Texture2D.h"

namespace nevo::draw {

struct FacesStyle {
    enum NormalSource : std::uint32_t {
        // One normal per triangle, from its plane.
        FlatNormals = 0,
        // The per-vertex normals of attribute 1.
        PointNormals = 1,
        // The normal map on texture unit 1 with the tangents of attribute 4.
        NormalMap = 2,
    };

    bool cullBackFacing = false;
    // Polygons drawn as lines during the draw; fill is restored afterwards.
    bool wireframe = false;
    shader::Material material;
    // One of color_source (ColorSource.h); the colour texture is bound on unit 0.
    std::uint32_t colorSource = 0;
    std::shared_ptr<qor::Texture2D> colorTexture;
    NormalSource normalSource = FlatNormals;
    std::shared_ptr<qor::Texture2D> normalMap;
    // Shade with the material-capture texture on unit 2.
    bool useMatcap = false;
    std::shared_ptr<qor::Texture2D> matcapTexture;
};

}  // namespace nevo::draw
