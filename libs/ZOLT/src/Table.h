#pragma once
// A text table on a grid of strings, printed with framed, right-aligned columns.
// Used for console and log output of tabular data.

#include <cstdint>
#include <string>
#include <vector>

#include "ZOLT/src/Grid.h"
#include "zolt_export.h"

namespace zolt {

class ZOLT_EXPORT Table {
public:
    // A table of empty cells without a header row.
    Table(std::uint64_t columns, std::uint64_t rows);
    // One column per header entry; row 0 holds the header and is set apart when printed.
    Table(std::uint64_t rows, const std::vector<std::string>& header);

    // Sets the first cells of the row from the values; extra values are ignored, further cells keep
    // their text. Throws std_ext::OutOfBounds for a row outside the table.
    void SetRow(std::uint64_t row, const std::vector<std::string>& values);

    // Separator lines above, below and after a header row; every line ends with "\n".
    std::string ToString() const;

private:
    Grid<std::string> grid_;
    bool header_ = false;
};

}  // namespace zolt
