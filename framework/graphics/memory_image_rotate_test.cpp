/*
 * Draws small pictures into others by sub-pixel, turned and stretched blits and compares the
 * resulting pixels with values worked out by hand, or with a second draw that must agree. The
 * integer blends lose a little in each step, so full white comes out at 253 or 254 and the
 * expected values include that loss. Several tests also pin which border pixels the sampling
 * leaves out. One follows the transparency flags through a draw: it settles the scan first, draws,
 * looks at the pending flag, and only then scans again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "framework/graphics/draw_mode.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/rotated_blit.h"
#include "framework/graphics/stretch_blit.h"
#include "framework/graphics/testing/fake_image_host.h"
#include "framework/graphics/testing/scaled_copy.h"

namespace Pyxa {
namespace {

using testing::MakeImage;

// There is no range check, so x and y must lie inside the image. Each call goes through GetBits,
// so it also works when the pixels are held in another form.
uint32_t RotatedPixelAt(MemoryImage& image, int x, int y) { return image.GetBits()[y * image.width + x]; }

std::unique_ptr<MemoryImage> Filled(int w, int h, uint32_t pixel) {
    return MakeImage(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, pixel));
}

// Source pixel (x, y) = opaque (10 x, 10 y, 7).
std::unique_ptr<MemoryImage> GradientImage(int w, int h) {
    // Each channel holds 10 times a coordinate, so coordinates must stay at 25 or below; 26 would
    // give 260 and spill into the next channel.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(0xFF000000u | (10u * x) << 16 | (10u * y) << 8 | 7u);
    return MakeImage(w, h, pixels);
}

// Every target pixel is checked, so the test fixes both the colours and the exact outline of the
// draw.
TEST(MemoryImageRotateTest, SubpixelAtWholePositionDrawsInnerColumnsAndUpperRowsInPlace) {
    const int W = 6, H = 5;
    auto source = GradientImage(W, H);
    auto dest = Filled(20, 20, 0xFF000000);
    dest->BltSubpixel(source.get(), 4, 3, Rect(0, 0, W, H), Rect(0, 0, 20, 20), Rgba::White, 0);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            const int u = x - 4, v = y - 3;
            uint32_t expected = 0xFF000000;
            // Source columns 0 and 5 and row 4 leave the target black. The first pixel drawn is
            // (5, 3), from source (1, 0): red is (254 * 10) >> 8 = 9, green 0 and blue (254 * 7)
            // >> 8 = 6.
            if (u >= 1 && u <= W - 2 && v >= 0 && v <= H - 2) {
                // One sample of weight 254: each channel (254 c) >> 8.
                expected = 0xFF000000u | ((254u * 10 * u) >> 8) << 16 | ((254u * 10 * v) >> 8) << 8 | (254u * 7) >> 8;
            }
            ASSERT_EQ(RotatedPixelAt(*dest, x, y), expected) << x << "," << y;
        }
    }
}

TEST(MemoryImageRotateTest, OpaqueWhiteComesOutAt253) {
    auto source = Filled(4, 4, 0xFFFFFFFF);
    auto dest = Filled(8, 8, 0x00000000);
    dest->BltRotated(source.get(), 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Rgba::White, 0, 0.0, 0, 0);
    // Target (3, 2) samples source (1, 0), the first pixel inside the drawn part. Its channels are
    // (254 * 255) >> 8 = 253, while the alpha reaches 255 even over a clear target.
    EXPECT_EQ(RotatedPixelAt(*dest, 3, 2), 0xFFFDFDFDu);
}

// The picture lies at (10, 10) with its pivot at (4, 4), so it turns about (14, 14).
TEST(MemoryImageRotateTest, QuarterTurnPutsTheTopEdgeOnTheLeft) {
    const int N = 8;
    std::vector<uint32_t> pixels(N * N, 0xFF0000FF);
    // Red top rows (the sampling leaves out the outermost row of a side).
    for (int x = 0; x < 2 * N; ++x) pixels[x] = 0xFFFF0000;
    auto source = MakeImage(N, N, pixels);
    auto dest = Filled(30, 30, 0xFF000000);
    dest->BltRotated(source.get(), 10, 10, Rect(0, 0, N, N), Rect(0, 0, 30, 30), Rgba::White, 0,
                     std::numbers::pi / 2, N / 2.0f, N / 2.0f);
    // The starting values are crossed, so if nothing is drawn minX stays 30 and maxX -1, and the
    // assertion below stops the test.
    int minX = 30, maxX = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (RotatedPixelAt(*dest, x, y) != 0xFF000000u) minX = std::min(minX, x), maxX = std::max(maxX, x);
    ASSERT_LT(minX, maxX);

    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const uint32_t p = RotatedPixelAt(*dest, x, y);
            if (p == 0xFF000000u) continue;
            // Compares red with blue instead of testing exact colours, since samples may mix
            // neighbours. Of the two red rows only one is drawn, so red may appear in the leftmost
            // drawn column and nowhere else.
            const bool reddish = ((p >> 16) & 0xFF) > (p & 0xFF);
            EXPECT_EQ(reddish, x == minX) << x << "," << y;
        }
    }
}

// The colour channels grow from 0x10 to 0x4F, while the target's alpha of 0x80 must come through
// unchanged.
TEST(MemoryImageRotateTest, AdditiveRotationAddsAndKeepsAlpha) {
    auto source = Filled(4, 4, 0xFF404040);
    auto dest = Filled(8, 8, 0x80101010);
    dest->BltRotated(source.get(), 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Rgba::White, 2, 0.0, 0, 0);
    // S = 254 * 64; 16 + (S >> 8) = 16 + 63.
    EXPECT_EQ(RotatedPixelAt(*dest, 3, 2), 0x804F4F4Fu);
}

// The result is stored with its colour not multiplied by alpha: red is divided by the coverage
// again, and so stays near 255 although the alpha is only 126.
TEST(MemoryImageRotateTest, TranslucentRotationComposesOverTransparentPixels) {
    auto source = Filled(4, 4, 0x80FF0000);
    auto dest = Filled(8, 8, 0x00000000);
    dest->BltRotated(source.get(), 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Rgba::White, 0, 0.0, 0, 0);
    // w = (65534 * 128) >> 16 = 127; A = 127, k = (129 * 256) >> 8 = 129;
    // alpha 126, red (127 * 255 rounded down to 256s = 32256) / 127 = 253.
    EXPECT_EQ(RotatedPixelAt(*dest, 3, 2), 0x7EFD0000u);
}

// The source is opaque white over a clear target, so even a slight weight given to the draw would
// show in one of the 64 pixels.
TEST(MemoryImageRotateTest, TintWithZeroAlphaLeavesPixelsAlone) {
    auto source = Filled(4, 4, 0xFFFFFFFF);
    auto dest = Filled(8, 8, 0x00000000);
    dest->BltRotated(source.get(), 2, 2, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Rgba(255, 255, 255, 0), 0, 0.3, 1, 1);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(dest->GetBits()[i], 0u);
}

// The scaled rectangle read in place draws exactly what turning an explicit
// point-sampled copy of it draws: translucent pixels, a sub-rectangle,
// enlarged and reduced, tinted, faded and added, over a translucent target.
TEST(MemoryImageRotateTest, StretchRotateInPlaceMatchesTurningAScaledCopy) {
    const int W = 9, H = 7;
    const std::vector<uint32_t> pixels = testing::VariedTranslucentPixels(W, H);
    auto source = MakeImage(W, H, pixels);
    struct Case {
        Rect src;
        int wide, high;
        double angle;
        Rgba colour;
        int mode;
        Rect clip;
    };
    // The first case enlarges 9 x 7 to 21 x 16 and the second reduces 6 x 5 to 5 x 4. The last one
    // uses a clip smaller than the target, so the clipped edges must agree as well.
    const Case cases[] = {
        {Rect(0, 0, W, H), 21, 16, 0.7, Rgba::White, 0, Rect(0, 0, 40, 40)},
        {Rect(2, 1, 6, 5), 5, 4, -2.4, Rgba::White, 0, Rect(0, 0, 40, 40)},
        {Rect(1, 1, 7, 6), 30, 11, 1.5707963267948966, Rgba(200, 90, 40, 170), 0, Rect(0, 0, 40, 40)},
        {Rect(0, 2, 9, 5), 17, 23, 3.0, Rgba(255, 255, 255, 60), 1, Rect(0, 0, 40, 40)},
        {Rect(0, 0, W, H), 25, 25, 0.2, Rgba(120, 255, 30, 255), 1, Rect(6, 9, 17, 13)},
    };
    for (const Case& c : cases) {
        // Names the case by its size in a failure message; 21 x 16 shows as 2116.
        SCOPED_TRACE(c.wide * 100 + c.high);
        const std::vector<uint32_t> scaled = testing::PointSampledCopy(pixels, W, c.src, c.wide, c.high);
        auto copy = MakeImage(c.wide, c.high, scaled);
        const float pivotX = c.wide / 2.0f, pivotY = c.high / 2.0f;
        auto expected = Filled(40, 40, 0x80406080u);
        auto actual = Filled(40, 40, 0x80406080u);
        // Taking the pivot off the position puts the picture's centre on (20, 19). A width of 21
        // gives a pivot of 10.5 and x = 9.5, so fractional positions are covered too.
        expected->BltRotated(copy.get(), 20 - pivotX, 19 - pivotY, Rect(0, 0, c.wide, c.high), c.clip, c.colour,
                             c.mode, c.angle, pivotX, pivotY);
        actual->StretchRotateInMemory(*source, 20 - pivotX, 19 - pivotY, c.src, c.wide, c.high, c.clip, c.colour,
                                      c.mode, c.angle, pivotX, pivotY);
        int changed = 0;
        for (int i = 0; i < 40 * 40; ++i) {
            ASSERT_EQ(actual->GetBits()[i], expected->GetBits()[i]) << i % 40 << "," << i / 40;
            // Two draws that both did nothing would also be equal, so the changed pixels are
            // counted and must not be zero.
            changed += actual->GetBits()[i] != 0x80406080u;
        }
        EXPECT_GT(changed, 0);
    }
    // Sizes beyond the limit or empty draw nothing.
    auto blank = Filled(8, 8, 0xFF000000u);
    // These calls go straight to StretchRotateInMemory, without the checks in StretchRotateSize,
    // so the limits must also hold below that level. In the last call the source rectangle starts
    // at column 3 and is 9 wide, reaching past the 9 columns of the source.
    blank->StretchRotateInMemory(*source, 0, 0, Rect(0, 0, W, H), kMaxStretchRotateSide + 1, 4, Rect(0, 0, 8, 8),
                                 Rgba::White, 0, 0.5, 4, 4);
    blank->StretchRotateInMemory(*source, 0, 0, Rect(0, 0, W, H), 0, 4, Rect(0, 0, 8, 8), Rgba::White, 0, 0.5, 4, 4);
    blank->StretchRotateInMemory(*source, 0, 0, Rect(3, 0, W, H), 8, 8, Rect(0, 0, 8, 8), Rgba::White, 0, 0.5, 4, 4);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(blank->GetBits()[i], 0xFF000000u);
}

// The turned draws leave an opaque target opaque, whatever they compose:
// its scan stays done.  A target with a clear pixel is scanned again.
TEST(MemoryImageRotateTest, AMemoryImageDrawsStretchedAndTurnedPicturesAboutTheirCentre) {
    // Left half red, right half blue, 10 x 10, doubled and turned a half
    // turn about its centre onto (30, 30): blue comes out on the left, and
    // the mirrored draw puts red back there.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) pixels.push_back(x < 5 ? 0xFFFF0000u : 0xFF0000FFu);
    auto source = MakeImage(10, 10, pixels);
    // The left and right colours are those expected on either side of the pivot after the draw.
    struct Case {
        bool mirrored;
        uint32_t left, right;
    };
    for (const Case c : {Case{false, 0xFF0000FFu, 0xFFFF0000u}, Case{true, 0xFFFF0000u, 0xFF0000FFu}}) {
        SCOPED_TRACE(c.mirrored);
        auto dest = Filled(60, 60, 0xFF000000);
        const Rect all(0, 0, 60, 60);
        if (c.mirrored)
            dest->BltMirrorStretchedRotated(source.get(), 30, 30, Rect(0, 0, 10, 10), 20, 20, all, Rgba::White, 0,
                                            std::numbers::pi, 5, 5);
        else
            dest->BltStretchedRotated(source.get(), 30, 30, Rect(0, 0, 10, 10), 20, 20, all, Rgba::White, 0,
                                      std::numbers::pi, 5, 5);
        // Opaque colours come out at 253 of 255.
        const auto near = [](uint32_t a, uint32_t b) {
            // Compares blue, green and red but not alpha. A difference of up to 3 passes, which
            // covers the loss from 255 to 253.
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3)
                    return false;
            return true;
        };
        // The doubled picture covers 20 to 39 both ways. Column 23 lies 7 left of the pivot; the
        // half turn takes that to 7 right, or 3.5 source pixels from the centre, which is in the
        // blue half. Mirroring brings it back to red.
        EXPECT_TRUE(near(RotatedPixelAt(*dest, 23, 30), c.left));
        EXPECT_TRUE(near(RotatedPixelAt(*dest, 37, 26), c.right));
        // Column 15 here and row 45 below lie outside the 20 to 39 range, so both must keep the
        // background.
        EXPECT_EQ(RotatedPixelAt(*dest, 15, 30), 0xFF000000u) << "outside the doubled picture";
        EXPECT_EQ(RotatedPixelAt(*dest, 30, 45), 0xFF000000u);
    }
}

TEST(MemoryImageRotateTest, TurnedDrawsKeepAnOpaqueTargetsScan) {
    std::vector<uint32_t> pixels;
    // The multiplier is odd, so all 64 alphas differ. They run from 0 at i = 0 through many
    // partial values, and none is 255, so every drawn pixel has to be composed with the target.
    for (int i = 0; i < 8 * 8; ++i) pixels.push_back(static_cast<uint32_t>(i * 37 % 256) << 24 | 0x00A05010u);
    auto source = MakeImage(8, 8, pixels);
    using DrawFn = void (*)(MemoryImage&, MemoryImage&, const Rgba&, int);
    // The lambdas capture nothing and so convert to plain function pointers, which lets one loop
    // run the three kinds of draw.
    const struct {
        const char* name;
        DrawFn draw;
    } draws[] = {
        {"turned",
         [](MemoryImage& d, MemoryImage& s, const Rgba& c, int mode) {
             d.BltRotated(&s, 3.5f, 2.25f, Rect(0, 0, 8, 8), Rect(0, 0, 20, 20), c, mode, 0.6, 4, 4);
         }},
        {"mirrored, scaled and turned",
         [](MemoryImage& d, MemoryImage& s, const Rgba& c, int mode) {
             d.TransformInMemory(s, 4, 3, Rect(0, 0, 8, 8), Rect(0, 0, 20, 20), c, mode, -1.1, 4, 4, 1.7, 0.8, true);
         }},
        {"stretched and turned",
         [](MemoryImage& d, MemoryImage& s, const Rgba& c, int mode) {
             d.StretchRotateInMemory(s, 2, 1, Rect(1, 0, 7, 8), 13, 11, Rect(0, 0, 20, 20), c, mode, 2.2, 6, 5);
         }},
    };
    for (const auto& draw : draws) {
        for (const Rgba& colour : {Rgba::White, Rgba(90, 200, 255, 120)}) {
            for (int mode : {kDrawModeNormal, kDrawModeAdditive}) {
                for (bool clearPixel : {false, true}) {
                    SCOPED_TRACE(std::string(draw.name) + (clearPixel ? ", one clear pixel" : ", opaque"));
                    auto target = Filled(20, 20, 0xFF203040u);
                    // Clears the first pixel of the bottom row, which the draws must leave alone:
                    // the count below expects exactly 399 opaque pixels.
                    if (clearPixel) target->GetBits()[19 * 20] = 0;
                    // Writing through GetBits does not record a change, so the image is marked by
                    // hand. The scan that follows settles the flags before the draw; without it
                    // the pending flag tested below could be left over from this setup.
                    target->MarkBitsChanged();
                    target->RescanTransparency();
                    draw.draw(*target, *source, colour, mode);
                    // An opaque target stays opaque under these draws and needs no scan. One with
                    // a clear pixel does, since a draw might have covered that pixel.
                    EXPECT_EQ(target->rescanPending, clearPixel);
                    int opaque = 0, changed = 0;
                    for (int i = 0; i < 20 * 20; ++i) {
                        opaque += target->GetBits()[i] >> 24 == 255 ? 1 : 0;
                        changed += target->GetBits()[i] != 0xFF203040u ? 1 : 0;
                    }
                    EXPECT_GT(changed, 20);
                    EXPECT_EQ(opaque, clearPixel ? 20 * 20 - 1 : 20 * 20);
                    // The new scan must confirm what the flags claimed. The pixel of alpha 0
                    // counts as transparency and not as translucency, and no draw may leave a
                    // partial alpha behind.
                    target->RescanTransparency();
                    EXPECT_EQ(target->hasTransparency, clearPixel);
                    EXPECT_FALSE(target->hasTranslucency);
                }
            }
        }
    }
}

// A channel of 255 becomes (255 * 255) >> 8 = 254, hence 0xFE. Dividing the target position by 2
// finds the source pixel whose block it lies in.
TEST(MemoryImageStretchTest, FastStretchRepeatsEachPixelInABlock) {
    auto source = MakeImage(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    auto dest = Filled(4, 4, 0xFF000000);
    dest->StretchBlt(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Rgba::White, 0, true);
    // Over-blend at a = 255 onto opaque black: (s * 255 + d) >> 8, blue per product.
    const uint32_t expected[2][2] = {{0xFFFE0000, 0xFF00FE00}, {0xFF0000FE, 0xFFFEFEFE}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(RotatedPixelAt(*dest, x, y), expected[y / 2][x / 2]) << x << "," << y;
}

// The tint differs from plain white only by an alpha of 254 in place of 255, and that is enough
// for the fast path to leave the target alone.
TEST(MemoryImageStretchTest, FastStretchWithATintDrawsNothing) {
    auto source = Filled(2, 2, 0xFFFFFFFF);
    auto dest = Filled(4, 4, 0xFF000000);
    dest->StretchBlt(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), Rgba(255, 255, 255, 254), 0,
                     true);
    for (int i = 0; i < 16; ++i) ASSERT_EQ(dest->GetBits()[i], 0xFF000000u);
}

TEST(MemoryImageStretchTest, ClipStretchKeepsTheMatchingPartOfTheSource) {
    Rect clipped;
    DRect source;
    // Half of the 20 wide destination lies left of the clip. Each destination column stands for 40
    // / 20 = 2 source columns, so cutting 10 moves the source start to 20 and leaves 20 columns.
    ASSERT_TRUE(ClipStretch(Rect(-10, 0, 20, 10), Rect(0, 0, 100, 100), Rect(0, 0, 40, 20), &clipped, &source));
    EXPECT_EQ(clipped, Rect(0, 0, 10, 10));
    EXPECT_EQ(source, (DRect{20, 0, 20, 20}));
    ASSERT_TRUE(
        ClipStretchMirrored(Rect(-10, 0, 20, 10), Rect(0, 0, 100, 100), Rect(0, 0, 40, 20), &clipped, &source));
    // Mirrored, the hidden left half shows the right end of the source, so the cut comes off that
    // end and the region starts at 0.
    EXPECT_EQ(source, (DRect{0, 0, 20, 20}));
    // The first rectangle starts at 200, past the clip's edge at 100; the second has no width,
    // which must be refused before a scale is worked out from it.
    EXPECT_FALSE(ClipStretch(Rect(200, 0, 20, 10), Rect(0, 0, 100, 100), Rect(0, 0, 40, 20), &clipped, &source));
    EXPECT_FALSE(ClipStretch(Rect(0, 0, 0, 10), Rect(0, 0, 100, 100), Rect(0, 0, 40, 20), &clipped, &source));
}

TEST(MemoryImageStretchTest, SmoothStretchOneToOne) {
    auto source = Filled(3, 3, 0xFFC86432);
    auto dest = Filled(3, 3, 0xFF000000);
    // Even at the same size the smooth path blends and does not copy: red 200 becomes (255 * 200)
    // >> 8 = 199, or 0xC7, and the black target adds nothing.
    dest->StretchBlt(source.get(), Rect(0, 0, 3, 3), Rect(0, 0, 3, 3), Rect(0, 0, 3, 3), Rgba::White, 0, false);
    // o = 255: ((255 s) >> 8) + ((d * 1) >> 8).
    for (int i = 0; i < 9; ++i) ASSERT_EQ(dest->GetBits()[i], 0xFFC76331u) << i;
}

TEST(MemoryImageStretchTest, SmoothReductionAveragesPairs) {
    auto source = MakeImage(4, 1, {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF});
    auto dest = Filled(2, 1, 0xFF000000);
    // Each target column covers one black and one white source pixel, so both must come out the
    // same, at 126 or 0x7E.
    dest->StretchBlt(source.get(), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rgba::White, 0, false);
    // Each buffer column 128 (0 + 255); (128 * 255 * 256) >> 16 = 127; (255 * 127) >> 8 = 126.
    EXPECT_EQ(RotatedPixelAt(*dest, 0, 0), 0xFF7E7E7Eu);
    EXPECT_EQ(RotatedPixelAt(*dest, 1, 0), 0xFF7E7E7Eu);
}

TEST(MemoryImageStretchTest, SmoothEnlargementInterpolates) {
    auto source = MakeImage(2, 1, {0xFF000000, 0xFFFFFFFF});
    auto dest = Filled(3, 1, 0xFF000000);
    dest->StretchBlt(source.get(), Rect(0, 0, 3, 1), Rect(0, 0, 2, 1), Rect(0, 0, 3, 1), Rgba::White, 0, false);
    // t = 0, 0.5, 1: weights 257/0, 128/129, 0/257; vertical weight 256.
    EXPECT_EQ(RotatedPixelAt(*dest, 0, 0), 0xFF000000u);
    // White weighs 129 of 256 here: (129 * 255) >> 8 = 128, then (255 * 128) >> 8 = 127, or 0x7F.
    EXPECT_EQ(RotatedPixelAt(*dest, 1, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(RotatedPixelAt(*dest, 2, 0), 0xFFFEFEFEu);
}

}  // namespace
}  // namespace Pyxa
