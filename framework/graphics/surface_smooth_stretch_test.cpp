// The filtered stretch drawn straight onto a surface against the stretch
// into an image blitted afterwards, and the filter's kernels at every
// processor level.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/stretch_blit.h"
#include "framework/graphics/stretch_filter.h"
#include "framework/graphics/surface_resample.h"
#include "framework/graphics/testing/fake_image_host.h"
#include "framework/graphics/testing/surface_fixture.h"

namespace Pyxa {
namespace {

using testing::SurfaceFixture;
using testing::SurfaceLayout;

// Checks that the faster ways of drawing a filtered stretch give exactly the same pixels as the
// plain ones. The surface test runs each case at each available level and on each layout, drawing
// once directly and once through an intermediate image onto an identical surface, then compares
// the two. The kernel tests compare levels with one another, on stretches in memory and on one row
// of added samples. The level in use is state shared by the whole process, so it is changed only
// for a scope, and random generators are reseeded so that compared runs see the same input.
constexpr int kW = 23, kH = 19;

// The levels this processor runs.
std::vector<StretchFilterLevel> Levels() {
    std::vector<StretchFilterLevel> levels;
    // Scalar comes first so that later results are compared with the plain kernels at index 0. A
    // level whose kernels are null is left out, which makes it safe to dereference the kernels of
    // any level returned here.
    for (auto level : {StretchFilterLevel::kScalar, StretchFilterLevel::kSse2, StretchFilterLevel::kAvx2})
        if (StretchFilterKernelsAt(level) != nullptr) levels.push_back(level);
    return levels;
}

// Keeps a level in use for a scope.
class ScopedLevel {
public:
    // UseStretchFilterLevel hands back the level it replaces, and the destructor puts that one
    // back, even when a failed ASSERT returns early from the test. Nested scopes therefore have to
    // end in reverse order.
    explicit ScopedLevel(StretchFilterLevel level) : before_(UseStretchFilterLevel(level)) {}
    ~ScopedLevel() { UseStretchFilterLevel(before_); }

private:
    StretchFilterLevel before_;
};

struct Case {
    const char* name;
    int sw, sh;        // source size
    // Rects are x, y, width, height: Rect(2, 3, 21, 14) ends at column 23, exactly the surface's
    // right edge.
    Rect dest, src;    // the stretch
    Rect clip;
    Rgba colour;
    int mode;
    enum Pixels { kSoft, kOpaque, kKeyed, kPalette } pixels;
};

const Case kCases[] = {
    {"enlarged additive", 16, 16, Rect(2, 3, 21, 14), Rect(0, 0, 16, 16), Rect(0, 0, kW, kH), Rgba::White, 2,
     Case::kSoft},
    {"reduced tinted additive", 16, 16, Rect(5, 1, 11, 9), Rect(0, 0, 16, 16), Rect(0, 0, kW, kH),
     Rgba(255, 255, 255, 140), 2, Case::kSoft},
    {"coloured additive off the edges", 16, 16, Rect(-6, -4, 20, 30), Rect(0, 0, 16, 16), Rect(0, 0, kW, kH),
     Rgba(200, 90, 255, 230), 2, Case::kSoft},
    {"strong reduction additive", 16, 16, Rect(3, 3, 4, 5), Rect(0, 0, 16, 16), Rect(0, 0, kW, kH),
     Rgba(255, 255, 255, 90), 2, Case::kSoft},
    {"wide reduction additive", 40, 12, Rect(1, 2, 21, 9), Rect(0, 0, 40, 12), Rect(0, 0, kW, kH), Rgba::White, 2,
     Case::kSoft},
    {"clipped tile of a strip", 32, 32, Rect(8, 6, 13, 12), Rect(16, 0, 16, 16), Rect(10, 8, 9, 7),
     Rgba(40, 250, 120, 255), 2, Case::kSoft},
    {"one pixel high", 9, 5, Rect(0, 9, 22, 1), Rect(1, 1, 7, 3), Rect(0, 0, kW, kH), Rgba::White, 2, Case::kSoft},
    {"normal white", 16, 16, Rect(1, 1, 19, 15), Rect(0, 0, 16, 16), Rect(0, 0, kW, kH), Rgba::White, 0,
     Case::kSoft},
    {"normal tinted grey", 12, 12, Rect(3, 2, 8, 15), Rect(2, 1, 9, 10), Rect(0, 0, kW, kH),
     Rgba(255, 255, 255, 120), 0, Case::kSoft},
    {"normal coloured", 12, 12, Rect(-3, 2, 24, 6), Rect(0, 0, 12, 12), Rect(0, 0, kW, kH), Rgba(30, 200, 90, 255),
     0, Case::kSoft},
    {"opaque source", 6, 6, Rect(4, 4, 14, 11), Rect(0, 0, 6, 6), Rect(0, 0, kW, kH), Rgba::White, 0, Case::kOpaque},
    {"keyed source", 6, 6, Rect(4, 4, 5, 13), Rect(0, 0, 6, 6), Rect(0, 0, kW, kH), Rgba::White, 0, Case::kKeyed},
    {"palettised additive", 8, 8, Rect(0, 0, kW, kH), Rect(1, 0, 6, 8), Rect(0, 0, kW, kH), Rgba(255, 128, 0, 200),
     2, Case::kPalette},
    {"colour-only mode draws nothing", 8, 8, Rect(0, 0, 10, 10), Rect(0, 0, 8, 8), Rect(0, 0, kW, kH), Rgba::White,
     1, Case::kSoft},
};

// Takes one random number per pixel whatever the kind, even for palettes, which discard it. The
// generator carries on from case to case, so adding, resizing or moving a case changes the pixels
// of those after it.
std::vector<uint32_t> SourcePixels(const Case& c, std::mt19937& random) {
    std::vector<uint32_t> pixels(static_cast<size_t>(c.sw * c.sh));
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t p = static_cast<uint32_t>(random());
        switch (c.pixels) {
            case Case::kSoft:  // every alpha, with clear and solid ones common
                // The order matters where both tests hold: pixel 35 is first cleared, then made
                // solid.
                if (i % 5 == 0) p &= 0x00FFFFFFu;
                if (i % 7 == 0) p |= 0xFF000000u;
                break;
            case Case::kOpaque: p |= 0xFF000000u; break;
            case Case::kKeyed: p = i % 3 == 0 ? p & 0x00FFFFFFu : p | 0xFF000000u; break;
            // Four alphas and nine colours repeat together every 36 pixels, so the 64 pixels of
            // the palette case hold 36 distinct values, few enough for a palette of 256. The
            // largest colour, 8 * 0x10305 = 0x81828, never carries into the alpha.
            case Case::kPalette: p = 0x40000000u * (i % 4) + 0x10305u * (i % 9); break;
        }
        pixels[i] = p;
    }
    return pixels;
}

struct StretchLayout {
    SurfaceLayout layout;
    int pitchPadding;  // 0 leaves 32-bit rows whole words apart, 6 does not
};

class SurfaceSmoothStretchTest : public ::testing::TestWithParam<StretchLayout> {
protected:
    void SetUp() override { ASSERT_TRUE(f_.Ready()); }

    // A destination with random surface values (unused bits included).
    std::unique_ptr<DDImage> Destination(uint32_t seed) {
        auto image = f_.Filled(kW, kH, 0xFF000000u);
        std::mt19937 random(seed);
        // EXPECT rather than ASSERT, because ASSERT can only be used in functions returning void.
        EXPECT_TRUE(image->LockSurface());
        const DDSURFACEDESC& d = image->lockDescription;
        for (int y = 0; y < kH; ++y) {
            auto* row = static_cast<uint8_t*>(d.surface) + static_cast<size_t>(y) * static_cast<size_t>(d.pitch);
            // Fills the visible bytes of the row only: 23 * 16 / 8 = 46 at 16 bits, 92 at 32.
            // Stepping by the pitch skips any padding.
            for (size_t b = 0; b < static_cast<size_t>(kW) * d.pixelFormat.bitCount / 8; ++b)
                row[b] = static_cast<uint8_t>(random());
        }
        image->UnlockSurface();
        return image;
    }
    std::vector<uint32_t> Values(DDImage& image) {
        std::vector<uint32_t> values;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) values.push_back(SurfaceFixture::Get(image, x, y));
        return values;
    }

    SurfaceFixture f_{GetParam().layout, GetParam().pitchPadding};
};

INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceSmoothStretchTest,
                         ::testing::Values(StretchLayout{SurfaceLayout::k8888, 0}, StretchLayout{SurfaceLayout::k8888, 6},
                                           StretchLayout{SurfaceLayout::k8888Reversed, 0}, StretchLayout{SurfaceLayout::k565, 0},
                                           StretchLayout{SurfaceLayout::k555, 6}),
                         [](const auto& info) {
                             // The padding is part of the name because k8888 appears twice and
                             // test names must be unique.
                             return testing::LayoutName(info.param.layout) + "Pad" +
                                    std::to_string(info.param.pitchPadding);
                         });

TEST_P(SurfaceSmoothStretchTest, DrawsThePixelsOfTheStretchedImageBlittedAfterwards) {
    for (StretchFilterLevel level : Levels()) {
        const ScopedLevel use(level);
        // Reseeded for each level, so a case has the same source and destination at all of them.
        std::mt19937 random(77);
        uint32_t seed = 1;
        for (const Case& c : kCases) {
            auto source = testing::MakeImage(c.sw, c.sh, SourcePixels(c, random), &f_.Host().images);
            if (c.pixels == Case::kPalette) {
                ASSERT_TRUE(source->Palettize()) << c.name;
            }
            // One seed for both, so they start identical and any difference comes from the
            // drawing.
            auto direct = Destination(seed), reference = Destination(seed);
            ++seed;
            direct->StretchBlt(source.get(), c.dest, c.src, c.clip, c.colour, c.mode, false);
            Rect C;
            DRect region;
            // The reference path takes an area already clipped to the surface and the matching
            // part of the source, so the clipping that StretchBlt is given as arguments is done
            // here by hand.
            ASSERT_TRUE(ClipStretch(c.dest, Rect::Intersection(c.clip, Rect(0, 0, kW, kH)), c.src, &C, &region));
            SurfaceSmoothStretchThroughImage(*reference, *source, C, region, c.colour, c.mode);
            EXPECT_EQ(Values(*direct), Values(*reference)) << c.name << " level " << static_cast<int>(level);
            // Beyond the pixels, both paths must agree on whether the image holds a copy of its
            // bits in memory.
            EXPECT_EQ(direct->bits == nullptr, reference->bits == nullptr) << c.name;
        }
    }
}

// The pinned hash of the memory stretch holds at every level.
TEST(StretchFilterKernels, EveryLevelDrawsThePinnedStretches) {
    std::uint64_t hashes[3] = {};
    const std::vector<StretchFilterLevel> levels = Levels();
    for (size_t i = 0; i < levels.size(); ++i) {
        const ScopedLevel use(levels[i]);
        std::mt19937 random(99);
        std::uint64_t hash = 1469598103934665603ull;
        for (int n = 0; n < 40; ++n) {
            const int sw = 1 + static_cast<int>(random() % 24), sh = 1 + static_cast<int>(random() % 24);
            std::vector<uint32_t> bits(static_cast<size_t>(sw * sh));
            for (auto& b : bits) b = static_cast<uint32_t>(random());
            PixelSource src;
            src.bits = bits.data(), src.width = sw, src.height = sh;
            std::vector<uint32_t> dest(40 * 40, 0x80402010u);
            // The region starts between -1 and 2.96 and is 0.5 to about 28.9 in size, so it often
            // reaches outside a source of 1 to 24 pixels.
            const DRect region{(random() % 100) / 25.0 - 1, (random() % 100) / 25.0 - 1, 0.5 + (random() % 200) / 7.0,
                               0.5 + (random() % 200) / 7.0};
            StretchPixelsSmooth(PixelTarget{dest.data(), 40, 40}, src,
                                Rect(static_cast<int>(random() % 20) - 5, static_cast<int>(random() % 20) - 5,
                                     1 + static_cast<int>(random() % 37), 1 + static_cast<int>(random() % 37)),
                                region);
            // Multiplying after each xor makes the hash depend on the order of the pixels as well
            // as their values.
            for (uint32_t d : dest) hash = (hash ^ d) * 1099511628211ull;
        }
        hashes[i] = hash;
        EXPECT_EQ(hashes[i], hashes[0]) << "level " << static_cast<int>(levels[i]);
    }
}

TEST(StretchFilterKernels, EveryLevelAddsTheSameSamplesOntoASurface) {
    std::mt19937 random(5);
    // 37 is a multiple of neither 4 nor 8, so kernels working in such groups must also handle a
    // remainder.
    std::vector<uint32_t> samples(37), start(37);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<uint32_t>(random());
        if (i % 4 == 0) samples[i] &= 0x00FFFFFFu;   // no alpha: nothing added
        if (i % 6 == 0) samples[i] &= 0xFF000000u;   // alpha without colour
        start[i] = static_cast<uint32_t>(random());
    }
    StretchTint tinted;
    tinted.white = false;
    tinted.red = 200, tinted.green = 17, tinted.blue = 255;
    for (const StretchTint& tint : {StretchTint{}, tinted}) {
        std::vector<uint32_t> expected = start;
        ScalarStretchFilterKernels().addOntoSurface(samples.data(), expected.data(), 37, tint);
        // Sample 0 is masked to zero and sample 6 has no colour, so both leave the surface word
        // whole, including its random top byte. Sample 1 escapes both masks: its word changes and
        // its top byte comes out zero.
        EXPECT_EQ(expected[0], start[0]);
        EXPECT_EQ(expected[6], start[6]);
        EXPECT_NE(expected[1], start[1]);
        EXPECT_EQ(expected[1] >> 24, 0u);
        for (StretchFilterLevel level : Levels()) {
            std::vector<uint32_t> got = start;
            // Calls the level's kernels directly, so the level in use plays no part and needs no
            // scope.
            StretchFilterKernelsAt(level)->addOntoSurface(samples.data(), got.data(), 37, tint);
            EXPECT_EQ(got, expected) << "level " << static_cast<int>(level) << " white " << tint.white;
        }
    }
}

}  // namespace
}  // namespace Pyxa
