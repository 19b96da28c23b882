#pragma once
// Which rows of a scrolled list lie in sight, for lists that make windows only for those: the rows'
// heights in list order, the scroll position and the sight's height. The resource inspector's list uses it.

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

    explicit LazyRowList(Owner& owner) : owner_(owner) {}

    // `count` rows of one height, none of them built: the rows built before are forgotten, not dropped.
    void Assign(std::size_t count, float height);
    // Rows below it move; a built row stays built.
    void SetHeight(std::size_t row, float height);
    std::size_t Size() const { return count_; }
    float Height(std::size_t row) const;
    float Top(std::size_t row) const;
    float TotalHeight() const { return Top(count_); }

    // In pixels from the list's top; the height of the part in sight.
    void SetSight(float position, float height);
    float Position() const { return position_; }
    float SightHeight() const { return sightHeight_; }

    // The rows in sight are whole rows from the one at the scroll position: a position between two rows
    // counts as the lower one, and one a hair short of a row (float error) as that row. They are as many as
    // the sight's height holds, the last perhaps in part, and at least one; near the end they end at the
    // last row. None when the list is empty.
    std::size_t First() const;
    std::size_t Count() const;

    // Drops the built rows out of sight, then builds those in sight that are not, top to bottom.
    void Update();
    bool IsBuilt(std::size_t row) const { return row >= builtFirst_ && row < builtEnd_; }

private:
    bool Uniform() const { return tops_.empty(); }
    // Rows from `first` on that the sight's height holds, at most those there are.
    std::size_t CountFrom(std::size_t first) const;

    Owner& owner_;
    std::size_t count_ = 0;
    // The height of every row while all are alike; the list's float arithmetic then is the same whatever
    // the row.
    float height_ = 0.0f;
    // Once heights differ: each row's top, and the list's bottom after them.
    std::vector<float> tops_;
    // After an update the built rows are the ones in sight then.
    std::size_t builtFirst_ = 0;
    std::size_t builtEnd_ = 0;
    float position_ = 0.0f;
    float sightHeight_ = 0.0f;
};

}  // namespace nevo::internal
