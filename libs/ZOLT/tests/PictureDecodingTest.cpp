#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "PictureFilesTestSupport.h"
#include "ZOLT/src/Image.h"
#include "ZOLT/src/io/internal/PictureDecoding.h"

using zolt::pictures::DecodedPicture;
using zolt::pictures::DecodePicture;
using zolt::testing::Bytes;

namespace {

DecodedPicture Decode(const Bytes& bytes, const std::string& name)
{
    return DecodePicture(bytes.data(), bytes.size(), name);
}

Bytes Text(const std::string& text, std::size_t padding = 0)
{
    Bytes bytes(text.begin(), text.end());
    bytes.resize(bytes.size() + padding, 0x41);
    return bytes;
}

// An 18-byte TGA header of a true-colour picture, then `padding` bytes.
Bytes TgaFile(std::uint32_t width, std::uint32_t height, std::size_t padding)
{
    Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    zolt::testing::AppendLe(tga, width, 2);
    zolt::testing::AppendLe(tga, height, 2);
    tga.insert(tga.end(), {24, 0});
    tga.resize(tga.size() + padding, 0x80);
    return tga;
}

// A TGA picture of the given image type (1 colour-mapped, 2 true-colour, +8 run-length), rows from the
// top, with `data` as its pixels and, for a colour-mapped one, `palette` as its 24-bit colours.
Bytes TgaPicture(std::uint8_t type, std::uint8_t bits, std::uint32_t width, std::uint32_t height, const Bytes& data,
                 const Bytes& palette = {})
{
    const bool mapped = !palette.empty();
    Bytes tga = {0, std::uint8_t(mapped ? 1 : 0), type, 0, 0};
    zolt::testing::AppendLe(tga, static_cast<std::uint32_t>(palette.size() / 3), 2);
    tga.insert(tga.end(), {std::uint8_t(mapped ? 24 : 0), 0, 0, 0, 0});
    zolt::testing::AppendLe(tga, width, 2);
    zolt::testing::AppendLe(tga, height, 2);
    tga.insert(tga.end(), {bits, 0x20});
    tga.insert(tga.end(), palette.begin(), palette.end());
    tga.insert(tga.end(), data.begin(), data.end());
    return tga;
}

// Grey levels 0, 40, 80 in a three-entry TGA palette, 4 x 1 pixels.
Bytes PaletteTga(std::uint8_t type, const Bytes& data)
{
    return TgaPicture(type, 8, 4, 1, data, {0, 0, 0, 40, 40, 40, 80, 80, 80});
}

// A colour-mapped picture whose header gives no palette entries.
Bytes EmptyPaletteTga()
{
    Bytes tga = TgaPicture(1, 8, 1, 1, {0});
    tga[1] = 1;
    tga[7] = 24;
    return tga;
}

// Two rows bottom first (no top-first flag), 32 bits: blue, green, red, alpha.
Bytes BottomUpTga()
{
    Bytes tga = TgaPicture(2, 32, 1, 2, {30, 20, 10, 40, 3, 2, 1, 4});
    tga[17] = 0;
    return tga;
}

Bytes PicFile()
{
    Bytes pic = {0x53, 0x80, 0xF6, 0x34};
    pic.resize(88, 0);
    zolt::testing::AppendText(pic, "PICT");
    pic.resize(120, 0);
    return pic;
}

// Grey levels 0, 40, 80 in a three-entry palette; the pixels name entries 2, 1, 0, 1.
Bytes PalettePng(std::uint8_t last_index)
{
    return zolt::testing::EncodePng(4, 1, 1, {2, 1, 0, last_index}, {0, 0, 0, 40, 40, 40, 80, 80, 80});
}

}  // namespace

// Pictures are decoded as what their first bytes say, whatever their names, in their own channels.
TEST(PictureDecodingTest, DecodesEachKindAsWhatItIs)
{
    struct Case {
        const char* name;
        std::optional<file_types::Type> format;  // none for TGA
        Bytes bytes;
        int width;
        int height;
        int channels;
        Bytes first_pixels;  // the leading bytes of the decoded pixels
        std::string format_hint = {};
    };
    const Case cases[] = {
        {"rgb.png", file_types::Type::PNG, zolt::testing::EncodePng(2, 1, 3, {1, 2, 3, 4, 5, 6}), 2, 1, 3, {1, 2, 3, 4, 5, 6}},
        {"grey.bmp", file_types::Type::PNG, zolt::testing::EncodePng(2, 1, 1, {7, 9}), 2, 1, 1, {7, 9}},
        {"palette.png", file_types::Type::PNG, PalettePng(1), 4, 1, 3, {80, 80, 80, 40, 40, 40, 0, 0, 0, 40, 40, 40}},
        {"gif.png", file_types::Type::GIF, zolt::testing::GifFile(), 2, 1, 4, {255, 255, 255, 255, 0, 0, 0, 255}},
        // Bottom-up rows: the file's first row is the picture's last.
        {"indexed.jpg", file_types::Type::BMP, zolt::testing::BmpFile(4, 2, 8, 3, {0, 1, 2, 1, 2, 2, 1, 0}), 4, 2, 3,
         {80, 80, 80, 80, 80, 80, 40, 40, 40, 0, 0, 0}},
        {"four_bit.bmp", file_types::Type::BMP, zolt::testing::BmpFile(4, -1, 4, 3, {0x21, 0x02, 0, 0}), 4, 1, 3,
         {80, 80, 80, 40, 40, 40, 0, 0, 0, 80, 80, 80}},
        {"baseline.png", file_types::Type::JPG, zolt::testing::JpegFile({}), 8, 8, 1, {128, 128, 128}},
        {"progressive.jpg", file_types::Type::JPG, zolt::testing::JpegFile({true}), 8, 8, 1, {128, 128, 128}},
        {"restarts.jpg", file_types::Type::JPG, zolt::testing::JpegFile({false, 3, 0, 0, true, 1, 2}), 24, 8, 1, {128, 128, 128}},
        // TGA only where the name or the container's format hint says so; blue, green, red stored.
        {"rgb.tga", std::nullopt, TgaPicture(2, 24, 2, 1, {3, 2, 1, 6, 5, 4}), 2, 1, 3, {1, 2, 3, 4, 5, 6}},
        {"bottom_up.TGA", std::nullopt, BottomUpTga(), 1, 2, 4, {1, 2, 3, 4, 10, 20, 30, 40}},
        {"grey.tga", std::nullopt, TgaPicture(3, 8, 2, 1, {7, 9}), 2, 1, 1, {7, 9}},
        {"*0", std::nullopt, TgaPicture(10, 24, 4, 1, {0x82, 9, 8, 7, 0x00, 3, 2, 1}), 4, 1, 3,
         {7, 8, 9, 7, 8, 9, 7, 8, 9, 1, 2, 3}, "tga"},
        {"palette.tga", std::nullopt, PaletteTga(1, {2, 1, 0, 1}), 4, 1, 3,
         {80, 80, 80, 40, 40, 40, 0, 0, 0, 40, 40, 40}},
        {"rle_palette.tga", std::nullopt, PaletteTga(9, {0x01, 2, 1, 0x81, 0}), 4, 1, 3,
         {80, 80, 80, 40, 40, 40, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture picture = DecodePicture(c.bytes.data(), c.bytes.size(), c.name, c.format_hint);
        ASSERT_EQ("", picture.error);
        EXPECT_EQ(c.width, picture.width);
        EXPECT_EQ(c.height, picture.height);
        EXPECT_EQ(c.channels, picture.channels);
        ASSERT_GE(picture.ByteCount(), c.first_pixels.size());
        EXPECT_EQ(c.first_pixels, Bytes(picture.pixels.get(), picture.pixels.get() + c.first_pixels.size()));
        const zolt::pictures::PictureHeader header =
            zolt::pictures::CheckPicture(c.bytes.data(), c.bytes.size(), c.name, c.format_hint);
        EXPECT_EQ("", header.error);
        EXPECT_EQ(c.format, header.format);
    }
}

// Files of the kinds that are not decoded are named for what they are, whatever their names say.
TEST(PictureDecodingTest, RefusesOtherKindsByName)
{
    const std::string others = ", not a PNG, JPEG, GIF or BMP picture.";
    struct Case {
        const char* name;
        Bytes bytes;
        std::string error;
    };
    const Case cases[] = {
        {"grey16.png", Text("P5\n4 4\n65535\n", 32), "\"grey16.png\" is a PGM file" + others},
        {"cut.ppm.png", Text("P6\n64 64\n255\n", 12), "\"cut.ppm.png\" is a PPM file" + others},
        {"cut.tga.png", TgaFile(100, 100, 12), "\"cut.tga.png\" is a TGA file" + others},
        {"sound_tga.png", TgaPicture(2, 24, 2, 1, {3, 2, 1, 6, 5, 4}), "\"sound_tga.png\" is a TGA file" + others},
        {"*1", TgaPicture(2, 24, 2, 1, {3, 2, 1, 6, 5, 4}), "\"*1\" is a TGA file" + others},
        {"psd.png", Text("8BPS", 30), "\"psd.png\" is a PSD file" + others},
        {"hdr.png", Text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n", 4), "\"hdr.png\" is a HDR file" + others},
        {"pic.png", PicFile(), "\"pic.png\" is a PIC file" + others},
        {"text.png", Text("not a picture at all"), "\"text.png\" is not a PNG, JPEG, GIF or BMP picture."},
        {"empty.png", {}, "\"empty.png\" holds no bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture picture = Decode(c.bytes, c.name);
        EXPECT_EQ(c.error, picture.error);
        EXPECT_EQ(nullptr, picture.pixels);
    }
}

// A picture whose decoding would read tables, palette entries or samples the file never defined is
// refused: the decoder would show what its memory held.
TEST(PictureDecodingTest, RefusesPicturesThatWouldShowUndefinedMemory)
{
    zolt::testing::JpegSpec undefined_dc_progressive;
    undefined_dc_progressive.progressive = true;
    undefined_dc_progressive.dc_table = 2;
    zolt::testing::JpegSpec undefined_dc;
    undefined_dc.dc_table = 1;
    zolt::testing::JpegSpec undefined_quant;
    undefined_quant.quant_in_frame = 3;
    zolt::testing::JpegSpec no_quant_progressive;
    no_quant_progressive.progressive = true;
    no_quant_progressive.define_quant = false;
    zolt::testing::JpegSpec missing_restart;
    missing_restart.blocks_wide = 3;
    missing_restart.restart_interval = 1;
    missing_restart.restarts = 1;
    struct Case {
        const char* name;
        Bytes bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"progressive", zolt::testing::JpegFile(undefined_dc_progressive),
         "is a corrupt JPEG picture: a scan uses DC Huffman table 2, which the file does not define before it"},
        {"baseline", zolt::testing::JpegFile(undefined_dc),
         "is a corrupt JPEG picture: a scan uses DC Huffman table 1, which the file does not define before it"},
        {"quant", zolt::testing::JpegFile(undefined_quant),
         "is a corrupt JPEG picture: a scan uses quantisation table 3, which the file does not define before it"},
        {"quant_progressive", zolt::testing::JpegFile(no_quant_progressive),
         "is a corrupt JPEG picture: a component uses quantisation table 0, which the file does not define"},
        {"restart", zolt::testing::JpegFile(missing_restart),
         "is truncated: a scan holds fewer restart intervals than its picture needs"},
        {"bmp8", zolt::testing::BmpFile(4, 1, 8, 3, {0, 1, 7, 2}),
         "is a corrupt BMP picture: a pixel uses colour 7 of a palette of 3"},
        {"bmp4", zolt::testing::BmpFile(3, 1, 4, 3, {0x12, 0x30, 0, 0}),
         "is a corrupt BMP picture: a pixel uses colour 3 of a palette of 3"},
        {"bmp1", zolt::testing::BmpFile(9, 1, 1, 1, {0x00, 0x80, 0, 0}),
         "is a corrupt BMP picture: a pixel uses colour 1 of a palette of 1"},
        {"bmp_rle", zolt::testing::BmpFile(4, 1, 8, 3, {0, 1, 2, 1}, 1),
         "is a corrupt BMP picture: its pixels are compressed in a way that is not read"},
        {"png_palette", PalettePng(3), "is a corrupt PNG picture: its pixels use colours past its palette of 3"},
        {"palette.tga", PaletteTga(1, {2, 1, 0, 3}),
         "is a corrupt TGA picture: a pixel uses colour 3 of a palette of 3"},
        {"rle_palette.tga", PaletteTga(9, {0x02, 2, 1, 0, 0x80, 200}),
         "is a corrupt TGA picture: a pixel uses colour 200 of a palette of 3"},
        {"empty_palette.tga", EmptyPaletteTga(), "is a corrupt TGA picture: its palette is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture picture = Decode(c.bytes, c.name);
        EXPECT_EQ(c.reason, picture.reason);
        EXPECT_EQ("\"" + std::string(c.name) + "\" " + c.reason + ".", picture.error);
        EXPECT_EQ(nullptr, picture.pixels);
    }
}

// Every picture cut short is refused, not decoded with zeros where its data ends; a GIF needs only its
// first picture (the reader decodes no other), so only its trailer may be missing.
TEST(PictureDecodingTest, RefusesEveryTruncation)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t needed;  // bytes from the end that the picture can do without
    };
    const Case cases[] = {
        {"png", zolt::testing::EncodePng(4, 2, 3, Bytes(24, 9)), 0},
        {"jpeg", zolt::testing::JpegFile({}), 0},
        {"progressive", zolt::testing::JpegFile({true}), 0},
        {"gif", zolt::testing::GifFile(), 1},
        {"bmp", zolt::testing::BmpFile(4, 2, 24, 0, Bytes(24, 9)), 0},
        {"bmp8", zolt::testing::BmpFile(4, 2, 8, 2, Bytes(8, 1)), 0},
        {"rgb.tga", TgaPicture(2, 24, 2, 2, Bytes(12, 9)), 0},
        {"rle.tga",
         TgaPicture(10, 32, 4, 2,
                    {0x82, 1, 2, 3, 4, 0x03, 5, 6, 7, 8, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0x00, 4, 4, 4, 4}),
         0},
        {"palette.tga", PaletteTga(1, {2, 1, 0, 1}), 0},
        {"rle_palette.tga", PaletteTga(9, {0x01, 2, 1, 0x81, 0}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ("", Decode(c.bytes, c.name).error);
        for (std::size_t length = 0; length + c.needed < c.bytes.size(); ++length) {
            SCOPED_TRACE(length);
            const Bytes cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(length));
            const DecodedPicture picture = Decode(cut, c.name);
            EXPECT_NE("", picture.error);
            EXPECT_EQ(nullptr, picture.pixels);
        }
    }
}

// Sizes are weighed from the header before anything is decoded: against the pixel limit and against
// what the bytes can hold.
TEST(PictureDecodingTest, RefusesHugePicturesBeforeDecoding)
{
    // 16384 x 16384 grey pixels in a 294 KB file, as a well-compressed PNG of them is.
    Bytes huge = zolt::testing::PngHeader(16384, 16384, 8, 0);
    zolt::testing::AppendChunk(huge, "IDAT", Bytes(294 * 1024, 0));
    zolt::testing::AppendChunk(huge, "IEND", {});
    Bytes dense = zolt::testing::PngHeader(8000, 8000, 8, 0);
    zolt::testing::AppendChunk(dense, "IDAT", Bytes(100, 0));
    zolt::testing::AppendChunk(dense, "IEND", {});
    struct Case {
        const char* name;
        Bytes bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"huge", huge,
         "is too large: its 16384 x 16384 pixels exceed the limit of 67108864 pixels or 65535 on a side"},
        {"wide", zolt::testing::EncodePng(70000, 1, 1, Bytes(70000, 1)),
         "is too large: its 70000 x 1 pixels exceed the limit of 67108864 pixels or 65535 on a side"},
        {"dense", dense, "is corrupt: its 8000 x 8000 pixels are more than its 157 bytes can hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.reason, zolt::pictures::CheckPicture(c.bytes.data(), c.bytes.size(), c.name).reason);
        EXPECT_EQ(c.reason, Decode(c.bytes, c.name).reason);
    }
}

// Grey pictures widen to grey colours after decoding; colour pictures are used as they are.
TEST(PictureDecodingTest, WidensGreyAfterDecoding)
{
    const DecodedPicture grey = Decode(zolt::testing::EncodePng(2, 1, 1, {7, 9}), "grey");
    EXPECT_EQ(3, zolt::pictures::ShownChannels(grey.channels));
    EXPECT_EQ(Bytes({7, 7, 7, 9, 9, 9}), zolt::pictures::WidenGrey(grey));
    const DecodedPicture grey_alpha = Decode(zolt::testing::EncodePng(2, 1, 2, {7, 1, 9, 2}), "grey_alpha");
    EXPECT_EQ(4, zolt::pictures::ShownChannels(grey_alpha.channels));
    EXPECT_EQ(Bytes({7, 7, 7, 1, 9, 9, 9, 2}), zolt::pictures::WidenGrey(grey_alpha));
    const DecodedPicture rgb = Decode(zolt::testing::EncodePng(1, 1, 3, {1, 2, 3}), "rgb");
    EXPECT_EQ(3, zolt::pictures::ShownChannels(rgb.channels));
    EXPECT_TRUE(zolt::pictures::WidenGrey(rgb).empty());
}

// The worker weighs a picture against its budget from the header that the decoding's own check reads: a
// declined picture is checked but not decoded, and is no error; a broken one never reaches the question.
TEST(PictureDecodingTest, AsksBeforeDecodingWithTheCheckedHeader)
{
    const Bytes png = zolt::testing::EncodePng(2, 1, 3, {1, 2, 3, 4, 5, 6});
    for (const bool decode : {false, true}) {
        SCOPED_TRACE(decode);
        int asked = 0;
        const DecodedPicture picture =
            DecodePicture(png.data(), png.size(), "rgb.png", {}, [&](const zolt::pictures::PictureHeader& header) {
                ++asked;
                EXPECT_EQ(2, header.width);
                EXPECT_EQ(1, header.height);
                return decode;
            });
        EXPECT_EQ(1, asked);
        EXPECT_EQ("", picture.error);
        EXPECT_EQ(decode, picture.pixels != nullptr);
    }
    const Bytes truncated(png.begin(), png.begin() + 20);
    int asked = 0;
    const DecodedPicture broken = DecodePicture(truncated.data(), truncated.size(), "cut.png", {},
                                                [&](const zolt::pictures::PictureHeader&) { return ++asked > 0; });
    EXPECT_EQ(0, asked);
    EXPECT_NE("", broken.error);
}

namespace {

using zolt::testing::ExifApp1;
using zolt::testing::ExifOrientation;
using zolt::testing::ExifTiff;

// Six colours, one per cell of a 3 x 2 grid stored as  A B C / D E F.
const std::uint8_t CELL_COLOURS[6][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                         {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};

// The grid as each orientation shows it, turned by hand: the stored cells (A = 0 ... F = 5), rows top first.
struct ShownGrid {
    int orientation;
    int columns;
    int rows;
    std::vector<int> cells;
};
const ShownGrid SHOWN_GRIDS[] = {
    {1, 3, 2, {0, 1, 2, 3, 4, 5}},  // as stored
    {2, 3, 2, {2, 1, 0, 5, 4, 3}},  // mirrored left to right
    {3, 3, 2, {5, 4, 3, 2, 1, 0}},  // half a turn
    {4, 3, 2, {3, 4, 5, 0, 1, 2}},  // mirrored top to bottom
    {5, 2, 3, {0, 3, 1, 4, 2, 5}},  // mirrored across the main diagonal
    {6, 2, 3, {3, 0, 4, 1, 5, 2}},  // a quarter turn clockwise
    {7, 2, 3, {5, 2, 4, 1, 3, 0}},  // mirrored across the other diagonal
    {8, 2, 3, {2, 5, 1, 4, 0, 3}},  // a quarter turn anticlockwise
};

// The stored grid's RGB pixels, each cell `cell` pixels square.
Bytes GridPixels(int cell)
{
    Bytes pixels;
    for (int y = 0; y < 2 * cell; ++y) {
        for (int x = 0; x < 3 * cell; ++x) {
            const std::uint8_t* colour = CELL_COLOURS[(y / cell) * 3 + x / cell];
            pixels.insert(pixels.end(), colour, colour + 3);
        }
    }
    return pixels;
}

// The grid as a JPEG of the image writer, which the tests have no other encoder of.
Bytes GridJpeg(int cell)
{
    zolt::Image image(static_cast<std::uint16_t>(3 * cell), static_cast<std::uint16_t>(2 * cell));
    const Bytes pixels = GridPixels(cell);
    for (int y = 0; y < 2 * cell; ++y) {
        for (int x = 0; x < 3 * cell; ++x) {
            const std::uint8_t* p = pixels.data() + 3 * (y * 3 * cell + x);
            image.SetPixel(x, y, zolt::Color3b(p[0], p[1], p[2]));
        }
    }
    const std::string path = ::testing::TempDir() + "zolt_turned_grid_" + std::to_string(::getpid()) + ".jpg";
    EXPECT_TRUE(image.SaveToFile(path));
    const Bytes jpeg = zolt::testing::ReadBytes(path);
    std::remove(path.c_str());
    return jpeg;
}

// The picture shows the grid's cells as `shown` orders them, the centre of each within `tolerance`.
void ExpectShows(const DecodedPicture& picture, const ShownGrid& shown, int cell, int tolerance)
{
    ASSERT_EQ("", picture.error);
    ASSERT_EQ(3, picture.channels);
    ASSERT_EQ(shown.columns * cell, picture.width);
    ASSERT_EQ(shown.rows * cell, picture.height);
    for (int row = 0; row < shown.rows; ++row) {
        for (int column = 0; column < shown.columns; ++column) {
            const std::size_t x = static_cast<std::size_t>(column * cell + cell / 2);
            const std::size_t y = static_cast<std::size_t>(row * cell + cell / 2);
            const std::uint8_t* pixel = picture.pixels.get() + 3 * (y * static_cast<std::size_t>(picture.width) + x);
            const int stored = shown.cells[static_cast<std::size_t>(row * shown.columns + column)];
            const std::uint8_t* expected = CELL_COLOURS[stored];
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(expected[c], pixel[c], tolerance) << "cell " << column << ", " << row << " channel " << c;
            }
        }
    }
}

// A JPEG whose start marker is followed by an APP1 segment of `body` and then by `stray` bytes, which the
// reader passes over before the frame.
Bytes JpegWithApp1(const Bytes& jpeg, const Bytes& body, const Bytes& stray = {})
{
    Bytes with = zolt::testing::WithJpegSegment(jpeg, 0xE1, body);
    with.insert(with.begin() + static_cast<std::ptrdiff_t>(4 + body.size() + 2), stray.begin(), stray.end());
    return with;
}

}  // namespace

// Photos are turned and mirrored as the camera meant them, for each of EXIF's eight orientations, in either
// byte order, from a PNG's eXIf chunk exactly and from a JPEG's EXIF segment within its coding's error.
TEST(PictureDecodingTest, TurnsPicturesAsTheirOrientationSays)
{
    const Bytes png = zolt::testing::EncodePng(3, 2, 3, GridPixels(1));
    constexpr int JPEG_CELL = 8;
    const Bytes jpeg = GridJpeg(JPEG_CELL);
    for (const ShownGrid& shown : SHOWN_GRIDS) {
        for (const bool little_endian : {true, false}) {
            SCOPED_TRACE("orientation " + std::to_string(shown.orientation) + (little_endian ? " II" : " MM"));
            const Bytes exif = ExifOrientation(little_endian, static_cast<std::uint32_t>(shown.orientation));
            const Bytes turned_png = zolt::testing::WithPngChunk(png, "eXIf", exif);
            ExpectShows(Decode(turned_png, "grid.png"), shown, 1, 0);
            const Bytes turned_jpeg = JpegWithApp1(jpeg, ExifApp1(exif));
            ExpectShows(Decode(turned_jpeg, "grid.jpg"), shown, JPEG_CELL, 12);
            // The header, which the budget weighs, gives the sizes as shown.
            const zolt::pictures::PictureHeader header =
                zolt::pictures::CheckPicture(turned_jpeg.data(), turned_jpeg.size(), "grid.jpg");
            EXPECT_EQ(shown.orientation, header.orientation);
            EXPECT_EQ(shown.columns * JPEG_CELL, header.width);
            EXPECT_EQ(shown.rows * JPEG_CELL, header.height);
        }
    }
}

// EXIF data are read only within their own bytes and only as far as they are well formed; anything else
// leaves the picture as stored. The bytes that the reader passes over after the segment hold, each time,
// what a reader that strayed out of it would take for orientation 6.
TEST(PictureDecodingTest, ReadsOrientationOnlyFromWellFormedExif)
{
    const Bytes jpeg = zolt::testing::JpegFile({false, 2, 0, 0, true, 1, 1});  // 16 x 8, a restart between blocks
    const Bytes six = ExifOrientation(false, 6);
    const auto with_bytes = [](Bytes bytes, std::size_t at, const Bytes& changed) {
        std::copy(changed.begin(), changed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        return bytes;
    };
    // The TIFF header is 8 bytes, the entry count 2, the entry's tag, type and count 8, its value 4.
    const Bytes cut_entry(six.begin(), six.begin() + 18);
    const Bytes entry_rest(six.begin() + 18, six.end());
    const Bytes header_only(six.begin(), six.begin() + 8);
    const Bytes directory(six.begin() + 8, six.end());
    Bytes zeros_and_six = {0, 0};
    zeros_and_six.insert(zeros_and_six.end(), six.begin(), six.end());
    const Bytes xmp = {'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'a', 'd', 'o', 'b', 'e', '.', 'c', 'o', 'm',
                       '/', 'x', 'a', 'p', '/', '1', '.', '0', '/', 0};
    struct Case {
        const char* name;
        Bytes bytes;
        int orientation;
    };
    const Case cases[] = {
        {"orientation 6", JpegWithApp1(jpeg, ExifApp1(six)), 6},
        {"after other entries", JpegWithApp1(jpeg, ExifApp1(ExifTiff(true, {{0x0100, 3, 1, 16}, {0x0101, 4, 1, 8},
                                                                             {0x0112, 3, 1, 8}}))), 8},
        {"the first of two segments", JpegWithApp1(JpegWithApp1(jpeg, ExifApp1(ExifOrientation(true, 3))),
                                                   ExifApp1(six)), 6},
        {"after a segment of other data", JpegWithApp1(JpegWithApp1(jpeg, ExifApp1(six)), xmp), 6},
        {"no orientation entry", JpegWithApp1(jpeg, ExifApp1(ExifTiff(true, {{0x0100, 3, 1, 6}}))), 1},
        {"value 0", JpegWithApp1(jpeg, ExifApp1(ExifOrientation(true, 0))), 1},
        {"value 9", JpegWithApp1(jpeg, ExifApp1(ExifOrientation(false, 9))), 1},
        {"a LONG value", JpegWithApp1(jpeg, ExifApp1(ExifTiff(true, {{0x0112, 4, 1, 6}}))), 1},
        {"two values", JpegWithApp1(jpeg, ExifApp1(ExifTiff(false, {{0x0112, 3, 2, 6}}))), 1},
        {"an unknown byte order", JpegWithApp1(jpeg, ExifApp1(with_bytes(six, 0, {'M', 'I'}))), 1},
        {"another number than 42", JpegWithApp1(jpeg, ExifApp1(with_bytes(six, 2, {0, 43}))), 1},
        {"data without the identifier", JpegWithApp1(jpeg, six), 1},
        {"a PNG's eXIf data with the identifier",
         zolt::testing::WithPngChunk(zolt::testing::EncodePng(2, 1, 1, {1, 2}), "eXIf", ExifApp1(six)), 1},
        // Bounds: the segment ends inside the EXIF data; the bytes passed over after it hold the rest.
        {"a header cut short", JpegWithApp1(jpeg, ExifApp1(Bytes(six.begin(), six.begin() + 4)),
                                            Bytes(six.begin() + 4, six.end())), 1},
        {"an entry cut short", JpegWithApp1(jpeg, ExifApp1(cut_entry), entry_rest), 1},
        {"a directory past the data", JpegWithApp1(jpeg, ExifApp1(header_only), directory), 1},
        {"a directory far past the file",
         JpegWithApp1(jpeg, ExifApp1(with_bytes(six, 4, {0x7F, 0xFF, 0xFF, 0xF0}))), 1},
        {"an identifier without its zero bytes", JpegWithApp1(jpeg, {'E', 'x', 'i', 'f'}, zeros_and_six), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const zolt::pictures::PictureHeader header =
            zolt::pictures::CheckPicture(c.bytes.data(), c.bytes.size(), c.name);
        ASSERT_EQ("", header.error);
        EXPECT_EQ(c.orientation, header.orientation);
        const DecodedPicture picture = Decode(c.bytes, c.name);
        ASSERT_EQ("", picture.error);
        EXPECT_EQ(header.width, picture.width);
        EXPECT_EQ(header.height, picture.height);
    }
}

// The first bytes of a larger file: refused where they rule the picture out whatever follows, worded as the
// whole check words it; otherwise its kind, and its sides where they lie among those bytes (after a JPEG's
// segments, and in a header of any kind). Given the whole file, the whole check.
TEST(PictureDecodingTest, JudgesALargeFileByItsFirstBytes)
{
    using zolt::pictures::CheckFirstBytes;
    const Bytes png = zolt::testing::EncodePng(3, 2, 3, Bytes(18, 7));
    Bytes cut = png;
    cut.resize(png.size() - 1);
    // A JPEG whose frame follows a comment longer than the bytes looked at.
    Bytes late_frame = {0xFF, 0xD8, 0xFF, 0xFE, 0xFF, 0xFF};
    late_frame.resize(64, 'c');
    const struct {
        const char* name;
        Bytes start;
        std::uint64_t file_size;
        std::string reason;
        int width;
        int height;
    } cases[] = {
        {"whole.png", png, png.size(), "", 3, 2},
        {"cut.png", cut, cut.size(), "is truncated", 0, 0},
        {"start.png", Bytes(png.begin(), png.begin() + 33), 1u << 20, "", 3, 2},
        {"large.png", zolt::testing::PngHeader(70000, 1, 8, 2), 1u << 20,
         "is too large: its 70000 x 1 pixels exceed the limit of " + std::to_string(zolt::pictures::MAX_PIXELS) +
             " pixels or " + std::to_string(zolt::pictures::MAX_SIDE) + " on a side",
         70000, 1},
        {"dense.png", zolt::testing::PngHeader(8000, 8000, 8, 2), 1000,
         "is corrupt: its 8000 x 8000 pixels are more than its 1000 bytes can hold", 8000, 8000},
        {"late.jpg", late_frame, 1u << 20, "", 0, 0},
        {"start.jpg", zolt::testing::JpegFile({}), 1u << 20, "", 8, 8},
        {"start.bmp", zolt::testing::BmpFile(40, 30, 24, 0, {}), 1u << 20, "", 40, 30},
        {"corrupt.bmp", Text("BM", 30), 1u << 20, "is a corrupt BMP picture: its header is of an unknown kind", 0, 0},
        {"start.tga", TgaFile(40, 30, 0), 1u << 20, "", 40, 30},
        {"tga.png", TgaFile(40, 30, 0), 1u << 20, "is a TGA file, not a PNG, JPEG, GIF or BMP picture", 0, 0},
        {"text.png", Text("plain text", 100), 1u << 20, "is not a PNG, JPEG, GIF or BMP picture", 0, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto header = CheckFirstBytes(test.start.data(), test.start.size(), test.file_size, test.name);
        EXPECT_EQ(header.reason, test.reason);
        EXPECT_EQ(header.error, test.reason.empty() ? "" : "\"" + std::string(test.name) + "\" " + test.reason + ".");
        if (test.reason.empty() || test.width > 0) {
            EXPECT_EQ(header.width, test.width);
            EXPECT_EQ(header.height, test.height);
        }
    }
}

// A file read in two goes, its first bytes and then the whole, is judged and decoded as the whole file read
// at once, wherever its first bytes end: the check goes on where they left it. A picture the whole check
// passes is never refused by its first bytes.
TEST(PictureDecodingTest, APictureCheckedInTwoGoesIsJudgedAsTheWholeFile)
{
    zolt::testing::JpegSpec restarts;
    restarts.blocks_wide = 3;
    restarts.restart_interval = 1;
    restarts.restarts = 2;
    zolt::testing::JpegSpec missing_restart = restarts;
    missing_restart.restarts = 1;
    zolt::testing::JpegSpec undefined_dc;
    undefined_dc.dc_table = 1;
    const Bytes turned = JpegWithApp1(GridJpeg(1), zolt::testing::ExifApp1(zolt::testing::ExifOrientation(true, 6)));
    const Bytes png = zolt::testing::EncodePng(3, 2, 3, Bytes(18, 7));
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"rgb.png", png},
        {"exif.png", zolt::testing::WithPngChunk(png, "eXIf", zolt::testing::ExifOrientation(false, 8))},
        {"palette.png", PalettePng(1)},
        {"past_palette.png", PalettePng(3)},
        {"baseline.jpg", zolt::testing::JpegFile({})},
        {"progressive.jpg", zolt::testing::JpegFile({true})},
        {"restarts.jpg", zolt::testing::JpegFile(restarts)},
        {"missing_restart.jpg", zolt::testing::JpegFile(missing_restart)},
        {"undefined_dc.jpg", zolt::testing::JpegFile(undefined_dc)},
        {"turned.jpg", turned},
        {"gif", zolt::testing::GifFile()},
        {"indexed.bmp", zolt::testing::BmpFile(4, 2, 8, 3, {0, 1, 2, 1, 2, 2, 1, 0})},
        {"past_palette.bmp", zolt::testing::BmpFile(4, 1, 8, 3, {0, 1, 7, 2})},
        {"rgb.tga", TgaPicture(2, 24, 2, 1, {3, 2, 1, 6, 5, 4})},
        {"rle_palette.tga", PaletteTga(9, {0x01, 2, 1, 0x81, 0})},
        {"past_palette.tga", PaletteTga(1, {2, 1, 0, 3})},
        {"empty_palette.tga", EmptyPaletteTga()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture at_once = Decode(c.bytes, c.name);
        // From the 18 bytes that tell every kind (TGA's header the longest): first bytes always hold them.
        for (std::size_t head = 18; head < c.bytes.size(); ++head) {
            SCOPED_TRACE(head);
            zolt::pictures::PictureCheck check(c.name);
            const zolt::pictures::PictureHeader first = check.FirstBytes(c.bytes.data(), head, c.bytes.size());
            if (!first.error.empty()) {
                EXPECT_NE("", at_once.error);
                continue;
            }
            const DecodedPicture in_two_goes = check.Decode(c.bytes.data(), c.bytes.size());
            EXPECT_EQ(at_once.error, in_two_goes.error);
            ASSERT_EQ(at_once.ByteCount(), in_two_goes.ByteCount());
            EXPECT_EQ(at_once.width, in_two_goes.width);
            EXPECT_EQ(at_once.channels, in_two_goes.channels);
            if (at_once.pixels != nullptr) {
                EXPECT_EQ(0, std::memcmp(at_once.pixels.get(), in_two_goes.pixels.get(), at_once.ByteCount()));
            }
        }
    }
}

// Bytes that no longer hold what an earlier go walked (a file that shrank as it was read again) are checked
// from their start, not from a point they do not reach.
TEST(PictureDecodingTest, ACheckGivenFewerBytesThanItWalkedStartsAgain)
{
    const Bytes turned = JpegWithApp1(GridJpeg(1), zolt::testing::ExifApp1(zolt::testing::ExifOrientation(true, 6)));
    zolt::pictures::PictureCheck check("shrunk.jpg");
    ASSERT_EQ("", check.FirstBytes(turned.data(), turned.size(), turned.size()).error);
    const Bytes start(turned.begin(), turned.begin() + 20);
    const DecodedPicture shrunk = check.Decode(start.data(), start.size());
    EXPECT_EQ("is truncated", shrunk.reason);
    EXPECT_EQ(nullptr, shrunk.pixels);
}
