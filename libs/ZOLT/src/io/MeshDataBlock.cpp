/*
 * Writes and reads the small record that ties a mesh to the blocks holding its parts. For export,
 * SetMesh and the index setters come before Export; for import, SetTarget comes before Import,
 * which leaves empty parts and the indices for the reader to follow.
 */
#include "ZOLT/src/io/MeshDataBlock.h"

#include "Utils/BinaryStream.h"
#include "Utils/Log.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/io/DataBlockManager.h"
#include "ZOLT/src/io/internal/BlockTypeNames.h"

namespace zolt::io {

std::string MeshDataBlock::GetType() const { return internal::MESH_BLOCK; }

void MeshDataBlock::SetMesh(const Mesh& mesh) {
    source_ = &mesh;
    if (mesh.HasPoints()) flags_.Set(Flag::HAS_POINTS);
    // The cast gives null for a mesh without points, so this flag is set only along with
    // HAS_POINTS.
    if (dynamic_cast<const Scan*>(mesh.points.get()) != nullptr) flags_.Set(Flag::POINTS_ARE_SCAN);
    if (mesh.HasFaces()) flags_.Set(Flag::HAS_FACES);
}

bool MeshDataBlock::Export(std::ostream& stream) {
    utils::WriteByte(flags_.GetRaw(), stream);
    // Only flagged indices are stored, so Import must test the same flags in the same order.
    if (HasPoints()) utils::WriteBinary(points_index_, stream);
    if (HasFaces()) utils::WriteBinary(triangulation_index_, stream);
    if (HasMaterial()) utils::WriteBinary(material_index_, stream);
    return true;
}

bool MeshDataBlock::Import(std::istream& stream, std::uint8_t version) {
    if (!IsVersionSupported(version) || target_ == nullptr) return false;
    flags_ = utils::EnumFlags<Flag>(utils::ReadByte(stream));
    target_->points.reset();
    if (HasPoints()) {
        utils::ReadBinary(points_index_, stream);
        target_->points = ArePointsScan() ? std::make_shared<Scan>() : std::make_shared<PointCloud>();
    }
    target_->triangulation.reset();
    if (HasFaces()) {
        utils::ReadBinary(triangulation_index_, stream);
        target_->triangulation = std::make_shared<Triangulation>();
    }
    target_->material.reset();
    if (HasMaterial()) {
        utils::ReadBinary(material_index_, stream);
        target_->material = std::make_shared<MaterialModel>();
    }
    // One check after the last read covers them all, because a failed stream stays failed; the
    // target may already hold new empty parts by then.
    if (!stream) {
        ulog::Fail("Corrupted data. Mesh block is truncated.", "zolt::io::MeshDataBlock::Import");
        return false;
    }
    return true;
}

}  // namespace zolt::io
