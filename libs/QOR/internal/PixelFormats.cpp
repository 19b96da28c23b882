/*
 * Finds the client format and type that go with an OpenGL internal format, along with its channel
 * count and whether it is integer, depth or stencil. A colour format is first turned into an
 * internal format through a table indexed by type and channel count, and the result goes through
 * the same search as a direct query. One table thus holds the facts for both queries. The tables
 * are constant, no OpenGL call is made, and a format that is not listed gives an empty optional.
 */
#include "QOR/internal/PixelFormats.h"

#include <iterator>

using namespace gl;

namespace qor::internal {

namespace {

// Each internal format has one row, so the order of rows does not affect a lookup. Integer rows
// pair with the _INTEGER client formats because OpenGL refuses a pixel transfer that mixes integer
// and non-integer formats. Depth-stencil rows set both flags yet count one channel, as one packed
// type carries both values. The sRGB, depth and depth-stencil rows are absent from BY_COLOR_TYPE,
// so only a query by internal format reaches them.
const PixelFormat FORMATS[] = {
    // internal, format, type, channels, integer, depth, stencil
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, false, false, false},
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, false, false, false},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 3, false, false, false},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, false},
    {GL_R8_SNORM, GL_RED, GL_BYTE, 1, false, false, false},
    {GL_RG8_SNORM, GL_RG, GL_BYTE, 2, false, false, false},
    {GL_RGB8_SNORM, GL_RGB, GL_BYTE, 3, false, false, false},
    {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 4, false, false, false},
    {GL_R16, GL_RED, GL_UNSIGNED_SHORT, 1, false, false, false},
    {GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 2, false, false, false},
    {GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT, 3, false, false, false},
    {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 4, false, false, false},
    {GL_R16_SNORM, GL_RED, GL_SHORT, 1, false, false, false},
    {GL_RG16_SNORM, GL_RG, GL_SHORT, 2, false, false, false},
    {GL_RGB16_SNORM, GL_RGB, GL_SHORT, 3, false, false, false},
    {GL_RGBA16_SNORM, GL_RGBA, GL_SHORT, 4, false, false, false},
    {GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1, true, false, false},
    {GL_RG8UI, GL_RG_INTEGER, GL_UNSIGNED_BYTE, 2, true, false, false},
    {GL_RGB8UI, GL_RGB_INTEGER, GL_UNSIGNED_BYTE, 3, true, false, false},
    {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, true, false, false},
    {GL_R8I, GL_RED_INTEGER, GL_BYTE, 1, true, false, false},
    {GL_RG8I, GL_RG_INTEGER, GL_BYTE, 2, true, false, false},
    {GL_RGB8I, GL_RGB_INTEGER, GL_BYTE, 3, true, false, false},
    {GL_RGBA8I, GL_RGBA_INTEGER, GL_BYTE, 4, true, false, false},
    {GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 1, true, false, false},
    {GL_RG16UI, GL_RG_INTEGER, GL_UNSIGNED_SHORT, 2, true, false, false},
    {GL_RGB16UI, GL_RGB_INTEGER, GL_UNSIGNED_SHORT, 3, true, false, false},
    {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, 4, true, false, false},
    {GL_R16I, GL_RED_INTEGER, GL_SHORT, 1, true, false, false},
    {GL_RG16I, GL_RG_INTEGER, GL_SHORT, 2, true, false, false},
    {GL_RGB16I, GL_RGB_INTEGER, GL_SHORT, 3, true, false, false},
    {GL_RGBA16I, GL_RGBA_INTEGER, GL_SHORT, 4, true, false, false},
    {GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 1, true, false, false},
    {GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 2, true, false, false},
    {GL_RGB32UI, GL_RGB_INTEGER, GL_UNSIGNED_INT, 3, true, false, false},
    {GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 4, true, false, false},
    {GL_R32I, GL_RED_INTEGER, GL_INT, 1, true, false, false},
    {GL_RG32I, GL_RG_INTEGER, GL_INT, 2, true, false, false},
    {GL_RGB32I, GL_RGB_INTEGER, GL_INT, 3, true, false, false},
    {GL_RGBA32I, GL_RGBA_INTEGER, GL_INT, 4, true, false, false},
    {GL_R16F, GL_RED, GL_HALF_FLOAT, 1, false, false, false},
    {GL_RG16F, GL_RG, GL_HALF_FLOAT, 2, false, false, false},
    {GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 3, false, false, false},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 4, false, false, false},
    {GL_R32F, GL_RED, GL_FLOAT, 1, false, false, false},
    {GL_RG32F, GL_RG, GL_FLOAT, 2, false, false, false},
    {GL_RGB32F, GL_RGB, GL_FLOAT, 3, false, false, false},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT, 4, false, false, false},
    {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 3, false, false, false},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, false, false, false},
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 1, false, true, false},
    {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 1, false, true, false},
    {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 1, false, true, false},
    {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 1, false, true, false},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 1, false, true, true},
    {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 1, false, true, true},
};

// Rows of FORMATS per colour type, in channel order 1 to 4.
const GLenum BY_COLOR_TYPE[][4] = {
    {GL_R8, GL_RG8, GL_RGB8, GL_RGBA8},
    {GL_R8_SNORM, GL_RG8_SNORM, GL_RGB8_SNORM, GL_RGBA8_SNORM},
    {GL_R16, GL_RG16, GL_RGB16, GL_RGBA16},
    {GL_R16_SNORM, GL_RG16_SNORM, GL_RGB16_SNORM, GL_RGBA16_SNORM},
    {GL_R8UI, GL_RG8UI, GL_RGB8UI, GL_RGBA8UI},
    {GL_R8I, GL_RG8I, GL_RGB8I, GL_RGBA8I},
    {GL_R16UI, GL_RG16UI, GL_RGB16UI, GL_RGBA16UI},
    {GL_R16I, GL_RG16I, GL_RGB16I, GL_RGBA16I},
    {GL_R32UI, GL_RG32UI, GL_RGB32UI, GL_RGBA32UI},
    {GL_R32I, GL_RG32I, GL_RGB32I, GL_RGBA32I},
    {GL_R16F, GL_RG16F, GL_RGB16F, GL_RGBA16F},
    {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F},
};

}  // namespace

// The numeric value of color.type picks the row and channels - 1 the column, so the rows of
// BY_COLOR_TYPE must stay in the order of that enum's values. Type value 4 with 3 channels gives
// GL_RGB8UI, whose row holds GL_RGB_INTEGER and GL_UNSIGNED_BYTE.
std::optional<PixelFormat> FindColorFormat(const ColorFormat& color) {
    const int type = static_cast<int>(color.type);
    // A cast can give an enum a value without a name, so both ends are checked before the table is
    // indexed.
    if (type < 0 || type >= static_cast<int>(std::size(BY_COLOR_TYPE)) || color.channels < 1 || color.channels > 4) {
        return std::nullopt;
    }
    // A format added to BY_COLOR_TYPE needs a row in FORMATS as well, or this finds nothing for
    // it.
    return FindInternalFormat(BY_COLOR_TYPE[type][color.channels - 1]);
}

// Scans FORMATS from the top and returns a copy of the matching row. Unsized names such as GL_RGBA
// are not in the first column and end in nullopt.
std::optional<PixelFormat> FindInternalFormat(GLenum internalFormat) {
    for (const PixelFormat& format : FORMATS) {
        if (format.internalFormat == internalFormat) {
            return format;
        }
    }
    return std::nullopt;
}

}  // namespace qor::internal
