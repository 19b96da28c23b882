#pragma once
// The objects a table of an import's parts makes for an entry at its first hand-out and keeps for every
// later one, by the entry's place, so that every hand-out shares them. Used by HeldMeshes and HeldPictures.

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace ai_utils {

// `Made` is empty until made (tested as a bool). Safe from several threads; a copy shares what was made so
// far, as copies of the parts themselves do.
template <typename Made>
class MadeWhenHandedOut {
public:
    MadeWhenHandedOut() = default;
    MadeWhenHandedOut(const MadeWhenHandedOut& other) : made_(other.Copy()) {}
    MadeWhenHandedOut& operator=(const MadeWhenHandedOut& other)
    {
        if (this != &other) {
            std::vector<Made> copy = other.Copy();
            const std::lock_guard<std::mutex> lock(making_);
            made_ = std::move(copy);
        }
        return *this;
    }
    MadeWhenHandedOut(MadeWhenHandedOut&& other) noexcept : made_(std::move(other.made_)) {}
    MadeWhenHandedOut& operator=(MadeWhenHandedOut&& other) noexcept
    {
        made_ = std::move(other.made_);
        return *this;
    }

    // What was made for the entry at `index` of `count`, made by `make(Made&)` when nothing was yet.
    template <typename Make>
    Made Get(std::size_t index, std::size_t count, Make&& make) const
    {
        const std::lock_guard<std::mutex> lock(making_);
        if (made_.size() <= index) made_.resize(count);
        Made& made = made_[index];
        if (!made) make(made);
        return made;
    }
    // What was made for the entry at `index`, or an empty Made.
    Made Find(std::size_t index) const
    {
        const std::lock_guard<std::mutex> lock(making_);
        return index < made_.size() ? made_[index] : Made();
    }

private:
    std::vector<Made> Copy() const
    {
        const std::lock_guard<std::mutex> lock(making_);
        return made_;
    }

    mutable std::vector<Made> made_;
    mutable std::mutex making_;
};

}  // namespace ai_utils
