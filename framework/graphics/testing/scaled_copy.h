#pragma once
// What the tests of scaled-and-turned drawing compare against: a small
// picture of translucent, varied pixels, and the point-sampled copy of a
// rectangle of it at another size (each pixel the source pixel under its
// centre), which is then turned by the plain rotated draw.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/base/rect.h"

namespace Pyxa::testing {

// width x height pixels whose alpha, red, green and blue all vary.
inline std::vector<uint32_t> VariedTranslucentPixels(int width, int height) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(static_cast<uint32_t>((x * 29 + y * 31) % 256) << 24 | (23u * x) << 16 |
                             (31u * y) << 8 | static_cast<uint32_t>((x * y * 13) % 256));
    return pixels;
}

// The rectangle source of pixels (rows of width pixels) scaled to wide x
// high by taking the source pixel under each pixel's centre.
inline std::vector<uint32_t> PointSampledCopy(const std::vector<uint32_t>& pixels, int width, const Rect& source,
                                              int wide, int high) {
    std::vector<uint32_t> scaled;
    for (int j = 0; j < high; ++j)
        for (int i = 0; i < wide; ++i)
            scaled.push_back(pixels[static_cast<size_t>(
                (source.y + std::min(source.height - 1, static_cast<int>((j + 0.5) * source.height / high))) * width +
                source.x + std::min(source.width - 1, static_cast<int>((i + 0.5) * source.width / wide)))]);
    return scaled;
}

}  // namespace Pyxa::testing
