#pragma once
// Where and how large a screenshot is taken: directory, pixel size, file name, background, time-stamped
// names and overwriting. The screenshot manager edits it in its dialog and keeps it in its settings file.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "ZOLT/src/Color.h"
#include "nevo_export.h"

namespace nevo {

struct NEVO_EXPORT ScreenshotSettings {
    // Version at the head of the settings file; a file of another version is not read.
    static constexpr std::int32_t FILE_VERSION = 3;
    // Pixel sides above this (the usual largest texture side of a driver) and zero are refused.
    static constexpr std::uint32_t MAX_SIDE = 16384;
    // Longest name or directory read from a file, in bytes.
    static constexpr std::uint32_t MAX_TEXT_LENGTH = 4096;

    // The background choices, indexed by `background`: "Dark", "White", "Transparent".
    static const std::vector<std::string>& GetBackgroundNames();
    static const std::vector<zolt::Color4f>& GetBackgroundColors();

    // A spinner's value as a pixel side: truncated toward zero and kept within 1 and MAX_SIDE.
    static std::uint32_t SideFromValue(double value);

    // The fields after the version, in file order. A field out of range (a background outside the table,
    // a side of 0 or above MAX_SIDE, a text longer than MAX_TEXT_LENGTH, a flag other than 0 or 1) or a
    // file that ends early is logged as an error under `caller`, and the record is left as it was.
    bool Import(std::istream& stream, const std::string& caller);
    void Export(std::ostream& stream) const;

    std::string directory = "./screenshots/";
    glm::uvec2 size{1920, 1080};
    // Without extension.
    std::string name = "Screenshot";
    int background = 0;
    bool useTimestamp = true;
    bool overwriteAllowed = false;
};

}  // namespace nevo
