#pragma once
// A major.minor.patch version number, read from and written as "4.6.0" text.
// The platform layer reports the OpenGL context version with it; the framework compares it at start-up.

#include <cstdint>
#include <string>

#include "utils_export.h"

namespace utils {

struct UTILS_EXPORT Version {
    Version() = default;
    Version(std::uint32_t major, std::uint32_t minor, std::uint32_t patch);
    // Reads up to three "."-separated unsigned decimal parts; missing parts are 0, later parts are
    // ignored. An empty part, a part that is not a number or one above 4294967295 throws
    // std::invalid_argument.
    explicit Version(const std::string& text);

    std::string ToString() const;

    bool operator<(const Version& other) const;
    bool operator==(const Version& other) const;
    bool operator!=(const Version& other) const { return !(*this == other); }

    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
};

}  // namespace utils
