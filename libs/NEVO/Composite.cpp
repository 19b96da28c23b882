/*
 * Parses look-file text from the outside in: positions and sizes are split at ";" into two
 * composites, each of which is split at "," into two numbers. Both levels share one splitter that
 * insists on two parts, and a failure at either level is logged and thrown, so no partly read
 * value is returned.
 */
#include "NEVO/Composite.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Utils/CLocaleSpace.h"
#include "Utils/Log.h"

namespace nevo {

namespace {

// Pieces between separators; empty pieces are dropped.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // For "0.5,-20" the first pass takes "0.5" and moves start to 4; the second finds no
    // separator, takes "-20" up to the end at 7, and start = 8 ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// The whole trimmed piece must be one finite number as strtof reads it.
float ConvertFloat(const std::string& piece)
{
    const std::string trimmed(utils::TrimCLocaleSpace(piece));
    bool failed = true;
    std::string error = "no conversion";
    float value = 0.0f;
    if (!trimmed.empty()) {
        char* end = nullptr;
        // strtof sets errno on a range error but does not clear it on success, so an old ERANGE
        // would reject a good number.
        errno = 0;
        value = std::strtof(trimmed.c_str(), &end);
        if (end == trimmed.c_str()) {
            error = "no conversion";
        } else if (errno == ERANGE) {
            // "1e50" ends here, being too large for a float.
            error = "out of range";
        } else if (*end != '\0') {
            // "12px" stops at "p", so the number does not fill the piece.
            error.clear();  // characters follow the number
        } else if (!std::isfinite(value)) {
            // "nan" and "inf" read as numbers but place no view anywhere.
            error = "not a finite number";
        } else {
            failed = false;
        }
    }
    if (failed) {
        const std::string message = "Can not convert string \"" + trimmed + "\" to float. " + error;
        ulog::Crash(message, "nevo - ConvertFloat");
        throw std::runtime_error(message);
    }
    return value;
}

std::pair<std::string, std::string> SplitInTwo(const std::string& text, char separator, const std::string& message,
                                               const std::string& caller)
{
    const std::vector<std::string> pieces = Split(text, separator);
    // "0.5" gives one piece and "1,2,3" gives three; both are refused.
    if (pieces.size() != 2) {
        const std::string full = message + "\"" + std::string(1, separator) + "\"";
        ulog::Fail(full, caller);
        throw std::runtime_error(full);
    }
    return {pieces[0], pieces[1]};
}

}  // namespace

CompositeFloat StringToCompositeFloat(const std::string& text)
{
    const auto parts = SplitInTwo(text, ',', "Composite must have two parameters (percents and pixels) separated by a ",
                                  "nevo::StringToCompositeFloat");
    return CompositeFloat{ConvertFloat(parts.first), ConvertFloat(parts.second)};
}

CompositePosition StringToCompositePosition(const std::string& text)
{
    const auto parts = SplitInTwo(text, ';', "Position must contain two composites (x and y) separated by a ",
                                  "nevo::StringToCompositePosition");
    // "0.5,-20;0,10" becomes x = {0.5, -20} and y = {0, 10}.
    return CompositePosition{StringToCompositeFloat(parts.first), StringToCompositeFloat(parts.second)};
}

CompositeSize StringToCompositeSize(const std::string& text)
{
    const auto parts = SplitInTwo(text, ';', "Size must contain two composites (width and height) separated by a ",
                                  "nevo::StringToCompositeSize");
    return CompositeSize{StringToCompositeFloat(parts.first), StringToCompositeFloat(parts.second)};
}

}  // namespace nevo
