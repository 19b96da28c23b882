#pragma once
// The pixel format of a frame-buffer colour attachment: a channel type and a channel count.
// The render system and the GUI system describe their frame buffers' attachments with it.

#include "qor_export.h"

namespace qor {

// Normalised types read as floats in 0..1 (or -1..1); integer types read as integers in the shader
// (usampler / isampler) and are cleared with the *_INTEGER formats.
enum class ColorType : int {
    UNorm8 = 0,
    SNorm8 = 1,
    UNorm16 = 2,
    SNorm16 = 3,
    UInt8 = 4,
    Int8 = 5,
    UInt16 = 6,
    Int16 = 7,
    UInt32 = 8,
    Int32 = 9,
    Float16 = 10,
    Float32 = 11,
};

struct QOR_EXPORT ColorFormat {
    // channels 1 to 4; (Float32, 4) is RGBA32F, (UInt8, 4) RGBA8UI, (UNorm8, 3) RGB8, (UInt32, 1) R32UI.
    ColorFormat(ColorType type, int channels);
    ColorFormat(int type, int channels);

    ColorType type;
    int channels;
};

}  // namespace qor
