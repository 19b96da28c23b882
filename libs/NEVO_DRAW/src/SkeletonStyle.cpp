/*
 * Streams the skeleton's look as its own versioned level behind the base style's, with reader and
 * writer handling the fields in the same order.
 */
#include "NEVO_DRAW/src/SkeletonStyle.h"

#include "NEVO_DRAW/src/RawStream.h"
#include "NEVO_DRAW/src/internal/MaterialStream.h"

namespace nevo::draw {

namespace {

constexpr std::uint32_t SKELETON_STYLE_VERSION = 1;

}  // namespace

bool SkeletonStyle::ReadFromStream(std::istream& stream)
{
    // The base level must be consumed first. If only the second version differs, the base fields
    // have already been taken while the skeleton's own keep their values.
    if (!Style::ReadFromStream(stream) || !ReadVersion(stream, SKELETON_STYLE_VERSION)) {
        return false;
    }
    internal::ReadMaterial(stream, material);
    std_ext::Read(stream, showBasis);
    std_ext::Read(stream, showJoints);
    std_ext::ReadChecked(stream, renderMode, std_ext::UpTo(Stickman), "render mode",
                         "nevo::draw::SkeletonStyle::ReadFromStream");
    return true;
}

void SkeletonStyle::WriteToStream(std::ostream& stream)
{
    Style::WriteToStream(stream);
    std_ext::Write(stream, SKELETON_STYLE_VERSION);
    std_ext::Write(stream, material);
    std_ext::Write(stream, showBasis);
    std_ext::Write(stream, showJoints);
    std_ext::Write(stream, renderMode);
}

}  // namespace nevo::draw
