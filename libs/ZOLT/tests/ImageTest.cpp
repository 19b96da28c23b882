/*
 * Checks the picture class on files and byte buffers made on the spot: pixel access, sampling by
 * texture coordinate, loading, saving, refusal of bad input, copying and moving. The fixture gives
 * a test its own scratch folder and a log capture inherited from its base. Samples are encoded
 * from simple formulas, written to that folder or passed straight from memory, and the expected
 * pixels are worked out from the same formulas. Where the log is examined it must be empty after
 * success and hold one error for each refused call, so tests with several failures clear it in
 * between.
 */
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PictureFilesTestSupport.h"
#include "ZOLT/src/Image.h"
#include "Utils/tests/LogTestSupport.h"

namespace {

using zolt::testing::BmpFile;
using zolt::testing::EncodePng;
using zolt::testing::ReadBytes;
using zolt::testing::WriteBytes;

class ImageTest : public utils::testing::LogCaptureTest {
protected:
    void SetUp() override
    {
        LogCaptureTest::SetUp();
        // The test's name is part of the folder's name, so tests of this fixture do not meet each
        // other's files within a run.
        directory_ = std::filesystem::temp_directory_path() /
                     ("zolt_image_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override
    {
        // Takes whatever the test wrote along with the folder, before the base class ends its
        // capture, the reverse of the order in SetUp.
        std::filesystem::remove_all(directory_);
        LogCaptureTest::TearDown();
    }

    // Only builds the path and creates nothing, so it also serves for files that must not exist.
    std::string PathOf(const std::string& name) const { return (directory_ / name).string(); }

    // A 3 x 2 PNG with the given channels per pixel; byte k of pixel i is 10 * i + k + 1.
    std::string WriteSamplePng(int channels, const std::string& name)
    {
        std::vector<std::uint8_t> bytes;
        // No two bytes are equal, so an exchanged pixel or channel is noticed. The largest, for
        // pixel 5 and channel 3, is 54, well within a byte.
        for (int i = 0; i < 6; ++i) {
            for (int k = 0; k < channels; ++k) {
                bytes.push_back(static_cast<std::uint8_t>(10 * i + k + 1));
            }
        }
        const std::string path = PathOf(name);
        WriteBytes(path, EncodePng(3, 2, channels, bytes));
        return path;
    }

    std::filesystem::path directory_;
};

} // namespace

TEST_F(ImageTest, SizedImageIsOpaqueBlackAndTakesPixels)
{
    zolt::Image image(2, 3);
    EXPECT_EQ(2, image.GetWidth());
    EXPECT_EQ(3, image.GetHeight());
    EXPECT_EQ(4, image.GetChannelCount());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(zolt::Color4b(0, 0, 0, 255), image.GetPixel(x, y));
        }
    }
    // The colour has no alpha of its own; the pixel's alpha is still 255 afterwards.
    image.SetPixel(1, 2, zolt::Color3b(10, 20, 30));
    EXPECT_EQ(zolt::Color4b(10, 20, 30, 255), image.GetPixel(1, 2));
    EXPECT_EQ(zolt::Color4b(0, 0, 0, 255), image.GetPixel(0, 2));

    // Without a size there are no channels either, unlike the sized image with its four.
    const zolt::Image empty;
    EXPECT_EQ(0, empty.GetWidth());
    EXPECT_EQ(0, empty.GetHeight());
    EXPECT_EQ(0, empty.GetChannelCount());
    EXPECT_TRUE(Logs().empty());
}

TEST_F(ImageTest, ColorAtWrapsLikeARepeatingTexture)
{
    zolt::Image image(4, 2);
    // Each pixel holds its own column in red and row in green, so a sampled colour tells which
    // pixel was picked.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            image.SetPixel(x, y, zolt::Color3b(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0));
        }
    }
    struct Case {
        glm::vec2 uv;
        int x;
        int y;
    };
    // The whole part is dropped downwards and the rest scaled by the side. For u = -0.25 that
    // leaves 0.75, times 4 is column 3; for v = 2.5 it leaves 0.5, times 2 is row 1. The result is
    // cut, not rounded: 0.99 * 4 = 3.96 is column 3.
    const Case cases[] = {
        {{0.0f, 0.0f}, 0, 0},   {{0.5f, 0.5f}, 2, 1},    {{1.25f, 0.0f}, 1, 0},  {{0.99f, 0.99f}, 3, 1},
        {{3.0f, 2.5f}, 0, 1},   {{-0.25f, 0.0f}, 3, 0},  {{-1.0f, -0.5f}, 0, 1}, {{0.1f, 0.0f}, 0, 0},
    };
    for (const Case& c : cases) {
        const zolt::Color4b color = image.GetColorAt(c.uv);
        EXPECT_EQ(c.x, color.r) << c.uv.x << ", " << c.uv.y;
        EXPECT_EQ(c.y, color.g) << c.uv.x << ", " << c.uv.y;
    }
    EXPECT_TRUE(Logs().empty());
}

TEST_F(ImageTest, AccessOutsideTheImageIsRefused)
{
    zolt::Image image(2, 2);
    // Seven refused calls follow, and the indices into the log below depend on their order: 0 and
    // 1 come from SetPixel, 2 and 3 from GetPixel, 4 to 6 from GetColorAt.
    image.SetPixel(2, 0, zolt::Color3b(1, 2, 3));
    image.SetPixel(0, -1, zolt::Color3b(1, 2, 3));
    EXPECT_EQ(zolt::Color4b(0, 0, 0, 255), image.GetPixel(-1, 0));
    EXPECT_EQ(zolt::Color4b(0, 0, 0, 255), image.GetPixel(0, 2));
    // Wrapping cannot bring NaN or infinity into range, and converting either to an integer index
    // is undefined in C++, so they have to be refused beforehand.
    const float nan = std::nanf("");
    EXPECT_EQ(zolt::Color4b(0, 0, 0, 255), image.GetColorAt({nan, 0.0f}));
    EXPECT_EQ(zolt::Color4b(0, 0, 0, 255), image.GetColorAt({0.0f, INFINITY}));
    // The coordinate is an ordinary one, but an image without pixels has nothing to sample.
    EXPECT_EQ(zolt::Color4b(0, 0, 0, 255), zolt::Image().GetColorAt({0.5f, 0.5f}));
    ASSERT_EQ(7u, Logs().size());
    for (const auto& entry : Logs()) {
        EXPECT_EQ(utils::LogEntry::Error, entry.type);
    }
    EXPECT_EQ("Pixel (2, 0) is outside the 2 x 2 image.", Logs()[0].message);
    EXPECT_EQ("zolt::Image::SetPixel", Logs()[0].caller);
    EXPECT_EQ("zolt::Image::GetPixel", Logs()[2].caller);
    EXPECT_EQ("zolt::Image::GetColorAt", Logs()[6].caller);
    // The refused writes must not have landed elsewhere: with pixels stored row by row, (2, 0) in
    // a picture two wide would be the place of (0, 1).
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(zolt::Color4b(0, 0, 0, 255), image.GetPixel(x, y));
        }
    }
}

TEST_F(ImageTest, LoadsEveryChannelCountIntoTheFirstBytes)
{
    // A file with one channel fills only the first byte of a pixel, giving (v, 0, 0, 0) rather
    // than a grey spread over three bytes.
    for (int channels = 1; channels <= 4; ++channels) {
        SCOPED_TRACE(channels);
        const zolt::Image image(WriteSamplePng(channels, "sample" + std::to_string(channels) + ".png"));
        ASSERT_EQ(3, image.GetWidth());
        ASSERT_EQ(2, image.GetHeight());
        EXPECT_EQ(channels, image.GetChannelCount());
        for (int i = 0; i < 6; ++i) {
            // Pixels are numbered row by row in a picture three wide: pixel 4 is at column 1, row
            // 1.
            const zolt::Color4b pixel = image.GetPixel(i % 3, i / 3);
            const std::uint8_t* bytes = pixel.GetPtr();
            for (int k = 0; k < 4; ++k) {
                // Channels the file lacks stay at the (0, 0, 0, 0) of pixels added by the load.
                EXPECT_EQ(k < channels ? 10 * i + k + 1 : 0, bytes[k]) << i << " " << k;
            }
        }
    }
    EXPECT_TRUE(Logs().empty());
}

TEST_F(ImageTest, LoadKeepsBytesTheFileDoesNotSetInExistingPixels)
{
    // Starts larger than the file and opaque black, so the pixels the file covers already exist
    // with alpha 255.
    zolt::Image image(4, 4);
    image.LoadFromFile(WriteSamplePng(3, "rgb.png"));
    EXPECT_EQ(3, image.GetWidth());
    EXPECT_EQ(2, image.GetHeight());
    EXPECT_EQ(3, image.GetChannelCount());
    // Pixel 4 of the sample is 41, 42, 43. The file has no alpha, so the 255 is the one from
    // before the load; in a freshly constructed image it would be 0.
    EXPECT_EQ(zolt::Color4b(41, 42, 43, 255), image.GetPixel(1, 1));
}

TEST_F(ImageTest, SaveWritesTheImageWhateverItsChannelCount)
{
    struct Case {
        int channels;
        const char* extension;
        bool lossless;
    };
    const Case cases[] = {{1, "png", true}, {2, "png", true}, {3, "png", true}, {4, "png", true},
                          {3, "bmp", true}, {4, "bmp", true}, {1, "jpg", false}, {3, "jpg", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " " + c.extension);
        // Each round overwrites source.png, which does no harm because the picture is read into
        // memory here.
        const zolt::Image source(WriteSamplePng(c.channels, "source.png"));
        const std::string path = PathOf(std::string("saved.") + c.extension);
        ASSERT_TRUE(source.SaveToFile(path));
        const zolt::Image saved(path);
        ASSERT_EQ(3, saved.GetWidth());
        ASSERT_EQ(2, saved.GetHeight());
        for (int i = 0; i < 6; ++i) {
            // Both pixels are kept in named variables so that the pointers taken from them stay
            // valid through the loop.
            const zolt::Color4b expected_pixel = source.GetPixel(i % 3, i / 3);
            const zolt::Color4b actual_pixel = saved.GetPixel(i % 3, i / 3);
            const std::uint8_t* expected = expected_pixel.GetPtr();
            const std::uint8_t* actual = actual_pixel.GetPtr();
            // Compares the channels both pictures have, since a format may give back another
            // number than was saved; the check after the loops demands the same number of PNG
            // alone.
            for (int k = 0; k < std::min(c.channels, saved.GetChannelCount()); ++k) {
                if (c.lossless) {
                    EXPECT_EQ(expected[k], actual[k]) << i << " " << k;
                } else {
                    // JPEG does not keep exact values, so each byte may be off by up to 12.
                    EXPECT_NEAR(expected[k], actual[k], 12) << i << " " << k;
                }
            }
        }
        if (c.lossless && std::string(c.extension) == "png") {
            EXPECT_EQ(c.channels, saved.GetChannelCount());
        }
    }
    EXPECT_TRUE(Logs().empty());
}

TEST_F(ImageTest, SaveChoosesTheWriterByExtensionIgnoringCase)
{
    zolt::Image image(2, 2);
    image.SetPixel(1, 1, zolt::Color3b(200, 100, 50));
    ASSERT_TRUE(image.SaveToFile(PathOf("upper.PNG")));
    ASSERT_TRUE(image.SaveToFile(PathOf("picture.Bmp")));
    ASSERT_TRUE(image.SaveToFile(PathOf("photo.jpg")));

    // The first bytes of each file show which writer ran, which its name alone would not: PNG has
    // an eight-byte signature, BMP starts with "BM" and JPEG with FF D8.
    const std::vector<std::uint8_t> png = ReadBytes(PathOf("upper.PNG"));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ((std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}),
              std::vector<std::uint8_t>(png.begin(), png.begin() + 8));
    const std::vector<std::uint8_t> bmp = ReadBytes(PathOf("picture.Bmp"));
    ASSERT_GE(bmp.size(), 2u);
    EXPECT_EQ('B', bmp[0]);
    EXPECT_EQ('M', bmp[1]);
    const std::vector<std::uint8_t> jpg = ReadBytes(PathOf("photo.jpg"));
    ASSERT_GE(jpg.size(), 2u);
    EXPECT_EQ(0xFF, jpg[0]);
    EXPECT_EQ(0xD8, jpg[1]);
    EXPECT_TRUE(Logs().empty());
}

TEST_F(ImageTest, SaveRefusesWhatItCannotWrite)
{
    const zolt::Image image(2, 2);
    struct Case {
        std::string path;
        std::string message;
    };
    // "jpeg" is refused although "jpg" is accepted, as extensions are compared whole. The last
    // case has a writable extension and fails later, for want of its folder, hence the other
    // message.
    const Case cases[] = {
        {PathOf("a.jpeg"), "Can not save image \"" + PathOf("a.jpeg") + "\". Unsupported extension."},
        {PathOf("a.tga"), "Can not save image \"" + PathOf("a.tga") + "\". Unsupported extension."},
        {PathOf("noextension"), "Can not save image \"" + PathOf("noextension") + "\". Unsupported extension."},
        {PathOf("missing/dir/a.png"),
         "Can not save image \"" + PathOf("missing/dir/a.png") + "\". Writing the file failed."},
    };
    for (const Case& c : cases) {
        Logs().clear();
        EXPECT_FALSE(image.SaveToFile(c.path));
        // A refused save leaves no file behind, not even an empty one.
        EXPECT_FALSE(std::filesystem::exists(c.path));
        ASSERT_EQ(1u, Logs().size());
        EXPECT_EQ(utils::LogEntry::Error, Logs()[0].type);
        EXPECT_EQ(c.message, Logs()[0].message);
        EXPECT_EQ("zolt::Image::SaveToFile", Logs()[0].caller);
    }

    Logs().clear();
    // The extension is a supported one, so the missing pixels are the sole reason to refuse.
    EXPECT_FALSE(zolt::Image().SaveToFile(PathOf("empty.png")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("empty.png")));
    ASSERT_EQ(1u, Logs().size());
    EXPECT_EQ("Can not save image \"" + PathOf("empty.png") + "\". The image is empty.", Logs()[0].message);
}

TEST_F(ImageTest, FailedLoadKeepsTheImage)
{
    const std::string truncated = PathOf("truncated.png");
    std::vector<std::uint8_t> bytes = ReadBytes(WriteSamplePng(4, "whole.png"));
    // Half a PNG still starts with the signature, so it is recognised and reported as truncated,
    // while the garbage file below is not recognised at all.
    bytes.resize(bytes.size() / 2);
    WriteBytes(truncated, bytes);
    const std::string garbage = PathOf("garbage.png");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // file is loaded.
    std::ofstream(garbage, std::ios::binary) << "not a picture at all";

    struct Failure {
        std::string path;
        std::string reason;
    };
    const Failure failures[] = {
        {PathOf("does_not_exist.png"), "It cannot be opened: No such file or directory."},
        {truncated, "It is truncated."},
        {garbage, "It is not a PNG, JPEG, GIF or BMP picture."},
        {directory_.string(), "It is not a regular file but a folder."},
    };
    for (const auto& [path, reason] : failures) {
        SCOPED_TRACE(path);
        Logs().clear();
        // A new image for each failure, with one coloured pixel: size, channel count and colour
        // must all come through the failed load unchanged.
        zolt::Image image(2, 1);
        image.SetPixel(1, 0, zolt::Color3b(5, 6, 7));
        image.LoadFromFile(path);
        EXPECT_EQ(2, image.GetWidth());
        EXPECT_EQ(1, image.GetHeight());
        EXPECT_EQ(4, image.GetChannelCount());
        EXPECT_EQ(zolt::Color4b(5, 6, 7, 255), image.GetPixel(1, 0));
        ASSERT_EQ(1u, Logs().size());
        EXPECT_EQ(utils::LogEntry::Error, Logs()[0].type);
        EXPECT_EQ("Picture file \"" + path + "\" can not be loaded. " + reason, Logs()[0].message);
        EXPECT_EQ("zolt::Image::LoadFromFile", Logs()[0].caller);
    }

    // Sides are reported as 16-bit values: a wider picture is refused rather than misreported.
    Logs().clear();
    const std::string wide = PathOf("wide.png");
    // 70000 pixels are far below the pixel limit, so it is the side of more than 65535 that
    // refuses this picture, though the message names both limits.
    WriteBytes(wide, EncodePng(70000, 1, 1, std::vector<std::uint8_t>(70000, 128)));
    zolt::Image image(1, 1);
    image.LoadFromFile(wide);
    EXPECT_EQ(1, image.GetWidth());
    ASSERT_EQ(1u, Logs().size());
    EXPECT_EQ("Picture file \"" + wide + "\" can not be loaded. It is too large: its 70000 x 1 pixels exceed the "
              "limit of 67108864 pixels or 65535 on a side.",
              Logs()[0].message);

    Logs().clear();
    // The constructor does not throw on a failed load: it leaves an empty image and one logged
    // error.
    const zolt::Image missing(PathOf("does_not_exist.png"));
    EXPECT_EQ(0, missing.GetWidth());
    EXPECT_EQ(0, missing.GetChannelCount());
    EXPECT_EQ(1u, Logs().size());
}

// A tiny file that claims a huge picture is refused from its header, before the decoder allocates; a
// file that ends before its pixels do is a failed load, not a picture padded with black.
TEST_F(ImageTest, HugeAndTruncatedPicturesAreRefused)
{
    const std::string huge = PathOf("huge.bmp");
    // The 81 million pixels are past the pixel limit as well, yet the expected reason is
    // truncation, because the file has only 12 bytes where its pixels should be.
    WriteBytes(huge, BmpFile(9000, 9000, 12));
    const std::string truncated = PathOf("truncated.bmp");
    // A row takes 16 * 3 = 48 bytes, a multiple of four and so without BMP padding; the file ends
    // after five of its sixteen rows.
    WriteBytes(truncated, BmpFile(16, 16, 16 * 3 * 5));
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {huge, "Picture file \"" + huge + "\" can not be loaded. It is truncated."},
        {truncated, "Picture file \"" + truncated + "\" can not be loaded. It is truncated."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Logs().clear();
        zolt::Image image(2, 1);
        image.LoadFromFile(c.path);
        EXPECT_EQ(2, image.GetWidth());
        ASSERT_EQ(1u, Logs().size());
        EXPECT_EQ(c.message, Logs()[0].message);
    }
    // The same header with all its pixels loads.
    const std::string whole = PathOf("whole.bmp");
    WriteBytes(whole, BmpFile(16, 16, 16 * 16 * 3));
    Logs().clear();
    const zolt::Image image(whole);
    EXPECT_EQ(16, image.GetWidth());
    EXPECT_TRUE(Logs().empty());
}

// Pictures embedded in model files are decoded from memory with the same checks as files: a failure is
// logged under the picture's name and keeps the image as it was.
TEST_F(ImageTest, PicturesInMemoryDecodeWithTheChecksOfFiles)
{
    std::vector<std::uint8_t> rgb;
    // Pixel i is (10 * i, 7, 200), so the last one, at (2, 1), has red 50.
    for (int i = 0; i < 6; ++i) rgb.insert(rgb.end(), {static_cast<std::uint8_t>(10 * i), 7, 200});
    const std::vector<std::uint8_t> png = EncodePng(3, 2, 3, rgb);
    // Enough bytes that only the pixel limit refuses the picture.
    std::vector<std::uint8_t> huge = zolt::testing::PngHeader(9000, 9000, 8, 0);
    zolt::testing::AppendChunk(huge, "IDAT", std::vector<std::uint8_t>(20000, 0));
    zolt::testing::AppendChunk(huge, "IEND", {});
    // 16 million pixels are within the pixel limit, so this one must be caught by comparing them
    // with the size of the data. The 57 bytes in the message are the signature (8), the header
    // chunk (25) and two chunks without content (12 each).
    std::vector<std::uint8_t> dense = zolt::testing::PngHeader(4000, 4000, 8, 0);
    zolt::testing::AppendChunk(dense, "IDAT", {});
    zolt::testing::AppendChunk(dense, "IEND", {});
    const std::vector<std::uint8_t> cut = BmpFile(16, 16, 16 * 3 * 5);
    const std::vector<std::uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
    struct Case {
        const char* name;
        const std::uint8_t* data;
        std::size_t size;
        std::string message;  // empty: the picture loads
    };
    // "empty" has a valid pointer with size 0 and "null" a null pointer with size 10: either alone
    // counts as holding no bytes. The name is also what the message calls the picture.
    const Case cases[] = {
        {"png", png.data(), png.size(), ""},
        {"empty", png.data(), 0, "Texture \"empty\" can not be loaded. It holds no bytes."},
        {"null", nullptr, 10, "Texture \"null\" can not be loaded. It holds no bytes."},
        {"garbage", garbage.data(), garbage.size(),
         "Texture \"garbage\" can not be loaded. It is not a PNG, JPEG, GIF or BMP picture."},
        {"half_png", png.data(), png.size() / 2, "Texture \"half_png\" can not be loaded. It is truncated."},
        {"huge", huge.data(), huge.size(),
         "Texture \"huge\" can not be loaded. It is too large: its 9000 x 9000 pixels exceed the limit of " +
             std::to_string(zolt::Image::MAX_PIXELS) + " pixels or 65535 on a side."},
        {"cut", cut.data(), cut.size(), "Texture \"cut\" can not be loaded. It is truncated."},
        {"dense", dense.data(), dense.size(),
         "Texture \"dense\" can not be loaded. It is corrupt: its 4000 x 4000 pixels are more than its 57 bytes "
         "can hold."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Logs().clear();
        // Smaller than the sample picture, so a successful load has to add pixels, and a failed
        // one must leave this single pixel alone.
        zolt::Image image(1, 1);
        const bool loaded = image.LoadFromMemory(c.data, c.size, c.name);
        EXPECT_EQ(loaded, c.message.empty());
        if (loaded) {
            EXPECT_TRUE(Logs().empty());
            ASSERT_EQ(3, image.GetWidth());
            EXPECT_EQ(2, image.GetHeight());
            EXPECT_EQ(3, image.GetChannelCount());
            // Alpha is 0, not 255: this pixel lies outside the former 1 x 1 image and was added by
            // the load, and the data has no alpha to set.
            EXPECT_EQ(zolt::Color4b(50, 7, 200, 0), image.GetPixel(2, 1));
        } else {
            EXPECT_EQ(1, image.GetWidth());
            EXPECT_EQ(zolt::Color4b(0, 0, 0, 255), image.GetPixel(0, 0));
            ASSERT_EQ(1u, Logs().size());
            EXPECT_EQ(c.message, Logs()[0].message);
            EXPECT_EQ("zolt::Image::LoadFromMemory", Logs()[0].caller);
        }
    }
}

// A photo taken with the camera held turned loads as the camera meant it, from a file (decoded in the
// worker) and from memory alike: its sides swapped, its pixels turned.
TEST_F(ImageTest, LoadsPhotosTurnedAsTheirOrientationSays)
{
    // Stored 3 x 2, pixel i red 10 i + 1; orientation 6 shows it a quarter turn clockwise, 2 x 3.
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 6; ++i) rgb.insert(rgb.end(), {static_cast<std::uint8_t>(10 * i + 1), 0, 0});
    const std::vector<std::uint8_t> png =
        zolt::testing::WithPngChunk(EncodePng(3, 2, 3, rgb), "eXIf", zolt::testing::ExifOrientation(false, 6));
    const std::string path = PathOf("turned.png");
    WriteBytes(path, png);
    const zolt::Image from_file(path);
    zolt::Image from_memory;
    ASSERT_TRUE(from_memory.LoadFromMemory(png.data(), png.size(), "turned.png"));
    // The stored rows are 0 1 2 and 3 4 5. A quarter turn clockwise brings the lower left pixel to
    // the upper left, so the first row shown is 3, 0, with reds 31 and 1.
    const int shown[3][2] = {{3, 0}, {4, 1}, {5, 2}};  // stored pixels, rows as shown
    // The cast changes nothing about the image; it gives both pointers the same type, which the
    // braced list needs.
    for (const zolt::Image* image : {&from_file, const_cast<const zolt::Image*>(&from_memory)}) {
        ASSERT_EQ(2, image->GetWidth());
        ASSERT_EQ(3, image->GetHeight());
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 2; ++x) EXPECT_EQ(10 * shown[y][x] + 1, image->GetPixel(x, y).r) << x << ", " << y;
        }
    }
    EXPECT_TRUE(Logs().empty());
}

TEST_F(ImageTest, CopiesAreIndependentAndMovesEmptyTheSource)
{
    zolt::Image image(2, 2);
    image.SetPixel(0, 0, zolt::Color3b(1, 2, 3));
    zolt::Image copy = image;
    // Written after copying: if the two shared pixels, the original would change as well.
    copy.SetPixel(0, 0, zolt::Color3b(9, 9, 9));
    EXPECT_EQ(zolt::Color4b(1, 2, 3, 255), image.GetPixel(0, 0));

    zolt::Image moved(std::move(image));
    EXPECT_EQ(zolt::Color4b(1, 2, 3, 255), moved.GetPixel(0, 0));
    EXPECT_EQ(0, image.GetWidth()); // NOLINT(bugprone-use-after-move): left empty on purpose
    EXPECT_EQ(0, image.GetHeight());
    EXPECT_EQ(0, image.GetChannelCount());

    // Assigned over an image that already has pixels: its (9, 9, 9) must give way to the moved
    // picture, and the source ends up empty as with the move constructor.
    copy = std::move(moved);
    EXPECT_EQ(zolt::Color4b(1, 2, 3, 255), copy.GetPixel(0, 0));
    EXPECT_EQ(0, moved.GetWidth()); // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(Logs().empty());
}
