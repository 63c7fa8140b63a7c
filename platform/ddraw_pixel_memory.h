#pragma once
// Internal to the DirectDraw stand-in: the memory surfaces keep their pixels in.

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace platform::ddraw {

// Pixel memory that starts out zero without being written: pages nobody
// draws on (the desktop-sized primary outside the window, a back buffer that
// is never used) are never touched.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }
    // Elements made without a value keep the zero calloc gave them.
    template <typename U>
    void construct(U*) noexcept {}
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const ZeroedAllocator<U>&) const noexcept { return true; }
    template <typename U>
    bool operator!=(const ZeroedAllocator<U>&) const noexcept { return false; }
};
using PixelMemory = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

}  // namespace platform::ddraw
