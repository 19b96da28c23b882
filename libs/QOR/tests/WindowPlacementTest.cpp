/*
 * Table-driven cases for PlaceWindow, which fits a requested rectangle into the work areas of the
 * monitors. Each row gives a request, whether it is a stored placement, the work areas and the
 * rectangle expected back. The results follow one pattern: a monitor is chosen, the size is cut to
 * its work area, and the corner is then moved until the whole window lies inside.
 */
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "QOR/WindowPlacement.h"

namespace qor {
namespace {

ScreenRect Rect(int x, int y, int width, int height) {
    ScreenRect rect;
    rect.position = {x, y};
    rect.size = {width, height};
    return rect;
}

// One 1280 x 1024 monitor with a 24-pixel panel at the top, and a second one to its right.
const ScreenRect PRIMARY = Rect(0, 24, 1280, 1000);
// Spans x 1280 to 3200 and y 0 to 1080, sharing an edge with PRIMARY, which ends at x 1280 and y
// 1024. It is also the larger area, which decides the rows where a stored window covers both.
const ScreenRect SECOND = Rect(1280, 0, 1920, 1080);

TEST(WindowPlacementTest, WindowsFitTheMonitorsAsAskedFor) {
    struct Case {
        const char* name;
        ScreenRect requested;
        // Decides how the monitor is picked. Rect(1000, 100, 1000, 700) has its corner on PRIMARY,
        // so a first window goes there, to x = 1280 - 1000 = 280. Stored, it shows 280 columns on
        // PRIMARY and 720 on SECOND, so it moves to x = 1280 on the latter.
        bool storedPlacement;
        // PRIMARY stands first in each list of two, and a window that touches no monitor goes
        // there. An empty list, or areas of no size, leave the request unchanged.
        std::vector<ScreenRect> workAreas;
        ScreenRect expected;
    };
    // At y = 600 a height of 600 would end at 1200, past 1024, so y becomes 1024 - 600 = 424. In
    // the row with a corner at INT_MAX, x + width does not fit an int, so the edges must not be
    // computed as a plain int sum.
    const Case cases[] = {
        {"a first window that fits stays as asked", Rect(100, 100, 640, 480), false, {PRIMARY}, Rect(100, 100, 640, 480)},
        {"a first window wider than the screen shrinks and moves in", Rect(100, 100, 1280, 800), false, {PRIMARY},
         Rect(0, 100, 1280, 800)},
        {"a first window sticking out at the bottom moves up", Rect(100, 600, 800, 600), false, {PRIMARY},
         Rect(100, 424, 800, 600)},
        {"a first window above the work area moves below the panel", Rect(100, 0, 640, 480), false, {PRIMARY},
         Rect(100, 24, 640, 480)},
        {"a look's huge size shrinks to the work area", Rect(100, 100, 65535, 65535), false, {PRIMARY},
         Rect(0, 24, 1280, 1000)},
        {"a first window on the second monitor fits that one", Rect(1400, 100, 2000, 800), false, {PRIMARY, SECOND},
         Rect(1280, 100, 1920, 800)},
        {"a first window outside every monitor goes to the primary one", Rect(-5000, 100, 640, 480), false,
         {PRIMARY, SECOND}, Rect(0, 100, 640, 480)},
        {"a stored window that fits is kept where the user left it", Rect(100, 100, 640, 480), true, {PRIMARY},
         Rect(100, 100, 640, 480)},
        {"a stored window taller than the screen shrinks and moves in", Rect(0, 100, 1280, 1024), true, {PRIMARY},
         Rect(0, 24, 1280, 1000)},
        {"a stored window sticking out below moves up, keeping its size", Rect(0, 100, 1280, 990), true, {PRIMARY},
         Rect(0, 34, 1280, 990)},
        {"a stored window sticking out right moves in, keeping its height and place", Rect(100, 100, 1280, 800), true,
         {PRIMARY}, Rect(0, 100, 1280, 800)},
        {"a stored window partly off screen moves in", Rect(-300, 500, 640, 480), true, {PRIMARY},
         Rect(0, 500, 640, 480)},
        {"a stored window across two monitors moves onto the one showing most of it", Rect(1000, 100, 1000, 700),
         true, {PRIMARY, SECOND}, Rect(1280, 100, 1000, 700)},
        {"a first window across two monitors goes onto the one of its corner", Rect(1000, 100, 1000, 700), false,
         {PRIMARY, SECOND}, Rect(280, 100, 1000, 700)},
        {"a stored size beyond all monitors fits the one it covers most", Rect(0, 0, 65536, 16384), true,
         {PRIMARY, SECOND}, Rect(1280, 0, 1920, 1080)},
        {"a stored width beyond the window system fits its monitor", Rect(100, 100, 65536, 700), true, {PRIMARY},
         Rect(0, 100, 1280, 700)},
        {"a stored window off every monitor comes back onto the primary one", Rect(5000, 3000, 640, 480), true,
         {PRIMARY, SECOND}, Rect(640, 544, 640, 480)},
        {"a stored window showing only a sliver comes back", Rect(1270, 100, 640, 480), true, {PRIMARY},
         Rect(640, 100, 640, 480)},
        {"stored corners at the ends of the int range come back", Rect(INT_MAX, INT_MIN, 640, 480), true, {PRIMARY},
         Rect(640, 24, 640, 480)},
        {"a stored size at the end of the int range fits the monitor it covers most", Rect(-5, -5, INT_MAX, INT_MAX),
         true, {PRIMARY, SECOND}, Rect(1280, 0, 1920, 1080)},
        {"without monitors the request stands", Rect(100, 100, 1280, 800), false, {}, Rect(100, 100, 1280, 800)},
        {"monitors of no size are no monitors", Rect(100, 100, 1280, 800), false, {Rect(0, 0, 0, 0)},
         Rect(100, 100, 1280, 800)},
        {"an empty size becomes one pixel", Rect(100, 100, 0, -5), false, {PRIMARY}, Rect(100, 100, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScreenRect placed = PlaceWindow(c.requested, c.storedPlacement, c.workAreas);
        EXPECT_EQ(placed.position, c.expected.position);
        EXPECT_EQ(placed.size, c.expected.size);
    }
}

}  // namespace
}  // namespace qor
