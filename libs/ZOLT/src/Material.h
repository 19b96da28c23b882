#pragma once
// Surface colours and shininess of a mesh material; held by zolt::MaterialModel, filled by the
// interchange-format import and read by the mesh renderer.

#include <array>
#include <cstdint>

#include "ZOLT/src/Color.h"
#include "zolt_export.h"

namespace zolt {

// Colour slots of a material.
enum class MaterialColors : std::uint8_t { Ambient = 0, Diffuse = 1, Specular = 2 };

struct ZOLT_EXPORT Material {
    // Indexed by MaterialColors.
    std::array<Color4b, 3> colors;
    std::uint32_t shininess;

    // All colours opaque white, shininess 60.
    Material();
    // All three colours set to the given one.
    Material(const Color4b& color, std::uint32_t shininess);

    // A slot outside the enumeration gives a logged failure and opaque black.
    Color4b GetColor(const MaterialColors& slot) const;
    void SetAllColors(const Color4b& color);
};

} // namespace zolt
