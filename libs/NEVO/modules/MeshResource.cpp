#include "NEVO/modules/MeshResource.h"

#include <utility>

#include "NEVO/Framing.h"
#include "NEVO/Nevo.h"
#include "NEVO/modules/MeshGadget.h"
#include "NEVO/modules/internal/MeshCenter.h"
#include "NEVO/modules/internal/ModuleSupport.h"

namespace nevo::modules {

namespace {

bool HoldsSame(const zolt::MaterialModel& a, const zolt::MaterialModel& b)
{
    for (const auto slot : {zolt::MaterialColors::Ambient, zolt::MaterialColors::Diffuse, zolt::MaterialColors::Specular}) {
        if (!(a.GetMaterialColor(slot) == b.GetMaterialColor(slot))) return false;
    }
    if (a.GetMaterialShininess() != b.GetMaterialShininess()) return false;
    for (const auto slot :
         {zolt::MaterialTextures::Diffuse, zolt::MaterialTextures::NormalMap, zolt::MaterialTextures::DisplacementMap}) {
        if (a.GetTextureFile(slot) != b.GetTextureFile(slot) || a.GetEmbeddedTexture(slot) != b.GetEmbeddedTexture(slot)) {
            return false;
        }
    }
    return true;
}

// A copy of the material, shared with the resource made before when that one's holds the same: an
// importer gives every part of a file a copy of the file's few materials. The copies are never
// written, so sharing one cannot be seen.
std::shared_ptr<const zolt::MaterialModel> CopyOfMaterial(const zolt::MaterialModel& material)
{
    thread_local std::weak_ptr<const zolt::MaterialModel> last;
    if (auto held = last.lock(); held && HoldsSame(*held, material)) {
        return held;
    }
    auto copy = std::make_shared<const zolt::MaterialModel>(material);
    last = copy;
    return copy;
}

}  // namespace

MeshResource::MeshResource(const std::string& name, const zolt::Mesh& mesh)
    : Resource(name, "MeshResource"), renderer(std::make_shared<draw::MeshRenderer>(mesh))
{
    if (mesh.HasPoints()) {
        pointCount = mesh.points->GetSize();
        StoreNeededData(mesh);
    }
    if (mesh.HasFaces()) faceCount = mesh.triangulation->GetFaceCount();
    if (mesh.HasMaterial()) material = CopyOfMaterial(*mesh.material);
}

const MeshResource::Channels& MeshResource::GetChannels() const
{
    static const Channels none;
    return channels ? *channels : none;
}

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
