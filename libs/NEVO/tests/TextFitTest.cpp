// Titles shortened to the pixels they get, cut between whole characters; the label column of a panel
// beside the smallest control a row keeps.

#include <string>

#include <gtest/gtest.h>

#include "NEVO/gui/internal/TextFit.h"
#include "NEVO/gui/internal/ToolkitText.h"

namespace nevo {
namespace {

using gui::internal::FromToolkitString;
using gui::internal::ToToolkitString;

// Every character is 10 pixels wide, the ellipsis character too.
float TenPixelsEach(const CEGUI::String& text)
{
    // The expected cuts rely on length() counting characters, not bytes: "grö" plus the ellipsis
    // character is 4 characters and 40 pixels here, though it takes 7 bytes.
    return 10.0f * static_cast<float>(text.length());
}

TEST(ShortenToFit, KeepsWholeCharactersAndEndsInTheEllipsis)
{
    struct Case {
        const char* name;
        std::string text;
        float room;
        std::string ellipsis;
        std::string shown;
    };
    const std::string dots = "...";
    // The UTF-8 bytes of one character, so it measures 10 pixels where the three dots measure 30.
    const std::string ellipsis = "\xE2\x80\xA6";
    // The ellipsis is paid for out of the room first. With 69 pixels, 59 remain after it, so five
    // letters stay; with 60, "mesh " would fit but loses its space. The ellipsis is still returned
    // when the room is 0, while empty text already fits and gets none.
    const Case cases[] = {
        {"fits exactly", "teapots", 70.0f, ellipsis, "teapots"},
        {"a pixel short", "teapots", 69.0f, ellipsis, "teapo" + ellipsis},
        {"three dots take three places", "teapots.DAE", 60.0f, dots, "tea" + dots},
        {"spaces before the cut go", "mesh Cube", 60.0f, ellipsis, "mesh" + ellipsis},
        // "größe" holds two characters of two bytes each: none is split.
        {"characters of several bytes", "gr\xC3\xB6\xC3\x9F" "e.ply", 40.0f, ellipsis, "gr\xC3\xB6" + ellipsis},
        {"a dash of three bytes at the cut", "my scan \xE2\x80\x93 x", 100.0f, ellipsis,
         "my scan \xE2\x80\x93" + ellipsis},
        {"room for the ellipsis only", "teapots", 10.0f, ellipsis, ellipsis},
        {"no room at all", "teapots", 0.0f, ellipsis, ellipsis},
        {"empty text", "", 0.0f, ellipsis, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CEGUI::String shown =
            gui::internal::ShortenToFit(ToToolkitString(c.text), c.room, ToToolkitString(c.ellipsis), TenPixelsEach);
        EXPECT_EQ(FromToolkitString(shown), c.shown);
    }
}

TEST(LabelColumnWidth, TakesTheLongestLabelUnlessTheControlWouldBeTooNarrow)
{
    using gui::internal::LabelColumnWidth;
    using gui::internal::SMALLEST_LABELLED_CONTROL;
    struct Case {
        const char* name;
        float wanted;
        float row;
        float column;
    };
    // The column is the wanted width, capped at the row less SMALLEST_LABELLED_CONTROL and never
    // below 0. The second case holds only while that constant is at most 60, since 200 - 140 = 60;
    // in the last, the difference is -10 and the column becomes 0.
    const Case cases[] = {
        {"short label", 40.0f, 200.0f, 40.0f},
        {"control just keeps its width", 140.0f, 200.0f, 140.0f},
        {"label longer than the row allows", 180.0f, 200.0f, 200.0f - SMALLEST_LABELLED_CONTROL},
        {"row narrower than the smallest control", 40.0f, SMALLEST_LABELLED_CONTROL - 10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(LabelColumnWidth(c.wanted, c.row), c.column);
    }
}

}  // namespace
}  // namespace nevo
