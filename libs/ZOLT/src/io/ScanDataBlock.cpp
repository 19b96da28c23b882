/*
 * Writes and reads the body of a scan block: point-cloud index, sizes, capture time, basis
 * definition, the camera record and then one pixel per point. Export and Import walk these fields
 * in the same order, so a layout change has to be made in both, with a version test in Import for
 * older blocks. Import checks the declared sizes before it changes the target, fills in the
 * camera, and hands the rest of the stream to ImportPointCoordinates.
 */
#include "ZOLT/src/io/ScanDataBlock.h"

#include <limits>
#include <vector>

#include "Utils/BinaryStream.h"
#include "Utils/Log.h"
#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/Scan.h"
#include "ZOLT/src/io/DataBlockManager.h"
#include "ZOLT/src/io/internal/BlockBodyReader.h"
#include "ZOLT/src/io/internal/BlockTypeNames.h"

namespace zolt::io {
namespace {

constexpr const char* kImportCaller = "zolt::io::ScanDataBlock::Import";
constexpr const char* kTruncated = "Corrupted data. Scan block is truncated.";
// Stands for a scan without capture time.
constexpr double kNoTimestamp = std::numeric_limits<double>::lowest();

// The 84-byte camera record: basis columns, position, intrinsics, then five distortion floats whose
// order depends on the block version.
struct CameraRecord {
    float basis[9];
    float position[3];
    float intrinsics[4];
    float distortion[5];
};
// The 21 floats of 4 bytes make 84. Padding would shift the fields, since the struct is written
// and read as raw bytes.
static_assert(sizeof(CameraRecord) == 84, "the camera record is 84 bytes");

internal::BlockBodyReader Reader(std::istream& stream) { return {stream, kImportCaller, kTruncated}; }

}  // namespace

std::string ScanDataBlock::GetType() const { return internal::SCAN_BLOCK; }

bool ScanDataBlock::Export(std::ostream& stream) {
    const glm::uvec2 resolution = source_->GetResolution();
    utils::WriteBinary(point_cloud_index_, stream);
    utils::WriteBinary(source_->GetSize(), stream);
    utils::WriteBinary(resolution.x, stream);
    utils::WriteBinary(resolution.y, stream);
    // A scan without a capture time still writes the field, so the offsets of what follows do not
    // depend on it.
    utils::WriteBinary(source_->GetTimestamp().value_or(kNoTimestamp), stream);
    const utils::BasisDefinition definition = source_->GetCameraBasisDefinition();
    definition.SaveToStream(stream);

    CameraRecord record{};
    // The basis is asked for in the definition just written, so Import can hand the two to
    // SetCameraBasis as a matching pair.
    const glm::mat3 basis = source_->GetCameraBasis(definition);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) record.basis[column * 3 + row] = basis[column][row];
    }
    const glm::vec3& position = source_->GetCameraPosition();
    for (int i = 0; i < 3; ++i) record.position[i] = position[i];
    const ScanCameraParams& params = source_->GetCameraParams();
    const float intrinsics[4] = {params.fx, params.fy, params.cx, params.cy};
    const float distortion[5] = {params.k1, params.k2, params.k3, params.p1, params.p2};
    std::copy(std::begin(intrinsics), std::end(intrinsics), record.intrinsics);
    std::copy(std::begin(distortion), std::end(distortion), record.distortion);
    stream.write(reinterpret_cast<const char*>(&record), sizeof(record));

    const auto& coords = source_->GetCoords();
    if (!coords.empty()) {
        stream.write(reinterpret_cast<const char*>(coords.data()),
                     static_cast<std::streamsize>(coords.size() * sizeof(glm::uvec2)));
    }
    return true;
}

bool ScanDataBlock::Import(std::istream& stream, std::uint8_t version) {
    internal::BlockBodyReader reader = Reader(stream);
    if (target_ == nullptr) return reader.Refuse("Scan data block has no target to import into.");
    std::uint32_t count = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    utils::ReadBinary(point_cloud_index_, stream);
    utils::ReadBinary(count, stream);
    utils::ReadBinary(width, stream);
    utils::ReadBinary(height, stream);
    if (!reader.Intact()) return false;
    // Widened to 64 bits before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass the
    // limit, while here it gives 4294967296 and is refused.
    const std::uint64_t cells = std::uint64_t{width} * height;
    if (cells > MAX_GRID_CELLS) {
        return reader.Refuse("Corrupted data. Scan grid of " + std::to_string(width) + " x " +
                             std::to_string(height) + " cells exceeds the largest supported grid.");
    }
    // A 4 x 3 grid admits at most 12 points. The second test asks whether the stream can supply 8
    // bytes per pixel, so a damaged count is refused before room is reserved for it.
    if (count > cells || !reader.Holds(count, sizeof(glm::uvec2))) {
        return reader.Refuse("Corrupted data. Scan block lists " + std::to_string(count) +
                             " points, more than its grid or the file holds.");
    }
    target_->Reserve(count);
    target_->SetResolution(glm::uvec2(width, height));

    if (version >= 3) {
        double timestamp = 0.0;
        utils::ReadBinary(timestamp, stream);
        // The sentinel leaves the target's timestamp unset, as do blocks before version 3, which
        // have no such field.
        if (timestamp != kNoTimestamp) target_->SetTimestamp(timestamp);
    }
    // Blocks before version 2 carry no definition, so their basis is taken to be in
    // ZOLT_CAMERA_SPACE.
    utils::BasisDefinition definition = utils::ZOLT_CAMERA_SPACE;
    if (version >= 2 && !definition.LoadFromStream(stream)) return false;
    CameraRecord record{};
    if (!reader.Read(&record, sizeof(record))) return false;

    glm::mat3 basis(1.0f);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) basis[column][row] = record.basis[column * 3 + row];
    }
    target_->SetCameraBasis(basis, definition);
    target_->SetCameraPosition(glm::vec3(record.position[0], record.position[1], record.position[2]));
    ScanCameraParams params;
    params.fx = record.intrinsics[0];
    params.fy = record.intrinsics[1];
    params.cx = record.intrinsics[2];
    params.cy = record.intrinsics[3];
    params.k1 = record.distortion[0];
    params.k2 = record.distortion[1];
    if (version == 0) {  // stored as k1, k2, p1, p2, k3
        params.p1 = record.distortion[2];
        params.p2 = record.distortion[3];
        params.k3 = record.distortion[4];
    } else {
        params.k3 = record.distortion[2];
        params.p1 = record.distortion[3];
        params.p2 = record.distortion[4];
    }
    target_->SetCameraParams(params);
    return ImportPointCoordinates(stream, count);
}

// Reads the pixels in one go and adds them in stored order. The vector is allocated before the
// read, so count must already have been checked against the stream, as Import does. A pixel that
// AddPointAt rejects ends the import with false, and the points added before it stay in the
// target.
bool ScanDataBlock::ImportPointCoordinates(std::istream& stream, std::uint64_t count) {
    std::vector<glm::uvec2> pixels(count);
    if (!Reader(stream).Read(pixels.data(), count * sizeof(glm::uvec2))) return false;
    for (const auto& pixel : pixels) {
        if (target_->AddPointAt(pixel) == Scan::INVALID_INDEX) {
            ulog::Fail("Corrupted data. Point coordinates contain invalid values.",
                       "zolt::io::ScanDataBlock::ImportPointCoordinates");
            return false;
        }
    }
    return true;
}

}  // namespace zolt::io
