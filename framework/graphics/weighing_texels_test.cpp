// Which texels can weigh anything in a turned draw, and the samples a row
// keeps.

#include "framework/graphics/weighing_texels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Pyxa {
namespace {

// The filter's largest weight of a texel of alpha a, faded by fade (or not,
// when negative), found by trying every fraction pair's corner weight.
uint32_t LargestWeight(uint32_t a, int fade) {
    uint32_t most = 0;
    for (uint32_t t : {1u, 3u, 255u, 32767u, 32769u, 65533u, 65535u}) {
        for (uint32_t u : {1u, 3u, 32767u, 65535u}) {
            uint32_t w = ((((65536 - t) * (65536 - u)) >> 16) * a) >> 16;
            if (fade >= 0) w = (w * static_cast<uint32_t>(fade)) >> 8;
            most = std::max(most, w);
        }
    }
    return most;
}

TEST(WeighingTexelsTest, TheLeastWeighingAlphaIsTheFaintestTexelTheFilterWeighs) {
    for (int fade = -1; fade <= 255; ++fade) {
        SCOPED_TRACE(fade);
        uint32_t least = 256;
        for (uint32_t a = 255; a >= 1; --a)
            if (LargestWeight(a, fade) > 0) least = a;
        EXPECT_EQ(LeastWeighingAlpha(fade), least);
    }
}

TEST(WeighingTexelsTest, NarrowToPixelsKeepsTheColumnsOverTheRange) {
    struct Case {
        int64_t f, step, lo, hi;
    };
    const Case cases[] = {{-70000, 30000, 2, 5}, {900000, -47000, 0, 3}, {131072, 0, 2, 2}, {5, 65536, 1, 1},
                          {-1, -65536, -3, -1}};
    for (const Case& c : cases) {
        int64_t first = -20, last = 40;
        const bool any = NarrowToPixels(c.f, c.step, c.lo, c.hi, &first, &last);
        std::vector<int64_t> kept;
        for (int64_t k = -20; k <= 40; ++k) {
            const int64_t p = (c.f + k * c.step) >> 16;
            if (p >= c.lo && p <= c.hi) kept.push_back(k);
        }
        ASSERT_EQ(any, !kept.empty()) << c.f << " " << c.step;
        if (!any) continue;
        EXPECT_EQ(first, kept.front()) << c.f << " " << c.step;
        EXPECT_EQ(last, kept.back()) << c.f << " " << c.step;
    }
}

// A row narrowed keeps every sample that reads a weighing texel, and its
// ends read one.
TEST(WeighingTexelsTest, ANarrowedRowKeepsEverySampleThatReadsAWeighingTexel) {
    // 12 x 9 inside a 14 x 11 picture: a faint field (alpha 1) with a few
    // weighing texels, and weighing texels in the frame round it.
    const int pw = 14, ph = 11;
    const Rect rect(1, 1, 12, 9);
    std::vector<uint32_t> pixels(static_cast<size_t>(pw * ph), 0xFF00FF00u);
    for (int y = 1; y < 10; ++y)
        for (int x = 1; x < 13; ++x) pixels[static_cast<size_t>(y * pw + x)] = 0x01FFFFFFu;
    for (const auto& [x, y] : {std::pair{4, 3}, {9, 5}, {6, 8}}) pixels[static_cast<size_t>(y * pw + x)] = 0x02FFFFFFu;
    const PixelSource source{pixels.data(), nullptr, nullptr, pw, ph};
    for (bool mirrored : {false, true}) {
        WeighingTexels weighing;
        weighing.Scan(source, rect, mirrored, 2);
        const auto weighs = [&](int64_t i, int64_t j) {
            const int column = mirrored ? rect.x + rect.width - 1 - static_cast<int>(i) : rect.x + static_cast<int>(i);
            return (source.At(column, rect.y + static_cast<int>(j)) >> 24) >= 2;
        };
        for (int64_t cs : {65536, 40000, -30000, 0}) {
            for (int64_t sn : {0, 20000, -45000}) {
                for (int64_t fy = 0; fy < 8 * 65536; fy += 23456) {
                    const int64_t fx = cs < 0 ? 10 * 65536 + 777 : 1234;
                    const auto inside = [&](int64_t k) {
                        const int64_t i = (fx + k * cs) >> 16, j = (fy + k * sn) >> 16;
                        return i >= 0 && i <= rect.width - 2 && j >= 0 && j <= rect.height - 2;
                    };
                    // The longest row from column 0 that reads inside the rectangle.
                    const int64_t first = 0;
                    int64_t last = -1;
                    while (last < 200 && inside(last + 1)) ++last;
                    if (last < first) continue;
                    std::vector<int64_t> reading;
                    for (int64_t k = first; k <= last; ++k) {
                        const int64_t i = (fx + k * cs) >> 16, j = (fy + k * sn) >> 16;
                        if (weighs(i, j) || weighs(i + 1, j) || weighs(i, j + 1) || weighs(i + 1, j + 1))
                            reading.push_back(k);
                    }
                    for (bool inRange : {false, true}) {
                        int64_t a = first, b = last;
                        const bool any = weighing.Narrow(fx, fy, cs, sn, inRange, &a, &b);
                        ASSERT_EQ(any, !reading.empty()) << mirrored << " " << cs << " " << sn << " " << fy;
                        if (!any) continue;
                        EXPECT_EQ(a, reading.front()) << mirrored << " " << cs << " " << sn << " " << fy;
                        EXPECT_EQ(b, reading.back()) << mirrored << " " << cs << " " << sn << " " << fy;
                        // Narrowed to the weighing texels' box alone, it keeps them all.
                        int64_t boxFirst = first, boxLast = last;
                        ASSERT_TRUE(weighing.Narrow(fx, fy, cs, sn, inRange, &boxFirst, &boxLast, false));
                        EXPECT_LE(boxFirst, a);
                        EXPECT_GE(boxLast, b);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace Pyxa
