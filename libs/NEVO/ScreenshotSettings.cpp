/*
 * Reads and writes the screenshot settings record as a fixed sequence of binary fields, and holds
 * the table of backgrounds that the record's index points into. Import fills a scratch record
 * through the small readers below, which check each field as it comes and describe the first
 * failure in a shared error string. Only a record that passed every check replaces the current
 * one. The fields carry no tags, so Import and Export must name them in the same order.
 */
#include "NEVO/ScreenshotSettings.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "NEVO/internal/RecordStream.h"
#include "Utils/BinaryStream.h"
#include "Utils/Log.h"

namespace nevo {

namespace {

// Reads a 32-bit unsigned length and that many bytes; false for a length beyond the limit or the file.
bool ReadText(std::istream& stream, std::string& text, const char* field, std::string& error)
{
    std::uint32_t length = 0;
    if (!internal::ReadField(stream, length)) {
        error = std::string("the length of the ") + field + " is missing";
        return false;
    }
    // Checked before the string is allocated, so a corrupt length of, say, 4 billion costs no
    // memory.
    if (length > ScreenshotSettings::MAX_TEXT_LENGTH) {
        error = std::string("the ") + field + " is " + std::to_string(length) + " bytes long, more than " +
                std::to_string(ScreenshotSettings::MAX_TEXT_LENGTH);
        return false;
    }
    // Read into a local string, so `text` keeps its old value when the bytes run out.
    std::string read(length, '\0');
    if (length > 0 && !stream.read(&read[0], length)) {
        error = std::string("the ") + field + " ends early";
        return false;
    }
    text = std::move(read);
    return true;
}

// Unlike the other two readers, this one stores the value before checking it, so `side` may hold a
// refused number after a false return; Import passes its scratch record for that reason.
bool ReadSide(std::istream& stream, std::uint32_t& side, const char* field, std::string& error)
{
    if (!internal::ReadField(stream, side)) {
        error = std::string("the ") + field + " is missing";
        return false;
    }
    if (side == 0 || side > ScreenshotSettings::MAX_SIDE) {
        error = std::string("the ") + field + " " + std::to_string(side) + " is not between 1 and " +
                std::to_string(ScreenshotSettings::MAX_SIDE);
        return false;
    }
    return true;
}

bool ReadStrictFlag(std::istream& stream, bool& flag, const char* field, std::string& error)
{
    std::uint8_t byte = 0;
    if (!internal::ReadField(stream, byte)) {
        error = std::string("the ") + field + " flag is missing";
        return false;
    }
    // A byte such as 2 is refused rather than taken as true, since it suggests the fields are out
    // of step.
    if (byte > 1) {
        error = std::string("the ") + field + " flag holds " + std::to_string(byte) + " instead of 0 or 1";
        return false;
    }
    flag = byte == 1;
    return true;
}

}  // namespace

const std::vector<std::string>& ScreenshotSettings::GetBackgroundNames()
{
    static const std::vector<std::string> names{"Dark", "White", "Transparent"};
    return names;
}

// Parallel to GetBackgroundNames: entry 1 is "White" in both. Import takes its upper bound from
// this table's size, so a new background needs an entry in both and a new wording of Import's
// range message.
const std::vector<zolt::Color4f>& ScreenshotSettings::GetBackgroundColors()
{
    static const std::vector<zolt::Color4f> colors{
        {0.239f, 0.239f, 0.239f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    return colors;
}

std::uint32_t ScreenshotSettings::SideFromValue(double value)
{
    // Negated so that NaN, which fails every comparison, ends here; 0.5 and negative values also
    // give 1.
    if (!(value >= 1.0)) return 1;  // NaN too
    // Must precede the cast, which is undefined for a double beyond the integer's range. 20000.0
    // gives 16384, while 1080.9 passes both tests and gives 1080.
    if (value >= static_cast<double>(MAX_SIDE)) return MAX_SIDE;
    return static_cast<std::uint32_t>(std::trunc(value));
}

bool ScreenshotSettings::Import(std::istream& stream, const std::string& caller)
{
    ScreenshotSettings read;
    std::int32_t backgroundIndex = 0;
    std::string error;
    // A lambda, so that any failing field can return early and still reach the single log call
    // below.
    const bool complete = [&]() {
        if (!ReadText(stream, read.name, "name", error)) return false;
        if (!internal::ReadField(stream, backgroundIndex)) {
            error = "the background is missing";
            return false;
        }
        if (backgroundIndex < 0 || backgroundIndex >= static_cast<std::int32_t>(GetBackgroundColors().size())) {
            error = "the background " + std::to_string(backgroundIndex) + " is not 0, 1 or 2";
            return false;
        }
        read.background = backgroundIndex;
        // The && chain reads left to right and stops at the first failure, so its order is the
        // file order.
        return ReadText(stream, read.directory, "directory", error) && ReadSide(stream, read.size.x, "width", error) &&
               ReadSide(stream, read.size.y, "height", error) &&
               ReadStrictFlag(stream, read.useTimestamp, "use timestamp", error) &&
               ReadStrictFlag(stream, read.overwriteAllowed, "overwrite allowed", error);
    }();
    if (!complete) {
        ulog::Fail("Screenshot settings file is corrupt: " + error + "; keeping the current settings", caller);
        return false;
    }
    *this = std::move(read);
    return true;
}

// Writes no version number; whoever calls this puts it in the stream first.
void ScreenshotSettings::Export(std::ostream& stream) const
{
    utils::WriteString(name, stream);
    // Cast to the fixed 32-bit type that Import reads, whatever the width of int.
    internal::WriteField(stream, static_cast<std::int32_t>(background));
    utils::WriteString(directory, stream);
    internal::WriteField(stream, size.x);
    internal::WriteField(stream, size.y);
    internal::WriteFlag(stream, useTimestamp);
    internal::WriteFlag(stream, overwriteAllowed);
}

}  // namespace nevo
