#include "NEVO/modules/internal/SharedTextures.h"

#include <cstdint>
#include <map>
#include <tuple>

#include "QOR/OpenGlInfo.h"
#include "QOR/Texture2D.h"

namespace nevo::modules::internal {

namespace {

using Key = std::tuple<std::uint64_t, std::string, bool>;

std::map<Key, std::weak_ptr<qor::Texture2D>>& Loaded()
{
    static std::map<Key, std::weak_ptr<qor::Texture2D>> loaded;
    return loaded;
}

// Entries whose texture is gone; only textures in use stay listed, so the map stays as small as they.
void ForgetReleased()
{
    auto& loaded = Loaded();
    for (auto entry = loaded.begin(); entry != loaded.end();) {
        entry = entry->second.expired() ? loaded.erase(entry) : std::next(entry);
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

}  // namespace nevo::modules::internal
