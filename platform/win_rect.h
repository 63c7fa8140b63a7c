#pragma once
// The system rectangle record: left and top inclusive, right and bottom exclusive.

#include <cstdint>

struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

// Moves a rectangle by (dx, dy).
inline void OffsetRect(RECT* rect, std::int32_t dx, std::int32_t dy) {
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}
