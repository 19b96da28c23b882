/*
 * Turns dotted text into three 32-bit numbers and back, and orders versions by major, then minor,
 * then patch. The text constructor cuts out one part at a time and ParsePart checks it.
 */
#include "Utils/Version.h"

#include <limits>
#include <stdexcept>
#include <tuple>

namespace utils {

namespace {

std::uint32_t ParsePart(const std::string& part, const std::string& text) {
    if (part.empty()) {
        throw std::invalid_argument("Version part is empty in '" + text + "'.");
    }
    std::uint64_t value = 0;
    for (char c : part) {
        if (c < '0' || c > '9') {
            throw std::invalid_argument("Version part '" + part + "' of '" + text + "' is not a number.");
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so the 64-bit value never exceeds 4294967295 * 10 + 9 and
        // cannot wrap, however long the part is.
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            throw std::invalid_argument("Version part '" + part + "' of '" + text + "' is too large.");
        }
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

Version::Version(std::uint32_t major, std::uint32_t minor, std::uint32_t patch)
    : major(major), minor(minor), patch(patch) {}

Version::Version(const std::string& text) {
    // Empty text gives 0.0.0, whereas an empty part, as in "4..1", throws.
    if (text.empty()) {
        return;
    }
    std::uint32_t* parts[] = {&major, &minor, &patch};
    std::size_t start = 0;
    for (std::uint32_t* part : parts) {
        const std::size_t dot = text.find('.', start);
        *part = ParsePart(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start), text);
        if (dot == std::string::npos) {
            return;
        }
        // After "4." this equals the text's length, which substr accepts; the empty part then
        // throws.
        start = dot + 1;
    }
}

std::string Version::ToString() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

bool Version::operator<(const Version& other) const {
    return std::tie(major, minor, patch) < std::tie(other.major, other.minor, other.patch);
}

bool Version::operator==(const Version& other) const {
    return major == other.major && minor == other.minor && patch == other.patch;
}

}  // namespace utils
