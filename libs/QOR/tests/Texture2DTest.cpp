#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include "GlTestSupport.h"
#include "ZOLT/tests/PictureFilesTestSupport.h"
#include "QOR/Texture2D.h"
#include "QOR/Window.h"

using namespace gl;

namespace qor::testing {
namespace {

class Texture2DTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        directory_ = std::filesystem::temp_directory_path() /
                     ("qor_texture_test_" + std::to_string(::getpid()) + "_" +
                                                       std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(directory_);
    }
    void TearDown() override {
        std::filesystem::remove_all(directory_);
        GlTest::TearDown();
    }

    std::string PathOf(const std::string& name) const { return (directory_ / name).string(); }

    static std::vector<std::uint8_t> Pixels(const Texture2D& texture, GLenum format, int channels) {
        std::vector<std::uint8_t> pixels(texture.GetWidth() * texture.GetHeight() * channels);
        glBindTexture(GL_TEXTURE_2D, texture.GetID());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels;
    }

    std::filesystem::path directory_;
};

TEST_F(Texture2DTest, SavedPngLoadsAgainEqualAndReadsTopRowFirst) {
    struct Case {
        GLenum internalFormat;
        GLenum format;
        int channels;
    };
    // Odd widths give rows whose length is not a multiple of four bytes.
    const Case cases[] = {{GL_RGB8, GL_RGB, 3}, {GL_RGBA8, GL_RGBA, 4}};
    const unsigned int width = 5;
    const unsigned int height = 3;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pixels(width * height * c.channels);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
        }
        auto texture = Texture2D::Create(width, height, c.internalFormat);
        ASSERT_NE(texture, nullptr) << LogText();
        texture->SetData(c.format, GL_UNSIGNED_BYTE, pixels.data());
        const std::string path = PathOf("round_trip.png");
        ASSERT_TRUE(texture->SaveToFile(path)) << LogText();

        auto loaded = Texture2D::CreateFromFile(path, false);
        ASSERT_NE(loaded, nullptr) << LogText();
        EXPECT_EQ(loaded->GetResolution(), glm::uvec2(width, height));
        EXPECT_EQ(Pixels(*loaded, c.format, c.channels), pixels);

        // Texture row 0 is the bottom of the picture, so it is the file's last row.
        int w = 0, h = 0, n = 0;
        stbi_uc* file = stbi_load(path.c_str(), &w, &h, &n, c.channels);
        ASSERT_NE(file, nullptr);
        const std::size_t row = width * c.channels;
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + row, file + (height - 1) * row));
        stbi_image_free(file);
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(Texture2DTest, GreyPictureIsWidenedAndMipmapsAreOptional) {
    // A 2 x 2 grey PNG written by stb from the rows top to bottom: 10 20 / 30 40.
    const std::uint8_t grey[] = {10, 20, 30, 40};
    const std::string path = PathOf("grey.png");
    auto texture = Texture2D::Create(2, 2, GL_R8);
    ASSERT_NE(texture, nullptr);
    const std::uint8_t bottomUp[] = {30, 40, 10, 20};
    texture->SetData(GL_RED, GL_UNSIGNED_BYTE, bottomUp);
    ASSERT_TRUE(texture->SaveToFile(path));
    int w = 0, h = 0, n = 0;
    stbi_uc* file = stbi_load(path.c_str(), &w, &h, &n, 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(std::equal(grey, grey + 4, file));
    stbi_image_free(file);

    for (bool mipmaps : {false, true}) {
        auto loaded = Texture2D::CreateFromFile(path, mipmaps);
        ASSERT_NE(loaded, nullptr) << LogText();
        EXPECT_EQ(loaded->GetInternalFormat(), GlEnum(GL_RGB8));
        const std::vector<std::uint8_t> expected = {30, 30, 30, 40, 40, 40, 10, 10, 10, 20, 20, 20};
        EXPECT_EQ(Pixels(*loaded, GL_RGB, 3), expected);
        GLint levels = 0;
        glBindTexture(GL_TEXTURE_2D, loaded->GetID());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levels);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(levels != 0, mipmaps);
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// The bytes of a PNG that stops after its header, which claims the given size.
std::vector<std::uint8_t> PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto put32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    put32(13);
    bytes.insert(bytes.end(), {'I', 'H', 'D', 'R'});
    put32(width);
    put32(height);
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter variant, no interlace
    put32(0);                                     // checksum, not verified by the reader
    return bytes;
}

TEST_F(Texture2DTest, UnreadableFilesGiveAnEmptyPointerAndAMessage) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* fragment;
    };
    // 16384 x 16384 grey pixels in a 294 KB file, which a texture could take but the picture limit does not.
    std::vector<std::uint8_t> huge = zolt::testing::PngHeader(16384, 16384, 8, 0);
    zolt::testing::AppendChunk(huge, "IDAT", std::vector<std::uint8_t>(294 * 1024, 0));
    zolt::testing::AppendChunk(huge, "IEND", {});
    zolt::testing::JpegSpec undefinedTable;
    undefinedTable.progressive = true;
    undefinedTable.dc_table = 1;
    const std::string grey16 = "P5\n64 64\n65535\n";
    std::vector<std::uint8_t> pgm(grey16.begin(), grey16.end());
    pgm.resize(pgm.size() + 64 * 64 * 2, 0x7F);
    const Case cases[] = {
        {"garbage.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
         "is not a PNG, JPEG, GIF or BMP picture"},
        {"empty.png", {}, "holds no bytes"},
        // 10000 x 10000 pixels from a 33-byte file: refused before anything is allocated.
        {"cut.png", PngHeaderOnly(10000, 10000), "is truncated"},
        {"huge.png", huge, "is too large: its 16384 x 16384 pixels"},
        // Grey 16-bit samples that the decoder, asked for more channels, would read past its buffer.
        {"grey16.png", pgm, "is a PGM file, not a PNG, JPEG, GIF or BMP picture"},
        {"progressive.png", zolt::testing::JpegFile(undefinedTable), "DC Huffman table 1"},
        {"palette.png", zolt::testing::BmpFile(4, 1, 8, 2, {0, 1, 2, 1}), "colour 2 of a palette of 2"},
    };
    for (const Case& c : cases) {
        log_->messages.clear();
        const std::string path = PathOf(c.name);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                    static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_EQ(Texture2D::CreateFromFile(path, false), nullptr) << c.name;
        EXPECT_TRUE(Logged("qor::Texture2D::CreateFromFile", {c.fragment, c.name})) << c.name << "\n" << LogText();
    }
    EXPECT_EQ(Texture2D::CreateFromFile(PathOf("missing.png"), false), nullptr);
    EXPECT_TRUE(Logged("qor::Texture2D::CreateFromFile", {"missing.png"}));
}

// A pipe would block the reader until a writer came, and a device never ends: both are refused at once,
// and so is a folder.
TEST_F(Texture2DTest, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    const std::string fifo = PathOf("pipe.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = PathOf("folder.png");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    for (const std::string& path : {fifo, std::string("/dev/zero"), folder}) {
        log_->messages.clear();
        EXPECT_EQ(Texture2D::CreateFromFile(path, false), nullptr) << path;
        EXPECT_TRUE(Logged("qor::Texture2D::CreateFromFile", {"not a regular file", path})) << LogText();
    }
}

TEST_F(Texture2DTest, CreateRefusesUnknownFormatsAndSizesBeyondTheLimit) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_EQ(Texture2D::Create(4, 4, 0x1234), nullptr);
    EXPECT_TRUE(Logged("qor::Texture2D::Create", {"0x1234"}));
    EXPECT_EQ(Texture2D::Create(static_cast<unsigned int>(maxSize) + 1, 4, GL_RGB8), nullptr);
    EXPECT_TRUE(Logged("qor::Texture2D::Create", {"exceeds"}));
    // Pixels of other channels, or none, are not read.
    const std::uint8_t pixels[16] = {};
    EXPECT_EQ(Texture2D::CreateFromPicture(2, 2, 2, pixels, false, "grey alpha"), nullptr);
    EXPECT_TRUE(Logged("qor::Texture2D::CreateFromPicture", {"\"grey alpha\"", "channels"}));
    EXPECT_EQ(Texture2D::CreateFromPicture(0, 2, 4, pixels, false, "empty"), nullptr);
    EXPECT_TRUE(Logged("qor::Texture2D::CreateFromPicture", {"\"empty\""}));
    EXPECT_FALSE(Texture2D::Create(4, 4, GL_RGBA8)->SaveToFile(PathOf("no_such_dir/x.png")));
    EXPECT_TRUE(Logged("qor::Texture2D::SaveToFile", {"no_such_dir"}));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// Rows of `width` x `height` pixels of `channels` channels, alpha opaque: the left half red, the right half blue.
std::vector<std::uint8_t> RedBlueRows(unsigned int width, unsigned int height, int channels) {
    std::vector<std::uint8_t> rows;
    rows.reserve(std::size_t(width) * height * channels);
    for (unsigned int y = 0; y < height; ++y) {
        for (unsigned int x = 0; x < width; ++x) {
            const std::uint8_t red = x < width / 2 ? 255 : 0;
            rows.insert(rows.end(), {red, 0, static_cast<std::uint8_t>(255 - red)});
            if (channels == 4) rows.push_back(255);
        }
    }
    return rows;
}

// A picture larger than the driver takes is shown whole: scaled down to the largest size the driver takes,
// with its shape, and said so in one line; the texture keeps the picture's own size. From memory and from a
// file alike; a picture within the limit is uploaded as it is, and nothing is said.
TEST_F(Texture2DTest, PicturesBeyondTheDriverLimitAreScaledDownToFit) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const auto limit = static_cast<unsigned int>(maxSize);
    const std::string path = PathOf("wide.png");
    const std::vector<std::uint8_t> wideRgb = RedBlueRows(2 * limit, 4, 3);
    ASSERT_TRUE(stbi_write_png(path.c_str(), static_cast<int>(2 * limit), 4, 3, wideRgb.data(), 0));
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Texture2D>()> create;
        glm::uvec2 picture;
        glm::uvec2 shown;
        int channels;
    };
    const std::vector<std::uint8_t> wideRgba = RedBlueRows(2 * limit, 4, 4);
    const std::vector<std::uint8_t> farWider = RedBlueRows(4 * limit, 1, 3);
    const std::vector<std::uint8_t> oneMore = RedBlueRows(limit + 1, 1, 3);
    const std::vector<std::uint8_t> tall = RedBlueRows(1, limit + 1, 4);
    const std::vector<std::uint8_t> fitting = RedBlueRows(limit, 1, 3);
    const Case cases[] = {
        {"wide", [&] { return Texture2D::CreateFromPicture(2 * limit, 4, 4, wideRgba.data(), false, "wide"); },
         {2 * limit, 4}, {limit, 2}, 4},
        {path.c_str(), [&] { return Texture2D::CreateFromFile(path, true); }, {2 * limit, 4}, {limit, 2}, 3},
        // The shorter side is never rounded away.
        {"far wider",
         [&] { return Texture2D::CreateFromPicture(4 * limit, 1, 3, farWider.data(), false, "far wider"); },
         {4 * limit, 1}, {limit, 1}, 3},
        {"one more", [&] { return Texture2D::CreateFromPicture(limit + 1, 1, 3, oneMore.data(), false, "one more"); },
         {limit + 1, 1}, {limit, 1}, 3},
        // Every column blue (the left half of one column is none of it).
        {"tall", [&] { return Texture2D::CreateFromPicture(1, limit + 1, 4, tall.data(), false, "tall"); },
         {1, limit + 1}, {1, limit}, 4},
        {"fitting", [&] { return Texture2D::CreateFromPicture(limit, 1, 3, fitting.data(), false, "fitting"); },
         {limit, 1}, {limit, 1}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_->messages.clear();
        const std::shared_ptr<Texture2D> texture = c.create();
        ASSERT_NE(texture, nullptr) << LogText();
        EXPECT_EQ(texture->GetResolution(), c.shown);
        EXPECT_EQ(texture->GetPictureResolution(), c.picture);
        if (c.shown == c.picture) {
            EXPECT_TRUE(log_->messages.empty()) << LogText();
        } else {
            ASSERT_EQ(log_->messages.size(), 1u) << LogText();
            EXPECT_EQ(log_->messages[0].type, ulog::Type::Info);
            EXPECT_EQ(log_->messages[0].message,
                      "Image \"" + std::string(c.name) + "\" is " + std::to_string(c.picture.x) + " x " +
                          std::to_string(c.picture.y) + "; shown at " + std::to_string(c.shown.x) + " x " +
                          std::to_string(c.shown.y) + ", the largest the graphics driver takes.");
        }
        // Red on the left, blue on the right, each but for the few texels the filter blends at the edge.
        const int channels = c.channels;
        const std::vector<std::uint8_t> texels = Pixels(*texture, channels == 3 ? GL_RGB : GL_RGBA, channels);
        const auto texel = [&](unsigned int x, unsigned int y) {
            return texels.data() + (std::size_t(y) * c.shown.x + x) * channels;
        };
        for (unsigned int y = 0; y < c.shown.y; y += std::max(1u, c.shown.y - 1)) {
            const std::uint8_t* blue = texel(c.shown.x - 1, y);
            EXPECT_EQ(blue[0], 0);
            EXPECT_EQ(blue[2], 255);
            if (c.shown.x > 8) {
                const std::uint8_t* red = texel(0, y);
                EXPECT_EQ(red[0], 255);
                EXPECT_EQ(red[2], 0);
                EXPECT_EQ(texel(c.shown.x / 2 - 4, y)[0], 255);
                EXPECT_EQ(texel(c.shown.x / 2 + 4, y)[2], 255);
            }
            if (channels == 4) {
                EXPECT_EQ(blue[3], 255);
            }
        }
    }
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

TEST_F(Texture2DTest, TextureOutlivingItsContextLeavesTheNamesakeInAnotherContextAlone) {
    // A texture of the shared context, and textures of a second context up to one of the same name.
    auto kept = Texture2D::Create(2, 2, GL_RGBA8);
    ASSERT_NE(kept, nullptr);
    const GLuint id = kept->GetID();
    auto second = std::make_unique<Window>(SmallHiddenWindow());
    std::vector<std::shared_ptr<Texture2D>> orphans;
    for (int i = 0; i < 4096 && (orphans.empty() || orphans.back()->GetID() < id); ++i) {
        orphans.push_back(Texture2D::Create(2, 2, GL_RGBA8));
    }
    ASSERT_EQ(orphans.back()->GetID(), id);

    second.reset();
    SharedWindow();
    orphans.clear();
    EXPECT_EQ(glIsTexture(id), GL_TRUE);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

}  // namespace
}  // namespace qor::testing
