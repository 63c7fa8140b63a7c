#pragma once
// The foundation's plain geometry records: the system rectangle with its
// containment and overlap tests, an integer point and a point in doubles.

#include <cstdint>

#include "platform/win_rect.h"

// A system rectangle with value comparison.  It holds the points with
// left <= x < right and top <= y < bottom; it is empty when it has no width
// or no height.
struct KrRect : RECT {
    constexpr KrRect() = default;
    constexpr KrRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) : RECT{l, t, r, b} {}
    constexpr KrRect(const RECT& r) : RECT(r) {}  // NOLINT: implicit on purpose

    constexpr bool IsEmpty() const { return left >= right || top >= bottom; }
    friend constexpr bool operator==(const KrRect& a, const KrRect& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
};

struct KrPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const KrPoint&, const KrPoint&) = default;
};

struct KrPointD {
    double x = 0;
    double y = 0;
    friend bool operator==(const KrPointD&, const KrPointD&) = default;
};

// Whether (x, y) lies inside the rectangle (right and bottom edges excluded).
constexpr bool PointInRect(const RECT& r, std::int32_t x, std::int32_t y) {
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

namespace Kr {
// The overlap of two rectangles in *out; false, with *out all zero, when the
// overlap has no width or no height.
constexpr bool RectIntersection(const RECT& a, const RECT& b, KrRect* out) {
    const KrRect i{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
                   a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    *out = i.IsEmpty() ? KrRect{} : i;
    return !i.IsEmpty();
}
}  // namespace Kr
