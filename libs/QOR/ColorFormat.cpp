#include "QOR/ColorFormat.h"

namespace qor {

ColorFormat::ColorFormat(ColorType type, int channels) : type(type), channels(channels) {}

// Out-of-range values are kept; FrameBuffer::Create refuses them with a message.
ColorFormat::ColorFormat(int type, int channels) : type(static_cast<ColorType>(type)), channels(channels) {}

}  // namespace qor
