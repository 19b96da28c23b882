#include "ZOLT/src/io/assimp/internal/AssimpMaterials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <utility>

#include "Utils/Log.h"
#include "ZOLT/src/io/FileTypes.h"

namespace ai_utils {

std::string ResolveTexturePath(const std::string& directory, const std::string& file_texture_path)
{
    namespace fs = std::filesystem;
    // "*n" names a texture embedded in the file, not a file.
    if (file_texture_path.empty() || file_texture_path.front() == '*') return {};
    // Files written on Windows separate folders with '\\', which names no folder here; '/' works on both.
    std::string texture_path = file_texture_path;
    std::replace(texture_path.begin(), texture_path.end(), '\\', '/');
    const std::string candidate = directory + "/" + texture_path;
    if (!file_types::FileExists(candidate)) return {};
    std::error_code error;
    const fs::path folder = fs::canonical(fs::path(directory), error);
    if (error) return {};
    const fs::path file = fs::canonical(fs::path(candidate), error);
    if (error) return {};
    const fs::path relative = file.lexically_relative(folder);
    const bool inside = fs::path(texture_path).is_relative() && !relative.empty() && *relative.begin() != "..";
    if (!inside) {
        ulog::Warn("Texture file '" + file_texture_path + "' lies outside the folder of the model and is not used.",
                   "ai_utils::ImportMaterial");
        return {};
    }
    return candidate;
}

void ImportMaterial(const aiMaterial& material, const std::string& directory, zolt::MaterialModel& model)
{
    static const std::pair<zolt::MaterialTextures, aiTextureType> texture_types[] = {
        {zolt::MaterialTextures::Diffuse, aiTextureType_DIFFUSE},
        {zolt::MaterialTextures::NormalMap, aiTextureType_NORMALS},
        {zolt::MaterialTextures::DisplacementMap, aiTextureType_DISPLACEMENT},
    };
    for (const auto& [slot, type] : texture_types) {
        std::string file;
        aiString path;
        if (material.GetTextureCount(type) > 0 && material.GetTexture(type, 0, &path) == AI_SUCCESS) {
            file = ResolveTexturePath(directory, path.C_Str());
        }
        model.SetTextureFile(slot, file);
    }

    struct ColorKey {
        zolt::MaterialColors slot;
        const char* key;
    };
    static const ColorKey color_types[] = {
        {zolt::MaterialColors::Ambient, "$clr.ambient"},
        {zolt::MaterialColors::Diffuse, "$clr.diffuse"},
        {zolt::MaterialColors::Specular, "$clr.specular"},
    };
    for (const ColorKey& entry : color_types) {
        aiColor4D color;
        if (material.Get(entry.key, 0, 0, color) == AI_SUCCESS) {
            model.SetMaterialColor(entry.slot, zolt::Color4b(zolt::Color4f(color.r, color.g, color.b, color.a)));
        }
    }

    float shininess = 0.0f;
    if (material.Get("$mat.shininess", 0, 0, shininess) == AI_SUCCESS) {
        // Negative or non-finite values from a file would wrap around in the unsigned field.
        const float clamped = std::isfinite(shininess) ? std::max(shininess, 0.0f) : 0.0f;
        const float limit = static_cast<float>(std::numeric_limits<std::uint32_t>::max());
        model.SetMaterialShininess(clamped >= limit ? std::numeric_limits<std::uint32_t>::max()
                                                    : static_cast<std::uint32_t>(clamped));
    }
}

}  // namespace ai_utils
