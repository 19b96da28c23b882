#pragma once
// The name of the folder in which the viewer keeps one file's settings; the viewer's tests use the same
// function to find that folder.

#include <filesystem>
#include <string>
#include <system_error>

#include "Utils/StableFileName.h"

namespace viewer_settings {

// The file's name made safe (and short enough for any file system), followed by a hash of its absolute
// path: files of one name in two folders, or of names that read alike once made safe, never share a
// folder. Both are taken from the path with its symbolic links resolved, so a link and the file it
// names share their settings. absoluteFile is the file's path made absolute; when it cannot be resolved
// further, its lexically normal form is used.
inline std::string SettingsFolderName(const std::filesystem::path& absoluteFile) {
    constexpr std::size_t STEM_BYTES = 64;
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absoluteFile, error);
    if (error) resolved = absoluteFile.lexically_normal();
    std::string name;
    utils::AppendPlainNamePart(name, resolved.filename().string(), STEM_BYTES, true);
    name += '-';
    utils::AppendStableHashText(name, utils::StableHash64(resolved.string()));
    return name;
}

}  // namespace viewer_settings
