// The rule by which a view hides its sidebar when the view is too small for it beside the smallest canvas
// and shows it again once the view is large enough, unless the user hid it: at single sizes, and through
// a resize and a split of a 600 x 450 window as the views see them.

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NEVO/internal/UsableView.h"

namespace nevo::internal {

// Beside the type, where the test framework looks for it.
void PrintTo(const SidebarState& state, std::ostream* out) {
    *out << (state.shown ? "shown" : "hidden") << (state.hiddenForSize ? " for size" : "");
}

}  // namespace nevo::internal

namespace nevo {
namespace {

using internal::SidebarState;

const SidebarState SHOWN{true, false};
const SidebarState HIDDEN_FOR_SIZE{false, true};
const SidebarState HIDDEN_BY_USER{false, false};

CompositePosition At(float x, float y) { return {{x, 0.0f}, {y, 0.0f}}; }
CompositeSize Sized(float width, float height) { return {{width, 0.0f}, {height, 0.0f}}; }

TEST(ShownViewSize, IsThePartOfTheViewInsideTheWindow) {
    struct Case {
        const char* name;
        CompositePosition position;
        CompositeSize size;
        glm::vec2 shown;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"quarter", At(0.5f, 0.5f), Sized(0.5f, 0.5f), {300, 225}},
        {"half", At(0.5f, 0), Sized(0.5f, 1), {300, 450}},
        {"larger than the window", At(0, 0), Sized(3, 3), {600, 450}},
        {"100 pixels past the right edge", {{0.5f, 100}, {0, 0}}, Sized(0.5f, 1), {200, 450}},
        {"left of the window", {{0, -900}, {0, 0}}, Sized(0.5f, 1), {0, 450}},
        {"not a number", {{nan, 0}, {0, 0}}, Sized(0.5f, 1), {0, 450}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(internal::ShownViewSize(c.position, c.size, {600, 450}), c.shown);
    }
}

TEST(FitSidebar, HidesWhatDoesNotFitAndBringsBackOnlyWhatItHid) {
    struct Case {
        const char* name;
        SidebarState before;
        glm::vec2 view;
        SidebarState after;
    };
    // The sidebar needs its width and 74 rows; the canvas beside it at least 64 x 64.
    const float fits = internal::SIDEBAR_WIDTH + internal::SMALLEST_CANVAS_SIDE;
    const Case cases[] = {
        {"shown, just fits", SHOWN, {fits, 74}, SHOWN},
        {"shown, a pixel too narrow", SHOWN, {fits - 1, 450}, HIDDEN_FOR_SIZE},
        {"shown, a pixel too low", SHOWN, {600, 73}, HIDDEN_FOR_SIZE},
        {"shown, nothing of the view in the window", SHOWN, {0, 0}, HIDDEN_FOR_SIZE},
        {"hidden for size, fits again", HIDDEN_FOR_SIZE, {fits, 74}, SHOWN},
        {"hidden for size, still too small", HIDDEN_FOR_SIZE, {300, 225}, HIDDEN_FOR_SIZE},
        {"hidden by the user, fits", HIDDEN_BY_USER, {1280, 1024}, HIDDEN_BY_USER},
        {"hidden by the user, too small", HIDDEN_BY_USER, {300, 225}, HIDDEN_BY_USER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(internal::FitSidebar(c.before, c.view), c.after);
    }
}

// A quad layout's views, one of whose sidebars the user hid, through a window resized from 1280 x 1024
// to 600 x 450 and back; a single view of a 600 x 450 window split in two and joined again.
TEST(FitSidebar, FollowsAResizeAndASplitOfA600x450Window) {
    struct Step {
        const char* name;
        glm::vec2 window;
        CompositePosition position;
        CompositeSize size;
        SidebarState after;
    };
    struct Run {
        const char* name;
        SidebarState start;
        std::vector<Step> steps;
    };
    const Run runs[] = {
        {"quad view, resized",
         SHOWN,
         {{"1280 x 1024", {1280, 1024}, At(0.5f, 0.5f), Sized(0.5f, 0.5f), SHOWN},
          {"600 x 450", {600, 450}, At(0.5f, 0.5f), Sized(0.5f, 0.5f), HIDDEN_FOR_SIZE},
          {"back to 1280 x 1024", {1280, 1024}, At(0.5f, 0.5f), Sized(0.5f, 0.5f), SHOWN}}},
        {"quad view the user hid, resized",
         HIDDEN_BY_USER,
         {{"600 x 450", {600, 450}, At(0, 0), Sized(0.5f, 0.5f), HIDDEN_BY_USER},
          {"back to 1280 x 1024", {1280, 1024}, At(0, 0), Sized(0.5f, 0.5f), HIDDEN_BY_USER}}},
        {"single view, split and joined",
         SHOWN,
         {{"single", {600, 450}, At(0, 0), Sized(1, 1), SHOWN},
          {"dual split", {600, 450}, At(0, 0), Sized(0.5f, 1), HIDDEN_FOR_SIZE},
          {"quad split", {600, 450}, At(0, 0), Sized(0.5f, 0.5f), HIDDEN_FOR_SIZE},
          {"single again", {600, 450}, At(0, 0), Sized(1, 1), SHOWN}}},
    };
    for (const Run& run : runs) {
        SidebarState state = run.start;
        for (const Step& step : run.steps) {
            SCOPED_TRACE(std::string(run.name) + ": " + step.name);
            state = internal::FitSidebar(state, internal::ShownViewSize(step.position, step.size, step.window));
            EXPECT_EQ(state, step.after);
        }
    }
}

}  // namespace
}  // namespace nevo
