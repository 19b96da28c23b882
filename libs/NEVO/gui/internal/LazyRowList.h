#pragma once
// The rows of a scrolled list that makes windows only for the rows in sight: their heights in list order,
// the part of the list in sight and which rows lie in it. The resource inspector shows whole rows from its
// scroll position and is asked to build and drop them as they come and go; the sidebar keeps one list per
// run of waiting panels and builds each panel that touches the view.

#include <cstddef>
#include <vector>

namespace nevo::internal {

class LazyRowList {
public:
    // Asked by Update to build the rows that came into sight and to drop those that left it.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void BuildRow(std::size_t row) = 0;
        virtual void DropRow(std::size_t row) = 0;
    };

    // Without an owner, Update only records which rows are in sight.
    LazyRowList() = default;
    explicit LazyRowList(Owner& owner) : owner_(&owner) {}

    // `count` rows of one height, none of them built: the rows built before are forgotten, not dropped.
    void Assign(std::size_t count, float height);
    // A new last row; its index.
    std::size_t Append(float height);
    // Rows below it move; a built row stays built.
    void SetHeight(std::size_t row, float height);
    // The row leaves the list: it keeps its index, so that no other row's changes, but takes no room and is
    // never the row touching the sight. (The inspector's whole rows are for lists without removals.)
    void Remove(std::size_t row);
    bool IsRemoved(std::size_t row) const { return !Uniform() && removed_[row]; }

    // Rows ever given, removed ones included; those not removed; those of them above the row.
    std::size_t Size() const { return count_; }
    std::size_t LiveCount() const { return Uniform() ? count_ : Sum(count_).live; }
    std::size_t LiveAbove(std::size_t row) const { return Uniform() ? row : Sum(row).live; }
    // The `n`th row not removed, from 0; Size() when there are not that many.
    std::size_t NthLive(std::size_t n) const;

    // Sums of float heights are kept in double: thousands of changes leave no rounding behind.
    float Height(std::size_t row) const { return Uniform() ? height_ : heights_[row]; }
    double Top(std::size_t row) const;
    double TotalHeight() const { return Top(count_); }

    // In pixels from the list's top; the height of the part in sight.
    void SetSight(double position, double height);
    double Position() const { return position_; }
    double SightHeight() const { return sightHeight_; }

    // The rows in sight as the inspector shows them: whole rows from the one at the scroll position, where a
    // position between two rows counts as the lower one, and one a hair short of a row (float error) as
    // that row. They are as many as the sight's height holds, the last perhaps in part, and at least one;
    // near the end they end at the last row. None when the list is empty.
    std::size_t First() const;
    std::size_t Count() const;
    // Drops the built rows out of sight, then builds those in sight that are not, top to bottom.
    void Update();
    bool IsBuilt(std::size_t row) const { return row >= builtFirst_ && row < builtEnd_; }

    // The first row that reaches into the sight at all, any part of it; Size() when none does.
    std::size_t FirstTouchingSight() const;

private:
    struct Span {
        double height = 0.0;
        std::size_t live = 0;
    };

    // While every row has one height and none was removed, the rows are that height and a count: the float
    // arithmetic of the rows' places then is the same whatever the row.
    bool Uniform() const { return heights_.empty(); }
    // Gives every row its own height and a place in the sums.
    void Diversify();
    void Add(std::size_t row, double height, std::ptrdiff_t live);
    // Height and rows not removed of the rows above `row`.
    Span Sum(std::size_t row) const;
    // Rows from `first` on that the sight's height holds, at most those there are.
    std::size_t CountFrom(std::size_t first) const;

    Owner* owner_ = nullptr;
    std::size_t count_ = 0;
    float height_ = 0.0f;
    // Once heights differ or a row went: each row's height, whether it was removed, and a Fenwick tree of
    // the rows' heights and live counts, so that a row's top and the row at a place take a few steps
    // however long the list.
    std::vector<float> heights_;
    std::vector<bool> removed_;
    std::vector<Span> sums_;
    // After an update the built rows are the ones in sight then.
    std::size_t builtFirst_ = 0;
    std::size_t builtEnd_ = 0;
    double position_ = 0.0;
    double sightHeight_ = 0.0;
};

}  // namespace nevo::internal
