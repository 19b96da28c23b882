/*
 * Saves and restores a graph's look as raw values, after the base style's part and a version
 * number. Nothing in the stream names the fields, so reader and writer must go through them in the
 * same order. The reader gives false if the base part or the version fails, before it touches a
 * field of this level.
 */
#include "NEVO_DRAW/src/GraphStyle.h"

#include "NEVO_DRAW/src/RawStream.h"

namespace nevo::draw {

namespace {
constexpr std::uint32_t GRAPH_STYLE_VERSION = 0;
// The rectangle takes a fixed block; only its first 16 bytes (the corners) carry anything.
constexpr std::size_t RECT_BLOCK_BYTES = 72;
constexpr std::size_t RECT_CORNER_BYTES = 16;
}  // namespace

bool GraphStyle::ReadFromStream(std::istream& stream)
{
    if (!Style::ReadFromStream(stream) || !ReadVersion(stream, GRAPH_STYLE_VERSION)) {
        return false;
    }
    const char* caller = "nevo::draw::GraphStyle::ReadFromStream";
    // A width of 0 is refused, while a point size of 0 passes because it means a curve without
    // dots.
    const auto positive = [](std::int32_t pixels) { return pixels > 0; };
    const auto notNegative = [](std::int32_t pixels) { return pixels >= 0; };
    std_ext::ReadChecked(stream, gridColor, std_ext::IsFiniteColor, "grid colour", caller);
    std_ext::ReadChecked(stream, curveColor, std_ext::IsFiniteColor, "curve colour", caller);
    std_ext::ReadChecked(stream, lineWidth, positive, "line width", caller);
    std_ext::ReadChecked(stream, pointSize, notNegative, "point size", caller);
    std_ext::Read(stream, rect.min);
    std_ext::Read(stream, rect.max);
    // Steps over the 72 - 16 = 56 filler bytes, or the title would be read from inside the block.
    stream.ignore(RECT_BLOCK_BYTES - RECT_CORNER_BYTES);
    std_ext::ReadString(title, stream);
    return true;
}

void GraphStyle::WriteToStream(std::ostream& stream)
{
    Style::WriteToStream(stream);
    std_ext::Write(stream, GRAPH_STYLE_VERSION);
    std_ext::Write(stream, gridColor);
    std_ext::Write(stream, curveColor);
    std_ext::Write(stream, lineWidth);
    std_ext::Write(stream, pointSize);
    std_ext::Write(stream, rect.min);
    std_ext::Write(stream, rect.max);
    // Zeros bring the block up to the 72 bytes the reader expects.
    const char padding[RECT_BLOCK_BYTES - RECT_CORNER_BYTES] = {};
    stream.write(padding, sizeof(padding));
    std_ext::WriteString(title, stream);
}

}  // namespace nevo::draw
