#pragma once
// What the registry, the resources and the camera controller need of the running engine: its
// notification hub, its redraw request and its resource registry. Without links of their own the calls
// go to the engine when one exists; headless tests install recording links.

#include <functional>

#include "NEVO/NotifierId.h"
#include "nevo_export.h"

namespace nevo {

class ResourceId;
class ResourceRegistry;

namespace internal {

struct EngineLink {
    std::function<void(NotifierId, const ResourceId&)> notify;
    std::function<void()> requestRedraw;
    std::function<ResourceRegistry*()> registry;
};

NEVO_EXPORT void SetEngineLink(const EngineLink& link);

void Notify(NotifierId id, const ResourceId& resource);
void RequestRedraw();
// Null while no registry is reachable.
ResourceRegistry* Registry();

}  // namespace internal
}  // namespace nevo
