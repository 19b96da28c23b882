#include "NEVO/modules/internal/SharedTextures.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

#include <glbinding/gl/enum.h>

#include "QOR/OpenGlInfo.h"
#include "QOR/Texture2D.h"
#include "ZOLT/src/Image.h"

namespace nevo::modules::internal {

namespace {

using Key = std::tuple<std::uint64_t, std::string, bool>;

std::map<Key, std::weak_ptr<qor::Texture2D>>& Loaded()
{
    static std::map<Key, std::weak_ptr<qor::Texture2D>> loaded;
    return loaded;
}

// Textures of decoded pictures; the picture's weak reference tells a live picture from a later one made
// at the same address.
struct PictureEntry {
    std::weak_ptr<const zolt::Image> picture;
    std::weak_ptr<qor::Texture2D> texture;
};
using PictureKey = std::pair<std::uint64_t, const zolt::Image*>;

std::map<PictureKey, PictureEntry>& LoadedPictures()
{
    static std::map<PictureKey, PictureEntry> loaded;
    return loaded;
}

std::shared_ptr<qor::Texture2D> Upload(const zolt::Image& picture)
{
    if (picture.GetWidth() == 0 || picture.GetHeight() == 0) return nullptr;
    std::shared_ptr<qor::Texture2D> texture =
        qor::Texture2D::Create(picture.GetWidth(), picture.GetHeight(), gl::GL_RGBA8);
    if (texture) texture->SetData(gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, ToTextureRows(picture).data());
    return texture;
}

// Entries whose texture is gone; only textures in use stay listed, so the map stays as small as they.
void ForgetReleased()
{
    auto& loaded = Loaded();
    for (auto entry = loaded.begin(); entry != loaded.end();) {
        entry = entry->second.expired() ? loaded.erase(entry) : std::next(entry);
    }
    auto& pictures = LoadedPictures();
    for (auto entry = pictures.begin(); entry != pictures.end();) {
        const bool gone = entry->second.texture.expired() || entry->second.picture.expired();
        entry = gone ? pictures.erase(entry) : std::next(entry);
    }
}

}  // namespace

std::shared_ptr<qor::Texture2D> LoadSharedTexture(const std::string& path, bool generateMipmaps)
{
    const std::uint64_t context = qor::CurrentShareGroupId();
    if (context == 0) return qor::Texture2D::CreateFromFile(path, generateMipmaps);
    const Key key(context, path, generateMipmaps);
    const auto found = Loaded().find(key);
    if (found != Loaded().end()) {
        if (auto texture = found->second.lock()) return texture;
    }
    ForgetReleased();
    std::shared_ptr<qor::Texture2D> texture = qor::Texture2D::CreateFromFile(path, generateMipmaps);
    if (texture) Loaded()[key] = texture;
    return texture;
}

std::shared_ptr<qor::Texture2D> LoadSharedTexture(const std::shared_ptr<const zolt::Image>& picture)
{
    if (!picture) return nullptr;
    const std::uint64_t context = qor::CurrentShareGroupId();
    if (context == 0) return Upload(*picture);
    const PictureKey key(context, picture.get());
    const auto found = LoadedPictures().find(key);
    if (found != LoadedPictures().end() && found->second.picture.lock() == picture) {
        if (auto texture = found->second.texture.lock()) return texture;
    }
    ForgetReleased();
    std::shared_ptr<qor::Texture2D> texture = Upload(*picture);
    if (texture) LoadedPictures()[key] = PictureEntry{picture, texture};
    return texture;
}

std::vector<std::uint8_t> ToTextureRows(const zolt::Image& picture)
{
    const std::size_t width = picture.GetWidth();
    const std::size_t height = picture.GetHeight();
    const int channels = picture.GetChannelCount();
    std::vector<std::uint8_t> rows(width * height * 4);
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* row = rows.data() + (height - 1 - y) * width * 4;
        for (std::size_t x = 0; x < width; ++x) {
            const zolt::Color4b pixel = picture.GetPixel(static_cast<int>(x), static_cast<int>(y));
            // Bytes past the picture's own channels are not part of it (a decoded three-channel picture
            // leaves alpha at 0).
            const bool grey = channels <= 2;
            std::uint8_t* target = row + x * 4;
            target[0] = pixel.r;
            target[1] = grey ? pixel.r : pixel.g;
            target[2] = grey ? pixel.r : pixel.b;
            target[3] = channels == 2 ? pixel.g : channels == 4 ? pixel.a : 255;
        }
    }
    return rows;
}

}  // namespace nevo::modules::internal
