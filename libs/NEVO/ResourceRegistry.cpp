#include "NEVO/ResourceRegistry.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "NEVO/Debugger.h"
#include "NEVO/internal/EngineLink.h"
#include "NEVO/modules/CameraAnimResource.h"

namespace nevo {

ResourceRegistry::ResourceRegistry(bool addBuiltInResources) { AddGlobalResources(addBuiltInResources); }

void ResourceRegistry::AddGlobalResources(bool addResources)
{
    ResourceLook animator;
    animator.id = ResourceId("Camera Animator", "CameraAnimResource");
    if (addResources) Add(std::make_shared<modules::CameraAnimResource>(animator.id.name));
    animator.selectEnabled = false;
    globalLooks_[GlobalResource::CameraAnimator] = animator;

    if (addResources) {
        Add(std::make_shared<Debugger>("Debugger"));
    }
    ResourceLook debugger;
    debugger.id = ResourceId("Debugger", "Debugger");
    debugger.selectEnabled = false;
    debugger.guiEnabled = false;
    debugger.displayMode = ResourceLook::PERMANENT;
    globalLooks_[GlobalResource::Debugger] = debugger;
}

void ResourceRegistry::Add(const std::shared_ptr<Resource>& resource)
{
    if (!resource) return;
    // Held for the notification: a subscriber may remove or replace the resource whose id it is told.
    const std::shared_ptr<Resource> added = resource;
    const ResourceId& id = added->GetId();
    const auto [listed, inserted] = byId_.try_emplace(&id, added);
    if (!inserted) {
        // Gadgets of the old resource may still reach it while they are told of the change. The key
        // points to the new resource's id from now on.
        auto entry = byId_.extract(listed);
        const std::shared_ptr<Resource> replaced = std::exchange(entry.mapped(), added);
        entry.key() = &id;
        byId_.insert(std::move(entry));
        *Find(replaced.get()) = added;
        internal::Notify(NotifierId::ResourceChanged, id);
        return;
    }
    resources_.push_back(added);
    ++countByType_[id.type];
    internal::Notify(NotifierId::ResourceAdded, id);
}

std::shared_ptr<Resource> ResourceRegistry::Get(const ResourceId& id) const
{
    const auto listed = byId_.find(&id);
    return listed != byId_.end() ? listed->second : nullptr;
}

std::vector<ResourceId> ResourceRegistry::GetResourceIds() const
{
    std::vector<ResourceId> ids;
    ids.reserve(resources_.size());
    for (const auto& resource : resources_) ids.push_back(resource->GetId());
    return ids;
}

bool ResourceRegistry::HasOtherOfType(const ResourceId& id) const
{
    const auto counted = countByType_.find(id.type);
    if (counted == countByType_.end()) return false;
    // Ids are unique, so the only listed resource of this type that is not another is the id's own: two
    // or more of the type always hold another, without a look for the id.
    return counted->second > 1 || counted->second > byId_.count(&id);
}

void ResourceRegistry::Remove(const ResourceId& id)
{
    if (byId_.count(&id) == 0) return;
    const ResourceId removed = id;  // the caller's id may belong to the resource itself
    internal::Notify(NotifierId::ResourceRemoved, removed);
    const auto listed = byId_.find(&removed);
    if (listed == byId_.end()) return;
    const std::shared_ptr<Resource> resource = std::move(listed->second);
    byId_.erase(listed);
    if (const auto counted = countByType_.find(removed.type); counted != countByType_.end() && --counted->second == 0) {
        countByType_.erase(counted);
    }
    resources_.erase(Find(resource.get()));
}

void ResourceRegistry::RemoveAll()
{
    for (const ResourceId& id : GetResourceIds()) internal::Notify(NotifierId::ResourceRemoved, id);
    byId_.clear();
    countByType_.clear();
    resources_.clear();
}

void ResourceRegistry::RemoveWithPrefix(std::string prefix)
{
    std::vector<ResourceId> matching;
    for (const auto& resource : resources_) {
        if (resource->GetId().name.compare(0, prefix.size(), prefix) == 0 &&
            resource->GetId().name.size() >= prefix.size()) {
            matching.push_back(resource->GetId());
        }
    }
    for (const ResourceId& id : matching) Remove(id);
}

void ResourceRegistry::ResetGadgets(const ResourceId& id)
{
    if (byId_.count(&id) != 0) internal::Notify(NotifierId::ResourceChanged, id);
}

ResourceId ResourceRegistry::GetGlobalResourceId(GlobalResource resource) const
{
    return globalLooks_.at(resource).id;
}

ResourceLook ResourceRegistry::GetGlobalResourceLook(GlobalResource resource) const
{
    return globalLooks_.at(resource);
}

void ResourceRegistry::Update(float seconds)
{
    for (const auto& resource : resources_) resource->Update(seconds);
}

std::vector<std::shared_ptr<Resource>>::iterator ResourceRegistry::Find(const Resource* resource)
{
    return std::find_if(resources_.begin(), resources_.end(),
                        [resource](const std::shared_ptr<Resource>& listed) { return listed.get() == resource; });
}

}  // namespace nevo
