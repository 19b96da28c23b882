#pragma once
// Allocator for vectors that are filled right after they are sized; installed only because Octree.h
// names it in the type of its entry list.
// The octree sizes its point list with it so that a build writes every entry once, with no zero fill.

#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace zolt {
namespace internal {

// Like std::allocator, except that resize() and the sizing constructor default-initialise: trivial
// elements keep whatever the memory held until the caller writes them.
template <typename T>
class DefaultInitAllocator : public std::allocator<T> {
public:
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };

    DefaultInitAllocator() noexcept = default;
    template <typename U>
    DefaultInitAllocator(const DefaultInitAllocator<U>& other) noexcept : std::allocator<T>(other)
    {
    }

    template <typename U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible<U>::value)
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

} // namespace internal
} // namespace zolt
