/*
 * Hands one renderer to each gadget it creates, so views share the geometry while their gadgets
 * style it separately.
 */
#include "NEVO/modules/GeometryResource.h"

#include "NEVO/modules/GeometryGadget.h"

namespace nevo::modules {

GeometryResource::GeometryResource(const std::string& name) : GeometryResource(name, draw::GeometryName::Cube) {}

GeometryResource::GeometryResource(const std::string& name, draw::GeometryName geometry)
    : Resource(name, "GeometryResource"),
      renderer(std::make_shared<draw::GeometryRenderer>(geometry)),
      geometry(geometry)
{
}

GeometryResource::~GeometryResource() = default;

std::shared_ptr<Gadget> GeometryResource::CreateGadget()
{
    return std::make_shared<GeometryGadget>(this, renderer);
}

void GeometryResource::SetGeometry(draw::GeometryName newGeometry)
{
    geometry = newGeometry;
    renderer = std::make_shared<draw::GeometryRenderer>(geometry);
    // Must come after the swap: a gadget keeps the renderer it was made with, so one rebuilt
    // earlier would go on drawing the old geometry.
    ResetGadgets();
}

}  // namespace nevo::modules
