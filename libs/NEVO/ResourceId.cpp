#include "NEVO/ResourceId.h"

namespace nevo {

const ResourceId ResourceId::INVALID;

ResourceId::ResourceId(const std::string& name, const std::string& type) : name(name), type(type) {}

ResourceId::ResourceId(const std::string& text)
{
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
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string ResourceId::GetNamePath() const
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

}  // namespace nevo
