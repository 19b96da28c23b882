#pragma once
// Collects the screen texts of one frame and draws them in one pass over the finished image.
// The render system owns one; renderers and the framework's gadgets print into it during the frame.

#include <cstddef>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "NEVO_DRAW/src/TextAlignment.h"
#include "ZOLT/src/Color.h"
#include "nevo_draw_export.h"

namespace qor {
class ProgramList;
}

namespace nevo::draw {

class Scene;
class RenderSystem;

class NEVO_DRAW_EXPORT TextRenderer {
public:
    // No font yet: texts printed before the first LoadFont are dropped.
    TextRenderer();
    // Deletes the fonts' glyph textures; the context must be current.
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Loads a font file at a pixel height and returns its id (0, 1, ...), also when the load failed (then
    // logged, and texts in that font draw nothing). The first font is current without SetFont.
    std::size_t LoadFont(const std::string& path, float pixelSize);
    // An id without a font is logged and the current font kept.
    void SetFont(std::size_t fontId);
    void SetColor(const zolt::Color4b& color);
    void SetAlignment(TextAlignment alignment);
    // Queues one line at a pixel position of the scene context's viewport (top-left origin, y downward),
    // in the current font, colour and alignment. Characters without a glyph in the font (codes above
    // 127, glyphs that failed to load) are drawn as '?' when the font has it, else left out.
    void Print(glm::ivec2 position, const std::string& text);
    // The scene whose viewport the following prints refer to; empty: the whole frame buffer.
    void SetSceneContext(const std::shared_ptr<Scene>& scene);

private:
    friend class RenderSystem;
    // The tests' way to the render system's entry points.
    friend struct TextRendererAccess;

    glm::ivec2 AlignCoords(const std::string& text, glm::ivec2 position) const;
    // Builds "VIS_TEXT_RENDER" from its shader files unless the list has it.
    void LoadShaderPrograms(qor::ProgramList* programs);
    // Draws and empties every queue, font by font in id order, each in print order; blending and depth
    // testing are put back as they were.
    void Render(qor::ProgramList* programs, const glm::uvec2& frameBufferSize);
    // Empties every queue without drawing, for frames that show no text (G-buffer mode, no scene).
    void DiscardQueued();

    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace nevo::draw
