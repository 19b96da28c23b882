#include "ZOLT/src/io/assimp/internal/PlyPointFaces.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace ai_utils {

namespace {

constexpr std::string_view END_HEADER = "end_header\n";
constexpr std::string_view FACE_ELEMENT = "element face ";
constexpr std::string_view FACE_PROPERTY = "property list uchar int vertex_index\n";
// A binary face of one corner: the count byte and a 4-byte index.
constexpr std::size_t BINARY_POINT_FACE_SIZE = 1 + sizeof(std::int32_t);

// The decimal count of a line's rest up to its '\n', or false.
bool ReadCount(std::string_view text, std::size_t& count)
{
    if (text.empty() || text.back() != '\n' || text.size() == 1) return false;
    count = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9' || count > (SIZE_MAX - 9) / 10) return false;
        count = count * 10 + static_cast<std::size_t>(c - '0');
    }
    return true;
}

}  // namespace

std::vector<char> DropPointFaces(const char* data, std::size_t size, std::string& problem)
{
    const std::string_view file(data, size);
    const std::size_t header_end = file.find(END_HEADER);
    if (header_end == std::string_view::npos || (header_end > 0 && file[header_end - 1] != '\n')) {
        problem = "the header has no end";
        return {};
    }
    const std::string_view header = file.substr(0, header_end);
    const std::string_view body = file.substr(header_end + END_HEADER.size());

    // The face element is the header's last: its line and its one property right before end_header.
    const std::size_t property_at = header.size() - std::min(header.size(), FACE_PROPERTY.size());
    const std::size_t element_at = header.rfind("\n" + std::string(FACE_ELEMENT), property_at);
    std::size_t faces = 0;
    if (header.substr(property_at) != FACE_PROPERTY || element_at == std::string_view::npos ||
        !ReadCount(header.substr(element_at + 1 + FACE_ELEMENT.size(),
                                 property_at - (element_at + 1 + FACE_ELEMENT.size())),
                   faces)) {
        problem = "the face element is not the header's last with one list of indices";
        return {};
    }

    std::size_t kept = 0;
    if (header.find("\nformat binary_little_endian ") != std::string_view::npos) {
        if (faces > body.size() / BINARY_POINT_FACE_SIZE) {
            problem = "the body is shorter than its faces";
            return {};
        }
        kept = body.size() - faces * BINARY_POINT_FACE_SIZE;
        for (std::size_t at = kept; at < body.size(); at += BINARY_POINT_FACE_SIZE) {
            if (body[at] != 1) {
                problem = "a face has more than one corner";
                return {};
            }
        }
    } else if (header.find("\nformat ascii ") != std::string_view::npos) {
        // The last lines, one per face, each "1 index".
        kept = body.size();
        for (std::size_t i = 0; i < faces; ++i) {
            if (kept == 0 || body[kept - 1] != '\n') {
                problem = "the body is shorter than its faces";
                return {};
            }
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

    std::vector<char> mended;
    mended.reserve(element_at + 1 + END_HEADER.size() + kept);
    mended.insert(mended.end(), data, data + element_at + 1);
    mended.insert(mended.end(), END_HEADER.begin(), END_HEADER.end());
    mended.insert(mended.end(), body.data(), body.data() + kept);
    return mended;
}

}  // namespace ai_utils
