/*
 * Stores a billboard's style as the base Style data, then a version, then the filter switch;
 * reading and writing must keep this same order.
 */
#include "NEVO_DRAW/src/BillboardStyle.h"

#include "NEVO_DRAW/src/RawStream.h"

namespace nevo::draw {

namespace {

constexpr std::uint32_t BILLBOARD_STYLE_VERSION = 0;

}  // namespace

bool BillboardStyle::ReadFromStream(std::istream& stream)
{
    // The base part is read first; if it or the version check fails, useNearestFilter keeps its
    // value.
    if (!Style::ReadFromStream(stream) || !ReadVersion(stream, BILLBOARD_STYLE_VERSION)) {
        return false;
    }
    std_ext::Read(stream, useNearestFilter);
    return true;
}

void BillboardStyle::WriteToStream(std::ostream& stream)
{
    Style::WriteToStream(stream);
    std_ext::Write(stream, BILLBOARD_STYLE_VERSION);
    std_ext::Write(stream, useNearestFilter);
}

}  // namespace nevo::draw
