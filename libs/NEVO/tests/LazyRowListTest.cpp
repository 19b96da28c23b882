// Rows coming into and out of sight as the list scrolls, its sight grows or shrinks, its rows change or a
// row's height does: the owner is asked to drop the rows that left and to build the ones that came, once each.

#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "NEVO/gui/internal/LazyRowList.h"

namespace nevo {
namespace {

using internal::LazyRowList;

// Writes "-row" for each drop and "+row" for each build, each followed by a space.
class Recorder : public LazyRowList::Owner {
public:
    void BuildRow(std::size_t row) override { events += "+" + std::to_string(row) + " "; }
    void DropRow(std::size_t row) override { events += "-" + std::to_string(row) + " "; }
    std::string events;
};

// A case's steps, separated by " / ": "sight P H" scrolls to P with a sight H high, "height R H" gives
// row R height H, "assign N H" makes N rows of height H; after ":" the events the update that follows
// asks for, then "[first count)" of the rows in sight.
struct Case {
    const char* what;
    std::size_t rows;
    float height;
    const char* steps;
};

const Case cases[] = {
    // Between two rows the lower one is the first; a hair past a row's top, that row. Past the end the
    // rows in sight end at the last one.
    {"ScrollingBuildsTheComingAndDropsTheLeavingRows", 10, 20.0f,
     "sight 0 50: +0 +1 +2 [0 3) / sight 20 50: -0 +3 [1 3) / sight 30 50: -1 +4 [2 3) / sight 40.1 50: [2 3) / "
     "sight 59.9 50: -2 +5 [3 3) / sight 1000 50: -3 -4 -5 +7 +8 +9 [7 3) / sight 0 50: -7 -8 -9 +0 +1 +2 [0 3)"},
    // A row that fills the sight but for a float error's share leaves no room for another.
    {"TheSightsHeightDecidesHowManyRowsAreInIt", 10, 20.0f,
     "sight 1000 50: +7 +8 +9 [7 3) / sight 1000 30: -7 [8 2) / sight 1000 40.01: [8 2) / sight 1000 0: -8 [9 1) / "
     "sight 0 100: -9 +0 +1 +2 +3 +4 [0 5) / sight 0 500: +5 +6 +7 +8 +9 [0 10)"},
    {"RowsThatChangeAreBuiltAnewWithoutDrops", 10, 20.0f,
     "sight 20 50: +1 +2 +3 [1 3) / assign 2 20: +0 +1 [0 2) / assign 0 20: [0 0)"},
    // A built row stays built whatever its height.
    {"ARowsNewHeightMovesTheRowsBelowIt", 5, 20.0f,
     "sight 0 40: +0 +1 [0 2) / height 0 50: -1 [0 1) / sight 50 40: -0 +1 +2 [1 2) / height 2 5: +3 [1 3) / "
     "sight 200 40: -1 +4 [2 3) / height 3 20: [2 3)"},
};

TEST(LazyRowListTest, RowsComeIntoAndOutOfSight)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder owner;
        LazyRowList list(owner);
        list.Assign(c.rows, c.height);
        std::istringstream steps(c.steps);
        for (std::string step; std::getline(steps, step, '/');) {
            SCOPED_TRACE(step);
            std::istringstream words(step);
            std::string op, events, word;
            float a = 0.0f, b = 0.0f;
            words >> op >> a >> b;
            words.ignore(1);  // ':'
            while (words >> word && word[0] != '[') events += word + " ";
            std::size_t first = std::stoul(word.substr(1)), count = 0;
            words >> count;
            owner.events.clear();
            if (op == "sight") {
                list.SetSight(a, b);
            } else if (op == "height") {
                list.SetHeight(static_cast<std::size_t>(a), b);
            } else {
                ASSERT_EQ(op, "assign");
                list.Assign(static_cast<std::size_t>(a), b);
            }
            list.Update();
            EXPECT_EQ(owner.events, events);
            EXPECT_EQ(list.First(), first);
            EXPECT_EQ(list.Count(), count);
            for (std::size_t row = 0; row < list.Size(); ++row) {
                EXPECT_EQ(list.IsBuilt(row), row >= first && row < first + count) << row;
            }
        }
    }
}

TEST(LazyRowListTest, TopsFollowTheHeightsAbove)
{
    Recorder owner;
    LazyRowList list(owner);
    list.Assign(5, 20.0f);
    EXPECT_EQ(list.Top(3), 60.0f);
    EXPECT_EQ(list.TotalHeight(), 100.0f);
    list.SetHeight(1, 5.0f);
    EXPECT_EQ(list.Top(1), 20.0f);
    EXPECT_EQ(list.Top(3), 45.0f);
    EXPECT_EQ(list.Height(1), 5.0f);
    EXPECT_EQ(list.TotalHeight(), 85.0f);
}

}  // namespace
}  // namespace nevo
