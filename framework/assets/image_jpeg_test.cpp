#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdlib>
#include <vector>

#include "framework/assets/image_lib.h"
#include "framework/assets/testing/image_test_files.h"

namespace ImageLib {
namespace {

using testing::TempFolder;

// A quality-100 JPEG of w x h solid pixels with the given components.
std::vector<std::uint8_t> SolidJpeg(int w, int h, int components, J_COLOR_SPACE space,
                                    std::initializer_list<std::uint8_t> pixel) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = components;
    info.in_color_space = space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row;
    for (int x = 0; x < w; ++x) row.insert(row.end(), pixel);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<std::uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

bool Near(std::uint32_t actual, std::uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = (actual >> shift) & 0xFF, e = (expected >> shift) & 0xFF;
        if (std::abs(a - e) > 3) return false;
    }
    return true;
}

TEST(ImageLibJpeg, ColourAndGreyDecodeOpaque) {
    TempFolder dir;
    dir.Write("c.jpg", SolidJpeg(16, 8, 3, JCS_RGB, {200, 100, 50}));
    ImagePtr colour = LoadImageFile(dir.Path("c.JPG"), false);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->GetWidth(), 16);
    EXPECT_EQ(colour->GetHeight(), 8);
    EXPECT_TRUE(Near(colour->GetBits()[127], 0xFFC86432)) << std::hex << colour->GetBits()[127];
    dir.Write("g.jpg", SolidJpeg(4, 4, 1, JCS_GRAYSCALE, {0x80}));
    ImagePtr grey = LoadJpeg(dir.Path("g.jpg"));
    ASSERT_TRUE(grey);
    EXPECT_TRUE(Near(grey->GetBits()[15], 0xFF808080)) << std::hex << grey->GetBits()[15];
}

TEST(ImageLibJpeg, WithoutExtensionJpegComesBeforePng) {
    TempFolder dir;
    dir.Write("pic.jpg", SolidJpeg(5, 1, 3, JCS_RGB, {1, 2, 3}));
    ImagePtr image = LoadImageFile(dir.Path("pic"), false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 5);
}

TEST(ImageLibJpeg, CmykAndDamagedFilesGiveNothing) {
    TempFolder dir;
    dir.Write("k.jpg", SolidJpeg(4, 4, 4, JCS_CMYK, {1, 2, 3, 4}));
    EXPECT_FALSE(LoadJpeg(dir.Path("k.jpg")));
    const std::vector<std::uint8_t> good = SolidJpeg(16, 16, 3, JCS_RGB, {1, 2, 3});
    for (std::size_t cut : {std::size_t{0}, std::size_t{2}, std::size_t{100}}) {
        dir.Write("cut.jpg", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(LoadJpeg(dir.Path("cut.jpg"))) << cut;
    }
    EXPECT_FALSE(LoadJpeg(dir.Path("missing.jpg")));
}

}  // namespace
}  // namespace ImageLib
