#pragma once
// Decoded pictures and the records a picture worker writes for them, held in memory. Used by the tests of
// the picture record and of the worker's pipe.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "ZOLT/src/io/internal/PictureDecoding.h"
#include "ZOLT/src/io/worker/host/PictureRecord.h"

namespace zolt_test {

inline void FreePictureBytes(std::uint8_t* bytes) { std::free(bytes); }

// A decoded picture, each byte its own.
inline zolt::pictures::DecodedPicture PatternedPicture(int width, int height, int channels)
{
    zolt::pictures::DecodedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.channels = channels;
    picture.pixels = {static_cast<std::uint8_t*>(std::malloc(picture.ByteCount())), &FreePictureBytes};
    for (std::size_t i = 0; i < picture.ByteCount(); ++i) picture.pixels.get()[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return picture;
}

// The record the picture worker writes for the picture.
inline std::string PictureRecordBytes(const zolt::pictures::DecodedPicture& picture)
{
    std::string bytes;
    EXPECT_TRUE(zolt::worker::WritePictureRecord(picture, [&](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
        return true;
    }));
    return bytes;
}

}  // namespace zolt_test
