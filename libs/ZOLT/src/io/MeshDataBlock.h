#pragma once
// The block that binds a mesh's parts: flags saying which parts exist and the per-type indices of the
// point-cloud (or scan) block and the triangulation block that hold them.

#include <cstdint>

#include "Utils/EnumFlags.h"
#include "ZOLT/src/io/DataBlock.h"
#include "zolt_export.h"

namespace zolt {
struct Mesh;
}

namespace zolt::io {

class ZOLT_EXPORT MeshDataBlock : public DataBlock {
public:
    static constexpr std::uint8_t VERSION = 0;
    static constexpr std::uint64_t NO_INDEX = ~std::uint64_t{0};

    enum class Flag : std::uint8_t { HAS_POINTS = 0, POINTS_ARE_SCAN = 1, HAS_FACES = 2, HAS_MATERIAL = 3 };

    explicit MeshDataBlock(std::uint64_t index) : DataBlock(index) {}

    std::string GetType() const override;
    std::uint8_t GetVersion() const override { return VERSION; }
    bool IsVersionSupported(std::uint8_t version) const override { return version <= VERSION; }
    // Gives the target new, empty parts as the flags say; filling them is the reader's work.
    bool Import(std::istream& stream, std::uint8_t version) override;
    bool Export(std::ostream& stream) override;

    // Makes the mesh the source and adds the flags of the parts it has (materials are not stored).
    void SetMesh(const Mesh& mesh);
    void SetTarget(Mesh* target) { target_ = target; }

    bool HasPoints() const { return flags_.Test(Flag::HAS_POINTS); }
    bool ArePointsScan() const { return flags_.Test(Flag::POINTS_ARE_SCAN); }
    bool HasFaces() const { return flags_.Test(Flag::HAS_FACES); }
    bool HasMaterial() const { return flags_.Test(Flag::HAS_MATERIAL); }

    std::uint64_t GetPointsIndex() const { return points_index_; }
    void SetPointsIndex(std::uint64_t index) { points_index_ = index; }
    std::uint64_t GetTriangulationIndex() const { return triangulation_index_; }
    void SetTriangulationIndex(std::uint64_t index) { triangulation_index_ = index; }
    std::uint64_t GetMaterialIndex() const { return material_index_; }
    void SetMaterialIndex(std::uint64_t index) { material_index_ = index; }

private:
    Mesh* target_ = nullptr;
    utils::EnumFlags<Flag> flags_;
    std::uint64_t points_index_ = NO_INDEX;
    std::uint64_t triangulation_index_ = NO_INDEX;
    std::uint64_t material_index_ = NO_INDEX;
    const Mesh* source_ = nullptr;
};

class ZOLT_EXPORT MeshDataBlockFactory : public DataBlockFactoryOf<MeshDataBlock> {};

}  // namespace zolt::io
