/*
 * Tests SysFont from plain arithmetic up to drawn pixels. The first group checks the rounding of
 * heights, the creation record, widths, cloning and the alpha recovery. SysFontSurfaceTest draws
 * onto display images and reads the surface back, while the SysFontMemoryTest cases send text to
 * memory images and so exercise the route that combines two renderings. Tests that need real
 * glyphs skip when no face could be opened, which shows as a height of 0 or a null TextFont.
 */
#include "framework/assets/sys_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/testing/surface_fixture.h"
#include "platform/dd_text.h"

namespace Pyxa {
namespace {

using testing::SurfaceFixture;
using testing::SurfaceLayout;

// Stands in for the application, so a test can choose the resolution without a window.
class FixedDpi : public SysFontHost {
public:
    explicit FixedDpi(int dpi) : dpi_(dpi) {}
    int WindowDpiY() const override { return dpi_; }

private:
    int dpi_;
};

const char kFace[] = "Tahoma";

TEST(SysFontTest, CharacterHeightRoundsAsMulDiv) {
    // Covers rounding down (10 points at 96: 13.33 to 13), rounding up (14 at 96: 18.67 to 19), an
    // exact half (3 at 12: 0.5 to 1, away from zero), zero, and a negative size, which flips the
    // sign.
    struct Case {
        int points, dpi, expected;
    } cases[] = {{12, 96, -16}, {10, 96, -13}, {8, 96, -11}, {14, 96, -19},
                 {12, 120, -20}, {3, 12, -1}, {0, 96, 0}, {-12, 96, 16}};
    for (const Case& c : cases) {
        EXPECT_EQ(SysFont::CharacterHeight(c.points, c.dpi), c.expected) << c.points << " pt at " << c.dpi;
    }
}

TEST(SysFontTest, ResourceFormUses96DpiAnsiAndTheStyle) {
    SysFont font(12, kFace, true, true, false);
    const SysFont::LogicalFont& lf = font.GetLogicalFont();
    EXPECT_EQ(lf.height, -16);
    EXPECT_EQ(lf.weight, SysFont::kBoldWeight);
    EXPECT_TRUE(lf.italic);
    EXPECT_FALSE(lf.underline);
    EXPECT_EQ(lf.charSet, SysFont::kAnsiCharSet);
    EXPECT_EQ(lf.faceName, kFace);
    EXPECT_EQ(font.GetApplication(), nullptr);
}

TEST(SysFontTest, FrameworkFormUsesTheWindowResolutionAndMetricsOfTheFace) {
    // 120 differs from the default of 96, so a height of -20 instead of -16 proves that the host
    // was asked.
    FixedDpi host(120);
    SysFont font(kFace, &host, 12, 1);
    const SysFont::LogicalFont& lf = font.GetLogicalFont();
    EXPECT_EQ(lf.height, -20);
    EXPECT_EQ(lf.weight, SysFont::kNormalWeight);
    EXPECT_FALSE(lf.italic || lf.underline);
    EXPECT_EQ(lf.charSet, 1);
    EXPECT_EQ(font.GetApplication(), &host);

    // Opened at 20, the magnitude of the height -20, to compare metrics with the same face. The
    // record checks come before this so that they run even where no face is installed.
    auto face = platform::ddraw::TextFont::Open(kFace, 20);
    if (!face) GTEST_SKIP() << "no face installed";
    EXPECT_EQ(font.GetAscent(), face->Ascent());
    EXPECT_EQ(font.GetHeight(), face->Height());
    EXPECT_GT(font.GetAscent(), 0);
    EXPECT_EQ(font.GetDescent(), font.GetHeight() - font.GetAscent());
    EXPECT_EQ(font.GetAscentPadding(), 0);
    EXPECT_EQ(font.GetLineSpacingOffset(), 0);
    EXPECT_EQ(font.GetLineSpacing(), font.GetHeight());
}

TEST(SysFontTest, TextWidthIsPositiveAndAddsUp) {
    SysFont font(12, kFace, false, false, false);
    if (font.GetHeight() == 0) GTEST_SKIP() << "no face installed";
    EXPECT_EQ(font.TextWidth(L""), 0);
    const int ab = font.TextWidth(L"Ab");
    EXPECT_GT(ab, 0);
    // The sum holds only if no kerning is applied between the two letters; the last check below
    // states the same for KernedGlyphWidth.
    EXPECT_EQ(ab, font.TextWidth(L"A") + font.TextWidth(L"b"));
    EXPECT_EQ(font.GlyphWidth(L'A'), font.TextWidth(L"A"));
    EXPECT_EQ(font.KernedGlyphWidth(L'b', L'A'), font.GlyphWidth(L'b'));
}

TEST(SysFontTest, CloneCopiesFaceMetricsAndApplicationButNotShadowOrDoubled) {
    FixedDpi host(96);
    SysFont font(kFace, &host, 10, 0);
    // Both flags are set before cloning, so false in the copy shows that they were not carried
    // over.
    font.shadow = true;
    font.doubled = true;
    // Clone hands over ownership, so the result goes straight into a unique_ptr.
    std::unique_ptr<Font> clone(font.Clone());
    auto* copy = dynamic_cast<SysFont*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetLogicalFont().height, font.GetLogicalFont().height);
    EXPECT_EQ(copy->GetLogicalFont().faceName, font.GetLogicalFont().faceName);
    EXPECT_EQ(copy->GetApplication(), &host);
    EXPECT_EQ(copy->GetAscent(), font.GetAscent());
    EXPECT_EQ(copy->GetHeight(), font.GetHeight());
    EXPECT_FALSE(copy->shadow);
    EXPECT_FALSE(copy->doubled);
    EXPECT_EQ(copy->TextWidth(L"Clone"), font.TextWidth(L"Clone"));
}

TEST(SysFontTest, CombiningRenderingsOnWhiteAndBlack) {
    // In the third case each channel gives 0 - 127 + 255 = 128, hence alpha 0x80 with no colour.
    // In the last, red gives 0 - 255 + 255 = 0 while green and blue give 255; the smallest alpha
    // wins, so the pixel is clear.
    struct Case {
        uint32_t onWhite, onBlack, expected;
    } cases[] = {
        {0x123456, 0x123456, 0xFF123456},  // same on both: opaque
        {0xFFFFFF, 0x000000, 0x00000000},  // background on both: transparent
        {0x7F7F7F, 0x000000, 0x80000000},  // half-covered black text
        {0xFF7F7F, 0x800000, 0x80FF0000},  // half-covered red text
        {0xFF0000, 0x000000, 0x00000000},  // a channel with no alpha left
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SysFont::CombineRenderings(c.onWhite, c.onBlack), c.expected) << std::hex << c.onWhite;
    }
}

// Text drawn onto a display image that has a surface.
class SysFontSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixture that is not ready fails the test, while a missing face only skips it.
        ASSERT_TRUE(f_.Ready());
        if (font_.GetHeight() == 0) GTEST_SKIP() << "no face installed";
    }

    // Surface values of an image filled with background after text is drawn
    // at baseline (4, 4 + ascent) limited to clip.
    std::vector<uint32_t> Draw(uint32_t background, const Rect& clip, bool shadow, bool doubled,
                               const Rgba& colour = Rgba(255, 0, 0)) {
        // Each call starts from a newly filled image, so results of several calls can be compared.
        auto image = f_.Filled(kW, kH, background);
        // Both flags are set on every call because font_ is shared by all calls within a test.
        font_.shadow = shadow;
        font_.doubled = doubled;
        Graphics g(image.get());
        // With this baseline the ascent cancels out, and the top of the text lands on row 4 + 1 =
        // 5 of the surface.
        font_.DrawText(&g, 4, 4 + font_.GetAscent(), L"HWH", colour, clip);
        std::vector<uint32_t> values;
        // Stored row by row, so the pixel at x, y has index y * kW + x.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) values.push_back(SurfaceFixture::Get(*image, x, y));
        return values;
    }

    static constexpr int kW = 64;
    static constexpr int kH = 32;
    SurfaceFixture f_{SurfaceLayout::k8888};
    SysFont font_{12, kFace, false, false, false};
};

TEST_F(SysFontSurfaceTest, ChangesPixelsOnlyInsideTheClip) {
    // Covers columns 8 to 17 over the full height, narrower than the text, so glyphs really are
    // cut.
    const Rect clip(8, 0, 10, kH);
    // Encoded by the fixture because the values read back are in the surface's own format.
    const uint32_t white = f_.Encode(255, 255, 255);
    const std::vector<uint32_t> values = Draw(0xFFFFFFFF, clip, false, false);
    int inside = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool changed = values[static_cast<size_t>(y * kW + x)] != white;
            if (clip.Contains(x, y)) inside += changed;
            else EXPECT_FALSE(changed) << x << "," << y;
        }
    }
    // Without this the test would also pass if no text were drawn.
    EXPECT_GT(inside, 0);
}

TEST_F(SysFontSurfaceTest, ShadowAddsBlackAndDoubledWidensTheText) {
    const Rect all(0, 0, kW, kH);
    const uint32_t white = f_.Encode(255, 255, 255);
    auto count = [&](const std::vector<uint32_t>& v, auto pred) {
        int n = 0;
        for (uint32_t value : v) n += pred(value);
        return n;
    };
    // Red ink on white leaves no black pixel, so black can only come from the shadow pass.
    auto black = [&](uint32_t v) { return v == f_.Encode(0, 0, 0); };
    auto changed = [&](uint32_t v) { return v != white; };
    const auto plain = Draw(0xFFFFFFFF, all, false, false);
    const auto shadowed = Draw(0xFFFFFFFF, all, true, false);
    const auto doubled = Draw(0xFFFFFFFF, all, false, true);
    EXPECT_EQ(count(plain, black), 0);
    EXPECT_GT(count(shadowed, black), 0);
    EXPECT_GT(count(doubled, changed), count(plain, changed));
}

TEST_F(SysFontSurfaceTest, LockedImageStaysLockedAndSurfaceHoldsThePixels) {
    auto image = f_.Filled(kW, kH, 0xFF000000);
    // Locked beforehand, so DrawText has to release the surface for its device context and lock it
    // again.
    ASSERT_TRUE(image->LockSurface());
    Graphics g(image.get());
    font_.DrawText(&g, 2, 2 + font_.GetAscent(), L"H", Rgba(255, 255, 255), Rect(0, 0, kW, kH));
    // The count is unchanged and the description is valid again, so the holder of the lock can go
    // on using the image.
    EXPECT_EQ(image->lockCount, 1);
    EXPECT_NE(image->lockDescription.surface, nullptr);
    // The caller's own lock must still be there to release, and it is released before the pixels
    // are read.
    EXPECT_TRUE(image->UnlockSurface());
    int lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) lit += SurfaceFixture::Get(*image, x, y) != f_.Encode(0, 0, 0);
    EXPECT_GT(lit, 0);
}

TEST(SysFontMemoryTest, DrawsTheTextImageIntoAMemoryImage) {
    SysFont font(12, kFace, false, false, false);
    if (font.GetHeight() == 0) GTEST_SKIP() << "no face installed";
    const int w = 60, h = 30;
    MemoryImage image(nullptr);
    std::vector<uint32_t> white(static_cast<size_t>(w * h), 0xFFFFFFFF);
    image.SetBits(white.data(), w, h, true);
    Graphics g(&image);
    const int x = 5, baseline = 3 + font.GetAscent();
    font.DrawText(&g, x, baseline, L"HW", Rgba(0, 0, 0), g.clip);
    // On this route the text starts exactly ascent rows above the baseline, without the extra row
    // of the surface route.
    const Rect textArea(x, baseline - font.GetAscent(), font.TextWidth(L"HW"), font.GetHeight());
    const uint32_t* bits = image.GetBits();
    int dark = 0;
    for (int py = 0; py < h; ++py) {
        for (int px = 0; px < w; ++px) {
            const uint32_t v = bits[py * w + px];
            // Outside the text even the alpha must stay as it was; inside, a low byte under 0x80
            // counts as dark, since the ink is black.
            if (!textArea.Contains(px, py)) EXPECT_EQ(v, 0xFFFFFFFFu) << px << "," << py;
            else dark += (v & 0xFF) < 0x80;
        }
    }
    EXPECT_GT(dark, 0);
}

// Keeps a copy of the pixels of the image blitted into it.
class CapturingImage : public MemoryImage {
public:
    CapturingImage() : MemoryImage(nullptr) { Create(80, 40); }
    // The pixels are copied here because the source is a local of DrawThroughImage and is gone
    // when DrawText returns. A failed assertion leaves only this method, so the test also checks
    // that captured is not empty.
    void Blt(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode) override {
        auto* from = dynamic_cast<MemoryImage*>(source);
        ASSERT_NE(from, nullptr);
        const uint32_t* bits = from->GetBits();
        captured.assign(bits, bits + static_cast<size_t>(from->width) * static_cast<size_t>(from->height));
        at = Rect(x, y, src.width, src.height);
    }
    std::vector<uint32_t> captured;
    Rect at;
};

TEST(SysFontMemoryTest, TextImageHasTransparentBackgroundOpaqueInkAndPartialAlphaEdges) {
    SysFont font(12, kFace, false, false, false);
    if (font.GetHeight() == 0) GTEST_SKIP() << "no face installed";
    CapturingImage image;
    Graphics g(&image);
    g.Translate(3, 2);
    const Rgba ink(200, 40, 10);
    font.DrawText(&g, 4, 20, L"Wa", ink, g.clip);
    ASSERT_FALSE(image.captured.empty());
    // Graphics adds its translation before the blit: 4 + 3 = 7 across and 20 + 2 = 22 down, less
    // the ascent.
    EXPECT_EQ(image.at, Rect(7, 22 - font.GetAscent(), font.TextWidth(L"Wa"), font.GetHeight()));
    int clear = 0, solid = 0, partial = 0;
    for (uint32_t v : image.captured) {
        const int alpha = static_cast<int>(v >> 24);
        if (alpha == 0) {
            ++clear;
            // A clear pixel must be wholly 0, with no colour left behind.
            EXPECT_EQ(v, 0u);
            continue;
        }
        alpha == 255 ? ++solid : ++partial;
        // Faint edge pixels carry the colour only as precisely as their alpha allows.
        if (alpha < 128) continue;
        // The tolerance follows from the division by alpha: at alpha 128 an error of one step in
        // the black rendering moves the colour by about 2, at alpha 10 by about 25.
        EXPECT_NEAR(static_cast<int>((v >> 16) & 0xFF), ink.red, 4) << std::hex << v;
        EXPECT_NEAR(static_cast<int>((v >> 8) & 0xFF), ink.green, 4) << std::hex << v;
        EXPECT_NEAR(static_cast<int>(v & 0xFF), ink.blue, 4) << std::hex << v;
    }
    EXPECT_GT(clear, 0);
    EXPECT_GT(solid, 0);
    // Partial alpha proves that the smoothed edges survive the combining.
    EXPECT_GT(partial, 0);
}

}  // namespace
}  // namespace Pyxa
