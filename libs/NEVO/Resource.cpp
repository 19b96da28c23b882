/*
 * Gives resources their id and a default empty Update, and forwards gadget resets to the registry
 * by that id, doing nothing without a registry.
 */
#include "NEVO/Resource.h"

#include "NEVO/ResourceRegistry.h"
#include "NEVO/internal/EngineLink.h"

namespace nevo {

Resource::Resource(const ResourceId& id) : id_(id) {}

Resource::Resource(const std::string& name, const std::string& type) : id_(name, type) {}

void Resource::Update(float) {}

void Resource::ResetGadgets()
{
    if (ResourceRegistry* registry = internal::Registry()) registry->ResetGadgets(id_);
}

void Resource::DrawOnNextUpdate() const { internal::RequestRedraw(); }

}  // namespace nevo
