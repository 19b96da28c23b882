#pragma once
// A path split into its folder and its file name at the last separator, '/' or, as files written on Windows
// name folders, '\\'. Used by the file-type helpers, the model import and export and the matcap listing.

#include <cstddef>
#include <string_view>

namespace utils {

// Where the folder part ends: the position of the last '/' or '\\', npos when there is neither.
constexpr std::size_t LastPathSeparator(std::string_view path) { return path.find_last_of("/\\"); }

// The text after the last separator; the whole path when there is none, empty when it ends in one.
constexpr std::string_view FileNameOf(std::string_view path) {
    const std::size_t separator = LastPathSeparator(path);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// The text before the last separator; empty when there is none.
constexpr std::string_view FolderOf(std::string_view path) {
    const std::size_t separator = LastPathSeparator(path);
    return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
}

}  // namespace utils
