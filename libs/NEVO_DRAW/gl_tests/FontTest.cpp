/*
 * Tests how a font rasterises the ASCII codes into glyph textures, measures text from the stored
 * advances and bitmap sizes, and owns those textures. Fonts are built on whichever GL context is
 * current, and the tests read the glyph map either for its numbers or for texture names to ask GL
 * about. Names are noted before a font is moved from or destroyed, because it can't give them
 * afterwards. A test that switches or unsets the context calls SharedWindow() to return to the
 * shared one.
 */
#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "DrawTestSupport.h"
#include "NEVO_DRAW/src/Font.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

using FontTest = qor::testing::GlTest;

TEST_F(FontTest, RasterisesTheAsciiGlyphsWithTheirMetrics) {
    Font font(FontPath(), 24.0f);
    ASSERT_TRUE(log_->messages.empty()) << LogText();
    const auto& glyphs = font.GetCharacters();
    // The map is ordered by code, so 128 entries running from 0 to 127 leave no gap.
    EXPECT_EQ(glyphs.size(), 128u);
    EXPECT_EQ(glyphs.begin()->first, 0);
    EXPECT_EQ(glyphs.rbegin()->first, 127);

    const Font::Character& h = glyphs.at('H');
    EXPECT_TRUE(glIsTexture(h.textureId));
    EXPECT_GT(h.size.x, 5);
    EXPECT_GT(h.size.y, 12);
    EXPECT_LE(h.size.y, 24);
    EXPECT_EQ(h.bearing.y, h.size.y) << "a capital sits on the baseline";
    // Advances count 64ths of a pixel: 17 pixels are stored as 1088, and 1088 >> 6 gives 17 again.
    // With no remainder, the shifts below lose nothing.
    EXPECT_EQ(h.advance % 64, 0u) << "hinted advances are whole pixels";
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, h.textureId);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(width, h.size.x);

    // Widths add advances without kerning; heights take the tallest bitmap, descenders included.
    EXPECT_EQ(font.GetTextWidth("AV"), int(glyphs.at('A').advance >> 6) + int(glyphs.at('V').advance >> 6));
    EXPECT_EQ(font.GetTextWidth(""), 0);
    EXPECT_EQ(font.GetTextHeight(""), 0);
    EXPECT_EQ(font.GetTextHeight("ag"), glyphs.at('g').size.y);
    EXPECT_GT(font.GetTextHeight("ag"), font.GetTextHeight("a"));
    // A space moves the pen but has no bitmap; a line feed is one more glyph on the same line.
    EXPECT_GT(glyphs.at(' ').advance, 0u);
    EXPECT_EQ(glyphs.at(' ').size.x * glyphs.at(' ').size.y, 0);
    EXPECT_EQ(font.GetTextWidth("a\nb"), font.GetTextWidth("ab") + int(glyphs.at('\n').advance >> 6));
    // Both bytes lie outside 0 to 127, so the lookup throws instead of skipping them.
    EXPECT_THROW(font.GetTextWidth("\xC3\xA9"), std::out_of_range);
}

TEST_F(FontTest, PixelSizeIsTruncatedForTheGlyphsButKept) {
    Font fractional(FontPath(), 12.9f);
    Font whole(FontPath(), 12.0f);
    EXPECT_FLOAT_EQ(fractional.GetPixelSize(), 12.9f);
    // Both fonts rasterise at 12 pixels, so their text measures the same although the first still
    // reports 12.9.
    EXPECT_EQ(fractional.GetTextWidth("Hello"), whole.GetTextWidth("Hello"));
    EXPECT_EQ(fractional.GetTextHeight("Hello"), whole.GetTextHeight("Hello"));
}

TEST_F(FontTest, MovingHandsTheTexturesOverAndFontsOwnTheirOwn) {
    Font first(FontPath(), 16.0f);
    Font second(FontPath(), 16.0f);
    const std::uint32_t texture = first.GetCharacters().at('x').textureId;
    EXPECT_NE(texture, second.GetCharacters().at('x').textureId);

    Font moved(std::move(first));
    EXPECT_TRUE(first.GetCharacters().empty());
    EXPECT_EQ(moved.GetCharacters().at('x').textureId, texture);
    {
        // This font has glyphs of its own before the assignment, so the move goes into a target
        // that already owns textures.
        Font scratch(FontPath(), 16.0f);
        scratch = std::move(second);
        EXPECT_TRUE(second.GetCharacters().empty());
    }
    // Destroying the moved-from font and the move target of `second` left `moved` intact.
    { Font gone(std::move(first)); }
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// Glyph textures are deleted in a context that shares them; in any other the names may be another
// texture's, which stays.
TEST_F(FontTest, GlyphsAreDeletedOnlyWhereTheirTexturesLive) {
    struct Case {
        const char* what;
        bool sharing;
    };
    const Case cases[] = {{"released in a context sharing the glyphs", true}, {"released in an unrelated context", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto font = std::make_unique<Font>(FontPath(), 16.0f);
        // Collected now, since the names are still needed once the font is gone.
        std::vector<GLuint> glyphs;
        for (const auto& [code, character] : font->GetCharacters()) {
            glyphs.push_back(character.textureId);
        }
        const GLuint highest = *std::max_element(glyphs.begin(), glyphs.end());
        qor::Window other(qor::testing::SmallHiddenWindow(), c.sharing ? &qor::testing::SharedWindow() : nullptr);
        // The font's destructor will run with this context current, not the one its glyphs were
        // made in.
        other.SetContextConditional();
        // An unrelated context gets textures of every glyph's name.
        std::vector<GLuint> namesakes(c.sharing ? 0 : highest);
        if (!namesakes.empty()) {
            glGenTextures(static_cast<GLsizei>(namesakes.size()), namesakes.data());
            // Generating only reserves a name; glIsTexture reports it as a texture once it has
            // been bound.
            for (const GLuint name : namesakes) {
                glBindTexture(GL_TEXTURE_2D, name);
            }
            glBindTexture(GL_TEXTURE_2D, 0);
            // Confirms that the generated names reach up to the highest glyph name; otherwise the
            // check after the reset would prove nothing.
            ASSERT_EQ(glIsTexture(highest), GL_TRUE);
        }

        font.reset();
        EXPECT_EQ(glIsTexture(glyphs.front()), c.sharing ? GL_FALSE : GL_TRUE);
        EXPECT_EQ(glIsTexture(highest), c.sharing ? GL_FALSE : GL_TRUE);
        EXPECT_EQ(glGetError(), GL_NO_ERROR);
        if (!c.sharing) {
            glDeleteTextures(static_cast<GLsizei>(namesakes.size()), namesakes.data());
            // The glyphs left in their own context.
            qor::testing::SharedWindow();
            glDeleteTextures(static_cast<GLsizei>(glyphs.size()), glyphs.data());
        }
        // The next case builds its font in the shared context again.
        qor::testing::SharedWindow();
    }
}

TEST_F(FontTest, AFileThatDoesNotLoadIsLoggedAndLeavesNoGlyphs) {
    const std::string missing = std::string(NEVO_ASSET_DIR) + "resources/NoSuchFont.ttf";
    Font font(missing, 16.0f);
    EXPECT_TRUE(font.GetCharacters().empty());
    EXPECT_TRUE(Logged("nevo::draw::Font", {"Failed to load font file " + missing + "\n"})) << LogText();
    EXPECT_THROW(font.GetTextWidth("a"), std::out_of_range);
    EXPECT_THROW(font.GetTextHeight("a"), std::out_of_range);
    // Empty text looks up no glyph, so it measures 0 even with an empty map.
    EXPECT_EQ(font.GetTextWidth(""), 0);
}

TEST_F(FontTest, WithoutContextNothingIsRasterised) {
    qor::testing::SharedWindow().UnsetContextConditional();
    {
        // Construction and destruction both happen inside this block, while no context is current.
        Font font(FontPath(), 16.0f);
        EXPECT_TRUE(font.GetCharacters().empty());
    }
    qor::testing::SharedWindow();
    EXPECT_TRUE(Logged("nevo::draw::Font", {"No OpenGL context"})) << LogText();
}

}  // namespace
}  // namespace nevo::draw::testing
