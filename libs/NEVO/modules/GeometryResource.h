#pragma once
// One built-in geometry of the render system (cube, spheres, octahedron, camera symbol, coordinate
// planes) shown by the framework. Hosts make it with std::make_shared and register it with AddResource.

#include <memory>
#include <string>

#include "NEVO/Resource.h"
#include "NEVO_DRAW/src/GeometryRenderer.h"
#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "nevo_export.h"

namespace nevo::modules {

class NEVO_EXPORT GeometryResource : public Resource {
public:
    // The cube. The renderer is made at once: the OpenGL context must be current.
    explicit GeometryResource(const std::string& name);
    GeometryResource(const std::string& name, draw::GeometryName geometry);
    // Copies share the renderer.
    GeometryResource(const GeometryResource&) = default;
    GeometryResource(GeometryResource&&) = default;
    ~GeometryResource() override;

    std::shared_ptr<Gadget> CreateGadget() override;

    // A new renderer of the geometry; every view then rebuilds its gadget around it.
    void SetGeometry(draw::GeometryName geometry);
    draw::GeometryName GetGeometry() const { return geometry; }

private:
    std::shared_ptr<draw::GeometryRenderer> renderer;
    draw::GeometryName geometry = draw::GeometryName::Cube;
};

}  // namespace nevo::modules
