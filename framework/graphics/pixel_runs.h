#pragma once
// Run-length tables of the memory image: one byte per pixel, row by row, the
// number of pixels from it to the end of its run of equal class (capped at
// 255).  A run never crosses a row end.

#include <cstddef>
#include <cstdint>

namespace Pyxa {

// classOf(i) gives the class of pixel i (row-major index).
template <typename ClassOf>
void BuildRunLengths(int width, int height, ClassOf&& classOf, uint8_t* out) {
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        int run = 0;
        int nextClass = 0;
        for (int x = width - 1; x >= 0; --x) {
            const int c = classOf(row + static_cast<size_t>(x));
            run = (x == width - 1 || c != nextClass) ? 1 : run + 1;
            nextClass = c;
            out[row + static_cast<size_t>(x)] = static_cast<uint8_t>(run > 255 ? 255 : run);
        }
    }
}

}  // namespace Pyxa
