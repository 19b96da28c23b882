#pragma once
// The name of the folder in which the viewer keeps one file's settings; the viewer's tests use the same
// function to find that folder.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace viewer_settings {

// FNV-1a: the same text gives the same folder name on every run and with every build.
inline std::uint64_t StableHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    return hash;
}

// The file's name made safe (and short enough for any file system), followed by a hash of its absolute
// path: files of one name in two folders, or of names that read alike once made safe, never share a
// folder. absoluteFile is the file's path made absolute; when it cannot be resolved further, its
// lexically normal form is hashed.
inline std::string SettingsFolderName(const std::filesystem::path& absoluteFile) {
    constexpr std::size_t STEM_BYTES = 64;
    std::string stem = absoluteFile.filename().string().substr(0, STEM_BYTES);
    for (char& c : stem) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    }
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absoluteFile, error);
    if (error) resolved = absoluteFile.lexically_normal();
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(StableHash(resolved.string())));
    return stem + "-" + hash;
}

}  // namespace viewer_settings
