/*
 * Rewrites a PLY file held in memory by replacing the end of its header, from the face element on,
 * and either trimming or keeping its body. Both entry points first have ReadAssimpHeader confirm
 * the expected shape, then let Rewritten assemble the result. Because the face element is the last
 * one, its data lies at the end of the body, so DropPointFaces can work backwards from there
 * without reading the vertices.
 */
#include "ZOLT/src/io/assimp/internal/PlyPointFaces.h"

#include <cstdint>
#include <string_view>

#include "ZOLT/src/io/assimp/internal/PlyHeader.h"

namespace ai_utils {

namespace {

constexpr std::string_view END_HEADER = "end_header\n";

// The header of a file as Assimp's writer makes it, whose last element is the face element of one list
// "vertex_index" of uchar lengths and int indices; false with the reason otherwise.
bool ReadAssimpHeader(const char* data, std::size_t size, PlyHeader& header, std::string& problem)
{
    problem = ParsePlyHeader(data, size, header);
    if (!problem.empty()) return false;
    const PlyElement* faces = header.elements.empty() ? nullptr : &header.elements.back();
    const PlyProperty* list = faces != nullptr && faces->properties.size() == 1 ? &faces->properties[0] : nullptr;
    // The null tests come first because the later ones dereference both pointers; list is null
    // unless the element has exactly one property.
    if (faces == nullptr || faces->name != "face" || list == nullptr || !list->is_list ||
        list->count_type != PlyType::UInt8 || list->type != PlyType::Int32 || list->name != "vertex_index") {
        problem = "the face element is not the header's last with one list of indices";
        return false;
    }
    return true;
}

// The file's header up to its face element, then `face_element`, the end of the header and `body`.
std::vector<char> Rewritten(const char* data, const PlyHeader& header, std::string_view face_element,
                            std::string_view body)
{
    // Everything from the face element's line to the end of the old header is left out, so
    // "end_header" has to be written again. The result is therefore never empty, which lets an
    // empty vector mean failure.
    const std::size_t head = header.elements.back().line_offset;
    std::vector<char> mended;
    mended.reserve(head + face_element.size() + END_HEADER.size() + body.size());
    mended.insert(mended.end(), data, data + head);
    mended.insert(mended.end(), face_element.begin(), face_element.end());
    mended.insert(mended.end(), END_HEADER.begin(), END_HEADER.end());
    mended.insert(mended.end(), body.begin(), body.end());
    return mended;
}

}  // namespace

std::vector<char> DropPointFaces(const char* data, std::size_t size, std::string& problem)
{
    PlyHeader header;
    if (!ReadAssimpHeader(data, size, header, problem)) return {};
    // The subtraction cannot wrap, because ParsePlyHeader keeps body_offset at or below size.
    const std::string_view body(data + header.body_offset, size - header.body_offset);
    const std::uint64_t faces = header.elements.back().count;
    // A face of one corner: its length and its one index.
    const std::size_t point_face_size = PlyTypeSize(PlyType::UInt8) + PlyTypeSize(PlyType::Int32);

    std::size_t kept = 0;
    if (header.format == PlyFormat::BinaryLittleEndian) {
        // Dividing avoids the overflow that multiplying a count of up to 19 digits could cause.
        // With 3 faces of 5 bytes and a 51-byte body, 51 / 5 = 10 passes, kept becomes 36, and the
        // length bytes at 36, 41 and 46 are checked.
        if (faces > body.size() / point_face_size) {
            problem = "the body is shorter than its faces";
            return {};
        }
        kept = body.size() - static_cast<std::size_t>(faces) * point_face_size;
        for (std::size_t at = kept; at < body.size(); at += point_face_size) {
            if (body[at] != 1) {
                problem = "a face has more than one corner";
                return {};
            }
        }
    } else if (header.format == PlyFormat::Ascii) {
        // The last lines, one per face, each "1 index".
        kept = body.size();
        for (std::uint64_t i = 0; i < faces; ++i) {
            if (kept == 0 || body[kept - 1] != '\n') {
                problem = "the body is shorter than its faces";
                return {};
            }
            // Searching from kept - 2 skips the line's own newline. In "0 0 0\n1 0\n", kept is 10,
            // the newline at 5 is found, and the face line starts at 6. Each pass lowers kept, so
            // an excessive count ends at the test above.
            const std::size_t previous = kept >= 2 ? body.rfind('\n', kept - 2) : std::string_view::npos;
            const std::size_t start = previous == std::string_view::npos ? 0 : previous + 1;
            if (body.substr(start, kept - start).substr(0, 2) != "1 ") {
                problem = "a face has more than one corner";
                return {};
            }
            kept = start;
        }
    } else {
        problem = "the format is neither text nor little-endian binary";
        return {};
    }
    return Rewritten(data, header, {}, body.substr(0, kept));
}

std::vector<char> NameFaceIndices(const char* data, std::size_t size, std::string& problem)
{
    PlyHeader header;
    if (!ReadAssimpHeader(data, size, header, problem)) return {};
    // Spelling out uchar and int fits the untouched body, since ReadAssimpHeader accepted only
    // those two types; only the list's name changes.
    const std::string face_element = "element face " + std::to_string(header.elements.back().count) +
                                     "\nproperty list uchar int vertex_indices\n";
    return Rewritten(data, header, face_element, std::string_view(data + header.body_offset, size - header.body_offset));
}

}  // namespace ai_utils
