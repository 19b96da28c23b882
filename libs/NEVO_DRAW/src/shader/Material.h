#pragma once
// The surface description every element renderer uploads before it draws (uniform binding point 4);
// styles embed it and stream it as these same 28 bytes.

#include <cstddef>
#include <cstdint>

#include "ZOLT/src/Color.h"
#include "nevo_draw_export.h"

namespace nevo::shader {

// Each flag is the first byte of a four-byte group whose other bytes stay zero.
struct NEVO_DRAW_EXPORT Material {
    zolt::Color3f color{zolt::Color3b{179, 179, 179}};
    float specular = 0.5f;
    float shininess = 60.0f;
    bool metallic = false;
    std::uint8_t reserved0 = 0;
    std::uint16_t reserved1 = 0;
    bool useLighting = true;
    std::uint8_t reserved2 = 0;
    std::uint16_t reserved3 = 0;

    Material() = default;
    explicit Material(const zolt::Color3f& surfaceColor) : color(surfaceColor) {}
};

static_assert(sizeof(Material) == 28, "styles stream and shaders read 28-byte materials");
static_assert(offsetof(Material, color) == 0);
static_assert(offsetof(Material, specular) == 12);
static_assert(offsetof(Material, shininess) == 16);
static_assert(offsetof(Material, metallic) == 20);
static_assert(offsetof(Material, reserved0) == 21);
static_assert(offsetof(Material, reserved1) == 22);
static_assert(offsetof(Material, useLighting) == 24);
static_assert(offsetof(Material, reserved2) == 25);
static_assert(offsetof(Material, reserved3) == 26);

}  // namespace nevo::shader
