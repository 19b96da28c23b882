// Rows coming into and out of sight as the list scrolls, its sight grows or shrinks, its rows change or a
// row's height does: the owner is asked to drop the rows that left and to build the ones that came, once each.
// Rows appended and removed one by one, as panels waiting for their turn are, keep their places and are found
// touching the sight.

#include <random>
#include <sstream>
#include <string>
#include <vector>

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

// A case's steps, separated by " / ": "append H" adds a row of height H, "remove R" takes row R out,
// "height R H" gives row R height H, "sight P H" scrolls to P with a sight H high; after ":" the row that
// first touches the sight then ("none" when none does), and after "|" each row left as "row@top".
struct TouchCase {
    const char* what;
    const char* steps;
};

const TouchCase touchCases[] = {
    // A row touches the sight with any part of it; one that ends where the sight starts, or starts where
    // it ends, does not.
    {"RowsTouchTheSightWithAnyPartOfThem",
     "append 10: none | 0@0 / append 10: none | 0@0 1@10 / append 10: none | 0@0 1@10 2@20 / "
     "sight 0 5: 0 | 0@0 1@10 2@20 / sight 9.5 1: 0 | 0@0 1@10 2@20 / sight 10 1: 1 | 0@0 1@10 2@20 / "
     "sight 25 100: 2 | 0@0 1@10 2@20 / sight 30 5: none | 0@0 1@10 2@20 / "
     "sight -5 5: none | 0@0 1@10 2@20 / sight -5 5.5: 0 | 0@0 1@10 2@20"},
    // The rows below a removed one move up into its place, and a removed row is never the one touching.
    {"RemovedRowsTakeNoRoomAndAreNeverFound",
     "append 10: none | 0@0 / append 10: none | 0@0 1@10 / append 10: none | 0@0 1@10 2@20 / "
     "append 10: none | 0@0 1@10 2@20 3@30 / sight 10 1: 1 | 0@0 1@10 2@20 3@30 / "
     "remove 1: 2 | 0@0 2@10 3@20 / remove 0: 3 | 2@0 3@10 / sight 0 1: 2 | 2@0 3@10 / "
     "sight -5 5.5: 2 | 2@0 3@10 / sight -5 5: none | 2@0 3@10 / remove 3: none | 2@0 / sight 0 1: 2 | 2@0 / "
     "remove 3: 2 | 2@0 / remove 2: none | / append 7: 4 | 4@0"},
    {"RowsOfTheirOwnHeights",
     "append 10: none | 0@0 / append 30: none | 0@0 1@10 / append 5: none | 0@0 1@10 2@40 / "
     "sight 39.9 0.2: 1 | 0@0 1@10 2@40 / sight 40 1: 2 | 0@0 1@10 2@40 / remove 1: none | 0@0 2@10 / "
     "sight 10 1: 2 | 0@0 2@10 / append 20: 2 | 0@0 2@10 3@15 / height 0 2.5: 3 | 0@0 2@2.5 3@7.5 / "
     "height 1 50: 3 | 0@0 2@2.5 3@7.5"},
};

// "row@top" for each row left, top to bottom, through the rows' live count as well as their flags.
std::string RowsLeft(const LazyRowList& list)
{
    std::ostringstream rows;
    for (std::size_t n = 0; n < list.LiveCount(); ++n) {
        const std::size_t row = list.NthLive(n);
        EXPECT_EQ(list.LiveAbove(row), n);
        rows << " " << row << "@" << list.Top(row);
    }
    std::size_t flagged = 0;
    for (std::size_t row = 0; row < list.Size(); ++row) flagged += list.IsRemoved(row) ? 0 : 1;
    EXPECT_EQ(flagged, list.LiveCount());
    EXPECT_EQ(list.NthLive(list.LiveCount()), list.Size());
    return rows.str();
}

TEST(LazyRowListTest, AppendedAndRemovedRowsTouchTheSight)
{
    for (const TouchCase& c : touchCases) {
        SCOPED_TRACE(c.what);
        LazyRowList list;
        std::istringstream steps(c.steps);
        for (std::string step; std::getline(steps, step, '/');) {
            SCOPED_TRACE(step);
            std::istringstream words(step.substr(0, step.find(':')));
            std::string op;
            double a = 0.0, b = 0.0;
            words >> op >> a >> b;
            const auto row = static_cast<std::size_t>(a);
            if (op == "append") {
                const std::size_t added = list.Append(static_cast<float>(a));
                EXPECT_EQ(added, list.Size() - 1);
            } else if (op == "remove") {
                list.Remove(row);
            } else if (op == "height") {
                list.SetHeight(row, static_cast<float>(b));
            } else {
                ASSERT_EQ(op, "sight");
                list.SetSight(a, b);
            }
            const std::string expected = step.substr(step.find(':') + 1);
            const std::size_t touching = list.FirstTouchingSight();
            const std::string found = touching == list.Size() ? "none" : std::to_string(touching);
            const std::string rows = RowsLeft(list);
            EXPECT_EQ(" " + found + " |" + rows + (rows.empty() ? " " : ""),
                      expected.substr(0, expected.find_last_not_of(' ') + 1) + (rows.empty() ? " " : ""));
        }
    }
}

// Against a plain list of heights summed row by row, through thousands of random appends, removals and
// height changes: the places kept for speed must give the same tops, counts and touching rows.
TEST(LazyRowListTest, KeepsThePlacesOfAPlainListThroughThousandsOfChanges)
{
    std::mt19937 random(7);
    const float heights[] = {0.1f, 20.0f, 93.5f, 17.25f};
    LazyRowList list;
    std::vector<float> plain;
    std::vector<bool> removed;
    for (int change = 0; change < 3000; ++change) {
        const unsigned what = random() % 8;
        if (plain.empty() || what < 4) {
            const float height = heights[what < 3 ? 0 : random() % 4];
            list.Append(height);
            plain.push_back(height);
            removed.push_back(false);
        } else if (what < 7) {
            const std::size_t row = random() % plain.size();
            list.Remove(row);
            plain[row] = 0.0f;
            removed[row] = true;
        } else {
            const std::size_t row = random() % plain.size();
            const float height = heights[random() % 4];
            list.SetHeight(row, height);
            if (!removed[row]) plain[row] = height;
        }
        if (change % 97 != 0) continue;
        double top = 0.0;
        std::size_t live = 0;
        for (std::size_t row = 0; row < plain.size(); ++row) {
            ASSERT_EQ(list.Top(row), top) << "change " << change << ", row " << row;
            ASSERT_EQ(list.IsRemoved(row), removed[row]);
            if (!removed[row]) {
                ASSERT_EQ(list.LiveAbove(row), live);
                ASSERT_EQ(list.NthLive(live), row);
                ++live;
            }
            top += plain[row];
        }
        ASSERT_EQ(list.TotalHeight(), top);
        ASSERT_EQ(list.LiveCount(), live);
        for (int look = 0; look < 20; ++look) {
            const double position = std::uniform_real_distribution<double>(-50.0, top + 50.0)(random);
            const double sight = std::uniform_real_distribution<double>(0.0, 300.0)(random);
            list.SetSight(position, sight);
            std::size_t expected = plain.size();
            double rowTop = 0.0;
            for (std::size_t row = 0; row < plain.size() && rowTop < position + sight; rowTop += plain[row++]) {
                if (!removed[row] && rowTop + plain[row] > position) {
                    expected = row;
                    break;
                }
            }
            ASSERT_EQ(list.FirstTouchingSight(), expected) << "change " << change << ", at " << position;
        }
    }
}

}  // namespace
}  // namespace nevo
