#pragma once
// Names a resource by display name ("/" separates path parts) and type name; the registry, the view
// areas and the gadget state files find resources by it.

#include <functional>
#include <string>

#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT ResourceId {
public:
    static const ResourceId INVALID;

    std::string name;
    std::string type;

    ResourceId() = default;
    ResourceId(const std::string& name, const std::string& type);
    // The ToString form "type:name"; a text without ":" is taken as both type and name.
    explicit ResourceId(const std::string& text);
    ResourceId(const ResourceId&) = default;
    ResourceId(ResourceId&&) = default;
    ResourceId& operator=(const ResourceId&) = default;
    ResourceId& operator=(ResourceId&&) = default;

    std::string ToString() const;
    bool IsValid() const;
    void Invalidate();
    // "c" and "a/b" for the name "a/b/c".
    std::string GetNameWithoutPath() const;
    std::string GetNamePath() const;

    // Inline: maps and sets of thousands of ids compare them at every step. Names differ more often
    // than types, so they are compared first.
    bool operator==(const ResourceId& other) const { return name == other.name && type == other.type; }
    bool operator!=(const ResourceId& other) const { return !(*this == other); }
    // By type name, then by name.
    bool operator<(const ResourceId& other) const
    {
        const int byType = type.compare(other.type);
        return byType != 0 ? byType < 0 : name.compare(other.name) < 0;
    }
};

}  // namespace nevo

// Ids as keys of unordered containers.
template <>
struct std::hash<nevo::ResourceId> {
    std::size_t operator()(const nevo::ResourceId& id) const noexcept {
        const std::hash<std::string> text;
        return text(id.type) * 31u + text(id.name);
    }
};
