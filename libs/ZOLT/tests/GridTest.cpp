/*
 * Exercises a two-dimensional cell container and a text table, covering bounds, ownership of
 * cells, visiting order, flips, resizing, filling and the log entries that go with refusals.
 * Lettered supplies grids in which each cell differs, and Rows turns a grid into one string per
 * row to be compared with literals, so a misplaced cell shows up. Lists of cases drive the larger
 * tests, with a trace naming the failing case. Log entries are seen only through a capture that
 * already exists when the call runs, held by the fixture or opened locally.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Utils/Log.h"
#include "Utils/tests/LogTestSupport.h"
#include "ZOLT/src/Grid.h"
#include "ZOLT/src/OutOfBounds.h"
#include "ZOLT/src/Table.h"

namespace zolt {
namespace {

// Installs a capturing log handler for each test.
class GridLogTest : public ::testing::Test {
protected:
    const std::vector<utils::testing::LoggedMessage>& Logged() const { return log_.Messages(); }
    // Lives as long as the test object, so Logged() adds up over a whole test body rather than per
    // call.
    utils::testing::ScopedLogCapture log_;
};

// Cells as text, row by row, for compact comparison.
std::vector<std::string> Rows(const Grid<std::string>& grid) {
    // Each row has its string before the visit, so y is a valid index and a grid of two rows
    // without columns gives two empty strings, not an empty list.
    std::vector<std::string> rows(grid.GetHeight());
    // Appending is right only while Foreach goes through x in rising order within a row, which
    // ForeachVisitsRowByRowAndWrites checks.
    grid.Foreach([&rows](std::uint64_t, std::uint64_t y, const std::string& cell) { rows[y] += cell; });
    return rows;
}

// Letters count along the rows: in a 3 x 2 grid, cell (2, 1) holds 'a' + 1 * 3 + 2, which is 'f'.
// Beyond 26 cells the characters are no longer letters.
Grid<std::string> Lettered(std::uint64_t width, std::uint64_t height) {
    Grid<std::string> grid(width, height);
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x) grid.At(x, y) = std::string(1, static_cast<char>('a' + y * width + x));
    return grid;
}

struct AccessCase {
    std::uint64_t width, height, x, y;
    bool inside;
};

// In 4 x 3 the last cell is (3, 2). With cells numbered row by row, (4, 0) would be number 4 of
// 12, so a check on that number alone would let it through; each coordinate has to be checked
// against its own side. A grid with a zero side has no cell even at (0, 0).
const AccessCase accessCases[] = {
    {4, 3, 3, 2, true},  {4, 3, 0, 0, true},  {4, 3, 4, 0, false}, {4, 3, 0, 3, false},
    {4, 3, 5, 2, false}, {0, 0, 0, 0, false}, {3, 0, 0, 0, false}, {0, 3, 0, 0, false},
    {4, 3, UINT64_MAX, UINT64_MAX, false},
};

TEST(GridBounds, AccessOutsideLogsAndThrows) {
    for (const auto& c : accessCases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.x << "," << c.y);
        Grid<std::uint32_t> grid(c.width, c.height, 7u);
        // Calling through a const reference picks the const overload of At.
        const Grid<std::uint32_t>& constant = grid;
        EXPECT_EQ(grid.IsInBounds(c.x, c.y), c.inside);
        utils::testing::ScopedLogCapture log;
        const std::string message =
            "Grid element index (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ") out of bounds";
        // The order matters: the accesses run in this order, so log entry i is later compared with
        // the caller name in accesses[i].
        const std::pair<const char*, std::function<std::uint32_t()>> accesses[] = {
            {"zolt::Grid::At", [&] { return grid.At(c.x, c.y); }},
            {"zolt::Grid::At", [&] { return constant.At(c.x, c.y); }},
            {"zolt::Grid::operator()", [&] { return grid(c.x, c.y); }},
        };
        for (const auto& [caller, access] : accesses) {
            if (c.inside) {
                EXPECT_EQ(access(), 7u);
                continue;
            }
            // The exception object itself is examined: it must be catchable as std::out_of_range,
            // be an OutOfBounds underneath, and carry the same text as the log entry.
            try {
                access();
                ADD_FAILURE() << "no exception from " << caller;
            } catch (const std::out_of_range& error) {
                EXPECT_NE(dynamic_cast<const std_ext::OutOfBounds*>(&error), nullptr);
                EXPECT_EQ(error.what(), message);
            }
        }
        if (c.inside) {
            EXPECT_TRUE(log.Messages().empty());
            continue;
        }
        // Three refused accesses give three entries; the assertion ends the test before a missing
        // one would be indexed.
        ASSERT_EQ(log.Messages().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(log.Messages()[i].type, utils::LogEntry::Critical);
            EXPECT_EQ(log.Messages()[i].message, message);
            EXPECT_EQ(log.Messages()[i].caller, accesses[i].first);
        }
    }
}

TEST(Grid, ConstructionAndCopiesHoldTheirOwnCells) {
    const Grid<int> empty;
    EXPECT_EQ(empty.GetWidth(), 0u);
    EXPECT_EQ(empty.GetHeight(), 0u);
    Grid<int> filled(3, 2, 5);
    EXPECT_EQ(filled.At(2, 1), 5);
    // Without a fill value the cells are zero.
    EXPECT_EQ(Grid<int>(2, 2).At(1, 1), 0);
    Grid<int> copy = filled;
    copy.At(0, 0) = 9;
    EXPECT_EQ(filled.At(0, 0), 5);
    filled = copy;
    EXPECT_EQ(filled.At(0, 0), 9);
    Grid<int> moved = std::move(copy);
    EXPECT_EQ(moved.At(0, 0), 9);
    EXPECT_EQ(copy.GetWidth(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from grid is empty
    EXPECT_FALSE(copy.IsInBounds(0, 0));
    moved.Clear();
    EXPECT_EQ(moved.GetWidth(), 0u);
    EXPECT_EQ(moved.GetHeight(), 0u);
    EXPECT_FALSE(moved.IsInBounds(0, 0));
    // Dimensions are kept as given even when there are no cells; they do not collapse to 0 x 0.
    const Grid<int> columnsWithoutRows(3, 0);
    EXPECT_EQ(columnsWithoutRows.GetWidth(), 3u);
    EXPECT_EQ(columnsWithoutRows.GetHeight(), 0u);
}

TEST(Grid, ForeachVisitsRowByRowAndWrites) {
    Grid<int> grid(2, 2, 0);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> visits;
    grid.Foreach([&visits](std::uint64_t x, std::uint64_t y, int& cell) {
        visits.emplace_back(x, y);
        // Written through the reference: (1, 0) becomes 10 and (0, 1) becomes 1, so exchanged
        // coordinates would be noticed.
        cell = static_cast<int>(10 * x + y);
    });
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(visits, expected);
    EXPECT_EQ(grid.At(1, 0), 10);
    EXPECT_EQ(grid.At(0, 1), 1);
}

TEST(Grid, FlipsMoveCells) {
    Grid<std::string> grid(3, 2, "x");
    grid.FlipY();
    grid.FlipX();
    EXPECT_EQ(Rows(grid), (std::vector<std::string>{"xxx", "xxx"}));
    grid.At(0, 0) = "a";
    // FlipX reverses the order of the rows and FlipY the order within each row: the "a" goes from
    // (0, 0) to (0, 1), then to (2, 1).
    grid.FlipX();
    EXPECT_EQ(grid.At(0, 1), "a");
    grid.FlipY();
    EXPECT_EQ(grid.At(2, 1), "a");
    EXPECT_EQ(Rows(grid), (std::vector<std::string>{"xxx", "xxa"}));

    // With odd sides the middle row, and then the middle column, must stay where it is.
    Grid<std::string> letters = Lettered(3, 3);
    letters.FlipX();
    EXPECT_EQ(Rows(letters), (std::vector<std::string>{"ghi", "def", "abc"}));
    letters.FlipY();
    EXPECT_EQ(Rows(letters), (std::vector<std::string>{"ihg", "fed", "cba"}));
}

struct ResizeCase {
    const char* name;
    std::uint64_t width, height;
    std::vector<std::string> rows;
};

// The rows are what Lettered(3, 2), "abc" over "def", becomes with "n" for new cells. Going to 2 x
// 4 drops c and f and adds two rows of n.
const ResizeCase resizeCases[] = {
    {"NarrowerAndTaller", 2, 4, {"ab", "de", "nn", "nn"}},
    {"WiderAndShorter", 4, 1, {"abcn"}},
    {"TallerOnly", 3, 3, {"abc", "def", "nnn"}},
    {"ShorterOnly", 3, 1, {"abc"}},
    {"Same", 3, 2, {"abc", "def"}},
    {"NoColumns", 0, 2, {"", ""}},
    {"NoRows", 3, 0, {}},
};

TEST(Grid, ResizeKeepsOverlapAndFillsNewCells) {
    for (const auto& c : resizeCases) {
        SCOPED_TRACE(c.name);
        Grid<std::string> grid = Lettered(3, 2);
        grid.Resize(c.width, c.height, "n");
        EXPECT_EQ(grid.GetWidth(), c.width);
        EXPECT_EQ(grid.GetHeight(), c.height);
        EXPECT_EQ(Rows(grid), c.rows);
        // Without a fill value new cells are empty strings. Cell (3, 2) is new in every case, as
        // none has both four columns and three rows.
        grid.Resize(4, 3);
        EXPECT_EQ(grid.At(3, 2), "");
    }
}

TEST(Grid, OversizedDimensionsAreRefusedBeforeAllocating) {
    EXPECT_THROW(Grid<int>(UINT64_MAX, 3), std::length_error);
    Grid<int> grid(2, 2);
    // The product of the sides is 2 to the power 80, which wraps to 0 in 64 bits and would pass
    // for an empty grid.
    EXPECT_THROW(grid.Resize(1ull << 40, 1ull << 40), std::length_error);
    EXPECT_EQ(grid.GetWidth(), 2u);
}

// The rectangle lists min x, min y, max x, max y: {1, 1, 3, 2} marks columns 1 and 2 of row 1.
struct FillRectCase {
    const char* name;
    geom::TRect<std::uint32_t> rect;
    std::vector<std::string> rows;
};

// The rectangle covers min <= cell < max in both directions, cut to the grid.
const FillRectCase fillRectCases[] = {
    {"Inside", {1, 1, 3, 2}, {"....", ".##.", "...."}},
    {"WholeGrid", {0, 0, 4, 3}, {"####", "####", "####"}},
    {"BeyondTheEdgesIsCut", {2, 1, 100, 100}, {"....", "..##", "..##"}},
    {"EntirelyOutside", {5, 5, 9, 9}, {"....", "....", "...."}},
    {"EmptyRect", {2, 1, 2, 3}, {"....", "....", "...."}},
};

TEST_F(GridLogTest, FillRectangle) {
    for (const auto& c : fillRectCases) {
        SCOPED_TRACE(c.name);
        Grid<std::string> grid(4, 3, ".");
        grid.Fill(c.rect, "#");
        EXPECT_EQ(Rows(grid), c.rows);
    }
    // A rectangle that covers no cell is not worth a warning; a grid without cells is, as the next
    // step shows.
    EXPECT_TRUE(Logged().empty());

    Grid<std::string> empty(0, 3);
    empty.Fill({0, 0, 4, 4}, "#");
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0].type, utils::LogEntry::Warning);
    EXPECT_EQ(Logged()[0].message, "Nothing to fill. Grid size is zero.");
    EXPECT_EQ(Logged()[0].caller, "zolt::Grid::Fill");

    Grid<std::string> grid(2, 2, "a");
    grid.Fill("b");
    EXPECT_EQ(Rows(grid), (std::vector<std::string>{"bb", "bb"}));
}

TEST(Table, PrintsFramedRightAlignedColumns) {
    // The number before the header counts the header's row too, so row 1 is the one left to set. A
    // column is as wide as its longest cell, header included, plus a space on each side.
    Table table(2, {"a", "bb"});
    table.SetRow(1, {"ccc", "d"});
    EXPECT_EQ(table.ToString(),
              "+-----+----+\n"
              "|   a | bb |\n"
              "+-----+----+\n"
              "| ccc |  d |\n"
              "+-----+----+\n");
}

struct TableCase {
    const char* name;
    Table table;
    const char* printed;
};

TEST(Table, EdgeShapes) {
    Table truncated(3, 1);
    truncated.SetRow(0, {"x", "y", "z", "w"});
    Table partial(3, 2);
    partial.SetRow(1, {"long", "q"});
    // Replaces just the first cell, so "q" stays. Widths follow the current cells: with "long"
    // gone, the column shrinks to one character.
    partial.SetRow(1, {"r"});
    const TableCase cases[] = {
        {"NoRowsNoHeader", Table(2, 0), "+--+--+\n+--+--+\n"},
        {"AllEmptyCells", Table(2, 2), "+--+--+\n|  |  |\n|  |  |\n+--+--+\n"},
        {"HeaderOnly", Table(1, {"h"}), "+---+\n| h |\n+---+\n+---+\n"},
        {"ExtraValuesIgnored", truncated, "+---+---+---+\n| x | y | z |\n+---+---+---+\n"},
        {"ShortRowKeepsOtherCells", partial,
         "+---+---+--+\n|   |   |  |\n| r | q |  |\n+---+---+--+\n"},
        {"NoColumns", Table(0, 1), "+\n|\n+\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table.ToString(), c.printed);
    }
}

TEST_F(GridLogTest, TableRowOutsideThrows) {
    Table table(2, 2);
    // The refusal comes from the cell access, hence column 0 in the message and Grid::At as the
    // caller.
    EXPECT_THROW(table.SetRow(2, {"a"}), std_ext::OutOfBounds);
    ASSERT_EQ(Logged().size(), 1u);
    EXPECT_EQ(Logged()[0].message, "Grid element index (0, 2) out of bounds");
    EXPECT_EQ(Logged()[0].caller, "zolt::Grid::At");
    // Nothing to write: no cell is reached.
    EXPECT_NO_THROW(table.SetRow(5, {}));
}

}  // namespace
}  // namespace zolt
