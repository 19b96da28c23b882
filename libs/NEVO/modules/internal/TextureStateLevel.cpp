/*
 * Puts the style, a version word and one flag into a stream and takes them back in the same order,
 * giving up at the first failure.
 */
#include "NEVO/modules/internal/TextureStateLevel.h"

#include "NEVO/internal/RecordStream.h"

namespace nevo::modules::internal {

void WriteTextureStateLevel(std::ostream& stream, draw::ImageStyle& style, bool colorTransformationShown)
{
    style.WriteToStream(stream);
    nevo::internal::WriteField(stream, TEXTURE_GADGET_STATE_VERSION);
    nevo::internal::WriteFlag(stream, colorTransformationShown);
}

bool ReadTextureStateLevel(std::istream& stream, draw::ImageStyle& style, bool& colorTransformationShown)
{
    if (!style.ReadFromStream(stream)) return false;
    std::uint32_t version = 0;
    // The version is checked before the flag is touched: a stream with version 1 leaves
    // colorTransformationShown unchanged.
    if (!nevo::internal::ReadField(stream, version) || version != TEXTURE_GADGET_STATE_VERSION) return false;
    return nevo::internal::ReadFlag(stream, colorTransformationShown);
}

}  // namespace nevo::modules::internal
