#pragma once
// Shared pieces of the nevo_draw GL tests: the shipped font, the text renderer's render-system entry
// points, whole-buffer read-back with the box of lit pixels, a whole frame of a render system read back,
// PNG snapshots, and a flat-white drawing.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <stb_image_write.h>

#include "NEVO_DRAW/src/Font.h"
#include "NEVO_DRAW/src/RenderSystem.h"
#include "NEVO_DRAW/src/TextRenderer.h"
#include "QOR/FrameBuffer.h"
#include "QOR/ProgramList.h"
#include "QOR/tests/GlTestSupport.h"

namespace nevo::draw {

struct TextRendererAccess {
    static void LoadShaderPrograms(TextRenderer& renderer, qor::ProgramList* programs) {
        renderer.LoadShaderPrograms(programs);
    }
    static void Render(TextRenderer& renderer, qor::ProgramList* programs, glm::uvec2 size) {
        renderer.Render(programs, size);
    }
    static glm::ivec2 AlignCoords(const TextRenderer& renderer, const std::string& text, glm::ivec2 position) {
        return renderer.AlignCoords(text, position);
    }
};

namespace testing {

using qor::testing::Rgba;

inline std::string FontPath() {
    return std::string(NEVO_ASSET_DIR) + "resources/InriaSans-Regular.ttf";
}

// The bound frame buffer's pixels, rows from the top (as texts are placed).
struct Image {
    int width;
    int height;
    std::vector<std::uint8_t> rgba;

    Rgba At(int x, int y) const {
        const std::size_t i = 4 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }

    void SavePng(const std::string& name) const {
        stbi_write_png(name.c_str(), width, height, 4, rgba.data(), width * 4);
    }
};

inline Image ReadImage(int width, int height) {
    Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height * 4))};
    std::vector<std::uint8_t> bottomUp(image.rgba.size());
    gl::glReadBuffer(gl::GL_COLOR_ATTACHMENT0);
    gl::glPixelStorei(gl::GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(0, 0, width, height, gl::GL_RGBA, gl::GL_UNSIGNED_BYTE, bottomUp.data());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(bottomUp.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)), row,
                    image.rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    }
    return image;
}

// Colour channels (not alpha) each within the tolerance.
inline bool Near(Rgba actual, Rgba expected, int tolerance = 2) {
    for (int c = 0; c < 3; ++c) {
        if (std::abs(int(actual[c]) - int(expected[c])) > tolerance) {
            return false;
        }
    }
    return true;
}

inline std::string Str(const Rgba& c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", " +
           std::to_string(c[3]) + ")";
}

// One frame of the render system into an RGBA frame buffer of the given size, read back.
inline Image RenderFrameImage(RenderSystem& system, int width, int height) {
    qor::FrameBuffer::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.colorFormats = {qor::ColorFormat(qor::ColorType::UNorm8, 4)};
    auto output = qor::FrameBuffer::Create(settings);
    output->Bind();
    system.Render();
    output->Bind();
    Image frame = ReadImage(width, height);
    output->Unbind();
    return frame;
}

// Smallest box (x0, y0, x1, y1 exclusive, top-left origin) of pixels that differ from the background.
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < 0; }
};

inline Box LitBox(const Image& image, Rgba background) {
    Box box;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.At(x, y) != background) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x + 1);
                box.y1 = std::max(box.y1, y + 1);
            }
        }
    }
    return box;
}

}  // namespace testing
}  // namespace nevo::draw

namespace nevo::draw::testing {

// Where a text's glyph bitmaps land with the pen on the baseline at `pen` (top-left origin).
inline Box GlyphBox(const Font& font, const std::string& text, glm::ivec2 pen) {
    Box box;
    for (char c : text) {
        const Font::Character& glyph = font.GetCharacters().at(c);
        if (glyph.size.x > 0 && glyph.size.y > 0) {
            box.x0 = std::min(box.x0, pen.x + glyph.bearing.x);
            box.y0 = std::min(box.y0, pen.y - glyph.bearing.y);
            box.x1 = std::max(box.x1, pen.x + glyph.bearing.x + glyph.size.x);
            box.y1 = std::max(box.y1, pen.y - glyph.bearing.y + glyph.size.y);
        }
        pen.x += static_cast<int>(glyph.advance >> 6);
    }
    return box;
}

inline std::shared_ptr<qor::FrameBuffer> ColorTarget(unsigned int width, unsigned int height) {
    qor::FrameBuffer::Settings settings;
    settings.width = width;
    settings.height = height;
    settings.colorFormats = {qor::ColorFormat(qor::ColorType::UNorm8, 4)};
    return qor::FrameBuffer::Create(settings);
}

inline void ClearTarget(qor::FrameBuffer& target) {
    target.Bind();
    gl::glViewport(0, 0, static_cast<int>(target.GetWidth()), static_cast<int>(target.GetHeight()));
    gl::glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl::glClear(gl::GL_COLOR_BUFFER_BIT | gl::GL_DEPTH_BUFFER_BIT);
}

// Whether every lit pixel lies in the predicted box, one pixel of filtering allowed around it.
inline bool Inside(const Box& lit, const Box& predicted) {
    return lit.x0 >= predicted.x0 - 1 && lit.y0 >= predicted.y0 - 1 && lit.x1 <= predicted.x1 + 1 &&
           lit.y1 <= predicted.y1 + 1;
}

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
    return out << "(" << box.x0 << ", " << box.y0 << ")-(" << box.x1 << ", " << box.y1 << ")";
}

// Draws positions (attribute 0) in flat white into a 64 x 64 target and counts the white pixels.
// A program that draws positions (attribute 0) in flat white; nothing else.
inline const char* const WHITE_VERT = R"(#version 450
layout(location = 0) in vec3 position;
layout(location = 0) uniform mat4 transform;
void main() { gl_Position = transform * vec4(position, 1.0); }
)";
inline const char* const WHITE_FRAG = R"(#version 450
out vec4 color;
void main() { color = vec4(1.0); }
)";

class FlatWhiteDrawing : public qor::testing::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        qor::ShaderPipeline pipeline;
        pipeline.SetVert(WHITE_VERT);
        pipeline.SetFrag(WHITE_FRAG);
        ASSERT_TRUE(programs_.AddFromSource("WHITE", pipeline, {})) << LogText();
        target_ = ColorTarget(64, 64);
        ASSERT_TRUE(target_->IsValid());
    }

    // Draws through `draw` with the transform, returning how many pixels turned white.
    template <typename Draw>
    int WhitePixels(const glm::mat4& transform, Draw&& draw) {
        ClearTarget(*target_);
        programs_.Use("WHITE");
        gl::glUniformMatrix4fv(0, 1, gl::GL_FALSE, &transform[0][0]);
        draw();
        const Image image = ReadImage(64, 64);
        target_->Unbind();
        int white = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                white += image.At(x, y) == Rgba{255, 255, 255, 255} ? 1 : 0;
            }
        }
        return white;
    }

    qor::ProgramList programs_;
    std::shared_ptr<qor::FrameBuffer> target_;
};

}  // namespace nevo::draw::testing
