/*
 * Saves and restores an image's look as raw values, after the base style's part and a version
 * number. The stream carries no field names, so a field added or moved in one method needs the
 * same change in the other. On reading, the two colour vectors are checked for finite values.
 */
#include "NEVO_DRAW/src/ImageStyle.h"

#include <cmath>

#include "NEVO_DRAW/src/RawStream.h"
#include "Utils/GlmFinite.h"

namespace nevo::draw {

namespace {
constexpr std::uint32_t IMAGE_STYLE_VERSION = 2;
}

bool ImageStyle::ReadFromStream(std::istream& stream)
{
    // The test stops at the first failure: a refused base part leaves the version unread, and
    // either failure leaves the fields below unchanged.
    if (!Style::ReadFromStream(stream) || !ReadVersion(stream, IMAGE_STYLE_VERSION)) {
        return false;
    }
    std_ext::Read(stream, fitToViewport);
    std_ext::Read(stream, keepAspectRatio);
    std_ext::Read(stream, nearestFiltering);
    std_ext::Read(stream, mirror.x);
    std_ext::Read(stream, mirror.y);
    // Going channel by channel, red to alpha, keeps the stream independent of how the vector lies
    // in memory.
    for (int c = 0; c < 4; ++c) {
        std_ext::Read(stream, channels[c]);
    }
    const char* caller = "nevo::draw::ImageStyle::ReadFromStream";
    const auto finite = [](const glm::vec4& v) { return glm_ext::IsFinite(v); };
    std_ext::ReadChecked(stream, colorOffset, finite, "colour offset", caller);
    std_ext::ReadChecked(stream, colorMultiplier, finite, "colour multiplier", caller);
    std_ext::Read(stream, programFlag);
    std_ext::Read(stream, useTransform);
    return true;
}

void ImageStyle::WriteToStream(std::ostream& stream)
{
    Style::WriteToStream(stream);
    std_ext::Write(stream, IMAGE_STYLE_VERSION);
    std_ext::Write(stream, fitToViewport);
    std_ext::Write(stream, keepAspectRatio);
    std_ext::Write(stream, nearestFiltering);
    std_ext::Write(stream, mirror.x);
    std_ext::Write(stream, mirror.y);
    for (int c = 0; c < 4; ++c) {
        std_ext::Write(stream, channels[c]);
    }
    std_ext::Write(stream, colorOffset);
    std_ext::Write(stream, colorMultiplier);
    std_ext::Write(stream, programFlag);
    std_ext::Write(stream, useTransform);
}

}  // namespace nevo::draw
