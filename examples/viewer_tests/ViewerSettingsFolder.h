#pragma once
// The folder in which the viewer keeps a file's settings, as the viewer tests predict it: the file's
// name made safe, then a 64-bit FNV-1a hash of its absolute path in 16 hexadecimal digits.

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace viewer_testing {

// workingFolder is where the viewer was started; file is the path it was given.
inline std::filesystem::path SettingsFolder(const std::filesystem::path& workingFolder,
                                            const std::filesystem::path& file) {
    std::string stem = file.filename().string().substr(0, 64);
    for (char& c : stem) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') c = '_';
    }
    const std::string absolute = std::filesystem::weakly_canonical(workingFolder / file).string();
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : absolute) hash = (hash ^ c) * 1099511628211ull;
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return workingFolder / "nevo" / "viewer" / (stem + "-" + digits);
}

}  // namespace viewer_testing
