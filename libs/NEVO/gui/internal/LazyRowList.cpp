/*
 * Keeps a list of rows in one of two forms: one shared height and a count, or, after the first
 * differing height or removal, a height per row with a Fenwick tree of sums. Rows are counted from
 * 0, but tree nodes from 1, so node n lies at sums_[n - 1]. Assign returns the list to the first
 * form. SetSight only stores the scroll position; Update then works out the rows in sight through
 * First and Count and tells the owner what to drop and build.
 */
#include "NEVO/gui/internal/LazyRowList.h"

#include <algorithm>
#include <cmath>

namespace nevo::internal {
namespace {

// For an unsigned number ~node + 1 is its negative, so only the lowest set bit survives: 12 gives
// 4. Node 12 therefore sums the 4 rows 8 to 11.
std::size_t LowestBit(std::size_t node) { return node & (~node + 1); }

// The largest power of two not above `count`; 0 for 0.
std::size_t HighestBit(std::size_t count)
{
    // Comparing with count / 2 keeps the doubling from overflowing: 13 goes 1, 2, 4, 8 and stops,
    // as 8 is above 6.
    std::size_t bit = count == 0 ? 0 : 1;
    while (bit != 0 && bit <= count / 2) bit *= 2;
    return bit;
}

// The first index of [first, last) that `reached` holds for, `last` when none; it holds for every index
// after one it holds for.
template <typename Reached>
std::size_t FirstReaching(std::size_t first, std::size_t last, Reached reached)
{
    while (first < last) {
        const std::size_t middle = first + (last - first) / 2;
        if (reached(middle)) {
            last = middle;
        } else {
            first = middle + 1;
        }
    }
    return first;
}

}  // namespace

void LazyRowList::Assign(std::size_t count, float height)
{
    count_ = count;
    height_ = height;
    // Empty heights_ are what makes the list uniform again. The sight is kept, so the next Update
    // builds for the old position.
    heights_ = {};
    removed_ = {};
    sums_ = {};
    builtFirst_ = builtEnd_ = 0;
}

std::size_t LazyRowList::Append(float height)
{
    if (Uniform() && (count_ == 0 || height == height_)) {
        height_ = height;
        return count_++;
    }
    if (Uniform()) Diversify();
    // The new node sums the rows from the one after those its lowest bit leaves out.
    const std::size_t node = count_ + 1;
    // Example: with 5 rows the new node is 6 and covers rows 4 and 5, so Sum(5) - Sum(4) gives row
    // 4 and the new row is added to it. Older nodes cover only rows before the new one and stay as
    // they are.
    const Span above = Sum(count_);
    const Span left = Sum(node - LowestBit(node));
    sums_.push_back({above.height - left.height + height, above.live - left.live + 1});
    heights_.push_back(height);
    removed_.push_back(false);
    return count_++;
}

void LazyRowList::SetHeight(std::size_t row, float height)
{
    if (Uniform()) {
        if (height == height_) return;
        Diversify();
    }
    if (removed_[row]) return;
    // The tree takes the difference, so the old height must be read before it is overwritten.
    Add(row, static_cast<double>(height) - heights_[row], 0);
    heights_[row] = height;
}

void LazyRowList::Remove(std::size_t row)
{
    if (Uniform()) Diversify();
    // A second removal would take the row from the live counts twice.
    if (removed_[row]) return;
    Add(row, -static_cast<double>(heights_[row]), -1);
    heights_[row] = 0.0f;
    removed_[row] = true;
}

std::size_t LazyRowList::NthLive(std::size_t n) const
{
    if (n >= LiveCount()) return count_;
    if (Uniform()) return n;
    // Down the tree: the most rows whose live count stays at most n; the row after them is the nth.
    std::size_t row = 0;
    // Example: of 5 rows row 1 is removed and n is 2. Node 4 holds 3 live rows, too many; node 2
    // holds 1, so row becomes 2 and n 1; node 3 holds 1, so row becomes 3, the answer.
    for (std::size_t step = HighestBit(count_); step > 0; step /= 2) {
        if (row + step <= count_ && sums_[row + step - 1].live <= n) {
            row += step;
            n -= sums_[row - 1].live;
        }
    }
    return row;
}

double LazyRowList::Top(std::size_t row) const
{
    return Uniform() ? static_cast<double>(static_cast<float>(row) * height_) : Sum(row).height;
}

void LazyRowList::SetSight(double position, double height)
{
    position_ = position;
    sightHeight_ = height;
}

std::size_t LazyRowList::CountFrom(std::size_t first) const
{
    if (first >= count_) return 0;
    if (Uniform()) {
        const float sightHeight = static_cast<float>(sightHeight_);
        // The 0.001 keeps float error from adding a row: 100 pixels of 20-pixel rows give 5, 101
        // give 6.
        const float rowsHigh = std::max(0.0f, std::ceil(sightHeight / height_ - 0.001f));
        return std::min(count_, std::max<std::size_t>(1, static_cast<std::size_t>(rowsHigh)));
    }
    const double wanted = sightHeight_ - 0.001 * Height(first);
    const double top = Top(first);
    // Top(row) is also the bottom of the row before, so the row found is the end, not the last one
    // shown. Heights 20, 30, 40 and a sight of 45 from row 0: Top(1) is 20, Top(2) is 50, so 2
    // rows.
    const std::size_t end = FirstReaching(first + 1, count_, [&](std::size_t row) { return Top(row) - top >= wanted; });
    return end - first;
}

std::size_t LazyRowList::Count() const
{
    return Uniform() ? CountFrom(0) : CountFrom(First());
}

std::size_t LazyRowList::First() const
{
    if (count_ == 0) return 0;
    // The first row from which the rows in sight reach the last one.
    const auto reachesEnd = [&](std::size_t row) { return row + CountFrom(row) >= count_; };
    if (Uniform()) {
        // With 10 rows and 4 in sight the list starts at row 6 at the latest, which also keeps
        // First() + Count() within the list.
        const std::size_t last = count_ - CountFrom(0);
        const float position = static_cast<float>(position_);
        // For 20-pixel rows position 30 gives row 2, while 20.1 still gives row 1.
        const auto first = static_cast<std::size_t>(std::max(0.0f, std::ceil(position / height_ - 0.01f)));
        return std::min(first, last);
    }
    const std::size_t first =
        FirstReaching(0, count_, [&](std::size_t row) { return Top(row) + 0.01 * Height(row) >= position_; });
    // The search leaves out the last row, which is thus the answer when no earlier row reaches the
    // end.
    return std::min(first, FirstReaching(0, count_ - 1, reachesEnd));
}

void LazyRowList::Update()
{
    const std::size_t first = First();
    const std::size_t end = first + Count();
    for (std::size_t row = builtFirst_; row < builtEnd_; ++row) {
        if ((row < first || row >= end) && owner_ != nullptr) owner_->DropRow(row);
    }
    for (std::size_t row = first; row < end; ++row) {
        if (!IsBuilt(row) && owner_ != nullptr) owner_->BuildRow(row);
    }
    // Stored only after the calls: until then IsBuilt must answer for the old range, which the
    // loop above relies on.
    builtFirst_ = first;
    builtEnd_ = end;
}

std::size_t LazyRowList::FirstTouchingSight() const
{
    // The first row whose bottom lies below the sight's top. Removed rows take no room: past the list's top
    // as well as inside it, the first row taking room is the first one found.
    std::size_t row = 0;
    if (Uniform()) {
        row = FirstReaching(0, count_, [&](std::size_t r) { return static_cast<double>(r + 1) * height_ > position_; });
    } else {
        double rest = std::max(position_, 0.0);
        for (std::size_t step = HighestBit(count_); step > 0; step /= 2) {
            if (row + step <= count_ && sums_[row + step - 1].height <= rest) {
                row += step;
                rest -= sums_[row - 1].height;
            }
        }
    }
    const double top = Uniform() ? static_cast<double>(row) * height_ : Sum(row).height;
    // A row starting at or below the sight's bottom does not touch it.
    return row < count_ && top < position_ + sightHeight_ ? row : count_;
}

void LazyRowList::Diversify()
{
    heights_.assign(count_, height_);
    removed_.assign(count_, false);
    sums_.assign(count_, Span{height_, 1});
    // Going upwards, each node is complete before it is passed to its parent. Four rows of 10:
    // node 2 becomes 20, then node 4 grows to 30 and, with node 3, to 40.
    for (std::size_t node = 1; node <= count_; ++node) {
        const std::size_t parent = node + LowestBit(node);
        if (parent > count_) continue;
        sums_[parent - 1].height += sums_[node - 1].height;
        sums_[parent - 1].live += sums_[node - 1].live;
    }
}

void LazyRowList::Add(std::size_t row, double height, std::ptrdiff_t live)
{
    for (std::size_t node = row + 1; node <= count_; node += LowestBit(node)) {
        sums_[node - 1].height += height;
        // A live of -1 wraps to the largest value, and the unsigned sum wraps back: 5 becomes 4.
        sums_[node - 1].live += static_cast<std::size_t>(live);
    }
}

LazyRowList::Span LazyRowList::Sum(std::size_t row) const
{
    Span sum;
    // Sum(7) adds nodes 7, 6 and 4: row 6, rows 4 to 5 and rows 0 to 3.
    for (std::size_t node = row; node > 0; node -= LowestBit(node)) {
        sum.height += sums_[node - 1].height;
        sum.live += sums_[node - 1].live;
    }
    return sum;
}

}  // namespace nevo::internal
