/*
 * Saves and restores a line field's look as raw values, in one field order that both methods must
 * share, after the base style's part and a version number.
 */
#include "NEVO_DRAW/src/LineFieldStyle.h"

#include "NEVO_DRAW/src/RawStream.h"

namespace nevo::draw {

namespace {
constexpr std::uint32_t LINE_FIELD_STYLE_VERSION = 1;
}

bool LineFieldStyle::ReadFromStream(std::istream& stream)
{
    if (!Style::ReadFromStream(stream) || !ReadVersion(stream, LINE_FIELD_STYLE_VERSION)) {
        return false;
    }
    // Taken without a check, because only the renderer knows which buffers exist; it tests the
    // index when drawing.
    std_ext::Read(stream, userColorBuffer);
    const char* caller = "nevo::draw::LineFieldStyle::ReadFromStream";
    std_ext::ReadChecked(stream, colorMode, std_ext::UpTo(3), "colour mode", caller);
    std_ext::ReadChecked(stream, color, std_ext::IsFiniteColor, "colour", caller);
    std_ext::ReadChecked(stream, lineWidth, std_ext::IsPositiveSize, "line width", caller);
    return true;
}

void LineFieldStyle::WriteToStream(std::ostream& stream)
{
    Style::WriteToStream(stream);
    std_ext::Write(stream, LINE_FIELD_STYLE_VERSION);
    std_ext::Write(stream, userColorBuffer);
    std_ext::Write(stream, colorMode);
    std_ext::Write(stream, color);
    std_ext::Write(stream, lineWidth);
}

}  // namespace nevo::draw
