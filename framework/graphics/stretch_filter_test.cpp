// The filter's samples for the shapes small sprites are drawn at: every
// output width's last partial group of columns, enlargements, reductions
// whose columns read three to a dozen source columns, narrow and
// palettised sources and regions hanging off the source.  Rows are read
// both as samples and as additions onto surface words.

#include "framework/graphics/stretch_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace Pyxa {
namespace {

struct Shape {
    int sw, sh;       // source size
    DRect region;     // sampled region of the source
    int width, height;  // output box
    bool palette;
};

const Shape kShapes[] = {
    {16, 16, {0, 0, 16, 16}, 25, 25, false},    // the largest sprite enlargement
    {32, 32, {16, 16, 16, 16}, 19, 17, false},  // a tile of a strip, enlarged
    {32, 32, {16, 0, 16, 16}, 13, 12, false},   // reduced, columns read up to three source columns
    {32, 32, {0, 16, 16, 16}, 9, 10, false},
    {16, 16, {0, 0, 16, 16}, 5, 6, false},      // strong reductions: runs of four, two and more of them
    {16, 16, {0, 0, 16, 16}, 2, 3, false},
    {16, 16, {0, 0, 16, 16}, 11, 1, false},      // a dozen source rows to an output row
    {40, 6, {0, 0, 40, 6}, 3, 2, false},
    {16, 16, {0.5, 0.25, 15.5, 15.75}, 20, 14, false},  // fractional regions
    {16, 16, {-2.5, -1, 19, 18}, 21, 23, false},         // hanging off the source
    {12, 12, {3.3, 1.1, 8.4, 10.2}, 31, 7, true},        // palettised
    {2, 9, {0, 0, 2, 9}, 7, 11, false},                  // sources too narrow for four columns
    {3, 3, {0, 0, 3, 3}, 2, 2, false},
    {5, 4, {0, 0, 5, 4}, 1, 1, false},
};

// The widths 1..17 of an 11-row enlargement: every tail of a group of
// eight, one and two whole groups.
std::vector<Shape> Shapes() {
    std::vector<Shape> shapes(std::begin(kShapes), std::end(kShapes));
    for (int w = 1; w <= 17; ++w) shapes.push_back(Shape{16, 16, {0, 0, 16, 16}, w, 17, false});
    for (int w = 1; w <= 17; ++w) shapes.push_back(Shape{16, 16, {0, 0, 16, 16}, w, 11, false});
    return shapes;
}

// The hash of every shape's rows as samples and as additions (white and
// tinted) onto random surface words, at the level in use.
uint64_t HashOfRows() {
    std::mt19937 random(4321);
    uint64_t hash = 1469598103934665603ull;
    const auto mix = [&](uint32_t v) { hash = (hash ^ v) * 1099511628211ull; };
    StretchTint tinted;
    tinted.white = false;
    tinted.red = 230, tinted.green = 40, tinted.blue = 128;
    for (const Shape& s : Shapes()) {
        std::vector<uint32_t> bits(static_cast<size_t>(s.sw * s.sh)), palette(256);
        std::vector<uint8_t> indices(bits.size());
        for (size_t i = 0; i < bits.size(); ++i) {
            uint32_t p = static_cast<uint32_t>(random());
            if (i % 5 == 0) p &= 0x00FFFFFFu;  // clear and solid pixels are common in sprites
            if (i % 7 == 0) p |= 0xFF000000u;
            bits[i] = p;
            indices[i] = static_cast<uint8_t>(random());
        }
        for (auto& p : palette) p = static_cast<uint32_t>(random());
        PixelSource source;
        source.width = s.sw, source.height = s.sh;
        if (s.palette)
            source.indices = indices.data(), source.palette = palette.data();
        else
            source.bits = bits.data();
        auto owned = std::make_unique<StretchFilter>();  // its tap caches are large
        StretchFilter& filter = *owned;
        EXPECT_TRUE(filter.Prepare(source, s.width, s.height, s.region));
        std::vector<uint32_t> row(static_cast<size_t>(s.width) + 1);
        for (int i = 0; i < s.height; ++i) {
            row.back() = 0x5A5A5A5Au;  // the word past the row stays as it is
            filter.Row(i, row.data());
            for (uint32_t v : row) mix(v);
            for (const StretchTint& tint : {StretchTint{}, tinted}) {
                for (auto& v : row) v = static_cast<uint32_t>(random());
                const uint32_t past = row.back();
                filter.AddRowOntoSurface(i, row.data(), tint);
                EXPECT_EQ(row.back(), past);
                for (uint32_t v : row) mix(v);
            }
        }
    }
    return hash;
}

// Runs f(level) at every level this processor has, putting the level in
// use back afterwards.
template <typename F>
void AtEveryLevel(F f) {
    for (auto level : {StretchFilterLevel::kScalar, StretchFilterLevel::kSse2, StretchFilterLevel::kAvx2}) {
        if (StretchFilterKernelsAt(level) == nullptr) continue;
        const StretchFilterLevel before = UseStretchFilterLevel(level);
        f(level);
        UseStretchFilterLevel(before);
    }
}

// A 32 x 32 source of random pixels.
struct RandomSource {
    explicit RandomSource(std::mt19937& random) : bits(32 * 32) {
        for (auto& p : bits) p = static_cast<uint32_t>(random());
        source.bits = bits.data(), source.width = source.height = 32;
    }
    RandomSource(const RandomSource&) = delete;
    RandomSource& operator=(const RandomSource&) = delete;
    std::vector<uint32_t> bits;
    PixelSource source;
};

// The region of a plain shape cut to a 32 x 32 source.
DRect RegionWithin32(const Shape& s) {
    return DRect{s.region.x, s.region.y, std::min(s.region.width, 32.0), std::min(s.region.height, 32.0)};
}

// Pinned from the filter's earlier row forms, so every level's rows are
// those, bit for bit.
TEST(StretchFilter, SmallSpriteRowsAreThePinnedOnesAtEveryLevel) {
    AtEveryLevel([](StretchFilterLevel level) {
        EXPECT_EQ(HashOfRows(), 0x88d5f8120438442aull) << "level " << static_cast<int>(level);
    });
}

// A box added in one call is the box added row by row, rows pitch words
// apart and the words between them kept.
TEST(StretchFilter, AddsABoxAsItsRows) {
    std::mt19937 random(31);
    const RandomSource bits(random);
    const PixelSource& source = bits.source;
    StretchTint tinted;
    tinted.white = false;
    tinted.red = 17, tinted.green = 200, tinted.blue = 99;
    AtEveryLevel([&](StretchFilterLevel level) {
        for (const Shape& s : Shapes()) {
            if (s.palette) continue;
            const DRect region = RegionWithin32(s);
            const int pitch = s.width + 3;
            std::vector<uint32_t> start(static_cast<size_t>(pitch) * static_cast<size_t>(s.height));
            for (auto& v : start) v = static_cast<uint32_t>(random());
            for (const StretchTint& tint : {StretchTint{}, tinted}) {
                std::vector<uint32_t> rows = start, box = start;
                StretchFilter& filter = ThreadStretchFilter();
                ASSERT_TRUE(filter.Prepare(source, s.width, s.height, region));
                for (int i = 0; i < s.height; ++i) filter.AddRowOntoSurface(i, &rows[static_cast<size_t>(i * pitch)], tint);
                filter.AddRowsOntoSurface(0, s.height, box.data(), pitch, tint);
                EXPECT_EQ(box, rows) << "level " << static_cast<int>(level) << " " << s.width << " x " << s.height;
                if (s.height > 2) {
                    // A band of rows from the middle.
                    box = start;
                    rows = start;
                    for (int i = 1; i < s.height - 1; ++i)
                        filter.AddRowOntoSurface(i, &rows[static_cast<size_t>(i * pitch)], tint);
                    filter.AddRowsOntoSurface(1, s.height - 2, &box[static_cast<size_t>(pitch)], pitch, tint);
                    EXPECT_EQ(box, rows) << "level " << static_cast<int>(level) << " " << s.width << " x " << s.height;
                }
            }
        }
    });
}

// Rows read in any order, again or skipped, are the rows read in order.
TEST(StretchFilter, RowsReadInAnyOrderAreTheSame) {
    std::mt19937 random(8);
    const RandomSource bits(random);
    const PixelSource& source = bits.source;
    AtEveryLevel([&](StretchFilterLevel level) {
        for (const Shape& s : Shapes()) {
            if (s.palette) continue;
            const DRect region = RegionWithin32(s);
            StretchFilter& filter = ThreadStretchFilter();
            ASSERT_TRUE(filter.Prepare(source, s.width, s.height, region));
            std::vector<std::vector<uint32_t>> inOrder(static_cast<size_t>(s.height),
                                                       std::vector<uint32_t>(static_cast<size_t>(s.width)));
            for (int i = 0; i < s.height; ++i) filter.Row(i, inOrder[static_cast<size_t>(i)].data());
            std::vector<uint32_t> row(static_cast<size_t>(s.width));
            for (int k = 0; k < 3 * s.height; ++k) {
                const int i = static_cast<int>(random() % static_cast<uint32_t>(s.height));
                filter.Row(i, row.data());
                ASSERT_EQ(row, inOrder[static_cast<size_t>(i)])
                    << "level " << static_cast<int>(level) << " " << s.width << " x " << s.height << " row " << i;
            }
        }
    });
}

// One filter kept across many draws, its tap caches filling, evicting and
// moving entries, draws what a new filter draws each time.
TEST(StretchFilter, AKeptFilterDrawsWhatANewOneDraws) {
    std::mt19937 random(77);
    const RandomSource bits(random);
    const PixelSource& source = bits.source;
    auto kept = std::make_unique<StretchFilter>();
    for (int draw = 0; draw < 1500; ++draw) {
        // A few regions drawn again and again, among many drawn once.
        const bool again = random() % 2 == 0;
        const int width = 1 + static_cast<int>(random() % (again ? 4 : 40));
        const int height = 1 + static_cast<int>(random() % (again ? 4 : 40));
        const DRect region = again ? DRect{16, 0, 16, 16}
                                   : DRect{(random() % 64) / 4.0, (random() % 64) / 4.0, 1 + (random() % 60) / 4.0,
                                           1 + (random() % 60) / 4.0};
        auto fresh = std::make_unique<StretchFilter>();
        ASSERT_EQ(kept->Prepare(source, width, height, region), fresh->Prepare(source, width, height, region));
        std::vector<uint32_t> a(static_cast<size_t>(width)), b(static_cast<size_t>(width));
        for (int i = 0; i < height; ++i) {
            kept->Row(i, a.data());
            fresh->Row(i, b.data());
            ASSERT_EQ(a, b) << "draw " << draw << " row " << i;
        }
    }
}

}  // namespace
}  // namespace Pyxa
