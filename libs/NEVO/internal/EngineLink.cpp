/*
 * Keeps one shared set of engine functions and forwards calls to them, with a fallback for an
 * empty one.
 */
#include "NEVO/internal/EngineLink.h"

namespace nevo::internal {

namespace {
EngineLink& Link()
{
    // Created on first use, so links can be installed during static initialization too.
    static EngineLink link;
    return link;
}
}  // namespace

void SetEngineLink(const EngineLink& link) { Link() = link; }

void Notify(NotifierId id, const ResourceId& resource)
{
    if (Link().notify) Link().notify(id, resource);
}

void RequestRedraw()
{
    if (Link().requestRedraw) Link().requestRedraw();
}

std::string IntermediateDirectory()
{
    return Link().intermediateDirectory ? Link().intermediateDirectory() : std::string("./nevo/");
}

ResourceRegistry* Registry() { return Link().registry ? Link().registry() : nullptr; }

}  // namespace nevo::internal
