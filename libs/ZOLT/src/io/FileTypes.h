#pragma once
// The file types the library knows, which of them carry which kind of data, and the path helpers the
// readers and writers use to pick a format and prepare a target directory.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Utils/Log.h"
#include "Utils/PathNames.h"

namespace file_types {

enum class Type : std::uint8_t { DVSC, ZOLT, PLY, OBJ, DAE, STL, FBX, BVH, JPG, PNG, GIF, BMP, EXR };

// The tables are made as the library loads and never destroyed: a child forked while another thread looked
// a type up finds them whole, and so does a thread still importing while another one calls exit().
inline const std::map<Type, std::string>& EXTENSIONS = *new const std::map<Type, std::string>{
    {Type::DVSC, "dvsc"}, {Type::ZOLT, "zolt"}, {Type::PLY, "ply"}, {Type::OBJ, "obj"}, {Type::DAE, "dae"},
    {Type::STL, "stl"},   {Type::FBX, "fbx"},   {Type::BVH, "bvh"}, {Type::JPG, "jpg"}, {Type::PNG, "png"},
    {Type::GIF, "gif"},   {Type::BMP, "bmp"},   {Type::EXR, "exr"}};

// The order of each list is the order in which HasAnyType tries its members.
inline const std::vector<Type>& ZOLT_TYPES = *new const std::vector<Type>{Type::ZOLT};
inline const std::vector<Type>& SCAN_EXPORT_TYPES = *new const std::vector<Type>{Type::ZOLT, Type::PLY, Type::EXR};
inline const std::vector<Type>& POINT_CLOUD_EXPORT_TYPES =
    *new const std::vector<Type>{Type::ZOLT, Type::OBJ, Type::FBX, Type::PLY};
inline const std::vector<Type>& MESH_EXPORT_TYPES =
    *new const std::vector<Type>{Type::ZOLT, Type::DAE, Type::OBJ, Type::FBX, Type::PLY, Type::STL};
inline const std::vector<Type>& ASSIMP_IMPORT_TYPES =
    *new const std::vector<Type>{Type::BVH, Type::DAE, Type::OBJ, Type::FBX, Type::PLY, Type::STL};
inline const std::vector<Type>& ALL_TYPES = *new const std::vector<Type>([] {
    std::vector<Type> types;
    for (const auto& entry : EXTENSIONS) types.push_back(entry.first);
    return types;
}());

// Without the dot; empty for a value outside the table.
inline std::string GetExtension(Type type) {
    const auto found = EXTENSIONS.find(type);
    return found == EXTENSIONS.end() ? std::string() : found->second;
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

// Case-sensitive and without a dot requirement.
inline bool HasType(const std::string& path, Type type) { return EndsWith(path, GetExtension(type)); }

inline bool HasAnyType(const std::string& path, const std::vector<Type>& types) {
    return std::any_of(types.begin(), types.end(), [&](Type type) { return HasType(path, type); });
}

// The rule by which the library picks a reader or a writer from a name: the path ends in one of the types'
// extensions, letter case ignored (BOX.ZOLT is a block file as box.zolt is), no dot required.
inline bool NamesAnyType(const std::string& path, const std::vector<Type>& types) {
    return HasAnyType(ToLower(path), types);
}

// Case-insensitive lookup of the text after the last '.' (the whole path when there is none).
inline std::optional<Type> GetTypeFromPath(const std::string& path) {
    const auto dot = path.rfind('.');
    const std::string extension = ToLower(path.substr(dot == std::string::npos ? 0 : dot + 1));
    for (const auto& entry : EXTENSIONS) {
        if (entry.second == extension) return entry.first;
    }
    return std::nullopt;
}

inline bool IsOfType(const std::string& path, Type type) {
    const auto found = GetTypeFromPath(path);
    return found.has_value() && *found == type;
}

// The text before the last '/' or '\'; empty when there is neither.
inline std::string GetParentDirectory(const std::string& path) {
    return std::string(utils::FolderOf(path, utils::PathSeparators::SlashOrBackslash));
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
