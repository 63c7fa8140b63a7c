#include <gtest/gtest.h>

#include <vector>

#include "framework/assets/image_lib.h"
#include "framework/assets/testing/image_test_files.h"
#include "platform/testing/temp_dir.h"

namespace ImageLib {
namespace {

using kr_testing::TempDir;

using testing::EncodeBmp;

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
    EXPECT_EQ(image->GetBits()[0], 0xFF060504u);
    EXPECT_EQ(image->GetBits()[1], 0xFF030201u);
}

TEST(ImageLibBmp, EightBitUsesPalette) {
    TempDir dir;
    dir.WriteBytes("a.bmp", EncodeBmp(2, 1, 8, {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0}, {1, 0, 0, 0}));
    ImagePtr image = LoadBmp(dir.File("a.bmp"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xFF605040u);
    EXPECT_EQ(image->GetBits()[1], 0xFF302010u);
}

TEST(ImageLibBmp, OneBitIsBlackAndWhiteWhateverThePalette) {
    TempDir dir;
    const std::vector<std::uint8_t> palette = {0, 0, 0xFF, 0, 0xFF, 0, 0, 0};  // red and green
    for (std::uint32_t imageSize : {8u, 0u}) {
        dir.WriteBytes("a.bmp", EncodeBmp(3, 2, 1, palette, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}, imageSize));
        ImagePtr image = LoadBmp(dir.File("a.bmp"));
        ASSERT_TRUE(image) << imageSize;
        const std::uint32_t expected[] = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(image->GetBits()[i], expected[i]) << i;
    }
}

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
    expectNone(std::vector<std::uint8_t>(good.begin(), good.end() - 3), "short pixels");
    auto huge = good;
    Put32(huge, 18, 0x7FFFFFFF);
    expectNone(huge, "huge width");
    auto negative = good;
    Put32(negative, 22, 0xFFFFFFFE);
    expectNone(negative, "negative height");
    ASSERT_TRUE(LoadBmp(dir.WriteBytes("ok.bmp", good)));
}

}  // namespace
}  // namespace ImageLib
