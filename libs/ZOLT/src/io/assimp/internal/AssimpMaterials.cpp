#include "ZOLT/src/io/assimp/internal/AssimpMaterials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <assimp/scene.h>
#include <assimp/texture.h>

#include "Utils/Log.h"
#include "ZOLT/src/io/assimp/internal/AsciiText.h"
#include "ZOLT/src/Image.h"

namespace ai_utils {

namespace {

int HexValue(char digit)
{
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

// "%20" and the like as the bytes they stand for; a '%' without two hex digits stays as it is.
std::string DecodePercentEscapes(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// The path a "file:" URI stands for, as writers use them: "file:///abs", "file://localhost/abs", and
// "file://..\\x.jpg" where the part after "//" is a relative path rather than a host. Null for any other text.
std::optional<std::string> PathOfFileUri(const std::string& reference)
{
    if (!StartsWithIgnoringCase(reference, "file:")) return std::nullopt;
    std::string rest = reference.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        rest.erase(0, 2);
        if (StartsWithIgnoringCase(rest, "localhost/")) rest.erase(0, 9);
    }
    return DecodePercentEscapes(rest);
}

}  // namespace

std::string ResolveTexturePath(const std::string& directory, const std::string& file_texture_path)
{
    namespace fs = std::filesystem;
    // "*n" names a texture embedded in the file, not a file.
    if (file_texture_path.empty() || file_texture_path.front() == '*') return {};
    // A URI is escaped by definition; a plain path may hold a literal '%', so its decoded form is only a
    // second try.
    std::vector<std::string> forms;
    if (const auto uri_path = PathOfFileUri(file_texture_path)) {
        forms.push_back(*uri_path);
    } else {
        forms.push_back(file_texture_path);
        const std::string decoded = DecodePercentEscapes(file_texture_path);
        if (decoded != file_texture_path) forms.push_back(decoded);
    }
    // The first form that names anything is used.
    std::string candidate;
    fs::file_status status(fs::file_type::not_found);
    for (std::string& form : forms) {
        // Files written on Windows separate folders with '\\', which names no folder here; '/' works on both.
        std::replace(form.begin(), form.end(), '\\', '/');
        const std::string path = fs::path(form).is_absolute() ? form : directory + "/" + form;
        std::error_code error;
        const fs::file_status found = fs::status(fs::path(path), error);
        if (!error && fs::exists(found)) {
            candidate = path;
            status = found;
            break;
        }
    }
    // The picture is read by whoever draws it, never sent anywhere, so any file the user can read is fine
    // wherever it lies; only what would block the reader or holds no picture is refused here.
    if (!fs::exists(status) || fs::is_directory(status)) {
        ulog::Warn("Texture file '" + file_texture_path +
                       "' named by the model is missing or not a file and is not used.",
                   "ai_utils::ImportMaterial");
        return {};
    }
    if (!fs::is_regular_file(status)) {
        ulog::Warn("Texture file '" + file_texture_path +
                       "' named by the model is not a regular file (a pipe or a device) and is not used.",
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
