#pragma once
// The engine's list of resources in use, in insertion order with unique ids: adds, replaces and removes
// them, announces every change through the notification hub and updates them once per frame.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "NEVO/GlobalResource.h"
#include "NEVO/Resource.h"
#include "NEVO/ResourceLook.h"
#include "nevo_export.h"

namespace nevo {

class NEVO_EXPORT ResourceRegistry {
public:
    // The built-in resources need a GPU context; tests without one leave them out. Their looks are
    // recorded either way.
    explicit ResourceRegistry(bool addBuiltInResources = true);

    // Appends and notifies ResourceAdded, or replaces the resource of equal id in place and notifies
    // ResourceChanged; the replaced resource stays alive until every subscriber has been told.
    void Add(const std::shared_ptr<Resource>& resource);
    std::shared_ptr<Resource> Get(const ResourceId& id) const;
    std::vector<ResourceId> GetResourceIds() const;
    // Whether a resource other than the given one has its type name.
    bool HasOtherOfType(const ResourceId& id) const;
    // Notifies ResourceRemoved while the resource is still listed, then erases it.
    void Remove(const ResourceId& id);
    void RemoveAll();
    // Removes, in list order, every resource whose name begins with the prefix.
    void RemoveWithPrefix(std::string prefix);
    // Notifies ResourceChanged when the id is listed.
    void ResetGadgets(const ResourceId& id);

    ResourceId GetGlobalResourceId(GlobalResource resource) const;
    ResourceLook GetGlobalResourceLook(GlobalResource resource) const;

    void Update(float seconds);

private:
    void AddGlobalResources(bool addResources);
    // Position of the listed resource in the list; the end when it is not listed.
    std::vector<std::shared_ptr<Resource>>::iterator Find(const Resource* resource);

    // Hashes and compares the ids that keys point to.
    struct IdHash {
        std::size_t operator()(const ResourceId* id) const noexcept { return std::hash<ResourceId>()(*id); }
    };
    struct IdEqual {
        bool operator()(const ResourceId* a, const ResourceId* b) const { return *a == *b; }
    };

    std::vector<std::shared_ptr<Resource>> resources_;
    // The same resources by id: a file of thousands of parts must not make every add search the list.
    // Each key points to the id its resource holds, so the map keeps no copies.
    std::unordered_map<const ResourceId*, std::shared_ptr<Resource>, IdHash, IdEqual> byId_;
    // How many listed resources have each type name: every gadget of a many-part file asks.
    std::unordered_map<std::string, std::size_t> countByType_;
    std::unordered_map<GlobalResource, ResourceLook> globalLooks_;
};

}  // namespace nevo
