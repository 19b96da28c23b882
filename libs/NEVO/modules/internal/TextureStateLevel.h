#pragma once
// The texture gadget's own level of its state file (after the base gadget's version word): the image
// style stream, version 0, the colour-transformation flag. Used by TextureGadget.

#include <cstdint>
#include <istream>
#include <ostream>

#include "NEVO_DRAW/src/ImageStyle.h"

#include "nevo_export.h"

namespace nevo::modules::internal {

constexpr std::uint32_t TEXTURE_GADGET_STATE_VERSION = 0;

// 92 bytes of style stream, the u32 version 0 and the flag as one byte.
NEVO_EXPORT void WriteTextureStateLevel(std::ostream& stream, draw::ImageStyle& style, bool colorTransformationShown);

// False at the first item that fails (a refused style stream, another version, a short stream): what was
// read before it stays, the rest keeps its value.
NEVO_EXPORT bool ReadTextureStateLevel(std::istream& stream, draw::ImageStyle& style, bool& colorTransformationShown);

}  // namespace nevo::modules::internal
