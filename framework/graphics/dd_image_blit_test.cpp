// The blit kernels on 5-6-5, 5-5-5 and 8-8-8-8 surfaces in both channel orders.

#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/blend_rows.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/testing/surface_fixture.h"

namespace Pyxa {
namespace {

using testing::SurfaceFixture;
using testing::SurfaceLayout;

// Checks what the surface blits leave in the destination, pixel by pixel, once for each of five
// pixel layouts. A test fills a destination, builds a source in memory or on a surface, blits, and
// reads raw surface values back with Get. These are compared with Encode for exact copies, or
// split by Fields into red, green and blue where a blend rounds differently by layout. At 32 bits
// a raw value also has a top byte, which some checks compare and others mask off. A second suite
// draws one fixed pattern at several kernel levels and requires equal results.
class SurfaceBlitTest : public testing::SurfaceLayoutTest {
protected:
    // Cuts an 8-bit channel to the width of its field: 128 becomes 16 in a 5-bit field, 32 in the
    // 6-bit green of 5-6-5, and stays 128 at 32 bits.
    uint32_t Top(uint32_t channel, bool green) const {
        if (!f_.Sixteen()) return channel;
        return channel >> (green && f_.Is565() ? 2 : 3);
    }
    // A source that is not on a surface.
    std::unique_ptr<DDImage> Source(int w, int h, const std::vector<uint32_t>& pixels) {
        return f_.Image(w, h, pixels, false);
    }
};

INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceBlitTest,
                         ::testing::Values(SurfaceLayout::k565, SurfaceLayout::k555, SurfaceLayout::k8888,
                                           SurfaceLayout::k565Reversed, SurfaceLayout::k8888Reversed),
                         [](const auto& info) { return testing::LayoutName(info.param); });

TEST_P(SurfaceBlitTest, AnOpaqueSourceInWhiteIsCopiedExactly) {
    auto dest = f_.Filled(4, 1, 0xFF000000u);
    const std::vector<uint32_t> pixels = {0xFF123456u, 0xFFABCDEFu, 0xFF00FF80u};
    auto source = Source(3, 1, pixels);
    dest->SurfaceBlt(source.get(), 1, 0, Rect(0, 0, 3, 1), Rgba::White);
    // Column 0 lies left of the blit and must keep the fill. It reads back as 0 even at 32 bits,
    // although the fill colour has alpha 255.
    EXPECT_EQ(SurfaceFixture::Get(*dest, 0, 0), 0u);
    for (int i = 0; i < 3; ++i) {
        const uint32_t p = pixels[static_cast<size_t>(i)];
        // Encode gives the colour fields alone. An exact copy at 32 bits also carries the source's
        // alpha byte, so 0xFF is put on top there.
        const uint32_t expected = f_.Encode((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) | (f_.Sixteen() ? 0 : 0xFF000000u);
        EXPECT_EQ(SurfaceFixture::Get(*dest, i + 1, 0), expected) << i;
    }
    // The blit has to give back whatever lock it took itself.
    EXPECT_EQ(dest->lockCount, 0);
}

// A part of a larger opaque or keyed source copied into the middle of a
// larger surface: its rows land in place (keyed pixels left alone) and
// nothing around them changes.
TEST_P(SurfaceBlitTest, APartOfASourceIsCopiedRowByRowIntoPlace) {
    const uint32_t k = 0x00000000u;  // a keyed pixel
    const struct {
        const char* name;
        std::vector<uint32_t> pixels;  // 4 x 3
    } cases[] = {
        {"opaque", {0xFF010101u, 0xFF020202u, 0xFF030303u, 0xFF040404u, 0xFF101010u, 0xFF202020u, 0xFF303030u,
                    0xFF404040u, 0xFF111111u, 0xFF222222u, 0xFF333333u, 0xFF444444u}},
        {"keyed", {0xFF010101u, 0xFF020202u, 0xFF030303u, 0xFF040404u, 0xFF101010u, k, 0xFF303030u, 0xFF404040u,
                   0xFF111111u, 0xFF222222u, k, 0xFF444444u}},
    };
    for (const auto& c : cases) {
        auto source = Source(4, 3, c.pixels);
        auto dest = f_.Filled(5, 4, 0xFF808080u);
        const uint32_t grey = SurfaceFixture::Get(*dest, 0, 0);
        // Source columns 1 to 3 of rows 1 and 2 land on destination columns 2 to 4 of rows 1 and
        // 2, so the left two columns, the top row and the bottom row must stay grey.
        dest->SurfaceBlt(source.get(), 2, 1, Rect(1, 1, 3, 2), Rgba::White);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                uint32_t want = grey;
                if (x >= 2 && y >= 1 && y <= 2) {
                    // The source column is x - 2 + 1 and the source row is y - 1 + 1. Destination
                    // (2, 1) therefore reads index 5, which is a keyed pixel in the second case
                    // and must leave the grey.
                    const uint32_t p = c.pixels[static_cast<size_t>(y * 4 + x - 1)];
                    if (p >> 24 != 0) {
                        want = f_.Encode((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) | (f_.Sixteen() ? 0 : 0xFF000000u);
                    }
                }
                EXPECT_EQ(SurfaceFixture::Get(*dest, x, y), want) << c.name << " at " << x << "," << y;
            }
        }
        EXPECT_EQ(dest->lockCount, 0);
    }
}

TEST_P(SurfaceBlitTest, TheDirectPathMovesAnOpaquePixelMostOfTheWay) {
    auto dest = f_.Filled(1, 1, 0xFF000000u);
    auto source = Source(1, 1, {0xFFFFFFFFu});
    // With the hint set the blit works from the source's own pixels instead of a converted copy,
    // which is why nativeBits is still null at the end.
    source->SetBltHint(true);
    dest->SurfaceBlt(source.get(), 0, 0, Rect(0, 0, 1, 1), Rgba::White);
    // 31/32 of the way on the two standard 16-bit layouts, 255/256 at 32
    // bits in the usual order; the per-channel form rounds to 253.
    std::vector<uint32_t> expected;
    switch (GetParam()) {
        // Fractions are cut: 31 * 31 / 32 gives 30 and 63 * 31 / 32 gives 61.
        case SurfaceLayout::k565: expected = {30, 61, 30}; break;
        case SurfaceLayout::k555: expected = {30, 30, 30}; break;
        // 255 * 255 / 256 is just over 254.
        case SurfaceLayout::k8888: expected = {254, 254, 254}; break;
        // Green ends at 62 here, not 61 as on the usual 5-6-5, so the two orders cannot share one
        // expectation.
        case SurfaceLayout::k565Reversed: expected = {30, 62, 30}; break;
        case SurfaceLayout::k8888Reversed: expected = {253, 253, 253}; break;
    }
    EXPECT_EQ(Fields(SurfaceFixture::Get(*dest, 0, 0)), expected);
    EXPECT_EQ(source->nativeBits, nullptr);  // no cache built
}

TEST_P(SurfaceBlitTest, ATranslucentWhitePixelIsBlendedByItsAlpha) {
    auto dest = f_.Filled(2, 1, 0xFF000000u);
    auto source = Source(2, 1, {0x80FFFFFFu, 0x00FFFFFFu});
    dest->SurfaceBlt(source.get(), 0, 0, Rect(0, 0, 2, 1), Rgba::White);
    // Over black only the source's share is left: 16 of 31 and green 32 of 63 on 5-6-5, 128 of 255
    // at 32 bits.
    const uint32_t half = Top(128, false), halfGreen = Top(128, true);
    EXPECT_EQ(Fields(SurfaceFixture::Get(*dest, 0, 0)), (std::vector<uint32_t>{half, halfGreen, half}));
    if (!f_.Sixteen()) {
        EXPECT_EQ(SurfaceFixture::Get(*dest, 0, 0) >> 24, 0x80u);  // the source's alpha byte
    }
    EXPECT_EQ(SurfaceFixture::Get(*dest, 1, 0) & 0xFFFFFFu, 0u);                  // transparent: skipped
}

struct TintCase {
    // Labels a failure and also selects the expected result below. A name that is neither "no
    // alpha" nor "grey" is checked as the red case.
    const char* name;
    Rgba colour;
};

TEST_P(SurfaceBlitTest, ColourModulationOfAnOpaqueWhitePixel) {
    const TintCase cases[] = {{"no alpha", Rgba(255, 255, 255, 0)},
                              {"grey", Rgba(128, 128, 128, 255)},
                              {"red", Rgba(255, 0, 0, 255)}};
    for (const TintCase& c : cases) {
        // The destination is grey rather than black so that any share of it left in the result
        // would show.
        auto dest = f_.Filled(1, 1, 0xFF404040u);
        const uint32_t before = SurfaceFixture::Get(*dest, 0, 0);
        auto source = Source(1, 1, {0xFFFFFFFFu});
        dest->SurfaceBlt(source.get(), 0, 0, Rect(0, 0, 1, 1), c.colour);
        const std::vector<uint32_t> got = Fields(SurfaceFixture::Get(*dest, 0, 0));
        const uint32_t full = f_.Sixteen() ? 31 : 255, fullGreen = f_.Is565() ? 63 : full;
        if (std::string(c.name) == "no alpha") {
            EXPECT_EQ(SurfaceFixture::Get(*dest, 0, 0), before) << c.name;
        } else if (std::string(c.name) == "grey") {
            // 16/32 on the 16-bit layouts (the spread form), 128/256 at 32 bits.
            const bool spread = f_.Sixteen();
            // Worked out, this is 15 for a 5-bit field, 31 for a 6-bit one and 127 at 32 bits. The
            // destination adds nothing, since source and tint both have alpha 255.
            const std::vector<uint32_t> expected =
                spread ? std::vector<uint32_t>{full * 16 / 32, fullGreen * 16 / 32, full * 16 / 32}
                       : std::vector<uint32_t>{(full * 128) >> 8, (fullGreen * 128) >> 8, (full * 128) >> 8};
            EXPECT_EQ(got, expected) << c.name;
        } else {
            // A tint channel of 255 ends one step below full, 30 of 31 or 254 of 255. Fields lists
            // red first on the reversed layouts too, so one expectation serves them all.
            EXPECT_EQ(got, (std::vector<uint32_t>{full - 1, 0, 0})) << c.name;
        }
    }
}

TEST_P(SurfaceBlitTest, LongTransparentRunsAreSkipped) {
    // 300 transparent pixels are more than one run entry of 255 can cover, so the run has to be
    // split.
    std::vector<uint32_t> pixels(301, 0x00000000u);
    pixels[300] = 0x80FFFFFFu;
    auto source = Source(301, 1, pixels);
    auto dest = f_.Filled(301, 1, 0xFF808080u);
    const uint32_t grey = SurfaceFixture::Get(*dest, 0, 0);
    dest->SurfaceBlt(source.get(), 0, 0, Rect(0, 0, 301, 1), Rgba::White);
    EXPECT_EQ(source->alphaRuns[0], 255);
    // The second entry stands where the first run ends, and 255 + 45 = 300 leads exactly to the
    // one visible pixel.
    EXPECT_EQ(source->alphaRuns[255], 45);
    // These are the two ends of the transparent stretch and both sides of the split at 255.
    for (int x : {0, 254, 255, 299}) EXPECT_EQ(SurfaceFixture::Get(*dest, x, 0), grey) << x;
    EXPECT_NE(SurfaceFixture::Get(*dest, 300, 0), grey);
}

TEST_P(SurfaceBlitTest, AdditiveBlitsSaturateAndBlackAddsNothing) {
    auto dest = f_.Filled(2, 1, 0xFFFFFFFFu);
    auto white = Source(1, 1, {0xFFFFFFFFu});
    dest->SurfaceBltAdditive(white.get(), 0, 0, Rect(0, 0, 1, 1), Rgba::White);
    const uint32_t full = f_.Sixteen() ? 31 : 255, fullGreen = f_.Is565() ? 63 : full;
    // White added to white must stay at full in each field; an unclamped sum would carry into the
    // neighbouring field.
    EXPECT_EQ(Fields(SurfaceFixture::Get(*dest, 0, 0)), (std::vector<uint32_t>{full, fullGreen, full}));

    auto grey = f_.Filled(2, 1, 0xFF404040u);
    const uint32_t before = SurfaceFixture::Get(*grey, 0, 0);
    // Both ways of adding nothing are covered: an opaque black pixel and a fully transparent one.
    auto black = Source(2, 1, {0xFF000000u, 0x00000000u});
    grey->SurfaceBltAdditive(black.get(), 0, 0, Rect(0, 0, 2, 1), Rgba::White);
    EXPECT_EQ(SurfaceFixture::Get(*grey, 0, 0), before);
    EXPECT_EQ(SurfaceFixture::Get(*grey, 1, 0), before);
    // Tinted: the colour scales the source before the addition.
    grey->SurfaceBltAdditive(white.get(), 1, 0, Rect(0, 0, 1, 1), Rgba(255, 0, 0, 255));
    const std::vector<uint32_t> got = Fields(SurfaceFixture::Get(*grey, 1, 0));
    EXPECT_EQ(got[0], full);
    // The red tint scales the white source's green to 0, so the destination's green has to come
    // back unchanged.
    EXPECT_EQ(got[1], Fields(before)[1]);
}

TEST_P(SurfaceBlitTest, MirroredBlitsReverseTheColumns) {
    const uint32_t a = 0xFFFF0000u, b = 0xFF00FF00u, c = 0xFF0000FFu;
    auto source = Source(3, 1, {a, b, c});
    auto dest = f_.Filled(3, 2, 0xFF000000u);
    dest->SurfaceBltMirror(source.get(), 0, 0, Rect(0, 0, 3, 1), Rgba::White);
    // On a black destination adding gives the same colours as copying, so one loop can check both
    // rows.
    dest->SurfaceBltMirrorAdditive(source.get(), 0, 1, Rect(0, 0, 3, 1), Rgba::White);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(SurfaceFixture::Get(*dest, 0, row) & 0xFFFFFFu, f_.Encode(0, 0, 255)) << row;
        EXPECT_EQ(SurfaceFixture::Get(*dest, 1, row) & 0xFFFFFFu, f_.Encode(0, 255, 0)) << row;
        EXPECT_EQ(SurfaceFixture::Get(*dest, 2, row) & 0xFFFFFFu, f_.Encode(255, 0, 0)) << row;
    }
}

TEST_P(SurfaceBlitTest, AKeyedSurfaceImageInWhiteIsCopiedByDirectDraw) {
    auto source = f_.Image(3, 1, {0xFFFF0000u, 0x00000000u, 0xFF00FF00u});
    auto dest = f_.Filled(3, 1, 0xFF0000FFu);
    // DirectDraw's copy runs even where the software kernels may not draw.
    dest->lockForbidden = true;
    // DirectDraw refuses to copy to a locked surface. Holding a lock here makes the blit deal with
    // that, and the count has to be 1 again when it returns.
    ASSERT_TRUE(dest->LockSurface());
    dest->SurfaceBlt(source.get(), 0, 0, Rect(0, 0, 3, 1), Rgba::White);
    EXPECT_EQ(dest->lockCount, 1);
    dest->UnlockSurface();
    EXPECT_EQ(SurfaceFixture::Get(*dest, 0, 0), f_.Encode(255, 0, 0));
    // The middle source pixel is keyed, so the blue destination shows through.
    EXPECT_EQ(SurfaceFixture::Get(*dest, 1, 0), f_.Encode(0, 0, 255));
    EXPECT_EQ(SurfaceFixture::Get(*dest, 2, 0), f_.Encode(0, 255, 0));
    // The software kernels respect the flag.
    auto plain = Source(1, 1, {0xFFFFFFFFu});
    dest->SurfaceBlt(plain.get(), 0, 0, Rect(0, 0, 1, 1), Rgba::White);
    // The white pixel was not drawn: column 0 still has the red from the first blit.
    EXPECT_EQ(SurfaceFixture::Get(*dest, 0, 0), f_.Encode(255, 0, 0));
}

TEST_P(SurfaceBlitTest, AnOuterLockSurvivesTheBlit) {
    auto dest = f_.Filled(2, 1, 0xFF000000u);
    auto source = Source(1, 1, {0x80FFFFFFu});
    ASSERT_TRUE(dest->LockSurface());
    // Locks nest by count, so two are taken to see that a blit neither drops the outer ones nor
    // leaves one of its own behind.
    ASSERT_TRUE(dest->LockSurface());
    dest->SurfaceBlt(source.get(), 0, 0, Rect(0, 0, 1, 1), Rgba::White);
    dest->SurfaceBltAdditive(source.get(), 1, 0, Rect(0, 0, 1, 1), Rgba::White);
    EXPECT_EQ(dest->lockCount, 2);
    DDSURFACEDESC desc;
    // The count alone does not show the state of the surface itself. Asking DirectDraw for another
    // lock must fail as busy, which proves that it stayed locked through both blits.
    EXPECT_EQ(dest->surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    dest->UnlockSurface();
    dest->UnlockSurface();
}

TEST_P(SurfaceBlitTest, APalettisedSourceIsReadThroughItsPalette) {
    auto source = Source(2, 1, {0xFF00FF00u, 0xFFFF0000u});
    // Without this check a failed conversion would let the test pass on the unconverted pixels.
    ASSERT_TRUE(source->Palettize());
    auto dest = f_.Filled(2, 1, 0xFF000000u);
    dest->SurfaceBlt(source.get(), 0, 0, Rect(0, 0, 2, 1), Rgba(255, 255, 255, 255));
    EXPECT_EQ(SurfaceFixture::Get(*dest, 0, 0) & 0xFFFFFFu, f_.Encode(0, 255, 0));
    EXPECT_EQ(SurfaceFixture::Get(*dest, 1, 0) & 0xFFFFFFu, f_.Encode(255, 0, 0));
}

}  // namespace
}  // namespace Pyxa

namespace Pyxa {
namespace {

// Draws a source of every alpha class in white, normal then additive, onto a
// varied 8-8-8-8 destination with rows padded by pitchPadding bytes, at the
// given kernel level; returns the destination's surface values.
std::vector<uint32_t> DrawOnPaddedSurface(int pitchPadding, SimdLevel level) {
    SurfaceFixture f(SurfaceLayout::k8888, pitchPadding);
    EXPECT_TRUE(f.Ready());
    // 41 is one more than a multiple of both 4 and 8, so kernels that take several pixels at a
    // time are left with a remainder in each row.
    constexpr int kW = 41, kH = 3;
    std::vector<uint32_t> pixels(kW * kH);
    // The seed is fixed because the results of separate calls are compared with each other; each
    // call must draw the same source.
    uint32_t state = 99;
    for (size_t i = 0; i < pixels.size(); ++i) {
        state = state * 1103515245u + 12345u;
        const uint32_t pick = (state >> 28) % 4;
        // A pick of 0 gives a transparent pixel, 1 an opaque one, and 2 or 3 an alpha taken from
        // the state, so about half the pixels need a real blend.
        const uint32_t alpha = pick == 0 ? 0 : pick == 1 ? 255 : (state >> 8) & 0xFF;
        pixels[i] = alpha << 24 | (i % 7 == 0 ? 0 : (state >> 4) & 0xFFFFFF);
    }
    auto source = f.Image(kW, kH, pixels, false);
    // The blits cover columns 1 to 41 and 3 to 43 of 45, which leaves columns at both ends where a
    // row that runs too far would show.
    auto dest = f.Filled(kW + 4, kH, 0xFF000000u);
    // The colour never carries into the 0x80 byte: at x = 44, y = 2 the highest colour byte is 5 *
    // 44 + 15 * 2 = 250.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW + 4; ++x) SurfaceFixture::Set(*dest, x, y, 0x80000000u | (x * 0x050309u + y * 0x0F0000u));
    // UseSimdLevel returns the level it replaces. It is put back after the blits so that later
    // tests do not run at this one.
    const SimdLevel before = UseSimdLevel(level);
    dest->SurfaceBlt(source.get(), 1, 0, Rect(0, 0, kW, kH), Rgba::White);
    // Starting two columns further right, the additive pass mostly lands on pixels that the first
    // pass has already blended.
    dest->SurfaceBltAdditive(source.get(), 3, 0, Rect(0, 0, kW, kH), Rgba::White);
    UseSimdLevel(before);
    std::vector<uint32_t> out;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW + 4; ++x) out.push_back(SurfaceFixture::Get(*dest, x, y));
    return out;
}

TEST(SurfaceBlitRowsTest, WholeRowsOnAlignedSurfacesMatchTheRunWalk) {
    // Unaligned rows take the run walk; aligned ones the row kernels of each level.
    const std::vector<uint32_t> runWalk = DrawOnPaddedSurface(6, SimdLevel::kScalar);
    // A level for which BlendRowsAt gives nothing is skipped without a failure, so fewer than
    // three levels may be compared.
    for (SimdLevel level : {SimdLevel::kScalar, SimdLevel::kSse2, SimdLevel::kAvx2})
        if (BlendRowsAt(level)) {
            EXPECT_EQ(DrawOnPaddedSurface(8, level), runWalk) << static_cast<int>(level);
        }
}

}  // namespace
}  // namespace Pyxa
