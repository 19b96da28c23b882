#pragma once
// A triangle mesh shown by the framework: the GPU copy of the mesh and what its gadgets need of it
// (counts, centre, material, colour and float channels, space). Hosts make it with AddMesh.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "NEVO/Framing.h"
#include "NEVO/Resource.h"
#include "NEVO/modules/FloatDataRecord.h"
#include "NEVO_DRAW/src/MeshRenderer.h"
#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/Color.h"
#include "ZOLT/src/MaterialModel.h"
#include "ZOLT/src/Mesh.h"
#include "nevo_export.h"

namespace nevo::modules {

class NEVO_EXPORT MeshResource : public Resource {
public:
    using DataRecord = FloatDataRecord;

    // Uploads the mesh (the OpenGL context must be current) and copies what the gadgets need, so the
    // caller may drop the mesh afterwards.
    MeshResource(const std::string& name, const zolt::Mesh& mesh);
    MeshResource(MeshResource&&) = default;
    MeshResource(const MeshResource&) = delete;

    std::shared_ptr<Gadget> CreateGadget() override;

    unsigned int GetFaceCount() const { return faceCount; }
    unsigned int GetPointCount() const { return pointCount; }
    // Null without a material.
    const zolt::MaterialModel* GetMaterial() const { return material.get(); }
    const std::shared_ptr<draw::MeshRenderer>& GetRenderer() const { return renderer; }
    // Mean of every tenth finite vertex.
    const glm::vec3& GetCenterOfMass() const { return centerOfMass; }
    // The centre plus (1, 1, 1); the focus no longer uses it, as it puts the camera inside any mesh larger
    // than about one unit.
    const glm::vec3& GetCameraPos() const { return cameraPos; }
    // The sphere the focus frames, around the box of the finite vertices; none without one.
    const std::optional<BoundingSphere>& GetFramingSphere() const { return framingSphere; }
    bool IsUvMappingAvailable() const { return uvMappingAvailable; }

    bool IsColoringAvailable() const { return !GetChannels().coloringOptions.empty(); }
    const std::vector<zolt::Color3f>& GetColoringOption(size_t index) const
    {
        return GetChannels().coloringOptions.at(index);
    }
    const std::vector<std::string>& GetColoringOptionNames() const { return GetChannels().coloringOptionNames; }
    bool IsFDataAvailable() const { return !GetChannels().fDataOptions.empty(); }
    const DataRecord& GetFDataOption(size_t index) const { return GetChannels().fDataOptions.at(index); }
    const std::vector<std::string>& GetFDataOptionNames() const { return GetChannels().fDataOptionNames; }

    // The space's id, "N/A" without one.
    std::string GetSpaceId() const;
    std::optional<utils::SpaceDefinition> GetSpace() const { return space; }

protected:
    // Counts, channels, centre and space of the vertex cloud.
    void StoreNeededData(const zolt::Mesh& mesh);
    // From every tenth vertex only: meshes are large and the centre only aims the camera.
    void CalculateCenterOfMass(const zolt::Mesh& mesh);

private:
    // The per-point colour and float channels, kept apart: most parts of a large file have none.
    struct Channels {
        std::vector<std::vector<zolt::Color3f>> coloringOptions;
        std::vector<std::string> coloringOptionNames;
        std::vector<DataRecord> fDataOptions;
        std::vector<std::string> fDataOptionNames;
    };
    // The resource's channels, or empty ones.
    const Channels& GetChannels() const;

    std::uint32_t faceCount = 0;
    std::uint32_t pointCount = 0;
    std::unique_ptr<const zolt::MaterialModel> material;
    bool uvMappingAvailable = false;
    glm::vec3 centerOfMass{0.0f};
    glm::vec3 cameraPos{0.0f};
    std::optional<BoundingSphere> framingSphere;
    std::unique_ptr<Channels> channels;
    std::optional<utils::SpaceDefinition> space;
    std::shared_ptr<draw::MeshRenderer> renderer;
};

// Makes the resource and registers it (after a successful nevo::Initialize, with the context current).
NEVO_EXPORT std::shared_ptr<MeshResource> AddMesh(const std::string& name, const zolt::Mesh& mesh);

}  // namespace nevo::modules
