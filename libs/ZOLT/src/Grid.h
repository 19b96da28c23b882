#pragma once
// A width x height array of cells addressed by column x and row y, with bounds-tested access.
// The scan keeps its pixel-to-point index in one; the text table keeps its cells in one.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "GEOM/Geometry.h"
#include "Utils/Log.h"
#include "ZOLT/src/OutOfBounds.h"
#include "zolt_export.h"

namespace zolt {

template <typename T>
class Grid {
public:
    Grid() = default;
    Grid(std::uint64_t width, std::uint64_t height) : Grid(width, height, T()) {}
    Grid(std::uint64_t width, std::uint64_t height, const T& value)
        : cells_(CellCount(width, height), value), width_(width), height_(height) {}

    Grid(const Grid&) = default;
    Grid& operator=(const Grid&) = default;
    // A moved-from grid is 0 x 0.
    Grid(Grid&& other) noexcept
        : cells_(std::move(other.cells_)), width_(std::exchange(other.width_, 0)), height_(std::exchange(other.height_, 0)) {
        other.cells_.clear();
    }
    Grid& operator=(Grid&& other) noexcept {
        if (this != &other) {
            cells_ = std::move(other.cells_);
            other.cells_.clear();
            width_ = std::exchange(other.width_, 0);
            height_ = std::exchange(other.height_, 0);
        }
        return *this;
    }

    std::uint64_t GetWidth() const { return width_; }
    std::uint64_t GetHeight() const { return height_; }

    bool IsInBounds(std::uint64_t x, std::uint64_t y) const { return x < width_ && y < height_; }

    // Throws std_ext::OutOfBounds (after logging it) for a cell outside the grid.
    T& At(std::uint64_t x, std::uint64_t y) { return cells_[Checked(x, y, "zolt::Grid::At")]; }
    const T& At(std::uint64_t x, std::uint64_t y) const { return cells_[Checked(x, y, "zolt::Grid::At")]; }
    T& operator()(std::uint64_t x, std::uint64_t y) { return cells_[Checked(x, y, "zolt::Grid::operator()")]; }

    void Clear() {
        cells_.clear();
        width_ = 0;
        height_ = 0;
    }

    void Fill(const T& value) { std::fill(cells_.begin(), cells_.end(), value); }

    // Fills the cells with min.x <= x < max.x and min.y <= y < max.y, the rectangle cut to the grid.
    void Fill(const geom::TRect<std::uint32_t>& rect, const T& value) {
        if (width_ == 0 || height_ == 0) {
            ulog::Warn("Nothing to fill. Grid size is zero.", "zolt::Grid::Fill");
            return;
        }
        const std::uint64_t x_end = std::min<std::uint64_t>(rect.max.x, width_);
        const std::uint64_t y_end = std::min<std::uint64_t>(rect.max.y, height_);
        for (std::uint64_t y = rect.min.y; y < y_end; ++y)
            for (std::uint64_t x = rect.min.x; x < x_end; ++x) cells_[Index(x, y)] = value;
    }

    // Turns the rows upside down: cell (x, y) takes the value of cell (x, height - 1 - y).
    void FlipX() {
        for (std::uint64_t y = 0; y < height_ / 2; ++y) {
            const auto top = cells_.begin() + static_cast<std::ptrdiff_t>(Index(0, y));
            const auto bottom = cells_.begin() + static_cast<std::ptrdiff_t>(Index(0, height_ - 1 - y));
            std::swap_ranges(top, top + static_cast<std::ptrdiff_t>(width_), bottom);
        }
    }

    // Reverses the order of the columns: cell (x, y) takes the value of cell (width - 1 - x, y).
    void FlipY() {
        for (std::uint64_t y = 0; y < height_; ++y) {
            const auto row = cells_.begin() + static_cast<std::ptrdiff_t>(Index(0, y));
            std::reverse(row, row + static_cast<std::ptrdiff_t>(width_));
        }
    }

    // Visits every cell row by row: y from 0, and within a row x from 0.
    void Foreach(std::function<void(std::uint64_t, std::uint64_t, T&)> function) {
        for (std::uint64_t y = 0; y < height_; ++y)
            for (std::uint64_t x = 0; x < width_; ++x) function(x, y, At(x, y));
    }
    void Foreach(std::function<void(std::uint64_t, std::uint64_t, const T&)> function) const {
        for (std::uint64_t y = 0; y < height_; ++y)
            for (std::uint64_t x = 0; x < width_; ++x) function(x, y, At(x, y));
    }

    // Cells inside both the old and the new size keep their values; new cells are default.
    void Resize(std::uint64_t width, std::uint64_t height) { Resize(width, height, T()); }
    // Cells inside both the old and the new size keep their values; new cells are copies of the value.
    void Resize(std::uint64_t width, std::uint64_t height, const T& value) {
        if (width == width_ && height == height_) return;
        if (width == width_) {
            // Rows are contiguous, so a change of height alone keeps the leading rows in place.
            cells_.resize(CellCount(width, height), value);
            height_ = height;
            return;
        }
        std::vector<T> resized(CellCount(width, height), value);
        const std::uint64_t kept_width = std::min(width, width_);
        const std::uint64_t kept_height = std::min(height, height_);
        for (std::uint64_t y = 0; y < kept_height; ++y)
            for (std::uint64_t x = 0; x < kept_width; ++x) resized[y * width + x] = std::move(cells_[Index(x, y)]);
        cells_ = std::move(resized);
        width_ = width;
        height_ = height;
    }

private:
    static std::uint64_t CellCount(std::uint64_t width, std::uint64_t height) {
        if (width != 0 && height > std::numeric_limits<std::size_t>::max() / width)
            throw std::length_error("Grid size " + std::to_string(width) + " x " + std::to_string(height) +
                                    " is too large");
        return width * height;
    }

    std::uint64_t Index(std::uint64_t x, std::uint64_t y) const { return y * width_ + x; }

    std::uint64_t Checked(std::uint64_t x, std::uint64_t y, const char* caller) const {
        if (!IsInBounds(x, y)) throw std_ext::OutOfBounds(x, y, caller);
        return Index(x, y);
    }

    // Row-major: cell (x, y) is element y * width + x, so row-by-row visits walk memory in order.
    std::vector<T> cells_;
    std::uint64_t width_ = 0;
    std::uint64_t height_ = 0;
};

extern template class ZOLT_EXPORT Grid<std::string>;

}  // namespace zolt
