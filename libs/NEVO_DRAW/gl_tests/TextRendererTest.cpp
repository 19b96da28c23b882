/*
 * Draws text offscreen and checks the pixels. A test loads fonts, queues strings with Print, and
 * RenderTexts draws the queue into a small colour target and reads it back as an image. The
 * expected places come from a separate Font made from the same file and size, so the renderer is
 * measured against the font and not against itself. Fonts must be loaded before printing, and a
 * frame uses up the queue.
 */
#include "DrawTestSupport.h"
#include "NEVO_DRAW/src/Scene.h"
#include "NEVO_DRAW/src/TextPrinter.h"

using namespace gl;

namespace nevo::draw::testing {
namespace {

// Compared as a whole pixel, alpha included, so the background has to be opaque black.
const Rgba BLACK = {0, 0, 0, 255};

// GoogleTest makes a new fixture for each test, so each starts with no font loaded and ids
// counting from 0.
class TextRendererTest : public qor::testing::GlTest {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can rely on a valid
    // target and a built text program.
    void SetUp() override {
        GlTest::SetUp();
        target_ = ColorTarget(WIDTH, HEIGHT);
        ASSERT_TRUE(target_->IsValid());
        qor::SetShaderBuildDirectory(std::string(NEVO_ASSET_DIR) + "/shaders/");
        TextRendererAccess::LoadShaderPrograms(text_, &programs_);
        ASSERT_TRUE(programs_.Exist("VIS_TEXT_RENDER")) << LogText();
    }

    // The target has to stay bound from the clear to the read-back, so it is unbound after
    // ReadImage. Calling this again without a Print in between yields a black image.
    Image RenderTexts(const std::string& snapshot) {
        ClearTarget(*target_);
        TextRendererAccess::Render(text_, &programs_, {WIDTH, HEIGHT});
        Image image = ReadImage(WIDTH, HEIGHT);
        target_->Unbind();
        image.SavePng(snapshot);
        return image;
    }

    static constexpr unsigned int WIDTH = 160;
    static constexpr unsigned int HEIGHT = 64;
    qor::ProgramList programs_;
    std::shared_ptr<qor::FrameBuffer> target_;
    TextRenderer text_;
};

TEST_F(TextRendererTest, FontsGetIdsInOrderAndTheFirstStaysCurrent) {
    EXPECT_EQ(text_.LoadFont(FontPath(), 30.0f), 0u);
    EXPECT_EQ(text_.LoadFont(FontPath(), 12.0f), 1u);
    const Font big(FontPath(), 30.0f);
    const Font small(FontPath(), 12.0f);
    // Loading the second font did not select it, so the height is the big font's. With the default
    // alignment the point is the text's top-left corner and the pen lies one text height lower: a
    // height of 20 would give (100, 70).
    EXPECT_EQ(TextRendererAccess::AlignCoords(text_, "Hg", {100, 50}), glm::ivec2(100, 50 + big.GetTextHeight("Hg")));
    // Two fonts are loaded, so 5 is out of range: the call logs and leaves the current font, as
    // the unchanged result below shows.
    text_.SetFont(5);
    EXPECT_TRUE(Logged("nevo::draw::TextRenderer::SetFont", {"Trying to select a font with invalid id."})) << LogText();
    EXPECT_EQ(TextRendererAccess::AlignCoords(text_, "Hg", {100, 50}), glm::ivec2(100, 50 + big.GetTextHeight("Hg")));
    text_.SetFont(1);
    EXPECT_EQ(TextRendererAccess::AlignCoords(text_, "Hg", {100, 50}), glm::ivec2(100, 50 + small.GetTextHeight("Hg")));
}

TEST_F(TextRendererTest, AlignmentUsesTheCurrentFontsMeasures) {
    text_.LoadFont(FontPath(), 20.0f);
    const Font font(FontPath(), 20.0f);
    const int w = font.GetTextWidth("Hello");
    const int h = font.GetTextHeight("Hello");
    // For a text 41 wide and 15 high the pens are (100, 65), (80, 57) and (59, 50); the halves are
    // integer divisions.
    const std::pair<TextAlignment, glm::ivec2> cases[] = {
        {TOP_LEFT, {100, 50 + h}}, {MIDDLE_CENTER, {100 - w / 2, 50 + h / 2}}, {BOTTOM_RIGHT, {100 - w, 50}}};
    for (const auto& [alignment, expected] : cases) {
        text_.SetAlignment(alignment);
        EXPECT_EQ(TextRendererAccess::AlignCoords(text_, "Hello", {100, 50}), expected);
    }
}

TEST_F(TextRendererTest, GlyphsLandInTheBoxTheAlignmentPredictsAndTheQueueEmpties) {
    text_.LoadFont(FontPath(), 24.0f);
    const Font font(FontPath(), 24.0f);
    struct Case {
        TextAlignment alignment;
        glm::ivec2 point;
        const char* snapshot;
    };
    // The outer points lie 4 pixels in from opposite corners of the 160 x 64 target, so a wrong
    // alignment would push the text off the edge.
    const Case cases[] = {{TOP_LEFT, {4, 4}, "text_top_left.png"},
                          {MIDDLE_CENTER, {80, 32}, "text_middle_center.png"},
                          {BOTTOM_RIGHT, {156, 60}, "text_bottom_right.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snapshot);
        text_.SetAlignment(c.alignment);
        text_.SetColor({255, 0, 0, 255});
        text_.Print(c.point, "Hey");
        // Uses the alignment set above, so it gives the pen position that the queued text should
        // have.
        const glm::ivec2 pen = TextRendererAccess::AlignCoords(text_, "Hey", c.point);
        const Image image = RenderTexts(c.snapshot);
        const Box lit = LitBox(image, BLACK);
        // The scan below needs a real box. Its x1 and y1 are exclusive.
        ASSERT_FALSE(lit.Empty());
        EXPECT_TRUE(Inside(lit, GlyphBox(font, "Hey", pen))) << lit << " in " << GlyphBox(font, "Hey", pen);
        // Full coverage shows the text colour itself.
        bool fullRed = false;
        for (int y = lit.y0; y < lit.y1; ++y) {
            for (int x = lit.x0; x < lit.x1; ++x) {
                fullRed = fullRed || (image.At(x, y)[0] == 255 && image.At(x, y)[1] == 0 && image.At(x, y)[2] == 0);
            }
        }
        EXPECT_TRUE(fullRed);
        EXPECT_TRUE(LitBox(RenderTexts("text_after.png"), BLACK).Empty()) << "drawn once, then the queue is empty";
    }
}

TEST_F(TextRendererTest, RenderPutsBlendAndDepthStateBack) {
    text_.LoadFont(FontPath(), 16.0f);
    // All four combinations are tried, so a renderer that simply left either state on or off would
    // fail in some round. A text is queued each time so that there is something to draw.
    for (bool blend : {false, true}) {
        for (bool depth : {false, true}) {
            blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
            depth ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
            text_.Print({10, 10}, "state");
            RenderTexts("text_state.png");
            EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, blend);
            EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, depth);
        }
    }
    // Leaves both states off, whichever round ran last.
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(glGetError(), GL_NO_ERROR);
}

// Print without a font drops the text silently, as the empty log shows. Depth testing is on and
// blending off before the frame, and both must come back so even with nothing to draw.
TEST_F(TextRendererTest, WithoutFontNothingIsQueuedAndRenderStillRestoresState) {
    text_.Print({10, 10}, "dropped");
    glEnable(GL_DEPTH_TEST);
    EXPECT_TRUE(LitBox(RenderTexts("text_no_font.png"), BLACK).Empty());
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glDisable(GL_DEPTH_TEST);
    EXPECT_TRUE(log_->messages.empty()) << LogText();
}

TEST_F(TextRendererTest, CharactersWithoutGlyphAndBrokenFontsNeverThrowOutOfAFrame) {
    text_.LoadFont(FontPath(), 24.0f);
    const Font font(FontPath(), 24.0f);
    // "é" in UTF-8 is two codes above 127: each is drawn as '?'.
    EXPECT_NO_THROW(text_.Print({4, 4}, "A\xC3\xA9"));
    const glm::ivec2 pen = TextRendererAccess::AlignCoords(text_, "A??", {4, 4});
    const Image image = RenderTexts("text_replaced.png");
    const Box lit = LitBox(image, BLACK);
    EXPECT_TRUE(Inside(lit, GlyphBox(font, "A??", pen))) << lit << " in " << GlyphBox(font, "A??", pen);
    // The pen's x is the same for both strings under the default alignment, so reaching past the
    // box of "A?" needs the third character.
    EXPECT_GT(lit.x1, GlyphBox(font, "A?", pen).x1) << "both replacements are drawn";

    // A font that fails to load still takes the next id and can be selected. Text printed with it
    // leaves no pixels, and neither Print nor the frame may throw.
    const std::size_t broken = text_.LoadFont(std::string(NEVO_ASSET_DIR) + "resources/NoSuchFont.ttf", 24.0f);
    EXPECT_EQ(broken, 1u);
    text_.SetFont(broken);
    EXPECT_NO_THROW(text_.Print({4, 4}, "lost"));
    EXPECT_NO_THROW(EXPECT_TRUE(LitBox(RenderTexts("text_broken_font.png"), BLACK).Empty()));
}

// Both fonts share file and size, so the two letters cover the same pixels and the later one
// decides the colour. Partly covered edges mix red and green, hence the counts take channels at
// exactly 255.
TEST_F(TextRendererTest, LaterFontsAreDrawnOverEarlierOnes) {
    text_.LoadFont(FontPath(), 24.0f);
    text_.LoadFont(FontPath(), 24.0f);
    text_.SetFont(1);
    text_.SetColor({0, 255, 0, 255});
    text_.Print({20, 10}, "H");
    text_.SetFont(0);
    text_.SetColor({255, 0, 0, 255});
    text_.Print({20, 10}, "H");
    const Image image = RenderTexts("text_font_order.png");
    int green = 0, red = 0;
    for (int y = 0; y < static_cast<int>(HEIGHT); ++y) {
        for (int x = 0; x < static_cast<int>(WIDTH); ++x) {
            green += image.At(x, y)[1] == 255 ? 1 : 0;
            red += image.At(x, y)[0] == 255 ? 1 : 0;
        }
    }
    EXPECT_GT(green, 10);
    EXPECT_EQ(red, 0) << "font 1, printed first, is drawn after font 0";
}

TEST_F(TextRendererTest, PrinterWritesLinesDownTheTopLeftCorner) {
    text_.LoadFont(FontPath(), 12.0f);
    const Font font(FontPath(), 12.0f);
    // Set on purpose to an alignment the printer must not use: the boxes expected below are those
    // of top-left text.
    text_.SetAlignment(BOTTOM_RIGHT);
    TextPrinter printer(&text_);
    printer.PrintStr("Hi");
    printer.PrintBool("ok", false);
    const Image image = RenderTexts("text_printer.png");
    const int h1 = font.GetTextHeight("Hi");
    const int h2 = font.GetTextHeight("ok : false");
    Box first, second;
    for (int y = 0; y < static_cast<int>(HEIGHT); ++y) {
        for (int x = 0; x < static_cast<int>(WIDTH); ++x) {
            const Rgba p = image.At(x, y);
            if (p == BLACK) continue;
            // The lines start at y = 10 and y = 25, so row 24 separates them. The pens below are
            // those tops plus each line's own text height.
            Box& line = y < 24 ? first : second;
            line.x0 = std::min(line.x0, x);
            line.y0 = std::min(line.y0, y);
            line.x1 = std::max(line.x1, x + 1);
            line.y1 = std::max(line.y1, y + 1);
        }
    }
    EXPECT_TRUE(Inside(first, GlyphBox(font, "Hi", {10, 10 + h1}))) << first;
    EXPECT_TRUE(Inside(second, GlyphBox(font, "ok : false", {10, 25 + h2}))) << second;
    // The most covered pixel of each line is its colour times the coverage (over black).
    Rgba grey{}, red{};
    for (int y = 0; y < static_cast<int>(HEIGHT); ++y) {
        for (int x = 0; x < static_cast<int>(WIDTH); ++x) {
            // The red channel can rank coverage because both text colours have a red part.
            Rgba& best = y < 24 ? grey : red;
            if (image.At(x, y)[0] > best[0]) best = image.At(x, y);
        }
    }
    // Coverage is recovered from red and must explain the other channels. For the colour (214, 44,
    // 54), a pixel with red 193 has coverage 0.90, so green should be near 39.7 and blue near
    // 48.7; the tolerance of 2 absorbs rounding.
    auto expectCovered = [](Rgba pixel, Rgba color) {
        const float coverage = static_cast<float>(pixel[0]) / static_cast<float>(color[0]);
        EXPECT_GT(coverage, 0.8f);
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(pixel[channel], coverage * static_cast<float>(color[channel]), 2.0f) << channel;
        }
    };
    expectCovered(grey, {179, 179, 179, 255});
    expectCovered(red, {214, 44, 54, 255});
}

TEST_F(TextRendererTest, ScenePositionsAreInTheScenesViewportAtDrawTime) {
    text_.LoadFont(FontPath(), 16.0f);
    auto scene = std::make_shared<Scene>();
    scene->SetViewport(10, 5, 100, 40);
    text_.SetSceneContext(scene);
    text_.Print({0, 0}, "Hi");
    // Moves the viewport between Print and the frame. A position fixed at Print would put the text
    // at (10, 5); the expected box is shifted by (40, 10) instead.
    scene->SetViewport(40, 10, 100, 40);
    const Font font(FontPath(), 16.0f);
    const Box lit = LitBox(RenderTexts("text_scene.png"), BLACK);
    Box expected = GlyphBox(font, "Hi", {0, font.GetTextHeight("Hi")});
    expected = {expected.x0 + 40, expected.y0 + 10, expected.x1 + 40, expected.y1 + 10};
    EXPECT_TRUE(Inside(lit, expected)) << lit << " in " << expected;
}

}  // namespace
}  // namespace nevo::draw::testing
