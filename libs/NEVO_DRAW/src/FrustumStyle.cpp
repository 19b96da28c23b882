/*
 * Streams a FrustumStyle as raw values without names or separators. Reading therefore has to
 * follow the order and types of WriteToStream exactly, base level first.
 */
#include "NEVO_DRAW/src/FrustumStyle.h"

#include "NEVO_DRAW/src/RawStream.h"

namespace nevo::draw {

namespace {
constexpr std::uint32_t FRUSTUM_STYLE_VERSION = 0;
}

bool FrustumStyle::ReadFromStream(std::istream& stream)
{
    // The base level precedes this level's version number, so both must be consumed before the
    // first field. A failure here leaves the fields of this level as they were.
    if (!Style::ReadFromStream(stream) || !ReadVersion(stream, FRUSTUM_STYLE_VERSION)) {
        return false;
    }
    const char* caller = "nevo::draw::FrustumStyle::ReadFromStream";
    std_ext::ReadChecked(stream, lineWidth, std_ext::IsPositiveSize, "line width", caller);
    std_ext::ReadChecked(stream, nearColor, std_ext::IsFiniteColor, "near colour", caller);
    std_ext::ReadChecked(stream, farColor, std_ext::IsFiniteColor, "far colour", caller);
    std_ext::Read(stream, showApexLines);
    std_ext::ReadChecked(stream, apexColor, std_ext::IsFiniteColor, "apex colour", caller);
    return true;
}

void FrustumStyle::WriteToStream(std::ostream& stream)
{
    Style::WriteToStream(stream);
    std_ext::Write(stream, FRUSTUM_STYLE_VERSION);
    std_ext::Write(stream, lineWidth);
    std_ext::Write(stream, nearColor);
    std_ext::Write(stream, farColor);
    std_ext::Write(stream, showApexLines);
    std_ext::Write(stream, apexColor);
}

}  // namespace nevo::draw
