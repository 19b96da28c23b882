#pragma once
// One font file rasterised at one pixel size: a texture and the metrics of each ASCII glyph (codes 0-127).
// The text renderer loads its fonts as these, measures texts for alignment and draws them through them.

#include <cstdint>
#include <map>
#include <string>

#include <glm/vec2.hpp>

#include "nevo_draw_export.h"

// Exported only for the library's own tests; hosts reach fonts through nevo::draw::TextRenderer.
class NEVO_DRAW_EXPORT Font {
public:
    struct Character {
        // GL_TEXTURE_2D name of the glyph bitmap (one 8-bit red channel).
        std::uint32_t textureId;
        // Bitmap width and rows in pixels.
        glm::ivec2 size;
        // From the pen to the bitmap's left edge, and the bitmap top's height above the baseline.
        glm::ivec2 bearing;
        // Pen advance in 1/64 pixel.
        std::uint32_t advance;
    };

    // Loads at once; a failure is logged (caller "nevo::draw::Font") and leaves the font without glyphs.
    Font(const std::string& path, float pixelSize);
    // Deletes the glyph textures when the context they were made in is current.
    ~Font();
    // A font owns its textures: it is moved, never copied; a moved-from font owns none.
    Font(Font&& other) noexcept;
    Font& operator=(Font&& other) noexcept;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Rasterises codes 0 to 127 at the pixel size; messages are appended to errorText. Needs a context.
    bool Load(const std::string& path, std::string& errorText);

    // Sum of the whole-pixel advances, no kerning. Throws std::out_of_range for a character without glyph.
    int GetTextWidth(const std::string& text) const;
    // Rows of the tallest bitmap among the characters (descenders included); 0 for an empty text.
    int GetTextHeight(const std::string& text) const;
    // Draws one line with the pen on the first character's baseline, y downward, through the current
    // program (model matrix at location 0) and the primitive database's unit square.
    void RenderText(glm::vec2 pen, const std::string& text);

    bool HasGlyph(char character) const;
    float GetPixelSize() const { return pixelSize; }
    const std::map<char, Character>& GetCharacters() const { return characters; }

private:
    void DeleteTextures();

    float pixelSize;
    std::map<char, Character> characters;
    std::uint64_t context_ = 0;  // the share group of the context the glyph textures were made in
};
