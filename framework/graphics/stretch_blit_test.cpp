#include "framework/graphics/stretch_blit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace Pyxa {
namespace {

// Enlargements, reductions, same-size and fractional regions, palettised
// sources, pieces hanging off the destination and sources partly outside
// themselves.
// Every case drawn onto its own random 36 x 36 destination; the hash of all of them.
std::uint64_t HashOfCases() {
    using namespace Pyxa;
    std::mt19937 random(1234);
    std::uint64_t hash = 1469598103934665603ull;
    const auto mix = [&](std::uint32_t v) { hash = (hash ^ v) * 1099511628211ull; };
    struct Case { int sw, sh; double sx, sy, swid, shei; int cx, cy, cw, ch; bool palette; };
    const Case cases[] = {
        {16, 16, 0, 0, 16, 16, 3, 4, 16, 16, false},
        {16, 16, 0, 0, 16, 16, 2, 2, 25, 25, false},
        {16, 16, 0, 0, 16, 16, 5, 1, 9, 9, false},
        {32, 32, 16, 0, 16, 16, 0, 0, 19, 13, false},
        {32, 32, 3.4, 7.8, 11.3, 5.2, 6, 2, 22, 30, true},
        {7, 5, -1.5, 0.25, 8, 6, -3, -2, 14, 11, false},
        {9, 9, 0.5, 0.5, 8, 8, 30, 30, 12, 12, false},
        {40, 3, 0, 0, 40, 3, 1, 1, 7, 9, true},
        {1, 1, 0, 0, 1, 1, 4, 4, 5, 3, false},
        {12, 12, 2.9, 1.1, 3.3, 9.7, 0, 0, 31, 4, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> bits(static_cast<size_t>(c.sw * c.sh));
        std::vector<std::uint8_t> indices(bits.size());
        std::vector<std::uint32_t> palette(256);
        for (auto& b : bits) b = static_cast<std::uint32_t>(random());
        for (auto& b : indices) b = static_cast<std::uint8_t>(random());
        for (auto& b : palette) b = static_cast<std::uint32_t>(random());
        PixelSource src;
        src.width = c.sw, src.height = c.sh;
        if (c.palette) src.indices = indices.data(), src.palette = palette.data();
        else src.bits = bits.data();
        std::vector<std::uint32_t> dest(36 * 36);
        for (auto& d : dest) d = static_cast<std::uint32_t>(random()) & (random() % 2 ? 0xFFFFFFFFu : 0x00FFFFFFu);
        const PixelTarget target{dest.data(), 36, 36};
        StretchPixelsSmooth(target, src, Rect(c.cx, c.cy, c.cw, c.ch), DRect{c.sx, c.sy, c.swid, c.shei});
        for (std::uint32_t d : dest) mix(d);
    }
    return hash;
}

// The filtered stretch is pinned by the hash of what it drew for these cases
// when its passes were written plainly, so a quicker form must draw exactly
// the same pixels.
TEST(StretchPixelsSmooth, DrawsTheSamePixelsAsThePlainPasses) {
    EXPECT_EQ(HashOfCases(), 0x17673b6eff1ec2f8ull);
}

}  // namespace
}  // namespace Pyxa
