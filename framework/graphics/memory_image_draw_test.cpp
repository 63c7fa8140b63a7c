#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/graphics/blend_rows.h"
#include "framework/graphics/draw_mode.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/testing/fake_image_host.h"

namespace Pyxa {
namespace {

using testing::MakeImage;

uint32_t PixelAt(MemoryImage& image, int x, int y) { return image.GetBits()[y * image.width + x]; }

TEST(MemoryImageDrawTest, FillModesOnOnePixel) {
    struct Case {
        uint32_t before;
        Rgba colour;
        int mode;
        uint32_t after;
    };
    const Case cases[] = {
        // Opaque colours replace the pixel, in mode 0 and (no additive fill) in mode 2.
        {0x80FFFFFF, Rgba(10, 20, 30, 255), 0, 0xFF0A141E},
        {0x80FFFFFF, Rgba(10, 20, 30, 255), 2, 0xFF0A141E},
        // Mode 1 keeps the alpha and takes the colour.
        {0x80FFFFFF, Rgba(10, 20, 30, 255), 1, 0x800A141E},
        // Over-blend of a = 128 on a fully transparent pixel: alpha 128, f = 255,
        // each channel (s * 255 + d) >> 8 from the full sum.
        {0x00010101, Rgba(1, 1, 1, 128), 0, 0x80010101},
        {0x00000000, Rgba(200, 100, 50, 128), 0, 0x80C76331},
        // On an opaque pixel: na = 255, f = 128.
        {0xFF000000, Rgba(200, 100, 50, 128), 2, 0xFF643219},
    };
    for (const Case& c : cases) {
        auto image = MakeImage(1, 1, {c.before});
        image->FillRect(Rect(0, 0, 1, 1), c.colour, c.mode);
        EXPECT_EQ(PixelAt(*image, 0, 0), c.after) << std::hex << c.before << " mode " << c.mode;
    }
}

TEST(MemoryImageDrawTest, LongSolidFillsCoverExactlyTheirRectangle) {
    // Fills long enough for the string store, as one run over whole rows or
    // row by row, starting on odd and even words and ending on both, next to
    // short ones; every pixel outside the rectangle keeps its value.
    struct Case {
        int width, height;
        Rect rect;
    };
    const Case cases[] = {
        {129, 20, Rect(0, 1, 129, 9)},     // whole rows from an odd word, odd count
        {129, 20, Rect(0, 0, 129, 20)},    // the whole image
        {128, 20, Rect(0, 2, 128, 17)},    // whole rows, even start and count
        {1100, 3, Rect(1, 0, 1099, 3)},    // long rows one by one, odd start
        {1100, 3, Rect(0, 1, 1025, 2)},    // long rows, odd count
        {1100, 3, Rect(3, 0, 1000, 3)},    // rows just below the string store
        {40, 40, Rect(-5, -5, 100, 100)},  // clipped to the image
    };
    for (const Case& c : cases) {
        const uint32_t before = 0x12345678, colour = 0xFF0A141E;
        auto image = MakeImage(c.width, c.height, std::vector<uint32_t>(c.width * c.height, before));
        image->FillRect(c.rect, Rgba(10, 20, 30, 255), 0);
        const Rect inside = Rect::Intersection(c.rect, Rect(0, 0, c.width, c.height));
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                wrong += PixelAt(*image, x, y) != (inside.Contains(x, y) ? colour : before);
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " fill " << c.rect.x << "," << c.rect.y << " "
                            << c.rect.width << "x" << c.rect.height;
        EXPECT_EQ(image->bits[static_cast<size_t>(c.width) * c.height], MemoryImage::kGuardWord);
    }
}

TEST(MemoryImageDrawTest, FillMarksChangedAndClearRectZeroes) {
    auto image = MakeImage(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF));
    image->GetAlphaRuns();
    image->ClearRect(Rect(1, 0, 1, 2));
    EXPECT_FALSE(image->alphaRuns);
    EXPECT_EQ(PixelAt(*image, 0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(*image, 1, 1), 0u);
}

TEST(MemoryImageDrawTest, CoverageSpansScaleTheColourAlpha) {
    auto image = MakeImage(3, 1, std::vector<uint32_t>(3, 0xFF000000));
    const uint8_t coverage[3] = {0, 127, 255};
    const Span span{0, 0, 3};
    image->FillSpansWithCoverage(&span, 1, Rgba(255, 255, 255, 255), 0, coverage, 0, 0, 3, 1);
    // a = (255 * (c + 1)) >> 8: 0, 127, 255.
    EXPECT_EQ(PixelAt(*image, 0, 0), 0xFF000000u);
    EXPECT_EQ(PixelAt(*image, 1, 0), 0xFF7E7E7Eu);
    EXPECT_EQ(PixelAt(*image, 2, 0), 0xFFFEFEFEu);
}

std::vector<std::pair<int, int>> Lit(MemoryImage& image, uint32_t background) {
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (PixelAt(image, x, y) != background) lit.emplace_back(x, y);
    return lit;
}

TEST(MemoryImageDrawTest, HorizontalLineFillsTruncatedEnds) {
    auto image = MakeImage(12, 8, std::vector<uint32_t>(96, 0xFF000000));
    image->DrawLine(2.7, 5, 9.2, 5, Rgba(255, 255, 255, 255), 0);
    std::vector<std::pair<int, int>> expected;
    for (int x = 2; x < 10; ++x) expected.emplace_back(x, 5);
    EXPECT_EQ(Lit(*image, 0xFF000000), expected);
    EXPECT_EQ(PixelAt(*image, 2, 5), 0xFFFFFFFFu);  // fills are not the line rounding
}

TEST(MemoryImageDrawTest, PlainLineWalkAndOpaqueWhiteGives254) {
    auto image = MakeImage(6, 4, std::vector<uint32_t>(24, 0xFF000000));
    image->DrawLine(0, 0, 4, 2, Rgba(255, 255, 255, 255), 0);
    EXPECT_EQ(Lit(*image, 0xFF000000), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    EXPECT_EQ(PixelAt(*image, 2, 1), 0xFFFEFEFEu);
    // Same walk drawn from the other end.
    auto reversed = MakeImage(6, 4, std::vector<uint32_t>(24, 0xFF000000));
    reversed->DrawLine(4, 2, 0, 0, Rgba(255, 255, 255, 255), 0);
    EXPECT_EQ(Lit(*reversed, 0xFF000000), Lit(*image, 0xFF000000));
}

TEST(MemoryImageDrawTest, LinePixelArithmetic) {
    struct Case {
        Rgba colour;
        int mode;
        uint32_t before;
        uint32_t after;
    };
    const Case cases[] = {
        {Rgba(128, 0, 255, 255), 0, 0x00123456, 0xFF7F00FE},
        // ((d (256 - a) + 127) >> 8) + ((((a c + 128) >> 8) 255 + 127) >> 8), a = 128.
        {Rgba(200, 100, 0, 128), 0, 0x00646464, 0xFF966432},
        // Additive: sat[d + a c / 255].
        {Rgba(200, 100, 0, 128), 2, 0x00C86464, 0xFFFF9664},
    };
    for (const Case& c : cases) {
        auto image = MakeImage(3, 3, std::vector<uint32_t>(9, c.before));
        image->DrawLine(0, 0, 2, 2, c.colour, c.mode);
        EXPECT_EQ(PixelAt(*image, 1, 1), c.after) << c.mode;
    }
    auto other = MakeImage(3, 3, std::vector<uint32_t>(9, 0));
    other->DrawLine(0, 0, 2, 2, Rgba(255, 255, 255, 255), 1);  // no line in mode 1
    EXPECT_EQ(PixelAt(*other, 1, 1), 0u);
}

TEST(MemoryImageDrawTest, AntiAliasedLineSplitsCoverageBetweenNeighbours) {
    auto image = MakeImage(8, 8, std::vector<uint32_t>(64, 0xFF000000));
    image->DrawLineAA(0, 0, 2, 6, Rgba(255, 255, 255, 255), 0);
    // Start and end pixels at full coverage; the walk in between shares it.
    EXPECT_EQ(PixelAt(*image, 0, 0), 0xFFFEFEFEu);
    EXPECT_EQ(PixelAt(*image, 2, 6) >> 24, 0xFFu);
    int lit = 0;
    for (int y = 1; y < 6; ++y)
        for (int x = 0; x < 8; ++x) lit += PixelAt(*image, x, y) != 0xFF000000;
    EXPECT_GE(lit, 5);
    auto additive = MakeImage(4, 4, std::vector<uint32_t>(16, 0));
    additive->DrawLineAA(0, 0, 3, 2, Rgba(255, 255, 255, 255), 2);
    EXPECT_EQ(Lit(*additive, 0).size(), 0u);
}

struct BlitCase {
    const char* name;
    uint32_t destination;
    bool destinationOpaque;  // committed, so its flags are clear
    uint32_t source;
    Rgba colour;
    int mode;
    uint32_t after;
};

TEST(MemoryImageDrawTest, BlitGoldenPixels) {
    const BlitCase cases[] = {
        // 1. Opaque destination, white: translucent pixels mixed by their alpha,
        //    blue as the sum of two separately shifted products.
        {"opaque dest, translucent src", 0xFF000000, true, 0x80C86432, Rgba::White, 0, 0xFF643219},
        {"opaque dest, blue rounding", 0xFF010101, true, 0x80010101, Rgba::White, 0, 0xFF010100},
        {"opaque dest, opaque src copied", 0xFF000000, true, 0xFFC86432, Rgba::White, 0, 0xFFC86432},
        {"opaque dest, transparent src skipped", 0xFF0A0B0C, true, 0x00C86432, Rgba::White, 0, 0xFF0A0B0C},
        // 2. White onto an image with alpha: the over-blend, blue rounded per product.
        {"white over-blend", 0x00000000, false, 0x80C86432, Rgba::White, 0, 0x80C76331},
        {"white over-blend, blue rounding", 0x00010101, false, 0x80010101, Rgba::White, 0, 0x80010100},
        // 3. Grey colour: source scaled by k first.
        {"grey", 0x00000000, false, 0xFFC86432, Rgba(128, 128, 128, 255), 0, 0xFF633118},
        // 4. Any other colour: each channel by its own colour channel, alpha by the colour alpha.
        {"tinted", 0x00000000, false, 0xFFC86432, Rgba(255, 0, 128, 128), 0, 0x80C60018},
        {"tinted, alpha scaled to 0 is skipped", 0x00000000, false, 0x01C86432, Rgba(255, 0, 128, 128), 0, 0},
        // Additive: opaque source adds its colour, saturating; alpha kept.
        {"additive saturates", 0xFF808080, true, 0xFF909090, Rgba::White, 2, 0xFFFFFFFF},
        {"additive keeps destination alpha", 0x40101010, false, 0xFF202020, Rgba::White, 2, 0x40303030},
        {"additive, tinted, opaque source", 0xFF000000, true, 0xFFC8C8C8, Rgba(255, 255, 255, 128), 2, 0xFF646464},
        {"mode 1 draws nothing", 0xFF000000, true, 0xFFC8C8C8, Rgba::White, 1, 0xFF000000},
    };
    for (const BlitCase& c : cases) {
        auto dest = MakeImage(1, 1, {c.destination});
        if (!c.destinationOpaque) dest->SetTransparencyFlags(true, true);
        auto source = MakeImage(1, 1, {c.source});
        dest->Blt(source.get(), 0, 0, Rect(0, 0, 1, 1), c.colour, c.mode);
        EXPECT_EQ(PixelAt(*dest, 0, 0), c.after) << c.name;
    }
}

TEST(MemoryImageDrawTest, AdditiveBlitWeightsByAlphaOnlyForTranslucentSources) {
    // A source with translucent pixels: t = (s * sa) >> 8.
    auto translucent = MakeImage(2, 1, {0x80646464, 0xFF000000});
    auto dest = MakeImage(2, 1, {0xFF646464, 0xFF646464});
    dest->Blt(translucent.get(), 0, 0, Rect(0, 0, 2, 1), Rgba::White, 2);
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFF969696u);
    // Tinted with translucency: red rounds once ((s k sa) >> 16), the others twice.
    auto tinted = MakeImage(1, 1, {0xFF646464});
    tinted->Blt(translucent.get(), 0, 0, Rect(0, 0, 1, 1), Rgba(255, 255, 255, 254), 2);
    // k = 254: red (100 * 254 * 128) >> 16 = 49; others ((100 * 254) >> 8) * 128 >> 8 = 49.
    EXPECT_EQ(PixelAt(*tinted, 0, 0), 0xFF959595u);
}

TEST(MemoryImageDrawTest, NormalBlitSkipsTransparentRunsOfLongRows) {
    std::vector<uint32_t> row(300, 0x00FFFFFF);
    for (int i = 100; i < 200; ++i) row[i] = 0xFF102030;
    row[250] = 0x80C86432;
    auto source = MakeImage(300, 1, row);
    auto dest = MakeImage(300, 1, std::vector<uint32_t>(300, 0xFF000000));
    dest->Blt(source.get(), 0, 0, Rect(0, 0, 300, 1), Rgba::White, 0);
    for (int i = 0; i < 300; ++i) {
        const uint32_t expected = (i >= 100 && i < 200) ? 0xFF102030u : (i == 250 ? 0xFF643219u : 0xFF000000u);
        ASSERT_EQ(PixelAt(*dest, i, 0), expected) << i;
    }
}

TEST(MemoryImageDrawTest, TranslucentRunsOntoOpaquePixelsMixEveryAlphaExactly) {
    // Every translucent alpha, over varied colours, in runs of every length
    // from 1 up (the run start moves through the row).
    std::vector<uint32_t> source, destination;
    uint32_t state = 7;
    const auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 8; };
    for (uint32_t sa = 1; sa < 255; ++sa) {
        source.push_back(sa << 24 | (next() & 0xFFFFFF));
        destination.push_back(0xFF000000u | (next() & 0xFFFFFF));
        if (sa % 7 == 0) source.push_back(0), destination.push_back(0xFF123456);
    }
    const int n = static_cast<int>(source.size());
    auto src = MakeImage(n, 1, source);
    auto dest = MakeImage(n, 1, destination);
    dest->Blt(src.get(), 0, 0, Rect(0, 0, n, 1), Rgba::White, 0);
    for (int i = 0; i < n; ++i) {
        const uint32_t p = source[i], d = destination[i], sa = p >> 24;
        const auto channel = [&](int shift) {
            return (((p >> shift) & 0xFF) * sa + ((d >> shift) & 0xFF) * (256 - sa)) >> 8;
        };
        const uint32_t blue = (((p & 0xFF) * sa) >> 8) + (((d & 0xFF) * (256 - sa)) >> 8);
        const uint32_t expected = sa == 0 ? d : 0xFF000000u | channel(16) << 16 | channel(8) << 8 | blue;
        ASSERT_EQ(PixelAt(*dest, i, 0), expected) << i;
    }
}

TEST(MemoryImageDrawTest, BlitFromInsideARunAndFromAPalettisedSource) {
    std::vector<uint32_t> row(10, 0xFF00FF00);
    row[0] = row[1] = 0;
    auto source = MakeImage(10, 1, row);
    ASSERT_TRUE(source->Palettize());
    auto dest = MakeImage(6, 1, std::vector<uint32_t>(6, 0xFF000000));
    dest->Blt(source.get(), 0, 0, Rect(1, 0, 6, 1), Rgba::White, 0);
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFF000000u);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(PixelAt(*dest, i, 0), 0xFF00FF00u) << i;
    EXPECT_TRUE(source->IsPalettised());  // read through its palette, not expanded
}

TEST(MemoryImageDrawTest, BlitOfNonMemoryImageDrawsNothingButMarksChanged) {
    Image plain;
    auto dest = MakeImage(1, 1, {0xFF000000});
    const int before = dest->bitsChangedCount;
    dest->Blt(&plain, 0, 0, Rect(0, 0, 1, 1), Rgba::White, 0);
    EXPECT_EQ(PixelAt(*dest, 0, 0), 0xFF000000u);
    EXPECT_EQ(dest->bitsChangedCount, before + 1);
}

TEST(MemoryImageDrawTest, DrawRectThroughTheBaseLightsTheOutline) {
    auto image = MakeImage(12, 12, std::vector<uint32_t>(144, 0));
    image->DrawRect(Rect(1, 1, 9, 9), Rgba(255, 0, 0, 255), 0);
    EXPECT_EQ(Lit(*image, 0).size(), 36u);
    EXPECT_EQ(PixelAt(*image, 10, 10), 0xFFFF0000u);
}

// Sprites with long opaque and transparent runs and translucent edges, drawn
// in every way a blit can take, give the same pixels at every kernel level
// (the levels walk the runs differently).
TEST(MemoryImageDrawTest, EveryKernelLevelDrawsTheSamePixels) {
    constexpr int kW = 130, kH = 4;
    std::vector<uint32_t> sprite(kW * kH);
    for (int i = 0; i < kW * kH; ++i) {
        const int x = i % kW;
        const uint32_t alpha = x < 20 ? 0 : x < 27 ? 30 * (x - 19) : x < 100 ? 255 : x < 105 ? 200 - x : 0;
        sprite[static_cast<size_t>(i)] = alpha << 24 | static_cast<uint32_t>(i * 0x010305);
    }
    const auto draw = [&](SimdLevel level) {
        const SimdLevel before = UseSimdLevel(level);
        auto source = MakeImage(kW, kH, sprite);
        auto opaque = MakeImage(kW + 3, kH, std::vector<uint32_t>((kW + 3) * kH, 0xFF405060));
        auto withAlpha = MakeImage(kW + 3, kH, std::vector<uint32_t>((kW + 3) * kH, 0x80405060));
        std::vector<uint32_t> out;
        for (MemoryImage* dest : {opaque.get(), withAlpha.get()}) {
            dest->Blt(source.get(), 1, 0, Rect(0, 0, kW, kH), Rgba::White, 0);
            dest->Blt(source.get(), 2, 1, Rect(0, 0, kW, kH - 1), Rgba(200, 100, 50, 160), 0);
            dest->Blt(source.get(), 3, 0, Rect(0, 0, kW, kH), Rgba::White, 2);
            const uint32_t* bits = dest->GetBits();
            out.insert(out.end(), bits, bits + dest->PixelCount());
        }
        UseSimdLevel(before);
        return out;
    };
    const std::vector<uint32_t> plain = draw(SimdLevel::kScalar);
    for (SimdLevel level : {SimdLevel::kSse2, SimdLevel::kAvx2}) {
        if (BlendRowsAt(level)) {
            EXPECT_EQ(draw(level), plain) << static_cast<int>(level);
        }
    }
}

}  // namespace
}  // namespace Pyxa

namespace Pyxa {
namespace {

// A blit, either way it composes, leaves an opaque target opaque: its scan
// stays done.  A target with a clear pixel is scanned again.
TEST(MemoryImageDrawTest, BlitsKeepAnOpaqueTargetsScan) {
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 12 * 9; ++i) pixels.push_back(static_cast<uint32_t>(i * 53 % 256) << 24 | 0x00C08020u);
    for (bool palettised : {false, true}) {
        auto source = MakeImage(12, 9, pixels);
        if (palettised) {
            ASSERT_TRUE(source->Palettize());
        }
        for (const Rgba& colour : {Rgba::White, Rgba(90, 200, 255, 120)}) {
            for (int mode : {kDrawModeNormal, kDrawModeAdditive}) {
                for (bool clearPixel : {false, true}) {
                    SCOPED_TRACE(std::to_string(palettised) + std::to_string(mode) + std::to_string(clearPixel));
                    auto target = MakeImage(20, 20, std::vector<uint32_t>(400, 0xFF203040u));
                    if (clearPixel) target->GetBits()[399] = 0;
                    target->MarkBitsChanged();
                    target->RescanTransparency();
                    target->Blt(source.get(), 5, 4, Rect(0, 0, 12, 9), colour, mode);
                    target->Blt(source.get(), -3, 14, Rect(1, 1, 11, 8), colour, mode);
                    EXPECT_EQ(target->rescanPending, clearPixel);
                    int opaque = 0, changed = 0;
                    for (int i = 0; i < 400; ++i) {
                        opaque += target->GetBits()[i] >> 24 == 255 ? 1 : 0;
                        changed += target->GetBits()[i] != 0xFF203040u ? 1 : 0;
                    }
                    EXPECT_GT(changed, 50);
                    EXPECT_EQ(opaque, clearPixel ? 399 : 400);
                }
            }
        }
    }
}

}  // namespace
}  // namespace Pyxa
