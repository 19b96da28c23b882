/*
 * Pins how printed text is placed: the shift of the print position by the text's measures, and the
 * viewport and projection the text is drawn with. The measures are passed as callables, so a test
 * can also count whether an alignment asked for them.
 */
#include <gtest/gtest.h>

#include "NEVO_DRAW/src/internal/TextLayout.h"

namespace nevo::draw::internal {
namespace {

// From left to right alignment x loses nothing, half or the whole width; from top to bottom y
// gains the whole height, half or nothing. A width of 7 halves to 3, so x = 100 - 3 = 97; a height
// of 9 halves to 4, so y = 50 + 4 = 54.
TEST(TextLayoutTest, AlignmentShiftsByTheMeasuresOfTheText) {
    struct Case {
        TextAlignment alignment;
        int width;
        int height;
        glm::ivec2 expected;
    };
    // A text 40 wide and 12 high (odd measures show the truncating halves) printed at (100, 50).
    const Case cases[] = {
        {TOP_LEFT, 40, 12, {100, 62}},      {TOP_CENTER, 40, 12, {80, 62}},     {TOP_RIGHT, 40, 12, {60, 62}},
        {MIDDLE_LEFT, 40, 12, {100, 56}},   {MIDDLE_CENTER, 40, 12, {80, 56}},  {MIDDLE_RIGHT, 40, 12, {60, 56}},
        {BOTTOM_LEFT, 40, 12, {100, 50}},   {BOTTOM_CENTER, 40, 12, {80, 50}},  {BOTTOM_RIGHT, 40, 12, {60, 50}},
        {TOP_CENTER, 7, 12, {97, 62}},      {MIDDLE_LEFT, 40, 9, {100, 54}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        EXPECT_EQ(AlignPosition(c.alignment, {100, 50}, [&] { return c.width; }, [&] { return c.height; }), c.expected);
    }
}

TEST(TextLayoutTest, MeasuresAreTakenOnlyWhenTheAlignmentNeedsThem) {
    int widthAsked = 0, heightAsked = 0;
    auto width = [&] { ++widthAsked; return 10; };
    auto height = [&] { ++heightAsked; return 10; };
    AlignPosition(BOTTOM_LEFT, {0, 0}, width, height);
    EXPECT_EQ(widthAsked + heightAsked, 0);
    AlignPosition(TOP_LEFT, {0, 0}, width, height);
    EXPECT_EQ(widthAsked, 0);
    EXPECT_EQ(heightAsked, 1);
    // The counters are not reset between calls, so heightAsked still shows the 1 from TOP_LEFT.
    AlignPosition(BOTTOM_RIGHT, {0, 0}, width, height);
    EXPECT_EQ(widthAsked, 1);
    EXPECT_EQ(heightAsked, 1);
}

TEST(TextLayoutTest, SceneViewportIsFlippedToTheBottomLeftOrigin) {
    // The numbers are left, top, right and bottom: width 400 - 100 = 300, height 250 - 50 = 200,
    // and the lower edge counted from the window's bottom is 600 - 250 = 350.
    const geom::TRect<int> viewport(100, 50, 400, 250);
    const TextViewport inScene = ViewportForText(&viewport, {800, 600});
    EXPECT_EQ(inScene.viewport, glm::ivec4(100, 350, 300, 200));
    // Pixel (0, 0) is the viewport's top-left corner, (300, 200) its bottom-right.
    EXPECT_EQ(inScene.projection * glm::vec4(0, 0, 0, 1), glm::vec4(-1, 1, 0, 1));
    EXPECT_EQ(inScene.projection * glm::vec4(300, 200, 0, 1), glm::vec4(1, -1, 0, 1));

    const TextViewport whole = ViewportForText(nullptr, {800, 600});
    EXPECT_EQ(whole.viewport, glm::ivec4(0, 0, 800, 600));
    EXPECT_EQ(whole.projection * glm::vec4(800, 0, 0, 1), glm::vec4(1, 1, 0, 1));
}

}  // namespace
}  // namespace nevo::draw::internal
