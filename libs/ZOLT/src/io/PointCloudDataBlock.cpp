/*
 * Stores a point cloud as a point count, a list of property headers, the property arrays in the
 * same order and an optional space definition. Import checks the whole header list against the
 * bytes left in the stream before it resizes the target, then fills one array after another. The
 * same path serves a plain cloud, which is resized to fit, and the points of a scan, whose size
 * must already match. A refusal during the header checks leaves the target unchanged, while a
 * later one can leave it partly filled.
 */
#include "ZOLT/src/io/PointCloudDataBlock.h"

#include <algorithm>
#include <vector>

#include "Utils/BinaryStream.h"
#include "Utils/Log.h"
#include "Utils/SpaceDefinition.h"
#include "ZOLT/src/io/DataBlockManager.h"
#include "ZOLT/src/io/internal/BlockBodyReader.h"
#include "ZOLT/src/io/internal/PropertyWidths.h"
#include "ZOLT/src/io/internal/StreamBounds.h"
#include "ZOLT/src/io/internal/BlockTypeNames.h"

namespace zolt::io {
namespace {

constexpr const char* kImportCaller = "zolt::io::PointCloudDataBlock::ImportInternal";
constexpr const char* kTruncated = "Corrupted data. Point cloud block is truncated.";
// Smallest stored property header: an empty key, the data type and the element size.
constexpr std::uint64_t kMinHeaderBytes = 4 + 4 + 8;
// Type numbers up to this one are cast to DataType unchecked, so a type added after Vec4 needs
// this bound raised.
constexpr std::uint32_t kHighestDataType = static_cast<std::uint32_t>(DataType::Vec4);

internal::BlockBodyReader Reader(std::istream& stream) { return {stream, kImportCaller, kTruncated}; }

std::string SpaceText(const utils::SpaceDefinition& space) {
    nlohmann::json node;
    space.AddToJsonNode(node);
    // An id read from a file need not be valid UTF-8: replace such bytes rather than throw.
    return node.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string PointCloudDataBlock::GetType() const { return internal::POINTCLOUD_BLOCK; }

bool PointCloudDataBlock::Export(std::ostream& stream) {
    const std::uint32_t count = source_->GetSize();
    // One list drives both loops below, which keeps the arrays in header order; the file stores no
    // offsets, so Import depends on that order.
    std::vector<PropertyHeader> headers;
    for (const auto& property : source_->GetProperties()) {
        headers.push_back({property.key, property.data_type, property.element_size});
    }
    utils::WriteBinary(count, stream);
    utils::WriteBinary(static_cast<std::uint64_t>(headers.size()), stream);
    for (const auto& header : headers) {
        utils::WriteString(header.key, stream);
        utils::WriteBinary(static_cast<std::uint32_t>(header.data_type), stream);
        utils::WriteBinary(header.element_size, stream);
    }
    for (const auto& header : headers) ExportProperty(stream, header);
    // This byte is written even without a space, because Import reads it for versions other than
    // 0.
    utils::WriteByte(source_->HasSpace() ? 1 : 0, stream);
    if (source_->HasSpace()) source_->GetSpace()->SaveToStream(stream);
    return true;
}

void PointCloudDataBlock::ExportProperty(std::ostream& stream, const PropertyHeader& header) {
    // A cloud of 1000 points with 12 bytes each writes 12000 bytes; an empty cloud writes none,
    // and its data pointer is not asked for.
    const auto bytes = static_cast<std::streamsize>(source_->GetSize() * header.element_size);
    if (bytes > 0) stream.write(static_cast<const char*>(source_->GetVoidData(header.key)), bytes);
}

bool PointCloudDataBlock::Import(std::istream& stream, std::uint8_t version) {
    if (!IsVersionSupported(version)) return false;
    return ImportInternal(stream, false, version);
}

// The target must already hold as many points as the block, because this path does not resize it.
bool PointCloudDataBlock::ImportIntoScan(std::istream& stream, std::uint8_t version) {
    return ImportInternal(stream, true, version);
}

bool PointCloudDataBlock::ImportInternal(std::istream& stream, bool into_scan, std::uint8_t version) {
    internal::BlockBodyReader reader = Reader(stream);
    if (target_ == nullptr) return reader.Refuse("Point cloud data block has no target to import into.");
    std::uint32_t count = 0;
    std::uint64_t property_count = 0;
    utils::ReadBinary(count, stream);
    utils::ReadBinary(property_count, stream);
    if (!reader.Intact()) return false;
    // A header takes at least 16 bytes, so 100 remaining bytes can hold 6 and a count of 7 is
    // refused. This bounds the loop below before a corrupt count can drive it.
    if (!reader.Holds(property_count, kMinHeaderBytes)) {
        return reader.Refuse("Corrupted data. Point cloud block lists more properties than the file holds.");
    }

    // Every header is checked, and the arrays' total size against the bytes left, before the target grows.
    std::vector<PropertyHeader> headers;
    // Sum of the arrays accepted so far; they all lie behind the last header, so they have to fit
    // together and not just singly.
    std::uint64_t array_bytes = 0;
    for (std::uint64_t i = 0; i < property_count; ++i) {
        PropertyHeader header;
        std::uint32_t type = 0;
        utils::ReadString(header.key, stream);
        utils::ReadBinary(type, stream);
        utils::ReadBinary(header.element_size, stream);
        if (!reader.Intact()) return false;
        if (type > kHighestDataType) {
            return reader.Refuse("Corrupted data. Property '" + header.key + "' has unknown data type " +
                                 std::to_string(type) + ".");
        }
        header.data_type = static_cast<DataType>(type);
        const std::uint64_t type_size = GetDataTypeSize(header.data_type);
        // A type size of 0 means the type fixes no width, and then any stored size except 0
        // passes.
        if (header.element_size == 0 || (type_size != 0 && header.element_size != type_size)) {
            return reader.Refuse("Corrupted data. Property '" + header.key + "' has element size " +
                                 std::to_string(header.element_size) + " that does not match its data type.");
        }
        // A result of 0 means the key has no prescribed width. For other keys the width must match
        // even when the data type agrees with its own size.
        const std::uint64_t required = internal::RequiredElementSize(header.key);
        if (required != 0 && header.element_size != required) {
            return reader.Refuse("Corrupted data. Property '" + header.key + "' must hold " + std::to_string(required) +
                                 " bytes per point.");
        }
        const std::uint64_t remaining = internal::RemainingBytes(stream);
        // Fits goes first so that the subtraction cannot wrap below zero. With 84 bytes left, 50
        // already claimed and 10 points of 4 bytes, 50 is not above 84 - 40 and the array passes;
        // with 45 claimed bytes more it would not. The bytes left still include later headers, but
        // each further header repeats the test with the new sum.
        if (!internal::Fits(count, header.element_size, remaining) ||
            array_bytes > remaining - std::uint64_t{count} * header.element_size) {
            return reader.Refuse("Corrupted data. Point cloud arrays are larger than the file.");
        }
        array_bytes += std::uint64_t{count} * header.element_size;
        headers.push_back(std::move(header));
    }
    // Every point needs stored positions: without them the count is backed by no bytes of the file.
    const bool has_positions = std::any_of(headers.begin(), headers.end(),
                                           [](const PropertyHeader& header) { return header.key == PointCloud::POSITIONS; });
    if (count > 0 && !has_positions) {
        return reader.Refuse("Corrupted data. Point cloud block holds " + std::to_string(count) +
                             " points but no positions.");
    }
    if (into_scan && count != target_->GetSize()) {
        return reader.Refuse("Corrupted data. Point cloud block holds " + std::to_string(count) +
                             " points but its scan holds " + std::to_string(target_->GetSize()) + ".");
    }

    // Resizing comes before the properties are added, since ImportProperty reads as many elements
    // as the target has points. A scan keeps its size, which was compared just above.
    if (!into_scan && !target_->Resize(count)) return reader.Refuse("Point cloud could not be resized.");
    for (const auto& header : headers) {
        if (!ImportProperty(stream, header)) return false;
    }
    // Version 0 blocks are read as having no space part, so their target keeps whatever space it
    // had.
    if (version != 0) ImportSpace(stream);
    // ImportSpace returns nothing, so a stream that ended inside the space part is caught here.
    if (!reader.Intact()) return false;
    if (!target_->HasSpace()) {
        ulog::Warn("Imported point cloud has no space defined. It is recommended to assign space immediately after "
                   "import, or re-export the zolt file. Point clouds without space may behave unpredictably in "
                   "some processing algorithms.",
                   kImportCaller);
    }
    return true;
}

bool PointCloudDataBlock::ImportProperty(std::istream& stream, const PropertyHeader& header) {
    // Positions are expected to exist in the target already; other keys are added first so that
    // there is a buffer to read into.
    if (header.key != PointCloud::POSITIONS) {
        if (header.data_type != DataType::Raw) {
            target_->AddProperty(header.key, header.data_type);
        } else {
            // Raw data has no width of its own, so the stored element size is passed instead of
            // the type.
            target_->AddProperty(header.key, header.element_size);
        }
    }
    // A key listed twice with different layouts keeps the first; reading would overrun its buffer.
    internal::BlockBodyReader reader = Reader(stream);
    const auto property = target_->GetProperty(header.key);
    if (!property || property->element_size != header.element_size) {
        return reader.Refuse("Corrupted data. Property '" + header.key + "' is stored twice with different layouts.");
    }
    // The count is widened to 64 bits before multiplying, and Read reports a stream that ends
    // early.
    return reader.Read(target_->GetVoidData(header.key), std::uint64_t{target_->GetSize()} * header.element_size);
}

void PointCloudDataBlock::ImportSpace(std::istream& stream) {
    // A zero byte means no space was stored, and the target is left as it is.
    if (utils::ReadByte(stream) == 0) return;
    utils::SpaceDefinition space;
    if (!space.LoadFromStream(stream)) {
        ulog::Warn("Stored space definition could not be read; the point cloud keeps its former space.",
                   "zolt::io::PointCloudDataBlock::ImportSpace");
        return;
    }
    target_->SetSpace(space);
    // Only a known id with a differing definition leads to the warning; the imported space has
    // already been set and stays in use.
    const auto standard = utils::STANDARD_SPACES.find(space.id);
    if (standard != utils::STANDARD_SPACES.end() && !(space == standard->second)) {
        ulog::Warn("Imported space id is equivalent to one of the standard spaces, however it is not the same space "
                   "definition. Imported space: " +
                       SpaceText(space) + ". Standard space: " + SpaceText(standard->second),
                   "zolt::io::PointCloudDataBlock::ImportSpace");
    }
}

}  // namespace zolt::io
