/*
 * Checks how colours convert to and from a packed int, and when alpha defaults to 255.
 */
#include "framework/base/rgba.h"

#include <gtest/gtest.h>

namespace Pyxa {
namespace {

TEST(RgbaTest, DefaultIsOpaqueBlack) {
    const Rgba c;
    EXPECT_EQ(c, Rgba(0, 0, 0, 255));
    EXPECT_EQ(c, Rgba::Black);
}

TEST(RgbaTest, PackedValueWithZeroTopByteIsOpaque) {
    EXPECT_EQ(Rgba(0x00FF0000), Rgba(255, 0, 0, 255));
    // The top byte 0x80 is not zero, so it is kept as alpha 128.
    EXPECT_EQ(Rgba(static_cast<int>(0x80FF0000u)), Rgba(255, 0, 0, 128));
    EXPECT_EQ(Rgba(static_cast<int>(0xFF123456u)), Rgba(0x12, 0x34, 0x56, 255));
}

// An alpha of 0 is kept here, unlike a zero top byte given to the one-argument constructor.
TEST(RgbaTest, PackedRgbWithSeparateAlpha) { EXPECT_EQ(Rgba(0x102030, 0), Rgba(0x10, 0x20, 0x30, 0)); }

TEST(RgbaTest, ToIntPacksAlphaRedGreenBlue) {
    EXPECT_EQ(static_cast<unsigned>(Rgba(1, 2, 3, 4).ToInt()), 0x04010203u);
    // White packs to -1 as an int, hence the unsigned comparison.
    EXPECT_EQ(static_cast<unsigned>(Rgba::White.ToInt()), 0xFFFFFFFFu);
}

TEST(RgbaTest, WhiteAndComparisons) {
    EXPECT_TRUE(Rgba(255, 255, 255).IsWhite());
    EXPECT_FALSE(Rgba(255, 255, 255, 254).IsWhite());
    EXPECT_TRUE(Rgba(1, 2, 3, 4) != Rgba(1, 2, 3, 5));
    EXPECT_FALSE(Rgba(1, 2, 3, 4) != Rgba(1, 2, 3, 4));
}

TEST(RgbaTest, OpaqueCopyKeepsTheChannelsAndSetsAlpha) {
    EXPECT_EQ(Rgba::OpaqueCopy(Rgba(9, 8, 7, 6)), Rgba(9, 8, 7, 255));
}

}  // namespace
}  // namespace Pyxa
