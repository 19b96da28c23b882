// Pictures uploaded from an image's own pixels show, texel for texel, what ToTextureRows gives: grey widened,
// grey-alpha keeping its alpha, pictures without alpha opaque, rows bottom first.

#include <cstdint>
#include <string>
#include <vector>

#include <glbinding/gl/gl.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "NEVO_DRAW/gl_tests/RenderTestSupport.h"
#include "NEVO_DRAW/src/PictureTexture.h"
#include "QOR/ProgramList.h"
#include "QOR/ShaderPipeline.h"
#include "QOR/Texture2D.h"
#include "ZOLT/src/Image.h"

using namespace gl;

namespace nevo::draw {
namespace {

constexpr int WIDTH = 5;
constexpr int HEIGHT = 3;

const char* const TEXELS_VERT = R"(#version 330 core
void main() {
    const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
}
)";
const char* const TEXELS_FRAG = R"(#version 330 core
uniform sampler2D picture;
out vec4 color;
void main() { color = texelFetch(picture, ivec2(gl_FragCoord.xy), 0); }
)";

// A WIDTH x HEIGHT PNG of `channels`, every byte its own, decoded into `picture`.
void LoadPng(zolt::Image& picture, int channels)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(WIDTH * HEIGHT * channels));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(17 + 13 * i);
    std::vector<std::uint8_t> bytes;
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    };
    ASSERT_NE(stbi_write_png_to_func(append, &bytes, WIDTH, HEIGHT, channels, pixels.data(), WIDTH * channels), 0);
    ASSERT_TRUE(picture.LoadFromMemory(bytes.data(), bytes.size(), "picture.png"));
}

class PictureTextureTest : public testing::RenderSystemTest {
protected:
    void SetUp() override
    {
        RenderSystemTest::SetUp();
        qor::ShaderPipeline texels;
        texels.SetVert(TEXELS_VERT);
        texels.SetFrag(TEXELS_FRAG);
        ASSERT_TRUE(programs_.AddFromSource("TEXELS", texels, {})) << LogText();
        ASSERT_NE(output_, nullptr);
        glGenVertexArrays(1, &vertices_);
    }
    void TearDown() override
    {
        glDeleteVertexArrays(1, &vertices_);
        RenderSystemTest::TearDown();
    }

    // The texture's texels as sampled, rows bottom first.
    std::vector<std::uint8_t> Texels(qor::Texture2D& texture)
    {
        output_->Bind();
        glViewport(0, 0, WIDTH, HEIGHT);
        programs_.Use("TEXELS");
        texture.Bind(0);
        glBindVertexArray(vertices_);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindVertexArray(0);
        texture.Unbind();
        std::vector<std::uint8_t> rows(WIDTH * HEIGHT * 4);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        output_->Unbind();
        return rows;
    }

    qor::ProgramList programs_;
    GLuint vertices_ = 0;
};

// Each channel count, into a fresh image and into one made by size (whose bytes past the picture's
// channels stay opaque black), with and without mipmaps.
TEST_F(PictureTextureTest, ShowsEachChannelCountAsItsTextureRows)
{
    for (int channels = 1; channels <= 4; ++channels) {
        for (const bool over_made : {false, true}) {
            for (const bool mipmaps : {false, true}) {
                SCOPED_TRACE(std::to_string(channels) + " channels" + (over_made ? ", over an image made by size" : "") +
                             (mipmaps ? ", with mipmaps" : ""));
                zolt::Image picture = over_made ? zolt::Image(WIDTH, HEIGHT) : zolt::Image();
                LoadPng(picture, channels);
                ASSERT_EQ(picture.GetChannelCount(), channels);
                const std::shared_ptr<qor::Texture2D> texture = UploadPicture(picture, mipmaps, "picture.png");
                ASSERT_NE(texture, nullptr) << LogText();
                EXPECT_EQ(texture->GetPictureResolution(), glm::uvec2(WIDTH, HEIGHT));
                EXPECT_EQ(Texels(*texture), ToTextureRows(picture));
                EXPECT_EQ(glGetError(), GL_NO_ERROR);
            }
        }
    }
}

// The upload binds its texture for a moment only: the caller's binding stays.
TEST_F(PictureTextureTest, LeavesTheBoundTextureAsItWas)
{
    zolt::Image picture;
    LoadPng(picture, 3);
    const std::shared_ptr<qor::Texture2D> bound = qor::Texture2D::Create(1, 1, GL_RGBA8);
    ASSERT_NE(bound, nullptr);
    glBindTexture(GL_TEXTURE_2D, bound->GetID());
    ASSERT_NE(UploadPicture(picture, false), nullptr);
    GLint now = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &now);
    EXPECT_EQ(static_cast<unsigned int>(now), bound->GetID());
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace
}  // namespace nevo::draw
