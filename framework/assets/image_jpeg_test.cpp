/*
 * Checks JPEG decoding and the choice of a loader by extension, using solid pictures encoded in
 * memory and written to a temporary folder. Each test loads them through LoadJpeg or LoadImageFile
 * and looks at a pixel, a size or a null result.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/assets/image_lib.h"
#include "framework/assets/testing/image_test_files.h"
#include "platform/testing/temp_dir.h"

namespace ImageLib {
namespace {

using kr_testing::TempDir;

// Compares the four bytes one by one, so a difference in one channel cannot carry into the next.
// Each may be off by 3, because JPEG is lossy.
bool Near(std::uint32_t actual, std::uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > 3) return false;
    }
    return true;
}

TEST(ImageLibJpeg, ColourAndGreyDecodeOpaque) {
    TempDir dir;
    dir.WriteBytes("c.jpg", testing::EncodeSolidJpeg(16, 8, 3, {200, 100, 50}));
    ImagePtr colour = LoadImageFile(dir.File("c.JPG"), false);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->GetWidth(), 16);
    EXPECT_EQ(colour->GetHeight(), 8);
    // Pixel 127 is the last of 16 x 8; 200, 100, 50 are C8, 64, 32 in hex.
    EXPECT_TRUE(Near(colour->GetBits()[127], 0xFFC86432)) << std::hex << colour->GetBits()[127];
    dir.WriteBytes("g.jpg", testing::EncodeSolidJpeg(4, 4, 1, {0x80}));
    ImagePtr grey = LoadJpeg(dir.File("g.jpg"));
    ASSERT_TRUE(grey);
    EXPECT_TRUE(Near(grey->GetBits()[15], 0xFF808080)) << std::hex << grey->GetBits()[15];
}

TEST(ImageLibJpeg, WithoutExtensionJpegComesBeforePng) {
    TempDir dir;
    dir.WriteBytes("pic.jpg", testing::EncodeSolidJpeg(5, 1, 3, {1, 2, 3}));
    ImagePtr image = LoadImageFile(dir.File("pic"), false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 5);
}

TEST(ImageLibJpeg, CmykAndDamagedFilesGiveNothing) {
    TempDir dir;
    dir.WriteBytes("k.jpg", testing::EncodeSolidJpeg(4, 4, 4, {1, 2, 3, 4}));
    EXPECT_FALSE(LoadJpeg(dir.File("k.jpg")));
    const std::vector<std::uint8_t> good = testing::EncodeSolidJpeg(16, 16, 3, {1, 2, 3});
    // Leaves an empty file, then the two-byte start marker alone, then a longer beginning.
    for (std::size_t cut : {std::size_t{0}, std::size_t{2}, std::size_t{100}}) {
        dir.WriteBytes("cut.jpg", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(LoadJpeg(dir.File("cut.jpg"))) << cut;
    }
    EXPECT_FALSE(LoadJpeg(dir.File("missing.jpg")));
}

}  // namespace
}  // namespace ImageLib
