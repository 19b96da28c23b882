#include "NEVO/gui/internal/LazyRowList.h"

#include <algorithm>
#include <cmath>

namespace nevo::internal {

void LazyRowList::Assign(std::size_t count, float height)
{
    count_ = count;
    height_ = height;
    tops_.clear();
    tops_.shrink_to_fit();
    builtFirst_ = builtEnd_ = 0;
}

void LazyRowList::SetHeight(std::size_t row, float height)
{
    if (Uniform()) {
        if (height == height_) return;
        tops_.resize(count_ + 1);
        for (std::size_t i = 0; i <= count_; ++i) tops_[i] = static_cast<float>(i) * height_;
    }
    const float change = height - Height(row);
    for (std::size_t i = row + 1; i <= count_; ++i) tops_[i] += change;
}

float LazyRowList::Height(std::size_t row) const { return Uniform() ? height_ : tops_[row + 1] - tops_[row]; }

float LazyRowList::Top(std::size_t row) const { return Uniform() ? static_cast<float>(row) * height_ : tops_[row]; }

void LazyRowList::SetSight(float position, float height)
{
    position_ = position;
    sightHeight_ = height;
}

std::size_t LazyRowList::CountFrom(std::size_t first) const
{
    if (first >= count_) return 0;
    if (Uniform()) {
        const float rowsHigh = std::max(0.0f, std::ceil(sightHeight_ / height_ - 0.001f));
        return std::min(count_, std::max<std::size_t>(1, static_cast<std::size_t>(rowsHigh)));
    }
    const float wanted = sightHeight_ - 0.001f * Height(first);
    std::size_t end = first + 1;
    while (end < count_ && tops_[end] - tops_[first] < wanted) ++end;
    return end - first;
}

std::size_t LazyRowList::Count() const
{
    return Uniform() ? CountFrom(0) : CountFrom(First());
}

std::size_t LazyRowList::First() const
{
    if (count_ == 0) return 0;
    if (Uniform()) {
        const std::size_t last = count_ - CountFrom(0);
        const auto first = static_cast<std::size_t>(std::max(0.0f, std::ceil(position_ / height_ - 0.01f)));
        return std::min(first, last);
    }
    std::size_t first = 0;
    while (first < count_ && tops_[first] + 0.01f * Height(first) < position_) ++first;
    // The first row from which the rows in sight reach the last one.
    std::size_t last = count_ - 1;
    while (last > 0 && last - 1 + CountFrom(last - 1) >= count_) --last;
    return std::min(first, last);
}

void LazyRowList::Update()
{
    const std::size_t first = First();
    const std::size_t end = first + Count();
    for (std::size_t row = builtFirst_; row < builtEnd_; ++row) {
        if (row < first || row >= end) owner_.DropRow(row);
    }
    for (std::size_t row = first; row < end; ++row) {
        if (!IsBuilt(row)) owner_.BuildRow(row);
    }
    builtFirst_ = first;
    builtEnd_ = end;
}

}  // namespace nevo::internal
