/*
 * Turns the view looks into line vertices, loads them into an array object and draws that array
 * over the window. The array is built once and can be drawn many times; since its vertices are
 * fractions of the window, a new window size changes only the viewport, while a new view layout
 * needs a new array.
 */
#include "NEVO/internal/SeparatorLines.h"

#include <glbinding/gl/gl.h>

#include "QOR/ArrayObject.h"
#include "QOR/ProgramList.h"
#include "QOR/Uniforms.h"
#include "ZOLT/src/Color.h"

namespace nevo::internal {

std::vector<glm::vec2> SeparatorLineVertices(const std::vector<ViewareaLook>& views) {
    std::vector<glm::vec2> vertices;
    vertices.reserve(views.size() * 8);
    for (const ViewareaLook& view : views) {
        const float x = view.position.x.relative;
        const float y = view.position.y.relative;
        const float w = view.size.width.relative;
        const float h = view.size.height.relative;
        // Each pair of points is one line. A view at x 0.5, y 0 with width 0.5 and height 1 gives
        // (0.5, 0)-(1, 0), (0.5, 0)-(0.5, 1), (0.5, 1)-(1, 1) and (1, 0)-(1, 1).
        const glm::vec2 lines[8] = {{x, y}, {x + w, y},     {x, y},     {x, y + h},
                                    {x, y + h}, {x + w, y + h}, {x + w, y}, {x + w, y + h}};
        vertices.insert(vertices.end(), std::begin(lines), std::end(lines));
    }
    return vertices;
}

std::shared_ptr<qor::ArrayObject> BuildSeparatorLineArray(const std::vector<ViewareaLook>& views) {
    const std::vector<glm::vec2> vertices = SeparatorLineVertices(views);
    if (vertices.empty()) {
        return nullptr;
    }
    auto lines = qor::ArrayObject::Create(static_cast<std::uint32_t>(vertices.size()));
    lines->AddBufferBinding2f(0, vertices.data());
    return lines;
}

void SetWindowViewport(unsigned int width, unsigned int height) {
    gl::glViewport(0, 0, static_cast<gl::GLsizei>(width), static_cast<gl::GLsizei>(height));
}

void DrawSeparatorLines(const qor::ProgramList& programs, const qor::ArrayObject& lines, unsigned int width,
                        unsigned int height) {
    static const zolt::Color3f colour(zolt::Color3b(26, 26, 26));
    // The viewport, the disabled depth test and the bound frame buffer are not restored
    // afterwards, so whatever draws next must set the state it needs.
    SetWindowViewport(width, height);
    gl::glDisable(gl::GL_DEPTH_TEST);
    // Must come before the uniform is set, as a uniform location such as 0 refers to the program
    // in use.
    programs.Use("LINE_SHADER");
    qor::SetUniform(0, glm::vec3(colour.r, colour.g, colour.b));
    gl::glBindFramebuffer(gl::GL_FRAMEBUFFER, 0);
    gl::glLineWidth(1.0f);
    lines.DrawVertices(qor::DrawMode::Lines);
}

}  // namespace nevo::internal
