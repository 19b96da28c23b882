/*
 * Splits "type:name" text into an id, joins it back, and cuts the name at its slashes through the
 * path helpers.
 */
#include "NEVO/ResourceId.h"

#include <string_view>

#include "Utils/PathNames.h"

namespace nevo {

const ResourceId ResourceId::INVALID;

ResourceId::ResourceId(const std::string& name, const std::string& type) : name(name), type(type) {}

ResourceId::ResourceId(const std::string& text)
{
    // The first colon splits: "A:b:c" gives type "A" and name "b:c", so a name may hold colons and
    // still survive ToString, but a type may not.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        type = text;
        name = text;
    } else {
        type = text.substr(0, colon);
        name = text.substr(colon + 1);
    }
}

std::string ResourceId::ToString() const { return type + ":" + name; }

bool ResourceId::IsValid() const { return !name.empty() && !type.empty(); }

void ResourceId::Invalidate()
{
    name.clear();
    type.clear();
}

std::string ResourceId::GetNameWithoutPath() const
{
    return std::string(utils::FileNameOf(name, utils::PathSeparators::Slash));
}

std::string ResourceId::GetNamePath() const
{
    return std::string(utils::FolderOf(name, utils::PathSeparators::Slash));
}

}  // namespace nevo
