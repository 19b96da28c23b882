/*
 * Rasterises the ASCII characters of a font file into one GL texture each and draws text as a row
 * of textured squares. Load fills the characters map with texture, size, bearing and advance; the
 * measuring methods and RenderText read only that map. The textures belong to the Font, which
 * records the share group that made them so that DeleteTextures can check it before freeing.
 * Moving a Font hands over both the map and that record.
 */
#include "NEVO_DRAW/src/Font.h"

#include <algorithm>
#include <utility>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <glbinding/gl/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "NEVO_DRAW/src/PrimitiveDatabase.h"
#include "QOR/OpenGlInfo.h"
#include "Utils/Log.h"
#include "Utils/ReplacingFile.h"

using namespace gl;

Font::Font(const std::string& path, float pixelSize) : pixelSize(pixelSize) {
    std::string errorText;
    if (!Load(path, errorText)) {
        ulog::Fail(errorText, "nevo::draw::Font");
    }
}

Font::~Font() {
    DeleteTextures();
}

Font::Font(Font&& other) noexcept
    : pixelSize(other.pixelSize), characters(std::move(other.characters)), context_(other.context_) {
    // The source must end up empty, or its destructor would delete textures that now belong to
    // this object.
    other.characters.clear();
}

Font& Font::operator=(Font&& other) noexcept {
    if (this != &other) {
        DeleteTextures();
        pixelSize = other.pixelSize;
        characters = std::move(other.characters);
        context_ = other.context_;
        other.characters.clear();
    }
    return *this;
}

void Font::DeleteTextures() {
    // Outside its context a name may belong to another texture; the driver frees them with the context.
    if (!characters.empty() && qor::MayDeleteGpuObject(context_, "glyph texture")) {
        for (const auto& [code, character] : characters) {
            glDeleteTextures(1, &character.textureId);
        }
    }
    characters.clear();
}

bool Font::Load(const std::string& path, std::string& errorText) {
    // The checks up to the opening of the face come before DeleteTextures, so a load that fails
    // there leaves earlier glyphs usable.
    if (qor::CurrentContext() == nullptr) {
        errorText += "No OpenGL context is current to hold the glyphs of " + path + "\n";
        return false;
    }
    // A FIFO in the font's place would block the reader for good.
    if (utils::IsNonRegularFile(path)) {
        errorText += "Failed to load font file " + path + ": it is not a regular file\n";
        return false;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        errorText += "Could not init FreeType Library\n";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        errorText += "Failed to load font file " + path + "\n";
        FT_Done_FreeType(library);
        return false;
    }
    // The size is cut to whole pixels, so 18.9 becomes 18; width 0 tells FreeType to use the
    // height for both.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(static_cast<int>(pixelSize)));
    // Glyphs of an earlier load go through the check of the context that made them.
    DeleteTextures();
    context_ = qor::CurrentShareGroupId();
    // Glyph rows are not padded to four bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (unsigned int code = 0; code < 128; ++code) {
        // A character that fails to render is skipped and gets no map entry, which HasGlyph
        // reports.
        if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) {
            continue;
        }
        const FT_GlyphSlot glyph = face->glyph;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // The face has one glyph slot that the next FT_Load_Char overwrites, so the bitmap is
        // uploaded within this pass. Coverage goes to the red channel alone.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, static_cast<GLsizei>(glyph->bitmap.width),
                     static_cast<GLsizei>(glyph->bitmap.rows), 0, GL_RED, GL_UNSIGNED_BYTE, glyph->bitmap.buffer);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Only level 0 exists, and the default minification filter needs mipmaps, so without this
        // the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        characters[static_cast<char>(code)] = {
            texture,
            {static_cast<int>(glyph->bitmap.width), static_cast<int>(glyph->bitmap.rows)},
            {glyph->bitmap_left, glyph->bitmap_top},
            static_cast<std::uint32_t>(glyph->advance.x)};
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

int Font::GetTextWidth(const std::string& text) const {
    int width = 0;
    for (char c : text) {
        // Advances are in 1/64 pixel, so 650 >> 6 gives 10. RenderText drops the fraction in the
        // same way, which keeps the measured width equal to the pen's travel. A character without
        // a glyph makes at() throw.
        width += static_cast<int>(characters.at(c).advance >> 6);
    }
    return width;
}

int Font::GetTextHeight(const std::string& text) const {
    int height = 0;
    for (char c : text) {
        // The result is the tallest single bitmap, not a line height: heights 9 and 12 give 12,
        // and empty text gives 0.
        height = std::max(height, characters.at(c).size.y);
    }
    return height;
}

bool Font::HasGlyph(char character) const {
    return characters.count(character) != 0;
}

void Font::RenderText(glm::vec2 pen, const std::string& text) {
    const auto& primitives = nevo::draw::PrimitiveDatabase::GetSingleton();
    for (char c : text) {
        const Character& glyph = characters.at(c);
        // The pen sits on the baseline and y grows downwards, so the upward bearing is subtracted.
        // With pen (100, 50), bearing (2, 12) and size 8 x 12, the square is moved to (102, 38)
        // and scaled by 8 and 12.
        glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(pen.x + static_cast<float>(glyph.bearing.x),
                                                                   pen.y - static_cast<float>(glyph.bearing.y), 0.0f));
        model = glm::scale(model, glm::vec3(static_cast<float>(glyph.size.x), static_cast<float>(glyph.size.y), 0.0f));
        glBindTexture(GL_TEXTURE_2D, glyph.textureId);
        // The matrix goes to location 0 of the current program, so the caller must have made a
        // program with its model matrix there current.
        glUniformMatrix4fv(0, 1, GL_FALSE, glm::value_ptr(model));
        primitives.Draw(nevo::draw::PrimitiveName::Square);
        // A space has an empty bitmap and draws nothing but still moves the pen, which is a
        // by-value copy.
        pen.x += static_cast<float>(glyph.advance >> 6);
    }
}
