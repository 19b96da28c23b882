#pragma once
// What the registry, the settings files and the camera controller need of the running engine: its
// notification hub, its redraw request and its intermediate directory. The engine installs the links at
// start-up; headless tests install their own.

#include <functional>
#include <string>

#include "NEVO/NotifierId.h"
#include "nevo_export.h"

namespace nevo {

class ResourceId;
class ResourceRegistry;

namespace internal {

struct EngineLink {
    std::function<void(NotifierId, const ResourceId&)> notify;
    std::function<void()> requestRedraw;
    std::function<std::string()> intermediateDirectory;
    std::function<ResourceRegistry*()> registry;
};

// Replaces the links; an empty function makes its call do nothing (or give "./nevo/" and null).
NEVO_EXPORT void SetEngineLink(const EngineLink& link);

void Notify(NotifierId id, const ResourceId& resource);
void RequestRedraw();
std::string IntermediateDirectory();
ResourceRegistry* Registry();

}  // namespace internal
}  // namespace nevo
