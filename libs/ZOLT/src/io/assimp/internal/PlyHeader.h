#pragma once
// The header of a PLY file: its format, elements and their properties with names and value types. Used
// by the input checks and the binary PLY reader of the Assimp import bridge (zolt::AssimpImporter).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace ai_utils {

// The scalar value types of PLY, each under all the names the format gives it.
enum class PlyType { None, Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

// Bytes of a value of the type, 0 for None.
std::size_t PlyTypeSize(PlyType type);

// A value of the type from binary PLY bytes (aligned or not) in the file's byte order.
template <typename Value>
Value LoadPlyValue(const char* bytes, bool big_endian)
{
    char raw[sizeof(Value)];
    std::memcpy(raw, bytes, sizeof raw);
    if (big_endian != (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__)) std::reverse(raw, raw + sizeof raw);
    Value value;
    std::memcpy(&value, raw, sizeof raw);
    return value;
}

// Reads a list length or vertex index of the type from binary PLY bytes in the file's byte order; false
// for a negative value of a signed type. A float type's bytes read as an unsigned integer of their size.
bool ReadPlyCount(const char* bytes, PlyType type, bool big_endian, std::uint64_t& count);

struct PlyProperty {
    std::string name;
    // The value type; for a list, the type of its items.
    PlyType type = PlyType::None;
    bool is_list = false;
    // The type of a list's length.
    PlyType count_type = PlyType::None;
};

struct PlyElement {
    std::string name;
    // First byte of its "element" line in the file.
    std::size_t line_offset = 0;
    std::uint64_t count = 0;
    std::vector<PlyProperty> properties;
};

enum class PlyFormat { Ascii, BinaryLittleEndian, BinaryBigEndian };

struct PlyHeader {
    PlyFormat format = PlyFormat::Ascii;
    std::vector<PlyElement> elements;
    // "comment" and "obj_info" lines, without the keyword.
    std::vector<std::string> comments;
    // First byte after the "end_header" line.
    std::size_t body_offset = 0;
};

// Reads the header lines up to "end_header" into `header`; the reason it cannot, or empty.
std::string ParsePlyHeader(const char* data, std::size_t size, PlyHeader& header);

}  // namespace ai_utils
