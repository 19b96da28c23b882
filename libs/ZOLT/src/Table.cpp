/*
 * Prints a grid of strings as a framed text table. ToString makes two passes: the first finds the
 * widest cell of each column, the second pads the cells to those widths.
 */
#include "ZOLT/src/Table.h"

#include <algorithm>

namespace zolt {

Table::Table(std::uint64_t columns, std::uint64_t rows) : grid_(columns, rows) {}

// The row count includes the header, so a table with header entries needs at least one row, or
// SetRow throws.
Table::Table(std::uint64_t rows, const std::vector<std::string>& header) : grid_(header.size(), rows), header_(true) {
    SetRow(0, header);
}

void Table::SetRow(std::uint64_t row, const std::vector<std::string>& values) {
    const std::uint64_t count = std::min<std::uint64_t>(values.size(), grid_.GetWidth());
    for (std::uint64_t i = 0; i < count; ++i) grid_.At(i, row) = values[i];
}

std::string Table::ToString() const {
    const std::uint64_t columns = grid_.GetWidth();
    const std::uint64_t rows = grid_.GetHeight();
    std::vector<std::size_t> widths(columns, 0);
    grid_.Foreach([&widths](std::uint64_t x, std::uint64_t, const std::string& cell) {
        widths[x] = std::max(widths[x], cell.size());
    });

    std::string separator = "+";
    // The two extra dashes match the spaces around a cell.
    for (const std::size_t width : widths) separator += std::string(width + 2, '-') + "+";
    separator += "\n";

    const auto line = [&](std::uint64_t y) {
        std::string text = "|";
        for (std::uint64_t x = 0; x < columns; ++x) {
            const std::string& cell = grid_.At(x, y);
            // The subtraction cannot wrap, as the width is the column's maximum: "abc" in a column
            // of width 5 gets two spaces of padding.
            text += " " + std::string(widths[x] - cell.size(), ' ') + cell + " |";
        }
        return text + "\n";
    };

    std::string result = separator;
    if (rows > 0) result += line(0);
    if (header_) result += separator;
    for (std::uint64_t y = 1; y < rows; ++y) result += line(y);
    return result + separator;
}

}  // namespace zolt
