// Lines on the display image: the straight-line fills, the Bresenham and
// anti-aliased kernels, and their routes.

#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/testing/surface_fixture.h"

namespace Pyxa {
namespace {

using testing::SurfaceFixture;
using testing::SurfaceLayout;

// Records the fills the line operations turn into.
class FillRecordingImage : public DDImage {
public:
    using DDImage::DDImage;
    // The call is recorded and then passed on, so the pixels are still written and a test can
    // check both the rectangle and the surface.
    void SurfaceFillRect(const Rect& rect, const Rgba& colour) override {
        fills.push_back(rect);
        DDImage::SurfaceFillRect(rect, colour);
    }
    std::vector<Rect> fills;
};

class SurfaceLineTest : public testing::SurfaceLayoutTest {
protected:
    std::unique_ptr<FillRecordingImage> Recording(int w, int h) {
        auto image = std::make_unique<FillRecordingImage>(&f_.Display());
        // Alpha 255 everywhere keeps the image free of transparency, and black means that a
        // surface pixel no line touched reads back as 0.
        const std::vector<uint32_t> black(static_cast<size_t>(w * h), 0xFF000000u);
        image->SetBits(black.data(), w, h, true);
        EXPECT_TRUE(image->BuildSurface());
        return image;
    }
};

// Every TEST_P here runs once per layout, so expected colours have to be worked out from the
// channel widths of the current one.
INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceLineTest,
                         ::testing::Values(SurfaceLayout::k565, SurfaceLayout::k555, SurfaceLayout::k8888,
                                           SurfaceLayout::k8888Reversed),
                         [](const auto& info) { return testing::LayoutName(info.param); });

TEST_P(SurfaceLineTest, StraightLinesBecomeFills) {
    auto image = Recording(48, 16);
    image->DrawLine(10.0, 5.0, 20.0, 5.0, Rgba::White, 0);
    image->DrawLineAA(10.0, 5.0, 20.0, 5.0, Rgba::White, 0);
    image->DrawLine(3.0, 9.0, 3.0, 2.0, Rgba::White, 0);
    ASSERT_EQ(image->fills.size(), 3u);
    // Both end points belong to the line: columns 10 to 20 are 11 pixels.
    EXPECT_EQ(image->fills[0], Rect(10, 5, 11, 1));
    EXPECT_EQ(image->fills[1], Rect(10, 5, 11, 1));
    // The line is given bottom to top, yet the fill starts at the smaller y: rows 2 to 9 make a
    // height of 8.
    EXPECT_EQ(image->fills[2], Rect(3, 2, 1, 8));
}

TEST_P(SurfaceLineTest, AnAntiAliasedLineWithinOneRowDrawsNothing) {
    auto image = Recording(48, 16);
    // The ends differ in y by 0.9 but both fall in row 5. Unlike the exactly level line, which
    // becomes a fill, this one leaves the row black.
    image->DrawLineAA(10.2, 5.0, 40.7, 5.9, Rgba::White, 0);
    for (int x = 0; x < 48; ++x) EXPECT_EQ(SurfaceFixture::Get(*image, x, 5), 0u) << x;
    EXPECT_EQ(image->bits, nullptr);  // the surface holds the pixels
}

TEST_P(SurfaceLineTest, ASteepLineStaysInsideItsBoxAndStopsOneStepShortOfFullWhite) {
    auto image = Recording(8, 12);
    image->DrawLine(0.5, 0.0, 3.0, 10.0, Rgba::White, 0);
    const uint32_t full = f_.Sixteen() ? 31 : 255, fullGreen = f_.Is565() ? 63 : full;
    // White loses one step in each channel: 30 of 31, 62 of 63 for the green of 565, or 254 of
    // 255.
    const std::vector<uint32_t> lineColour = {full - 1, fullGreen - 1, full - 1};
    for (int y = 0; y <= 10; ++y) {
        int drawn = 0;
        for (int x = 0; x < 8; ++x) {
            const uint32_t v = SurfaceFixture::Get(*image, x, y);
            if (v == 0) continue;
            ++drawn;
            EXPECT_LE(x, 3) << y;
            EXPECT_EQ(Fields(v), lineColour) << x << "," << y;
        }
        // The line is taller than wide (10 against 2.5), so it advances by rows and leaves exactly
        // one pixel in each of the rows 0 to 10.
        EXPECT_EQ(drawn, 1) << y;
    }
}

TEST_P(SurfaceLineTest, AdditiveLinesSaturate) {
    auto image = Recording(8, 8);
    image->DrawLine(0.0, 0.0, 7.0, 3.0, Rgba(255, 255, 255, 255), 2);
    image->DrawLine(0.0, 0.0, 7.0, 3.0, Rgba(255, 255, 255, 255), 2);
    const uint32_t full = f_.Sixteen() ? 31 : 255, fullGreen = f_.Is565() ? 63 : full;
    // The second pass adds white to pixels that are already nearly full, so each channel must stop
    // at its maximum and not wrap round.
    EXPECT_EQ(Fields(SurfaceFixture::Get(*image, 0, 0)), (std::vector<uint32_t>{full, fullGreen, full}));
    // Mode 1 draws no sloping line.
    image->DrawLine(0.0, 7.0, 7.0, 4.0, Rgba::White, 1);
    EXPECT_EQ(SurfaceFixture::Get(*image, 0, 7), 0u);
}

TEST_P(SurfaceLineTest, AnAntiAliasedDiagonalWeighsItsPixels) {
    auto image = Recording(8, 8);
    image->DrawLineAA(0.0, 0.0, 4.0, 4.0, Rgba::White, 0);
    // Coverage 255 of a colour that is one step below white; the spread form
    // scales by 31/32.
    const std::vector<uint32_t> main = f_.Is565()                   ? std::vector<uint32_t>{29, 60, 29}
                                       : f_.Sixteen()               ? std::vector<uint32_t>{29, 29, 29}
                                                                    : std::vector<uint32_t>{253, 253, 253};
    // For a 5-bit channel 30 * 31 / 32 gives 29, for the 6-bit green 62 * 31 / 32 gives 60, and
    // for 8 bits 254 * 255 / 256 gives 253. Both end points are drawn.
    for (int i = 0; i <= 4; ++i) EXPECT_EQ(Fields(SurfaceFixture::Get(*image, i, i)), main) << i;
    EXPECT_EQ(SurfaceFixture::Get(*image, 1, 2), 0u);  // its neighbour had coverage 0
    EXPECT_EQ(SurfaceFixture::Get(*image, 5, 5), 0u);
}

TEST_P(SurfaceLineTest, ATransparentImageDrawsItsLinesInMemory) {
    // Alpha 0 makes the image transparent, which sends the line to the memory pixels without a
    // surface being built.
    auto image = f_.Image(8, 8, std::vector<uint32_t>(64, 0x00000000u), false);
    image->DrawLine(0.0, 0.0, 7.0, 3.0, Rgba(255, 0, 0, 255), 0);
    EXPECT_EQ(image->surface, nullptr);
    ASSERT_NE(image->bits, nullptr);
    // Red 255 is stored as 254, the same one-step loss as on the surface, while alpha ends up
    // full.
    EXPECT_EQ(image->bits[0], 0xFFFE0000u);
}

TEST_P(SurfaceLineTest, AnImageWithoutAPossibleSurfaceKeepsItsPixelsAndGetsTheLine) {
    auto image = f_.Image(8, 8, std::vector<uint32_t>(64, 0xFF102030u), false);
    // Every attempt to create a surface now fails, so both lines have to fall back to the memory
    // pixels.
    f_.Config()->createSurfaceHook = [](const DDSURFACEDESC2&) { return DDERR_OUTOFMEMORY; };
    image->DrawLine(0.0, 0.0, 7.0, 3.0, Rgba(255, 0, 0, 255), 0);
    image->DrawLineAA(0.0, 7.0, 7.0, 4.0, Rgba(255, 0, 0, 255), 0);
    f_.Config()->createSurfaceHook = nullptr;
    EXPECT_EQ(image->surface, nullptr);
    ASSERT_NE(image->bits, nullptr);
    EXPECT_EQ(image->bits[0], 0xFFFE0000u);
    // At x = 1 the first line is at y = 0.43 and so in row 0, which leaves pixel (1, 1) with its
    // old colour.
    EXPECT_EQ(image->bits[1 * 8 + 1], 0xFF102030u);
}

}  // namespace
}  // namespace Pyxa
