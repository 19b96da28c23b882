#include "NEVO/modules/MeshResource.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "NEVO/Framing.h"
#include "NEVO/Nevo.h"
#include "NEVO/modules/MeshGadget.h"
#include "NEVO/modules/internal/MeshCenter.h"
#include "NEVO/modules/internal/ModuleSupport.h"

namespace nevo::modules {

namespace {

constexpr zolt::MaterialColors COLOR_SLOTS[] = {zolt::MaterialColors::Ambient, zolt::MaterialColors::Diffuse,
                                                zolt::MaterialColors::Specular};
constexpr zolt::MaterialTextures TEXTURE_SLOTS[] = {zolt::MaterialTextures::Diffuse, zolt::MaterialTextures::NormalMap,
                                                    zolt::MaterialTextures::DisplacementMap};

// The last material copied, with what it holds read out once, so that telling the next material from
// it reads only that one.
struct HeldMaterial {
    std::weak_ptr<const zolt::MaterialModel> copy;
    zolt::Color4b colors[3];
    std::uint32_t shininess = 0;
    std::string files[3];
    // Alive while the copy is, which holds them.
    const zolt::Image* pictures[3] = {};

    bool HoldsSame(const zolt::MaterialModel& material) const
    {
        for (std::size_t i = 0; i < 3; ++i) {
            if (!(material.GetMaterialColor(COLOR_SLOTS[i]) == colors[i])) return false;
        }
        if (material.GetMaterialShininess() != shininess) return false;
        for (std::size_t i = 0; i < 3; ++i) {
            if (material.GetEmbeddedTexture(TEXTURE_SLOTS[i]).get() != pictures[i] ||
                material.GetTextureFile(TEXTURE_SLOTS[i]) != files[i]) {
                return false;
            }
        }
        return true;
    }

    void Hold(const std::shared_ptr<const zolt::MaterialModel>& material)
    {
        copy = material;
        for (std::size_t i = 0; i < 3; ++i) colors[i] = material->GetMaterialColor(COLOR_SLOTS[i]);
        shininess = material->GetMaterialShininess();
        for (std::size_t i = 0; i < 3; ++i) {
            files[i] = material->GetTextureFile(TEXTURE_SLOTS[i]);
            pictures[i] = material->GetEmbeddedTexture(TEXTURE_SLOTS[i]).get();
        }
    }
};

// A copy of the material, shared with the resource made before when that one's holds the same: an
// importer gives every part of a file a copy of the file's few materials. The copies are never
// written, so sharing one cannot be seen.
std::shared_ptr<const zolt::MaterialModel> CopyOfMaterial(const zolt::MaterialModel& material)
{
    thread_local HeldMaterial last;
    if (auto held = last.copy.lock(); held && last.HoldsSame(material)) {
        return held;
    }
    auto copy = std::make_shared<const zolt::MaterialModel>(material);
    last.Hold(copy);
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
