/*
 * Computes overlap and containment from edges, taking x + width and y + height as the first column
 * and row outside.
 */
#include "framework/base/rect.h"

#include <algorithm>

namespace Pyxa {

Rect Rect::Intersection(const Rect& a, const Rect& b) {
    // Edges in 64 bits, so rectangles near the int range cannot overflow.
    const long long left = std::max<long long>(a.x, b.x);
    const long long top = std::max<long long>(a.y, b.y);
    const long long right = std::min<long long>(static_cast<long long>(a.x) + a.width,
                                                static_cast<long long>(b.x) + b.width);
    const long long bottom = std::min<long long>(static_cast<long long>(a.y) + a.height,
                                                 static_cast<long long>(b.y) + b.height);
    // The strict comparison lets touching edges through: right == left gives width 0 at that
    // position.
    if (right < left || bottom < top) return Rect();
    // Narrowing loses nothing: left and top are input coordinates, and neither size exceeds that
    // of either input.
    return Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                static_cast<int>(bottom - top));
}

bool Rect::Contains(int px, int py) const {
    return px >= x && py >= y && static_cast<long long>(px) < static_cast<long long>(x) + width &&
           static_cast<long long>(py) < static_cast<long long>(y) + height;
}

}  // namespace Pyxa
