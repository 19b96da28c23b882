/*
 * Turns the text header at the front of a PLY file into a PlyHeader and answers questions about
 * the value types it names. ParsePlyHeader walks the lines once from the top, takes the first word
 * of each as its keyword, and lets each property join the element declared last before it. Type
 * names become PlyType values on the way, so code that goes on to the body can ask PlyTypeSize for
 * widths and ReadPlyCount for list lengths without looking at names again.
 */
#include "ZOLT/src/io/assimp/internal/PlyHeader.h"

#include <sstream>
#include <utility>

#include "ZOLT/src/io/internal/DecimalText.h"

namespace ai_utils {

namespace {

// The match is exact and case-sensitive. None stands for an unknown name and makes ParsePlyHeader
// refuse the property.
PlyType PlyTypeNamed(const std::string& name)
{
    if (name == "char" || name == "int8") return PlyType::Int8;
    if (name == "uchar" || name == "uint8") return PlyType::UInt8;
    if (name == "short" || name == "int16") return PlyType::Int16;
    if (name == "ushort" || name == "uint16") return PlyType::UInt16;
    if (name == "int" || name == "int32") return PlyType::Int32;
    if (name == "uint" || name == "uint32") return PlyType::UInt32;
    if (name == "float" || name == "float32") return PlyType::Float32;
    if (name == "double" || name == "float64") return PlyType::Float64;
    return PlyType::None;
}

}  // namespace

std::size_t PlyTypeSize(PlyType type)
{
    switch (type) {
    case PlyType::Int8:
    case PlyType::UInt8: return 1;
    case PlyType::Int16:
    case PlyType::UInt16: return 2;
    case PlyType::Int32:
    case PlyType::UInt32:
    case PlyType::Float32: return 4;
    case PlyType::Float64: return 8;
    // None has no width, so a caller must rule out 0 before dividing by the result.
    case PlyType::None: break;
    }
    return 0;
}

bool ReadPlyCount(const char* bytes, PlyType type, bool big_endian, std::uint64_t& count)
{
    // A signed value is negative when its top bit is set.
    switch (type) {
    case PlyType::Int8: count = LoadPlyValue<std::uint8_t>(bytes, big_endian); return count < 0x80u;
    case PlyType::UInt8: count = LoadPlyValue<std::uint8_t>(bytes, big_endian); return true;
    // Loaded unsigned and compared with the weight of the sign bit: the bytes FF FF give 65535,
    // not below 0x8000, so the result is false while count still holds 65535.
    case PlyType::Int16: count = LoadPlyValue<std::uint16_t>(bytes, big_endian); return count < 0x8000u;
    case PlyType::UInt16: count = LoadPlyValue<std::uint16_t>(bytes, big_endian); return true;
    case PlyType::Int32: count = LoadPlyValue<std::uint32_t>(bytes, big_endian); return count < 0x80000000u;
    case PlyType::UInt32:
    // The bits are not converted: 3.0 stored as a 4-byte float is 0x40400000 and gives a count of
    // 1077936128.
    case PlyType::Float32: count = LoadPlyValue<std::uint32_t>(bytes, big_endian); return true;
    case PlyType::Float64: count = LoadPlyValue<std::uint64_t>(bytes, big_endian); return true;
    case PlyType::None: break;
    }
    count = 0;
    return true;
}

// Appends to the lists in header without clearing them, so it expects a fresh PlyHeader. After a
// failure, header keeps what was read before the refusal.
std::string ParsePlyHeader(const char* data, std::size_t size, PlyHeader& header)
{
    std::size_t position = 0;
    bool magic_seen = false;
    bool format_seen = false;
    while (position < size) {
        // Lines end in "\n", "\r\n" or a lone "\r", as Assimp's reader splits them.
        const std::size_t line_start = position;
        std::size_t end = position;
        while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
        std::istringstream line(std::string(data + position, end - position));
        // Where the data stops without a line end, this lands one past size: with 100 bytes,
        // position becomes 101. That ends the loop, and it is why body_offset is clamped below.
        position = end + (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
        std::string keyword;
        line >> keyword;
        if (!magic_seen) {
            if (keyword != "ply") return "it does not start with \"ply\"";
            magic_seen = true;
            continue;
        }
        if (keyword == "comment" || keyword == "obj_info") {
            std::string text;
            // Skips the blanks after the keyword but keeps those inside the text; a bare "comment"
            // line adds an empty entry.
            std::getline(line >> std::ws, text);
            header.comments.push_back(std::move(text));
            continue;
        }
        if (keyword.empty()) continue;
        if (keyword == "end_header") {
            // The format line may stand anywhere between "ply" and here, even after the elements;
            // of several, the last one counts.
            if (!format_seen) return "its header names no format";
            header.body_offset = position > size ? size : position;
            return {};
        }
        if (keyword == "format") {
            std::string format;
            line >> format;
            if (format == "ascii") {
                header.format = PlyFormat::Ascii;
            } else if (format == "binary_little_endian") {
                header.format = PlyFormat::BinaryLittleEndian;
            } else if (format == "binary_big_endian") {
                header.format = PlyFormat::BinaryBigEndian;
            } else {
                return "its format \"" + format + "\" is unknown";
            }
            format_seen = true;
        } else if (keyword == "element") {
            PlyElement element;
            // Lets a writer cut the header just before this element, as Rewritten in
            // PlyPointFaces.cpp does.
            element.line_offset = line_start;
            std::string count;
            line >> element.name >> count;
            // At most 19 digits: whatever they say fits the count.
            if (count.size() > 19 || !zolt::io::ParseDecimal(count, element.count)) {
                return "element \"" + element.name + "\" has no valid count";
            }
            header.elements.push_back(std::move(element));
        } else if (keyword == "property") {
            if (header.elements.empty()) return "a property precedes every element";
            PlyProperty property;
            std::string type;
            line >> type;
            if (type == "list") {
                std::string count_type;
                std::string item_type;
                line >> count_type >> item_type >> property.name;
                property.is_list = true;
                property.count_type = PlyTypeNamed(count_type);
                property.type = PlyTypeNamed(item_type);
                // Both types must be known, since the width of a list in a binary body follows
                // from its length type and its item type together.
                if (property.count_type == PlyType::None || property.type == PlyType::None) {
                    return "a list property has an unknown type";
                }
            } else {
                line >> property.name;
                property.type = PlyTypeNamed(type);
                if (property.type == PlyType::None) return "property type \"" + type + "\" is unknown";
            }
            header.elements.back().properties.push_back(std::move(property));
        }
        // Other keywords are left to Assimp, which ignores what it does not know.
    }
    return "its header has no \"end_header\" line";
}

}  // namespace ai_utils
