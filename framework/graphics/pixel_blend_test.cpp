#include "framework/graphics/pixel_blend.h"

#include <gtest/gtest.h>

namespace Pyxa {
namespace {

TEST(PixelBlendTest, DivideSmallIsExactForTheBlendsQuotients) {
    // The blends divide a * 255 by a new alpha, and a product of two channels by 255.
    for (uint32_t d = 1; d < 256; ++d)
        for (uint32_t a = 0; a < 256; ++a) ASSERT_EQ(DivideSmall(a * 255, d), a * 255 / d) << a << "/" << d;
    for (uint32_t x = 0; x < 256; ++x)
        for (uint32_t y = 0; y < 256; ++y) ASSERT_EQ(DivideSmall(x * y, 255), x * y / 255) << x << "*" << y;
    EXPECT_EQ(DivideSmall(65535, 1), 65535u);
}

TEST(PixelBlendTest, OverBlendOfATransparentPixelStaysUnchangedAtZeroAlpha) {
    EXPECT_EQ(OverBlend(0x00123456, 255, 255, 255, 0), 0x00123456u);
    EXPECT_EQ(OverBlendBlit(0x00123456, 0xFFFFFFFF, 0), 0x00123456u);
}

TEST(PixelBlendTest, BlitMixRoundsBlueOncePerProduct) {
    // Full sum (1 * 128 + 1 * 128) >> 8 = 1 for red and green; blue 0 + 0.
    EXPECT_EQ(MixBlitColour(0x00010101, 0x00010101, 128), 0x00010100u);
}

TEST(PixelBlendTest, SaturateCapsAt255) {
    EXPECT_EQ(Saturate(510), 255u);
    EXPECT_EQ(Saturate(254), 254u);
}

}  // namespace
}  // namespace Pyxa
