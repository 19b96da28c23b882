#include "ZOLT/src/io/assimp/internal/AssimpMaterials.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <assimp/scene.h>
#include <assimp/texture.h>

#include "Utils/Log.h"
#include "Utils/PathNames.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/assimp/internal/AsciiText.h"
#include "ZOLT/src/io/assimp/internal/HeldMessages.h"
#include "ZOLT/src/io/internal/DecimalText.h"
#include "ZOLT/src/io/internal/ModelFolder.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/internal/PrintableText.h"
#include "ZOLT/src/io/internal/TextureFile.h"

namespace ai_utils {

using zolt::io::Printable;

namespace {

// Assimp keeps a texture path in an aiString of MAXLEN bytes with its closing NUL. A longer path is lost
// whole in an OBJ material library and cut to this length in a COLLADA file, so a path that long may be
// only the start of the one the file gives.
constexpr std::size_t KEPT_PATH_LENGTH = MAXLEN - 1;

// Names the path by its start, which is all a reader of the log needs to find it in the file.
void WarnOfOverlongPath(std::string_view path)
{
    ReportWarning("Texture path '" + Printable(path.substr(0, 60)) +
                      "...' named by the model is too long to be read whole (" + std::to_string(KEPT_PATH_LENGTH) +
                      " bytes or more) and is not used.",
                  "ai_utils::ImportMaterial");
}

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

std::string FindTextureFile(const std::string& directory, const std::string& file_texture_path)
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
    // Why a form could not be looked at when a folder on its way may not be searched, which says more
    // than "missing" when no form names anything.
    std::error_code denied;
    for (std::string& form : forms) {
        // The system reads a path only up to a NUL ("x.png%00.jpg" as "x.png"): a file the model does not name.
        if (form.find('\0') != std::string::npos) continue;
        // Files written on Windows separate folders with '\\', which names no folder here; '/' works on both.
        std::replace(form.begin(), form.end(), '\\', '/');
        std::error_code error;
        // Looked at where the import runs: in the model reader worker, from the model's folder.
        const fs::file_status found = fs::status(fs::path(zolt::worker::ModelFolder::Local(directory, form)), error);
        if (!error && fs::exists(found)) {
            candidate = std::move(form);
            status = found;
            break;
        }
        if (error == std::errc::permission_denied) denied = error;
    }
    // The picture is read by whoever draws it, never sent anywhere, so any file the user can read is fine
    // wherever it lies; only what would block the reader or holds no picture is refused here.
    if (!fs::exists(status) && denied) {
        ReportWarning("Texture file '" + Printable(file_texture_path) + "' named by the model cannot be looked at (" +
                          denied.message() + ") and is not used.",
                      "ai_utils::ImportMaterial");
        return {};
    }
    if (!fs::exists(status) || fs::is_directory(status)) {
        ReportWarning("Texture file '" + Printable(file_texture_path) +
                          "' named by the model is missing or not a file and is not used.",
                      "ai_utils::ImportMaterial");
        return {};
    }
    if (!fs::is_regular_file(status)) {
        ReportWarning("Texture file '" + Printable(file_texture_path) +
                          "' named by the model is not a regular file (a pipe or a device) and is not used.",
                      "ai_utils::ImportMaterial");
        return {};
    }
    return candidate;
}

namespace {

// What parts the words of an OBJ material library's line: spaces, tabs and the '\r' of a Windows line end.
bool IsMaterialLibraryBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool EqualsIgnoringCase(std::string_view text, std::string_view lower)
{
    return text.size() == lower.size() && StartsWithIgnoringCase(text, lower);
}

// The next word of the line from `position` on, which is moved past it; empty at the end of the line.
std::string_view NextWord(std::string_view line, std::size_t& position)
{
    while (position < line.size() && IsMaterialLibraryBlank(line[position])) ++position;
    const std::size_t start = position;
    while (position < line.size() && !IsMaterialLibraryBlank(line[position])) ++position;
    return line.substr(start, position - start);
}

// A number or a switch, the values that follow a texture option ("-bm 0.5", "-o -1 0 0", "-clamp on").
bool IsOptionValue(std::string_view word)
{
    const std::size_t first = word.front() == '-' || word.front() == '+' ? 1 : 0;
    if (first < word.size() && ((word[first] >= '0' && word[first] <= '9') || word[first] == '.')) return true;
    return EqualsIgnoringCase(word, "on") || EqualsIgnoringCase(word, "off");
}

// The path of a texture statement whose keyword has been read: what follows the options, to the end of
// the line.
std::string_view TexturePathOf(std::string_view line, std::size_t position)
{
    bool after_option = false;
    for (;;) {
        const std::size_t before = position;
        const std::string_view word = NextWord(line, position);
        if (word.empty()) return {};
        if (word.front() == '-' && !IsOptionValue(word)) {
            after_option = true;
        } else if (!after_option || !IsOptionValue(word)) {
            position = before;
            break;
        }
    }
    while (position < line.size() && IsMaterialLibraryBlank(line[position])) ++position;
    std::size_t end = line.size();
    while (end > position && IsMaterialLibraryBlank(line[end - 1])) --end;
    return line.substr(position, end - position);
}

}  // namespace

void WarnOfOverlongTexturePaths(std::string_view text)
{
    // The statements of the textures a material takes, in any letter case as Assimp reads them.
    static constexpr std::string_view keywords[] = {"map_kd", "map_kn", "norm", "disp", "map_disp"};
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t newline = text.find('\n', start);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        std::size_t position = 0;
        const std::string_view keyword = NextWord(line, position);
        const bool texture = std::any_of(std::begin(keywords), std::end(keywords),
                                         [&](std::string_view known) { return EqualsIgnoringCase(keyword, known); });
        if (!texture) continue;
        const std::string_view path = TexturePathOf(line, position);
        if (path.size() > KEPT_PATH_LENGTH) WarnOfOverlongPath(path);
    }
}

namespace {

// The file name after the last separator of either kind, as files written on Windows use '\\'.
std::string_view ShortName(std::string_view path) { return utils::FileNameOf(path, utils::PathSeparators::SlashOrBackslash); }

// The n of a "*n" reference; false for anything else.
bool ParseEmbeddedIndex(const std::string& reference, unsigned int& index)
{
    return reference.size() >= 2 && reference.front() == '*' &&
           zolt::io::ParseDecimal(std::string_view(reference).substr(1), index);
}

}  // namespace

// Control bytes of a file's text as "\xNN", so that a log line holds no NUL or terminal escape.
// The warning for a texture that would take the model's textures past the budget.
std::string PastBudget(const std::string& what, std::uint64_t width, std::uint64_t height, std::uint64_t budget)
{
    return what + " is not used: with its " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels the model's textures would take more than " +
           (budget >= (1u << 20) ? std::to_string(budget >> 20) + " MB." : std::to_string(budget >> 10) + " KB.");
}

TextureSources::TextureSources(std::string directory, const aiScene* scene, HeldPictures& pictures)
    : directory_(std::move(directory)), scene_(scene), pictures_(pictures)
{
}

const TextureSources::Texture& TextureSources::Resolve(const std::string& reference)
{
    const auto known = resolved_.find(reference);
    if (known != resolved_.end()) return known->second;
    Texture texture;
    unsigned int index = 0;
    if (reference.size() >= KEPT_PATH_LENGTH) {
        WarnOfOverlongPath(reference);
    } else if (const aiTexture* embedded = FindEmbedded(reference, index)) {
        texture.embedded = Decode(*embedded, index);
    } else if (!reference.empty() && reference.front() != '*') {
        texture.file = FindTextureFile(directory_, reference);
    }
    return resolved_.emplace(reference, std::move(texture)).first->second;
}


bool TextureSources::Afford(int width, int height, const std::string& what)
{
    const std::uint64_t bytes = std::uint64_t(width) * std::uint64_t(height) * 4;
    if (budget_spent_ + bytes > TEXTURE_BUDGET) {
        ReportWarning(PastBudget(what, width, height, TEXTURE_BUDGET), "ai_utils::ImportMaterial");
        return false;
    }
    budget_spent_ += bytes;
    return true;
}

const aiTexture* TextureSources::FindEmbedded(const std::string& reference, unsigned int& index) const
{
    const unsigned int count = scene_ != nullptr && scene_->mTextures != nullptr ? scene_->mNumTextures : 0;
    if (ParseEmbeddedIndex(reference, index)) {
        if (index < count && scene_->mTextures[index] != nullptr) return scene_->mTextures[index];
        ReportWarning("Texture '" + Printable(reference) +
                          "' names a picture that the file does not hold and is not used.",
                      "ai_utils::ImportMaterial");
        return nullptr;
    }
    // Files that embed their pictures may name them by the file they were taken from.
    const std::string_view name = ShortName(reference);
    for (index = 0; !name.empty() && index < count; ++index) {
        const aiTexture* texture = scene_->mTextures[index];
        if (texture != nullptr && ShortName(texture->mFilename.C_Str()) == name) return texture;
    }
    return nullptr;
}

std::uint32_t TextureSources::Decode(const aiTexture& texture, unsigned int index)
{
    const auto known = decoded_.find(index);
    if (known != decoded_.end()) return known->second;
    const std::string name = "*" + std::to_string(index);
    std::uint32_t held = MaterialPictures::NONE;
    // A height of 0 marks a picture kept in its file format (PNG, JPEG, ...), mWidth bytes long.
    if (texture.mHeight != 0) {
        ReportWarning("Embedded texture '" + name + "' is stored as raw texels, which are not read; it is not used.",
                      "ai_utils::ImportMaterial");
    } else {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(texture.pcData);
        // The format the file gives for its picture ("tga"), which is all that tells a TGA picture apart.
        const std::string hint(texture.achFormatHint, strnlen(texture.achFormatHint, sizeof texture.achFormatHint));
        // A picture that fails its checks is refused, and reported, by the decoding itself.
        const zolt::pictures::PictureHeader header =
            zolt::pictures::CheckPicture(bytes, texture.mWidth, name, hint);
        if (header.error.empty() && !Afford(header.width, header.height, "Embedded texture '" + name + "'")) {
            decoded_[index] = held;
            return held;
        }
        auto picture = std::make_shared<zolt::Image>();
        if (picture->LoadFromMemory(bytes, texture.mWidth, name, hint)) held = pictures_.AddApart(std::move(picture));
    }
    decoded_[index] = held;
    return held;
}

void ImportMaterial(const aiMaterial& material, TextureSources& textures, zolt::MaterialModel& model,
                    MaterialPictures& pictures)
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
            // All the bytes Assimp holds: a NUL in them must refuse the path, not end it early.
            texture = textures.Resolve(std::string(path.data, std::min<std::size_t>(path.length, KEPT_PATH_LENGTH)));
        }
        model.SetTextureFile(slot, texture.file);
        pictures[slot] = texture.embedded;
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
