/*
 * Takes from a mesh, once and at construction, what its views need later: a renderer built from
 * it, counts, a material copy, framing data and per-point channels. Gadgets made by CreateGadget
 * read these through the getters and share the one renderer. A mesh without points keeps the
 * defaults: zero points, no sphere, no channels and no space.
 */
#include "NEVO/modules/MeshResource.h"

#include <string>
#include <utility>

#include "NEVO/Framing.h"
#include "NEVO/Nevo.h"
#include "NEVO/modules/MeshGadget.h"
#include "NEVO/modules/internal/MeshCenter.h"
#include "NEVO/modules/internal/ModuleSupport.h"

namespace nevo::modules {

MeshResource::MeshResource(const std::string& name, const zolt::Mesh& mesh)
    : Resource(name, "MeshResource"), renderer(std::make_shared<draw::MeshRenderer>(mesh))
{
    if (mesh.HasPoints()) {
        // Set before StoreNeededData, which passes pointCount to the centre and sphere
        // calculations.
        pointCount = mesh.points->GetSize();
        StoreNeededData(mesh);
    }
    if (mesh.HasFaces()) faceCount = mesh.triangulation->GetFaceCount();
    // A copy, as the host may change its mesh's material later; copies share their texture slots.
    if (mesh.HasMaterial()) material = std::make_unique<const zolt::MaterialModel>(*mesh.material);
}

const MeshResource::Channels& MeshResource::GetChannels() const
{
    // A static object, so the reference returned stays valid when the resource has no channels.
    static const Channels none;
    return channels ? *channels : none;
}

// The gadget holds a bare pointer to this resource and must not outlive it.
std::shared_ptr<Gadget> MeshResource::CreateGadget() { return std::make_shared<MeshGadget>(this); }

std::string MeshResource::GetSpaceId() const { return space ? space->id : "N/A"; }

void MeshResource::StoreNeededData(const zolt::Mesh& mesh)
{
    const zolt::PointCloud& cloud = *mesh.points;
    uvMappingAvailable = cloud.HasProperty(zolt::PointCloud::UVS);
    CalculateCenterOfMass(mesh);
    cameraPos = centerOfMass + glm::vec3(1.0f);
    framingSphere = SphereAroundPoints(cloud.GetPositions(), pointCount);
    space = cloud.GetSpace();

    Channels copied;
    internal::CopyColorChannels(cloud, copied.coloringOptions, copied.coloringOptionNames);
    internal::CopyFloatChannels(cloud, copied.fDataOptions, copied.fDataOptionNames);
    // Allocates only when something was copied; otherwise channels stays null and GetChannels
    // supplies the empty set.
    if (!copied.coloringOptions.empty() || !copied.coloringOptionNames.empty() || !copied.fDataOptions.empty() ||
        !copied.fDataOptionNames.empty()) {
        channels = std::make_unique<Channels>(std::move(copied));
    }
}

void MeshResource::CalculateCenterOfMass(const zolt::Mesh& mesh)
{
    centerOfMass = internal::CenterOfEveryTenthVertex(mesh.points->GetPositions(), pointCount);
}

std::shared_ptr<MeshResource> AddMesh(const std::string& name, const zolt::Mesh& mesh)
{
    auto resource = std::make_shared<MeshResource>(name, mesh);
    AddResource(resource);
    return resource;
}

}  // namespace nevo::modules
