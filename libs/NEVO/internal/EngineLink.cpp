#include "NEVO/internal/EngineLink.h"

#include "NEVO/Engine.h"

namespace nevo::internal {

namespace {
EngineLink& Link()
{
    static EngineLink link;
    return link;
}
}  // namespace

void SetEngineLink(const EngineLink& link) { Link() = link; }

void Notify(NotifierId id, const ResourceId& resource)
{
    if (Link().notify) {
        Link().notify(id, resource);
    } else if (Engine::HasInstance()) {
        Engine::GetInstance().Notify(id, resource);
    }
}

void RequestRedraw()
{
    if (Link().requestRedraw) {
        Link().requestRedraw();
    } else if (Engine::HasInstance()) {
        Engine::GetInstance().RequestRedraw();
    }
}

ResourceRegistry* Registry() { return Link().registry ? Link().registry() : nullptr; }

}  // namespace nevo::internal
