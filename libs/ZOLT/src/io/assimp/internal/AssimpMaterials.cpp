#include "ZOLT/src/io/assimp/internal/AssimpMaterials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <utility>

#include <assimp/scene.h>
#include <assimp/texture.h>

#include "Utils/Log.h"
#include "ZOLT/src/Image.h"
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
    if (!file_types::FileExists(candidate)) {
        ulog::Warn("Texture file '" + file_texture_path +
                       "' named by the model is missing or not a file and is not used.",
                   "ai_utils::ImportMaterial");
        return {};
    }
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

namespace {

// The file name after the last separator of either kind, as files written on Windows use '\\'.
std::string ShortName(const std::string& path)
{
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The n of a "*n" reference; false for anything else.
bool ParseEmbeddedIndex(const std::string& reference, unsigned int& index)
{
    if (reference.size() < 2 || reference.size() > 11 || reference.front() != '*') return false;
    std::uint64_t value = 0;
    for (std::size_t i = 1; i < reference.size(); ++i) {
        if (reference[i] < '0' || reference[i] > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(reference[i] - '0');
    }
    if (value > std::numeric_limits<unsigned int>::max()) return false;
    index = static_cast<unsigned int>(value);
    return true;
}

}  // namespace

TextureSources::TextureSources(std::string directory, const aiScene* scene)
    : directory_(std::move(directory)), scene_(scene)
{
}

const TextureSources::Texture& TextureSources::Resolve(const std::string& reference)
{
    const auto known = resolved_.find(reference);
    if (known != resolved_.end()) return known->second;
    Texture texture;
    unsigned int index = 0;
    if (const aiTexture* embedded = FindEmbedded(reference, index)) {
        texture.embedded = Decode(*embedded, index);
    } else if (!reference.empty() && reference.front() != '*') {
        texture.file = ResolveTexturePath(directory_, reference);
    }
    return resolved_.emplace(reference, std::move(texture)).first->second;
}

const aiTexture* TextureSources::FindEmbedded(const std::string& reference, unsigned int& index) const
{
    const unsigned int count = scene_ != nullptr && scene_->mTextures != nullptr ? scene_->mNumTextures : 0;
    if (ParseEmbeddedIndex(reference, index)) {
        if (index < count && scene_->mTextures[index] != nullptr) return scene_->mTextures[index];
        ulog::Warn("Texture '" + reference + "' names a picture that the file does not hold and is not used.",
                   "ai_utils::ImportMaterial");
        return nullptr;
    }
    // Files that embed their pictures may name them by the file they were taken from.
    const std::string name = ShortName(reference);
    for (index = 0; !name.empty() && index < count; ++index) {
        const aiTexture* texture = scene_->mTextures[index];
        if (texture != nullptr && ShortName(texture->mFilename.C_Str()) == name) return texture;
    }
    return nullptr;
}

std::shared_ptr<const zolt::Image> TextureSources::Decode(const aiTexture& texture, unsigned int index)
{
    const auto known = decoded_.find(index);
    if (known != decoded_.end()) return known->second;
    const std::string name = "*" + std::to_string(index);
    std::shared_ptr<zolt::Image> picture;
    // A height of 0 marks a picture kept in its file format (PNG, JPEG, ...), mWidth bytes long.
    if (texture.mHeight != 0) {
        ulog::Warn("Embedded texture '" + name + "' is stored as raw texels, which are not read; it is not used.",
                   "ai_utils::ImportMaterial");
    } else {
        picture = std::make_shared<zolt::Image>();
        if (!picture->LoadFromMemory(reinterpret_cast<const std::uint8_t*>(texture.pcData), texture.mWidth, name)) {
            picture.reset();
        }
    }
    decoded_[index] = picture;
    return picture;
}

void ImportMaterial(const aiMaterial& material, TextureSources& textures, zolt::MaterialModel& model)
{
    static const std::pair<zolt::MaterialTextures, aiTextureType> texture_types[] = {
        {zolt::MaterialTextures::Diffuse, aiTextureType_DIFFUSE},
        {zolt::MaterialTextures::NormalMap, aiTextureType_NORMALS},
        {zolt::MaterialTextures::DisplacementMap, aiTextureType_DISPLACEMENT},
    };
    for (const auto& [slot, type] : texture_types) {
        TextureSources::Texture texture;
        aiString path;
        if (material.GetTextureCount(type) > 0 && material.GetTexture(type, 0, &path) == AI_SUCCESS) {
            texture = textures.Resolve(path.C_Str());
        }
        model.SetTextureFile(slot, texture.file);
        model.SetEmbeddedTexture(slot, texture.embedded);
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
