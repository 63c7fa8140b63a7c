#pragma once
// Views of 32-bit ARGB pixel arrays for the software drawing kernels: a
// writable destination and a read-only source that is either plain pixels or
// palette indices read through a 256-entry palette.  Rows are width words
// apart.

#include <cstddef>
#include <cstdint>

#include "framework/base/rect.h"

namespace Pyxa {

struct PixelTarget {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    Rect Bounds() const { return Rect(0, 0, width, height); }
    uint32_t* Row(int y) const { return pixels + static_cast<size_t>(y) * static_cast<size_t>(width); }
};

struct PixelSource {
    const uint32_t* bits = nullptr;      // used when indices is null
    const uint8_t* indices = nullptr;    // palette index per pixel, or null
    const uint32_t* palette = nullptr;   // 256 entries when indices is set
    int width = 0;
    int height = 0;

    bool IsPalettised() const { return indices != nullptr; }
    bool IsEmpty() const { return width <= 0 || height <= 0 || (bits == nullptr && indices == nullptr); }
    Rect Bounds() const { return Rect(0, 0, width, height); }
    size_t Offset(int x, int y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    }
    uint32_t At(int x, int y) const {
        const size_t i = Offset(x, y);
        return indices ? palette[indices[i]] : bits[i];
    }
};

// Reads a source at a word offset, plain or palettised; lets kernels be
// instantiated once per form so the inner loops have no branch on it.
struct PlainReader {
    const uint32_t* bits;
    uint32_t operator[](size_t i) const { return bits[i]; }
};
struct PaletteReader {
    const uint8_t* indices;
    const uint32_t* palette;
    uint32_t operator[](size_t i) const { return palette[indices[i]]; }
};

// Calls fn(reader) with the reader that fits the source.
template <typename Fn>
decltype(auto) WithReader(const PixelSource& src, Fn&& fn) {
    if (src.indices) return fn(PaletteReader{src.indices, src.palette});
    return fn(PlainReader{src.bits});
}

}  // namespace Pyxa
