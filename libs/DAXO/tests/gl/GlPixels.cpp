/*
 * Clears the window's framebuffer and reads it back into memory, so that tests can judge what was
 * drawn by its pixels. A WindowFrame is a copy taken at construction; its counting methods work on
 * that copy and later drawing does not affect them. Everything here except those lookups needs a
 * current OpenGL context.
 */
#include "GlPixels.h"

#include <algorithm>
#include <cstdlib>

#include <glbinding/gl/gl.h>

#include "QOR/Texture2D.h"

using namespace gl;

namespace daxo::testing {

void ClearWindowFrame(glm::uvec2 size, float r, float g, float b) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

WindowFrame::WindowFrame(glm::uvec2 size) : size_(size), pixels_(std::size_t(size.x) * size.y * 4) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The frame is read from the back buffer, so it must be taken before the buffers are swapped.
    glReadBuffer(GL_BACK);
    // Rows must follow each other without padding for the offsets in At to hold; an alignment of 8
    // would pad odd widths.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y), GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels_.data());
}

// y counts from the top, but OpenGL stores the bottom row first: in a frame 10 pixels high, y = 0
// reads row 9.
Rgba WindowFrame::At(int x, int y) const {
    const std::size_t row = size_.y - 1 - static_cast<std::size_t>(y);
    const std::size_t offset = (row * size_.x + static_cast<std::size_t>(x)) * 4;
    return {pixels_[offset], pixels_[offset + 1], pixels_[offset + 2], pixels_[offset + 3]};
}

// x1 and y1 are exclusive. A channel may be off by 2 and still count as the same colour.
int WindowFrame::CountDifferent(int x0, int y0, int x1, int y1, Rgba colour) const {
    return (x1 - x0) * (y1 - y0) - CountNear(x0, y0, x1, y1, colour, 2);
}

// Each of red, green and blue must be within the tolerance; alpha is ignored.
int WindowFrame::CountNear(int x0, int y0, int x1, int y1, Rgba colour, int tolerance) const {
    int count = 0;
    ForEach(x0, y0, x1, y1, [&](const Rgba& p) {
        bool near = true;
        for (int c = 0; c < 3; ++c) {
            near = near && std::abs(int(p[c]) - int(colour[c])) <= tolerance;
        }
        count += near ? 1 : 0;
    });
    return count;
}

int WindowFrame::Brightest(int x0, int y0, int x1, int y1) const {
    int brightest = 0;
    ForEach(x0, y0, x1, y1, [&](const Rgba& p) { brightest = std::max({brightest, int(p[0]), int(p[1]), int(p[2])}); });
    return brightest;
}

long WindowFrame::Brightness(int x0, int y0, int x1, int y1) const {
    long sum = 0;
    ForEach(x0, y0, x1, y1, [&](const Rgba& p) { sum += p[0] + p[1] + p[2]; });
    return sum;
}

bool WindowFrame::SavePng(const std::string& path) const {
    auto texture = qor::Texture2D::Create(size_.x, size_.y, GL_RGBA8);
    if (!texture) {
        return false;
    }
    // The rows go in as they were read, bottom row first.
    texture->SetData(GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    return texture->SaveToFile(path);
}

glm::ivec2 TextureSizeOnUnit0() {
    // Unit 0 stays the active texture unit afterwards.
    glActiveTexture(GL_TEXTURE0);
    glm::ivec2 size{0, 0};
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &size.x);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &size.y);
    return size;
}

}  // namespace daxo::testing
