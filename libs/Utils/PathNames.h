#pragma once
// A path split into its folder and its file name at the last separator. Used by the file-type helpers, the
// model import and export, the replacing writer, the settings files, resource names and the matcap listing.

#include <cstddef>
#include <string_view>

namespace utils {

// Which bytes separate folders: a path of this system splits at '/' alone ('\\' may be part of a name), a
// name taken from a file written on Windows at '\\' too.
enum class PathSeparators { Slash, SlashOrBackslash };

// Where the folder part ends: the position of the last separator, npos when there is none.
constexpr std::size_t LastPathSeparator(std::string_view path, PathSeparators separators) {
    return separators == PathSeparators::Slash ? path.rfind('/') : path.find_last_of("/\\");
}

// The text after the last separator; the whole path when there is none, empty when it ends in one.
constexpr std::string_view FileNameOf(std::string_view path, PathSeparators separators) {
    const std::size_t separator = LastPathSeparator(path, separators);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

// The text before the last separator; empty when there is none.
constexpr std::string_view FolderOf(std::string_view path, PathSeparators separators) {
    const std::size_t separator = LastPathSeparator(path, separators);
    return separator == std::string_view::npos ? std::string_view() : path.substr(0, separator);
}

}  // namespace utils
