/*
 * Stores a triangulation as a 32-bit index count followed by that many 32-bit vertex indices.
 * Import tests the count before it sizes the target, then reads the indices straight into the
 * target's own array. The stream is checked again after that read, so a short read also ends in
 * false.
 */
#include "ZOLT/src/io/TriangulationDataBlock.h"

#include "Utils/BinaryStream.h"
#include "Utils/Log.h"
#include "ZOLT/src/Mesh.h"
#include "ZOLT/src/io/DataBlockManager.h"
#include "ZOLT/src/io/internal/StreamBounds.h"
#include "ZOLT/src/io/internal/BlockTypeNames.h"

namespace zolt::io {

std::string TriangulationDataBlock::GetType() const { return internal::TRIANGULATION_BLOCK; }

bool TriangulationDataBlock::Export(std::ostream& stream) {
    const std::uint32_t count = source_->GetIndexCount();
    utils::WriteBinary(count, stream);
    if (count > 0) {
        stream.write(reinterpret_cast<const char*>(source_->GetIndices()),
                     static_cast<std::streamsize>(std::uint64_t{count} * sizeof(std::uint32_t)));
    }
    return true;
}

bool TriangulationDataBlock::Import(std::istream& stream, std::uint8_t version) {
    constexpr const char* kCaller = "zolt::io::TriangulationDataBlock::Import";
    // Only version 0 passes. This refusal logs nothing, unlike the ones below.
    if (!IsVersionSupported(version) || target_ == nullptr) return false;
    std::uint32_t count = 0;
    utils::ReadBinary(count, stream);
    if (!stream) {
        ulog::Fail("Corrupted data. Triangulation block is truncated.", kCaller);
        return false;
    }
    // Faces are whole triangles: a count that is not a multiple of 3 cannot come from a triangulation.
    if (count % 3 != 0) {
        ulog::Fail("Corrupted data. Triangulation holds " + std::to_string(count) +
                       " indices, which is not a multiple of 3.",
                   kCaller);
        return false;
    }
    // A count of 6 needs 24 bytes. The test has to come before SetIndexCount, so that a damaged
    // count cannot size the target for data that is not there.
    if (!internal::Fits(count, sizeof(std::uint32_t), internal::RemainingBytes(stream))) {
        ulog::Fail("Corrupted data. Triangulation lists more indices than the file holds.", kCaller);
        return false;
    }
    target_->SetIndexCount(count);
    // A count of 0 is valid and leaves the target with no indices.
    if (count > 0) {
        stream.read(reinterpret_cast<char*>(target_->GetIndices()),
                    static_cast<std::streamsize>(std::uint64_t{count} * sizeof(std::uint32_t)));
    }
    if (!stream) {
        ulog::Fail("Corrupted data. Triangulation block is truncated.", kCaller);
        return false;
    }
    return true;
}

}  // namespace zolt::io
