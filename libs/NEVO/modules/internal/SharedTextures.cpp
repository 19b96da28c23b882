/*
 * Hands out textures from two process-wide maps, one keyed by file path and one by picture object,
 * both also keyed by the current share group. Each LoadSharedTexture looks in its map and returns
 * the texture if its weak reference still locks; on a miss it clears dead entries from both maps,
 * creates the texture and records it. The maps have no lock of their own, so the calls must stay
 * on one thread.
 */
#include "NEVO/modules/internal/SharedTextures.h"

#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

#include "NEVO_DRAW/src/PictureTexture.h"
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

// Entries whose texture is gone; only textures in use stay listed, so the map stays as small as they.
void ForgetReleased()
{
    auto& loaded = Loaded();
    for (auto entry = loaded.begin(); entry != loaded.end();) {
        // Erasing returns the entry after the removed one, so the walk goes on with a valid
        // iterator.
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
    // Without a share group there is nothing to key on, so the result is not recorded for later
    // calls.
    if (context == 0) return draw::LoadPictureTexture(path, generateMipmaps);
    const Key key(context, path, generateMipmaps);
    const auto found = Loaded().find(key);
    if (found != Loaded().end()) {
        if (auto texture = found->second.lock()) return texture;
    }
    // This may erase the entry that found points to, so found must not be used below.
    ForgetReleased();
    std::shared_ptr<qor::Texture2D> texture = draw::LoadPictureTexture(path, generateMipmaps);
    if (texture) Loaded()[key] = texture;
    return texture;
}

std::shared_ptr<qor::Texture2D> LoadSharedTexture(const std::shared_ptr<const zolt::Image>& picture)
{
    if (!picture) return nullptr;
    const std::uint64_t context = qor::CurrentShareGroupId();
    if (context == 0) return draw::UploadPicture(*picture, false);
    const PictureKey key(context, picture.get());
    const auto found = LoadedPictures().find(key);
    // An expired picture locks to null and never equals the given one, so a new picture at a
    // reused address misses here.
    if (found != LoadedPictures().end() && found->second.picture.lock() == picture) {
        if (auto texture = found->second.texture.lock()) return texture;
    }
    ForgetReleased();
    std::shared_ptr<qor::Texture2D> texture = draw::UploadPicture(*picture, false);
    if (texture) LoadedPictures()[key] = PictureEntry{picture, texture};
    return texture;
}

}  // namespace nevo::modules::internal
