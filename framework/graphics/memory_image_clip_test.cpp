// Drawing that reaches past the edges of a memory image, or has no size, stays
// inside the image's pixels and keeps the part that lies inside.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/graphics/memory_image.h"
#include "framework/graphics/testing/fake_image_host.h"

namespace Pyxa {
namespace {

using testing::MakeImage;

// Every canvas in these tests is 16 by 16, and LitBox scans with this constant instead of the
// image's own size, so it must be given only images of that size.
constexpr int kSize = 16;
// Opaque black. LitBox treats any other value as drawn, so a draw that leaves exactly this value
// behind would go unnoticed.
constexpr uint32_t kBackground = 0xFF000000;

std::unique_ptr<MemoryImage> Canvas() {
    return MakeImage(kSize, kSize, std::vector<uint32_t>(kSize * kSize, kBackground));
}

// Source pixel (x, y) = opaque (x, y, 1) so a landed pixel tells where it came from.
std::unique_ptr<MemoryImage> Tagged(int w, int h) {
    // Pixels are pushed row by row, so (x, y) ends up at index y * w + x. The constant blue of 1
    // keeps source pixel (0, 0) at 0xFF000001, which still differs from the background.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(0xFF000000u | static_cast<uint32_t>(x) << 16 | y << 8 | 1u);
    return MakeImage(w, h, pixels);
}

// Finds the smallest rectangle that holds every pixel differing from the background, or Rect()
// when there is none. It reports only the outer bounds, so an undrawn hole inside them does not
// show.
Rect LitBox(MemoryImage& image) {
    // The minimums start above any valid index and the maximums below, so the first lit pixel sets
    // all four, and maxX still being -1 means that nothing was lit.
    int minX = kSize, minY = kSize, maxX = -1, maxY = -1;
    const uint32_t* bits = image.GetBits();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (bits[y * kSize + x] != kBackground) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    // Both ends are inclusive, hence the + 1: lit columns 0 to 3 give a width of 4.
    return maxX < 0 ? Rect() : Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

// Rectangles crossing each edge and corner, wholly outside, empty and negative.
const Rect kRects[] = {
    Rect(-4, 5, 8, 3),   Rect(12, 5, 8, 3),   Rect(5, -4, 3, 8),    Rect(5, 12, 3, 8),   Rect(-3, -3, 6, 6),
    Rect(13, 13, 6, 6),  Rect(-3, 13, 6, 6),  Rect(13, -3, 6, 6),   Rect(-50, -50, 200, 200),
    Rect(-20, 2, 5, 5),  Rect(30, 2, 5, 5),   Rect(2, 2, 0, 5),     Rect(2, 2, 5, 0),    Rect(2, 2, -5, 4),
    Rect(2, 2, 4, -5),   Rect(-2147483647, 0, 2147483647, 4), Rect(2147483600, 0, 100, 4),
};

// Each rectangle is filled in three modes on a fresh canvas, and the lit area must equal the
// intersection of the rectangle with the image. The last two entries of kRects sit near the limits
// of int, where x + width can overflow: 2147483600 + 100 does not fit.
TEST(MemoryImageClipTest, FillsKeepTheInsidePart) {
    for (const Rect& r : kRects) {
        for (int mode : {0, 1, 2}) {
            auto image = Canvas();
            // An alpha of 128 makes mode 2 blend, since an opaque colour simply replaces the
            // pixel. Half-strength red still differs from the black background, so LitBox sees it.
            image->FillRect(r, Rgba(255, 0, 0, mode == 2 ? 128 : 255), mode);
            const Rect inside = Rect::Intersection(r, Rect(0, 0, kSize, kSize));
            // An intersection without area may still carry a position, so it is replaced by
            // Rect(), which is what LitBox returns for an untouched canvas.
            EXPECT_EQ(LitBox(*image), inside.width > 0 && inside.height > 0 ? inside : Rect())
                << r.x << "," << r.y << "," << r.width << "," << r.height;
            // Index 256 is the word straight after the last pixel. It must still hold the guard
            // value, so a write running one past the end shows up here.
            EXPECT_EQ(image->bits[kSize * kSize], MemoryImage::kGuardWord);
        }
        auto cleared = Canvas();
        cleared->ClearRect(r);
        EXPECT_EQ(cleared->bits[kSize * kSize], MemoryImage::kGuardWord);
    }
}

TEST(MemoryImageClipTest, BlitsKeepTheInsidePartAtTheRightSourcePixels) {
    auto source = Tagged(6, 6);
    struct Case {
        int x, y;
        Rect src;
        Rect lit;
        int firstSourceX, firstSourceY;  // source pixel that lands on lit's corner
    };
    // The first case places a 6 wide source at x = -2: source columns 0 and 1 fall off the left,
    // column 2 lands on x = 0, and 4 columns stay lit. When the source rectangle itself starts at
    // -2, the destination moves along with it: source pixel 0 lands at 2 + 2 = 4, and columns 0 to
    // 2 remain, 3 wide.
    const Case cases[] = {
        {-2, 3, Rect(0, 0, 6, 6), Rect(0, 3, 4, 6), 2, 0},
        {13, 3, Rect(0, 0, 6, 6), Rect(13, 3, 3, 6), 0, 0},
        {3, -4, Rect(0, 0, 6, 6), Rect(3, 0, 6, 2), 0, 4},
        {3, 14, Rect(0, 0, 6, 6), Rect(3, 14, 6, 2), 0, 0},
        {-3, -3, Rect(1, 1, 5, 5), Rect(0, 0, 2, 2), 4, 4},
        // A source rectangle reaching past the source keeps its inside part.
        {2, 2, Rect(-2, -2, 5, 5), Rect(4, 4, 3, 3), 0, 0},
        {2, 2, Rect(4, 4, 9, 9), Rect(2, 2, 2, 2), 4, 4},
        {2, 2, Rect(0, 0, -3, 4), Rect(), 0, 0},
        {2, 2, Rect(0, 0, 0, 0), Rect(), 0, 0},
        {-100, -100, Rect(0, 0, 6, 6), Rect(), 0, 0},
    };
    for (const Case& c : cases) {
        for (int mode : {0, 2}) {
            for (const Rgba& colour : {Rgba::White, Rgba(255, 255, 255, 255)}) {
                auto image = Canvas();
                image->Blt(source.get(), c.x, c.y, c.src, colour, mode);
                EXPECT_EQ(LitBox(*image), c.lit) << c.x << "," << c.y << " mode " << mode;
                if (c.lit.width > 0) {
                    // The mask keeps red and green, where Tagged stores x and y. The check holds
                    // in additive mode too, because adding to a black background leaves the tag
                    // unchanged.
                    EXPECT_EQ(image->GetBits()[c.lit.y * kSize + c.lit.x] & 0xFFFF00,
                              static_cast<uint32_t>(c.firstSourceX << 16 | c.firstSourceY << 8));
                }
                EXPECT_EQ(image->bits[kSize * kSize], MemoryImage::kGuardWord);
            }
        }
    }
    // A non-white colour and a translucent destination take the other paths.
    auto tinted = Canvas();
    // With these flags set, Blt treats the destination as not opaque and passes no alpha runs to
    // the blit.
    tinted->SetTransparencyFlags(true, true);
    auto white = MakeImage(6, 6, std::vector<uint32_t>(36, 0xFFFFFFFF));
    // Six columns from x = -3 leave 0 to 2, and six rows from y = 13 leave 13 to 15, so a 3 by 3
    // corner stays lit.
    tinted->Blt(white.get(), -3, 13, Rect(0, 0, 6, 6), Rgba(100, 200, 255, 200), 0);
    EXPECT_EQ(LitBox(*tinted), Rect(0, 13, 3, 3));
}

TEST(MemoryImageClipTest, LinesOffEveryEdgeDrawOnlyInside) {
    // Converting 1e300 or NAN to int is undefined in C++, so the line code has to deal with such
    // ends before it forms pixel indices. The last entry is a line of zero length.
    const double ends[][4] = {{-5, -5, 20, 20},  {-5, 8, 20, 9},   {8, -5, 9, 20},    {20, -5, -5, 20},
                              {-30, 3, -10, 9},  {3, 40, 9, 30},   {-5, 5, 30, 5},    {5, -5, 5, 30},
                              {1e300, 0, 3, 3},  {NAN, 1, 2, 3},   {-1e7, -1e7, 1e7, 1e7}, {0.5, 0.5, 0.5, 0.5}};
    for (const auto& e : ends) {
        for (int mode : {0, 2}) {
            auto image = Canvas();
            image->DrawLine(e[0], e[1], e[2], e[3], Rgba(255, 255, 255, 200), mode);
            image->DrawLineAA(e[0], e[1], e[2], e[3], Rgba(255, 255, 255, 200), mode);
            EXPECT_EQ(image->bits[kSize * kSize], MemoryImage::kGuardWord);
        }
    }
    auto diagonal = Canvas();
    diagonal->DrawLine(-5, -5, 20, 20, Rgba::White, 0);
    // The line passes through both (0, 0) and (15, 15), so its bounds are the whole canvas.
    EXPECT_EQ(LitBox(*diagonal), Rect(0, 0, kSize, kSize));
}

TEST(MemoryImageClipTest, CoverageSpansOffEveryEdge) {
    const std::vector<uint8_t> coverage(8 * 8, 200);
    // A span is given as y, x, width. The list includes rows above and below the image, a start
    // left of it, a negative width and a run far past the right edge.
    const Span spans[] = {{-3, 0, 10}, {3, -5, 10}, {3, 12, 10}, {20, 0, 4}, {4, 2, -6}, {5, 0, 100}};
    auto image = Canvas();
    // The mask covers columns -2 to 5 and rows 0 to 7. Row 3 therefore lights columns 0 to 4, row
    // 5 lights 0 to 5, and row 4 nothing because its width is negative, which gives bounds of 6 by
    // 3 from (0, 3).
    image->FillSpansWithCoverage(spans, 6, Rgba(255, 255, 255, 255), 0, coverage.data(), -2, 0, 8, 8);
    EXPECT_EQ(image->bits[kSize * kSize], MemoryImage::kGuardWord);
    // Only pixels covered by both a span and the mask change.
    EXPECT_EQ(LitBox(*image), Rect(0, 3, 6, 3));
    // A null mask and then a null span list with a count of 6: neither result is compared, the
    // calls only have to return.
    image->FillSpansWithCoverage(spans, 6, Rgba::White, 0, nullptr, 0, 0, 8, 8);
    image->FillSpansWithCoverage(nullptr, 6, Rgba::White, 0, coverage.data(), 0, 0, 8, 8);
}

TEST(MemoryImageClipTest, RotatedAndStretchedBlitsOffEveryEdge) {
    auto source = Tagged(6, 6);
    source->Palettize();
    const float positions[][2] = {{-4, 5}, {13, 5}, {5, -4}, {5, 13}, {-3, -3}, {14, 14}, {-100, 0}, {1e30f, 0}};
    for (const auto& p : positions) {
        for (double angle : {0.0, 0.4, 1.5707963267948966, 3.14159, -2.2}) {
            for (int mode : {0, 2}) {
                auto image = Canvas();
                // This clip is larger than the canvas on every side, so it cannot keep the draw
                // inside by itself; the image bounds must apply as well.
                image->BltRotated(source.get(), p[0], p[1], Rect(0, 0, 6, 6), Rect(-10, -10, 100, 100), Rgba::White,
                                  mode, angle, 3, 3);
                image->BltRotated(source.get(), p[0], p[1], Rect(2, 2, 4, 4), Rect(0, 0, kSize, kSize),
                                  Rgba(10, 20, 30, 40), mode, angle, 2, 2);
                image->BltSubpixel(source.get(), p[0] + 0.3f, p[1] - 0.7f, Rect(0, 0, 6, 6), Rect(0, 0, 99, 99),
                                   Rgba::White, mode);
                EXPECT_EQ(image->bits[kSize * kSize], MemoryImage::kGuardWord);
            }
        }
    }
    for (const Rect& dest : kRects) {
        for (const Rect& src : {Rect(0, 0, 6, 6), Rect(-3, -3, 12, 12), Rect(4, 4, 9, 2), Rect(0, 0, 0, 3),
                                Rect(1, 1, -2, 4), Rect(5, 5, 1, 1)}) {
            for (bool fast : {true, false}) {
                auto image = Canvas();
                image->StretchBlt(source.get(), dest, src, Rect(-5, -5, 40, 40), Rgba::White, 0, fast);
                EXPECT_EQ(image->bits[kSize * kSize], MemoryImage::kGuardWord);
            }
        }
    }
    // The stretch keeps the part of the destination inside the image.
    auto image = Canvas();
    // The destination covers x from -6 to 5 and y from 10 to 21, so columns 0 to 5 and rows 10 to
    // 15 remain.
    image->StretchBlt(source.get(), Rect(-6, 10, 12, 12), Rect(0, 0, 6, 6), Rect(0, 0, kSize, kSize), Rgba::White, 0,
                      true);
    EXPECT_EQ(LitBox(*image), Rect(0, 10, 6, 6));
}

TEST(MemoryImageClipTest, ZeroSizedImagesTakeEveryDrawQuietly) {
    MemoryImage empty(nullptr);
    auto source = Tagged(4, 4);
    empty.FillRect(Rect(0, 0, 5, 5), Rgba::White, 0);
    empty.Blt(source.get(), 0, 0, Rect(0, 0, 4, 4), Rgba::White, 0);
    empty.BltRotated(source.get(), 0, 0, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Rgba::White, 0, 1.0, 2, 2);
    empty.StretchBlt(source.get(), Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Rgba::White, 0, false);
    empty.DrawLine(0, 0, 5, 3, Rgba::White, 0);
    // With no pixels the guard word is at index 0, so a single pixel written by any draw above
    // would overwrite it.
    EXPECT_EQ(empty.GetBits()[0], MemoryImage::kGuardWord);
    auto canvas = Canvas();
    // Now the image without pixels is the source. Two of these draws ask for source pixels it does
    // not have, and the canvas must stay untouched.
    canvas->Blt(&empty, 0, 0, Rect(0, 0, 4, 4), Rgba::White, 0);
    canvas->BltRotated(&empty, 0, 0, Rect(0, 0, 0, 0), Rect(0, 0, 4, 4), Rgba::White, 0, 1.0, 0, 0);
    canvas->StretchBlt(&empty, Rect(0, 0, 8, 8), Rect(0, 0, 1, 1), Rect(0, 0, 8, 8), Rgba::White, 0, false);
    EXPECT_EQ(LitBox(*canvas), Rect());
}

}  // namespace
}  // namespace Pyxa
