#pragma once
// Surface description of a mesh: a material and the file names of its diffuse texture, normal map and
// displacement map. Shared by zolt::Mesh objects; filled by the interchange-format import.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ZOLT/src/Color.h"
#include "ZOLT/src/Material.h"
#include "zolt_export.h"

namespace zolt {

class Image;

// Texture slots of a material model.
enum class MaterialTextures : std::uint8_t { Diffuse = 0, NormalMap = 1, DisplacementMap = 2 };

// Slots outside the enumerations give a logged failure and change nothing (getters return opaque black and
// the empty string).
class ZOLT_EXPORT MaterialModel {
public:
    Color4b GetMaterialColor(const MaterialColors& slot) const;
    void SetMaterialColor(const MaterialColors& slot, const Color4b& color);
    void SetMaterialColors(const Color4b& color);
    std::uint32_t GetMaterialShininess() const;
    void SetMaterialShininess(std::uint32_t shininess);

    // Empty when unset.
    std::string GetTextureFile(const MaterialTextures& slot) const;
    void SetTextureFile(const MaterialTextures& slot, const std::string& file);

    // A picture the model file carries inside itself, used for the slot in place of a file; null when the
    // slot names a file or nothing. Copies of the model share the one decoded picture.
    std::shared_ptr<const Image> GetEmbeddedTexture(const MaterialTextures& slot) const;
    void SetEmbeddedTexture(const MaterialTextures& slot, std::shared_ptr<const Image> picture);

private:
    struct Textures {
        std::array<std::string, 3> files;
        std::array<std::shared_ptr<const Image>, 3> embedded;
    };

    // The textures for a change, first made this model's own when copies share them.
    Textures& OwnTextures();

    Material material_;
    // Null while no slot was ever set. Copies share it until one of them changes a slot: most models
    // carry no texture, and every mesh of a file gets its own copy of its model.
    std::shared_ptr<Textures> textures_;
};

} // namespace zolt
