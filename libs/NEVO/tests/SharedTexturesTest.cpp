// Pictures decoded from model files become texture rows: RGBA bytes with the bottom row first, grey
// widened and missing alpha made opaque.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/modules/internal/SharedTextures.h"
#include "ZOLT/src/Image.h"

namespace nevo::modules::internal {
namespace {

// A 1 x 2 picture in PNM form: "P5" grey or "P6" RGB bytes, top row first.
zolt::Image Pnm(const std::string& magic, const std::vector<std::uint8_t>& pixels)
{
    std::string bytes = magic + "\n1 2\n255\n";
    bytes.append(pixels.begin(), pixels.end());
    zolt::Image picture;
    EXPECT_TRUE(picture.LoadFromMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), magic));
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
        {"grey", Pnm("P5", {10, 200}), {200, 200, 200, 255, 10, 10, 10, 255}},
        {"rgb", Pnm("P6", {1, 2, 3, 7, 8, 9}), {7, 8, 9, 255, 1, 2, 3, 255}},
        {"rgba", Rgba(), {4, 5, 6, 255, 1, 2, 3, 255}},
        {"empty", zolt::Image(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ToTextureRows(c.picture), c.rows);
    }
}

}  // namespace
}  // namespace nevo::modules::internal
