#pragma once
// Stand-in for the resource id until the resources land: a display name and a type name.
// The notification hub hands one to every subscriber.

#include <string>

namespace nevo {

class ResourceId {
public:
    ResourceId() = default;
    ResourceId(std::string name, std::string type) : name(std::move(name)), type(std::move(type)) {}

    bool operator==(const ResourceId& other) const { return name == other.name && type == other.type; }
    bool operator!=(const ResourceId& other) const { return !(*this == other); }

    std::string name;
    std::string type;
};

}  // namespace nevo
