// Pictures decoded from model files become texture rows: RGBA bytes with the bottom row first, grey
// widened and missing alpha made opaque.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include "NEVO_DRAW/src/PictureTexture.h"
#include "ZOLT/src/Image.h"

namespace nevo::modules::internal {
namespace {

// A 1 x 2 PNG picture of one (grey) or three (RGB) channels, top row first.
zolt::Image Png(int channels, const std::vector<std::uint8_t>& pixels)
{
    std::vector<std::uint8_t> bytes;
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    EXPECT_NE(stbi_write_png_to_func(append, &bytes, 1, 2, channels, pixels.data(), channels), 0);
    zolt::Image picture;
    EXPECT_TRUE(picture.LoadFromMemory(bytes.data(), bytes.size(), "picture.png"));
    return picture;
}

zolt::Image Rgba()
{
    zolt::Image picture(1, 2);
    picture.SetPixel(0, 0, zolt::Color3b(1, 2, 3));
    picture.SetPixel(0, 1, zolt::Color3b(4, 5, 6));
    return picture;
}

TEST(SharedTexturesTest, PictureRowsTurnBottomUpAsRgba)
{
    struct Case {
        const char* what;
        zolt::Image picture;
        std::vector<std::uint8_t> rows;  // bottom row first
    };
    const Case cases[] = {
        {"grey", Png(1, {10, 200}), {200, 200, 200, 255, 10, 10, 10, 255}},
        {"rgb", Png(3, {1, 2, 3, 7, 8, 9}), {7, 8, 9, 255, 1, 2, 3, 255}},
        {"rgba", Rgba(), {4, 5, 6, 255, 1, 2, 3, 255}},
        {"empty", zolt::Image(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(draw::ToTextureRows(c.picture), c.rows);
    }
}

}  // namespace
}  // namespace nevo::modules::internal
