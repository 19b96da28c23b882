/*
 * Queues texts while a frame is built and draws them together at its end. Print freezes the
 * current font, colour, alignment and scene into a record, so later setter calls leave queued
 * texts alone; the scene's viewport is looked up when Render draws. Fonts and queues share one
 * index, the font id. LoadShaderPrograms has to supply the text program before Render uses it.
 */
#include "NEVO_DRAW/src/TextRenderer.h"

#include <queue>
#include <vector>

#include <glbinding/gl/gl.h>
#include <glm/gtc/type_ptr.hpp>

#include "GEOM/Geometry.h"
#include "NEVO_DRAW/src/Font.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/internal/TextLayout.h"
#include "NEVO_DRAW/src/internal/TextShaders.h"
#include "QOR/ProgramList.h"
#include "Utils/Log.h"
#include "ZOLT/src/ColorPalette.h"

using namespace gl;

namespace nevo::draw {

namespace {

// The text with every character the font cannot draw replaced by '?' (or left out without one).
std::string Drawable(const Font& font, const std::string& text) {
    const bool hasReplacement = font.HasGlyph('?');
    std::string drawable;
    drawable.reserve(text.size());
    for (char c : text) {
        if (font.HasGlyph(c)) {
            drawable += c;
        } else if (hasReplacement) {
            drawable += '?';
        }
    }
    return drawable;
}

}  // namespace

struct TextRenderer::Impl {
    struct PrintRecord {
        glm::ivec2 position;
        std::string text;
        zolt::Color4f color;
        std::shared_ptr<Scene> scene;
    };

    // Runs parallel to fonts: LoadFont appends to both, so an id valid for one is valid for the
    // other.
    std::vector<std::queue<PrintRecord>> queues;
    std::vector<Font> fonts;
    std::size_t currentFont = 0;
    TextAlignment alignment = TOP_LEFT;
    zolt::Color4b color = zolt::Color4b(zolt::COLOR_WHITE);
    // Shared ownership, here and in the records, keeps a scene alive until its texts are drawn or
    // discarded.
    std::shared_ptr<Scene> sceneContext;
};

TextRenderer::TextRenderer() : impl(std::make_unique<Impl>()) {}

TextRenderer::~TextRenderer() = default;

std::size_t TextRenderer::LoadFont(const std::string& path, float pixelSize) {
    // Room for ten more fonts at a time; fonts move on reallocation without losing their textures.
    if (impl->fonts.capacity() <= impl->fonts.size()) {
        impl->fonts.reserve(impl->fonts.capacity() + 10);
    }
    impl->fonts.emplace_back(path, pixelSize);
    impl->queues.emplace_back();
    return impl->fonts.size() - 1;
}

void TextRenderer::SetFont(std::size_t fontId) {
    // Before the first load this refuses any id, so currentFont stays 0, the id which that load
    // will return.
    if (fontId >= impl->fonts.size()) {
        ulog::Fail("Trying to select a font with invalid id.", "nevo::draw::TextRenderer::SetFont");
        return;
    }
    impl->currentFont = fontId;
}

void TextRenderer::SetColor(const zolt::Color4b& color) {
    impl->color = color;
}

void TextRenderer::SetAlignment(TextAlignment alignment) {
    impl->alignment = alignment;
}

void TextRenderer::Print(glm::ivec2 position, const std::string& text) {
    // No queue means no font either, so the indexing below would read past an empty vector.
    if (impl->queues.empty()) {
        return;
    }
    // Substitution comes before alignment, so the width and height are measured on the characters
    // that will be drawn.
    const std::string drawable = Drawable(impl->fonts[impl->currentFont], text);
    impl->queues[impl->currentFont].push(
        {AlignCoords(drawable, position), drawable, zolt::Color4f(impl->color), impl->sceneContext});
}

void TextRenderer::SetSceneContext(const std::shared_ptr<Scene>& scene) {
    impl->sceneContext = scene;
}

// Indexes the current font unchecked; Print calls it after making sure that a font exists.
glm::ivec2 TextRenderer::AlignCoords(const std::string& text, glm::ivec2 position) const {
    const Font& font = impl->fonts[impl->currentFont];
    return internal::AlignPosition(
        impl->alignment, position, [&] { return font.GetTextWidth(text); }, [&] { return font.GetTextHeight(text); });
}

void TextRenderer::LoadShaderPrograms(qor::ProgramList* programs) {
    if (programs->Exist(internal::TEXT_RENDER_PROGRAM)) {
        return;
    }
    qor::ShaderPipeline pipeline;
    pipeline.SetVert(internal::TEXT_VERTEX_FILE);
    pipeline.SetFrag(internal::TEXT_FRAGMENT_FILE);
    programs->AddFromFile(internal::TEXT_RENDER_PROGRAM, pipeline, {});
}

void TextRenderer::Render(qor::ProgramList* programs, const glm::uvec2& frameBufferSize) {
    programs->Use(internal::TEXT_RENDER_PROGRAM);
    // Just these two switches are saved for the end; the blend function, viewport, texture unit
    // and program are not put back here.
    GLboolean blendWasOn = GL_FALSE;
    GLboolean depthWasOn = GL_FALSE;
    glGetBooleanv(GL_BLEND, &blendWasOn);
    glGetBooleanv(GL_DEPTH_TEST, &depthWasOn);
    // Texts lie over the finished image, so the scene's depth values must not hide them.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The program samples unit 0.
    glActiveTexture(GL_TEXTURE0);

    for (std::size_t id = 0; id < impl->queues.size(); ++id) {
        auto& queue = impl->queues[id];
        for (; !queue.empty(); queue.pop()) {
            // The reference holds until the loop's pop, which runs after the text is drawn.
            const Impl::PrintRecord& record = queue.front();
            // The scene's viewport at this moment, not at print time.
            const internal::TextViewport target =
                internal::ViewportForText(record.scene ? &record.scene->GetViewport() : nullptr, frameBufferSize);
            glViewport(target.viewport.x, target.viewport.y, target.viewport.z, target.viewport.w);
            // Locations 4 and 8 are hard-coded, so the text shaders must keep the projection and
            // the colour there.
            glUniformMatrix4fv(4, 1, GL_FALSE, glm::value_ptr(target.projection));
            glUniform4fv(8, 1, record.color.GetPtr());
            impl->fonts[id].RenderText(glm::vec2(record.position), record.text);
        }
    }

    // Blending was turned on above, so it needs undoing only if it was off; depth testing is the
    // reverse case.
    if (blendWasOn == GL_FALSE) {
        glDisable(GL_BLEND);
    }
    if (depthWasOn != GL_FALSE) {
        glEnable(GL_DEPTH_TEST);
    }
}

void TextRenderer::DiscardQueued() {
    for (auto& queue : impl->queues) {
        // std::queue has no clear, so an empty one is assigned, which also releases the records'
        // hold on their scenes.
        queue = {};
    }
}

}  // namespace nevo::draw
