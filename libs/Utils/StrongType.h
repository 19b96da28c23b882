#pragma once
// A value of type T tagged with a type that only makes wrappers of the same T distinct.
// Used for the log category, so a category cannot be passed where a message is expected.

#include <utility>

namespace utils {

template <typename T, typename Tag>
class StrongType {
public:
    StrongType() = default;
    explicit StrongType(T value) : value_(std::move(value)) {}

    const T& Get() const { return value_; }
    T& Get() { return value_; }

    friend bool operator==(const StrongType& a, const StrongType& b) { return a.value_ == b.value_; }
    friend bool operator!=(const StrongType& a, const StrongType& b) { return !(a == b); }

private:
    T value_{};
};

}  // namespace utils
