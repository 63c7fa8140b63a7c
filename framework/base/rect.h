#pragma once
// Integer rectangle: position and size, half-open on its right and bottom.

namespace Pyxa {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    constexpr Rect() = default;
    constexpr Rect(int x_, int y_, int width_, int height_)
        : x(x_), y(y_), width(width_), height(height_) {}

    // The overlap of a and b.  All zeros when the overlap would have a
    // negative width or height; an overlap of width or height 0 keeps its
    // position.
    static Rect Intersection(const Rect& a, const Rect& b);

    // True when (px, py) lies inside: x <= px < x + width, likewise for y.
    bool Contains(int px, int py) const;

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace Pyxa
