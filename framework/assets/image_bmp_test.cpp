/*
 * Builds small BMP files in memory with EncodeBmp, patches header fields in place with Put16 and
 * Put32, and compares the decoded pixels with words worked out by hand. Tests that go through
 * LoadBmp write the bytes to a temporary directory first, so reading the file is covered too; the
 * others call DecodeBmp directly. Expected pixels are opaque 0xFFRRGGBB words from the top row
 * down, while the file holds blue, green, red and its bottom row first.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/assets/image_lib.h"
#include "framework/assets/testing/image_test_files.h"
#include "platform/testing/temp_dir.h"

namespace ImageLib {
namespace {

using kr_testing::TempDir;

using testing::EncodeBmp;

// Little-endian and in place: b must already reach at + 1, since nothing here grows it.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

TEST(ImageLibBmp, TwentyFourBitRowsArePaddedAndBottomUp) {
    TempDir dir;
    // 1 x 2: bottom row blue-green-red 01 02 03 (+1 pad), top row 04 05 06.
    dir.WriteBytes("a.bmp", EncodeBmp(1, 2, 24, {}, {1, 2, 3, 0, 4, 5, 6, 0}));
    ImagePtr image = LoadBmp(dir.File("a.bmp"));
    ASSERT_TRUE(image);
    // The top row is stored second: 04 | 05 << 8 | 06 << 16 under full alpha gives 0xFF060504.
    EXPECT_EQ(image->GetBits()[0], 0xFF060504u);
    EXPECT_EQ(image->GetBits()[1], 0xFF030201u);
}

TEST(ImageLibBmp, EightBitUsesPalette) {
    TempDir dir;
    dir.WriteBytes("a.bmp", EncodeBmp(2, 1, 8, {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0}, {1, 0, 0, 0}));
    ImagePtr image = LoadBmp(dir.File("a.bmp"));
    ASSERT_TRUE(image);
    // Index 1 picks the second entry, bytes 40 50 60, hence 0xFF605040.
    EXPECT_EQ(image->GetBits()[0], 0xFF605040u);
    EXPECT_EQ(image->GetBits()[1], 0xFF302010u);
}

TEST(ImageLibBmp, OneBitIsBlackAndWhiteWhateverThePalette) {
    TempDir dir;
    const std::vector<std::uint8_t> palette = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0};  // red and green
    // 8 bytes over 2 rows give a stride of 4; with 0 the decoder derives the same 4 from the
    // width.
    for (std::uint32_t imageSize : {8u, 0u}) {
        dir.WriteBytes("a.bmp", EncodeBmp(3, 2, 1, palette, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}, imageSize));
        ImagePtr image = LoadBmp(dir.File("a.bmp"));
        ASSERT_TRUE(image) << imageSize;
        // 0x40 is 010 in its top three bits and is the upper row; 0xA0 is 101 and the lower one.
        const std::uint32_t expected[] = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(image->GetBits()[i], expected[i]) << i;
    }
}

TEST(ImageLibBmp, CompressedFilesAreRefused) {
    // Run-length 8 and 4 bits, bit fields / Huffman: never raw rows.
    for (std::uint32_t compression : {1u, 2u, 3u}) {
        const auto bytes = EncodeBmp(2, 1, 8, {0, 0, 0, 0, 255, 255, 255, 0}, {1, 0, 0, 0}, 4, compression);
        // Starts as kNone, so the check below proves that the decoder set the reason.
        LoadError why = LoadError::kNone;
        EXPECT_FALSE(DecodeBmp(bytes.data(), bytes.size(), &why)) << compression;
        EXPECT_EQ(why, LoadError::kDamaged);
    }
}

TEST(ImageLibBmp, IndexesBeyondThePaletteAreBlack) {
    // Two entries; index 5 would otherwise read the pixel bytes as a colour.
    auto bytes = EncodeBmp(3, 1, 8, {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0}, {1, 5, 0xFF, 0});
    // The 8 palette bytes before the data leave room for 8 / 4 = 2 entries, so 5 and 0xFF fall
    // outside.
    Put32(bytes, 46, 0);  // "all 256" is bounded by the bytes before the data
    ImagePtr image = DecodeBmp(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xFF605040u);
    EXPECT_EQ(image->GetBits()[1], 0xFF000000u);
    EXPECT_EQ(image->GetBits()[2], 0xFF000000u);
    Put32(bytes, 46, 1);  // the count the header gives holds too
    image = DecodeBmp(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    // Index 1 had a colour above; with a count of 1 only index 0 is left.
    EXPECT_EQ(image->GetBits()[0], 0xFF000000u);
}

TEST(ImageLibBmp, PaletteFollowsTheInfoHeaderAndRowsStartAtTheDataOffset) {
    // A 108-byte info header, then the palette, then a 4-byte gap before the rows.
    auto eight = EncodeBmp(1, 1, 8, {}, {});
    // Moves the palette to 14 + 108 = 122; its 8 bytes and the gap put the rows at 134.
    Put32(eight, 14, 108);
    eight.resize(14 + 108);
    eight.insert(eight.end(), {0x01, 0x02, 0x03, 0, 0x04, 0x05, 0x06, 0});  // palette
    eight.insert(eight.end(), {0xEE, 0xEE, 0xEE, 0xEE});                    // gap
    // Must come before the row is appended, while the size still equals the row's offset.
    Put32(eight, 10, static_cast<std::uint32_t>(eight.size()));
    eight.insert(eight.end(), {1, 0, 0, 0});
    ImagePtr image = DecodeBmp(eight.data(), eight.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xFF060504u);
    // 24 bits: rows from the data offset too, not from byte 54.
    auto deep = EncodeBmp(1, 1, 24, {0xEE, 0xEE, 0xEE, 0xEE}, {0x07, 0x08, 0x09, 0});
    // The four 0xEE bytes sit between header and rows; reading from byte 54 would give 0xFFEEEEEE.
    image = DecodeBmp(deep.data(), deep.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xFF090807u);
}

// Each case spoils one thing in a copy of a good file, so a refusal can be traced to that change.
TEST(ImageLibBmp, UnsupportedOrDamagedFilesGiveNothing) {
    TempDir dir;
    const std::vector<std::uint8_t> good = EncodeBmp(2, 2, 24, {}, std::vector<std::uint8_t>(16, 7));
    auto expectNone = [&](std::vector<std::uint8_t> bytes, const char* what) {
        dir.WriteBytes("x.bmp", bytes);
        EXPECT_FALSE(LoadBmp(dir.File("x.bmp"))) << what;
    };
    for (int bpp : {4, 16, 32}) {
        auto b = good;
        Put16(b, 28, static_cast<std::uint32_t>(bpp));
        expectNone(b, "depth");
    }
    auto reserved = good;
    reserved[7] = 1;
    expectNone(reserved, "reserved");
    auto offset = good;
    Put32(offset, 10, 53);
    expectNone(offset, "offset");
    expectNone(std::vector<std::uint8_t>(good.begin(), good.begin() + 53), "short header");
    // The last two bytes are row padding, which the decoder does not require; cutting three loses
    // a real pixel byte.
    expectNone(std::vector<std::uint8_t>(good.begin(), good.end() - 3), "short pixels");
    auto huge = good;
    Put32(huge, 18, 0x7FFFFFFF);
    expectNone(huge, "huge width");
    auto negative = good;
    // Reads as -2 once the decoder casts it to a signed value.
    Put32(negative, 22, 0xFFFFFFFE);
    expectNone(negative, "negative height");
    // Shows that the unspoiled file loads, so the refusals above come from the changes.
    ASSERT_TRUE(LoadBmp(dir.WriteBytes("ok.bmp", good)));
}

}  // namespace
}  // namespace ImageLib
