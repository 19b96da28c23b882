#pragma once
// The file types the library knows, which of them carry which kind of data, and the path helpers the
// readers and writers use to pick a format and prepare a target directory.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Utils/Log.h"

namespace file_types {

enum class Type : std::uint8_t { DVSC, ZOLT, PLY, OBJ, DAE, STL, FBX, BVH, JPG, PNG, GIF, BMP, EXR };

// The extension of each type, indexed by its value: a constant table, one for the whole program and
// made before anything runs, so that a child forked while another thread looked a type up finds it whole.
constexpr const char* EXTENSION_NAMES[] = {"dvsc", "zolt", "ply", "obj", "dae", "stl", "fbx",
                                           "bvh",  "jpg",  "png", "gif", "bmp", "exr"};
constexpr std::size_t TYPE_COUNT = sizeof EXTENSION_NAMES / sizeof EXTENSION_NAMES[0];

// The order of each list is the order in which HasAnyType tries its members. Each list is one object for
// the whole library (inline), whichever file includes this header.
inline const std::vector<Type> ZOLT_TYPES = {Type::ZOLT};
inline const std::vector<Type> SCAN_EXPORT_TYPES = {Type::ZOLT, Type::PLY, Type::EXR};
inline const std::vector<Type> POINT_CLOUD_EXPORT_TYPES = {Type::ZOLT, Type::OBJ, Type::FBX, Type::PLY};
inline const std::vector<Type> MESH_EXPORT_TYPES = {Type::ZOLT, Type::DAE, Type::OBJ, Type::FBX, Type::PLY, Type::STL};
inline const std::vector<Type> ASSIMP_IMPORT_TYPES = {Type::BVH, Type::DAE, Type::OBJ, Type::FBX, Type::PLY, Type::STL};
inline const std::vector<Type> ALL_TYPES = {Type::DVSC, Type::ZOLT, Type::PLY, Type::OBJ, Type::DAE,
                                            Type::STL,  Type::FBX,  Type::BVH, Type::JPG, Type::PNG,
                                            Type::GIF,  Type::BMP,  Type::EXR};

// Without the dot; empty for a value outside the table.
inline std::string GetExtension(Type type) {
    const auto index = static_cast<std::size_t>(type);
    return index < TYPE_COUNT ? std::string(EXTENSION_NAMES[index]) : std::string();
}

// Byte-wise and case-sensitive; an empty suffix ends every text.
inline bool EndsWith(const std::string& text, const std::string& suffix) {
    const auto position = text.rfind(suffix);
    return position != std::string::npos && position + suffix.size() == text.size();
}

inline std::string ToLower(const std::string& text) {
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Whether the path ends in the type's extension, letter case ignored as everywhere a type is told from a
// name (BOX.ZOLT is a block file as box.zolt is); no dot is required. Chooses writers and the block-file
// reader.
inline bool HasType(const std::string& path, Type type) { return EndsWith(ToLower(path), GetExtension(type)); }

inline bool HasAnyType(const std::string& path, const std::vector<Type>& types) {
    return std::any_of(types.begin(), types.end(), [&](Type type) { return HasType(path, type); });
}

// Case-insensitive lookup of the text after the last '.' (the whole path when there is none).
inline std::optional<Type> GetTypeFromPath(const std::string& path) {
    const auto dot = path.rfind('.');
    const std::string extension = ToLower(path.substr(dot == std::string::npos ? 0 : dot + 1));
    for (std::size_t index = 0; index < TYPE_COUNT; ++index) {
        if (extension == EXTENSION_NAMES[index]) return static_cast<Type>(index);
    }
    return std::nullopt;
}

inline bool IsOfType(const std::string& path, Type type) {
    const auto found = GetTypeFromPath(path);
    return found.has_value() && *found == type;
}

// The text before the last '/' or '\'; empty when there is neither.
inline std::string GetParentDirectory(const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

// True for the empty path, which stands for the working directory.
inline bool IsDirectory(const std::string& path) {
    if (path.empty()) return true;
    std::error_code error;
    return std::filesystem::is_directory(std::filesystem::path(path), error);
}

// Throws std::filesystem::filesystem_error when a directory cannot be created.
inline bool CreateDirectories(const std::string& path) {
    return std::filesystem::create_directories(std::filesystem::path(path));
}

inline bool FileExists(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(std::filesystem::path(path), error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// What a reader may open: a FIFO or a device would block it or never end, a directory holds no data.
inline bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(path), error);
}

// Creates the parent directory of a file about to be written, when it is missing. A directory that
// cannot be created is logged and gives false; nothing is thrown, so every writer fails the same way.
inline bool PrepareParentDirectory(const std::string& path) {
    const std::string parent = GetParentDirectory(path);
    if (IsDirectory(parent)) return true;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(parent), error);
    if (!error) return true;
    ulog::Fail("Can not create directory '" + parent + "': " + error.message() + ".",
               "file_types::PrepareParentDirectory");
    return false;
}

}  // namespace file_types
