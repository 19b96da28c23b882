#pragma once
// Per-view appearance of a geometry or mesh: render mode, material, colour and normal sources with their
// textures, normals, wireframe and material capture. Geometry and mesh gadgets edit and store it.

#include <cstdint>
#include <memory>

#include "NEVO_DRAW/src/FacesStyle.h"
#include "NEVO_DRAW/src/Style.h"
#include "NEVO_DRAW/src/shader/Material.h"
#include "QOR/Texture2D.h"
#include "ZOLT/src/Color.h"
#include "nevo_draw_export.h"

namespace nevo::draw {

struct NEVO_DRAW_EXPORT GeometryStyle : public Style {
    // Which passes draw; other values draw none of them.
    enum RenderMode : std::uint32_t {
        Points = 0,
        Wires = 1,
        PointsAndWires = 2,
        Solid = 3,
        SolidAndWires = 4,
    };
    enum PresetType : std::uint32_t {
        Matte = 0,
        Gold = 1,
        NormalColors = 2,
    };

    // Flags first, where they fill the end of the base style, then the render mode, textures and other
    // words: thousands of parts each keep a style, and this order leaves no padding between the members.
    bool cullBackFacing = false;
    // The vertex normals drawn as short lines, in any render mode.
    bool showNormals = false;
    bool useMatcap = false;
    std::uint32_t renderMode = Solid;
    std::shared_ptr<qor::Texture2D> colorTexture;
    std::shared_ptr<qor::Texture2D> normalMap;
    std::shared_ptr<qor::Texture2D> matcapTexture;
    shader::Material surfaceMaterial;
    float pointSize = 10.0f;
    // 0 material, 3 per-vertex, 4 normal direction, 5 checker, 6 colorTexture.
    std::uint32_t colorSource = 0;
    // Falls back to flat normals when the array or the style cannot serve it.
    FacesStyle::NormalSource normalSource = FacesStyle::FlatNormals;
    zolt::Color3f normalsColor{0.0f, 0.0f, 0.0f};
    float normalsLength = 0.1f;
    zolt::Color3f wireColor{0.0f, 0.0f, 0.0f};
    float wireThickness = 1.0f;
    // Handed to the faces program unchanged (uniform 16) with every faces draw; not streamed.
    std::uint32_t facesSwitch = 0;

    GeometryStyle() = default;
    GeometryStyle(const GeometryStyle&) = default;
    GeometryStyle& operator=(const GeometryStyle&) = default;
    ~GeometryStyle() override = default;

    // The Style level, then 83 bytes from its version 2 on; textures and facesSwitch are not streamed.
    bool ReadFromStream(std::istream& stream) override;
    void WriteToStream(std::ostream& stream) override;

    // A default style with the preset's material and colour changes; unknown presets change nothing.
    static GeometryStyle GetPreset(PresetType preset);
};

}  // namespace nevo::draw
