#include "framework/assets/image_lib.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <vector>

#include "framework/assets/testing/image_test_files.h"

namespace ImageLib {
namespace {

using testing::EncodePng;
using testing::TempFolder;

// A w x h RGBA PNG whose every pixel is (r, g, b, a).
std::vector<std::uint8_t> SolidPng(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < w * h; ++i) samples.insert(samples.end(), {r, g, b, a});
    return EncodePng(w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, samples);
}

TEST(ImageLibDispatch, ExtensionPicksLoaderAndOpensLowerCaseName) {
    TempFolder dir;
    dir.Write("pic.png", SolidPng(1, 1, 1, 2, 3));
    ImagePtr image = LoadImageFile(dir.Path("pic.PNG"), false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xFF010203u);
    EXPECT_FALSE(LoadImageFile(dir.Path("pic.tif"), false));
    EXPECT_FALSE(LoadImageFile(dir.Path("pic.gif"), false));
}

TEST(ImageLibDispatch, NoExtensionTriesLoadersInOrderAndNeverTga) {
    TempFolder dir;
    dir.Write("pic.tga", SolidPng(1, 1, 9, 9, 9));  // never loads, whatever it holds
    EXPECT_FALSE(LoadImageFile(dir.Path("pic"), false));
    dir.Write("pic.png", SolidPng(2, 1, 0, 0, 0));
    // A BMP later in the order loses to the PNG.
    dir.Write("pic.bmp", SolidPng(3, 1, 0, 0, 0));
    ImagePtr image = LoadImageFile(dir.Path("pic"), false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 2);
}

TEST(ImageLibDispatch, DotInFolderIsNoExtension) {
    TempFolder dir;
    dir.Write("dir.old/pic.png", SolidPng(1, 1, 5, 6, 7));
    ImagePtr image = LoadImageFile(dir.Path("dir.old/pic"), false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xFF050607u);
}

TEST(ImageLibAlpha, AlphaSearchTriesFileNameThenWholePath) {
    TempFolder dir;
    dir.Write("fonts/big.png", SolidPng(1, 1, 10, 20, 30));
    const std::string colour = dir.Path("fonts/big.png");
    dir.Write("fonts/_big.png", SolidPng(1, 1, 0, 0, 0x40));
    ImagePtr image = LoadImageFile(colour, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0x400A141Eu);
}

TEST(ImageLibAlpha, WholePathAlphaUsedWhenFileNameAlphaMissing) {
    TempFolder dir;
    const std::string root = dir.Path("");
    dir.Write("fonts/big.png", SolidPng(1, 1, 10, 20, 30));
    dir.Write("_fonts/big.png", SolidPng(1, 1, 0, 0, 0x22));
    // Relative names make "_" + whole path land in the folder.
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(root);
    ImagePtr image = LoadImageFile("fonts/big.png", true);
    std::filesystem::current_path(cwd);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0x220A141Eu);
}

TEST(ImageLibAlpha, AlphaOnlyGivesWhiteWithBlueAsAlpha) {
    TempFolder dir;
    dir.Write("_pic.png", SolidPng(2, 2, 0xAA, 0xBB, 0x33));
    ImagePtr image = LoadImageFile(dir.Path("pic.png"), true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[3], 0x33FFFFFFu);
}

TEST(ImageLibAlpha, MergeRules) {
    auto make = [](int w, int h, std::uint32_t value) {
        ImagePtr image = CreateImage(w, h);
        for (int i = 0; i < w * h; ++i) image->GetBits()[i] = value;
        return image;
    };
    EXPECT_FALSE(MergeAlpha(nullptr, nullptr));
    EXPECT_EQ(MergeAlpha(make(1, 1, 0x11223344), nullptr)->GetBits()[0], 0x11223344u);
    EXPECT_EQ(MergeAlpha(make(2, 1, 0xFF223344), make(2, 1, 0x00000080))->GetBits()[1], 0x80223344u);
    // Another size leaves the colour image's own alpha.
    EXPECT_EQ(MergeAlpha(make(2, 1, 0x7F223344), make(1, 2, 0x00000080))->GetBits()[0], 0x7F223344u);
    AlphaOnlyColor = 0x123456;
    ImagePtr alphaOnly = MergeAlpha(nullptr, make(1, 1, 0xFFFFFF40));
    AlphaOnlyColor = 0xFFFFFF;
    EXPECT_EQ(alphaOnly->GetBits()[0], 0x40123456u);
}

TEST(ImageLibAlpha, NamedAlphaMustLoad) {
    TempFolder dir;
    dir.Write("c.png", SolidPng(1, 1, 1, 1, 1));
    dir.Write("a.png", SolidPng(1, 1, 0, 0, 0x10));
    EXPECT_FALSE(LoadImageAndAlpha(dir.Path("c.png"), dir.Path("missing.png")));
    EXPECT_FALSE(LoadImageAndAlpha(dir.Path("missing.png"), dir.Path("a.png")));
    EXPECT_EQ(LoadImageAndAlpha(dir.Path("c.png"), "")->GetBits()[0], 0xFF010101u);
    EXPECT_EQ(LoadImageAndAlpha(dir.Path("c.png"), dir.Path("a.png"))->GetBits()[0], 0x10010101u);
    EXPECT_EQ(LoadImageAndAlpha("", dir.Path("a.png"))->GetBits()[0], 0x10FFFFFFu);
}

TEST(ImageLibPng, GreyIsOpaqueGreyAndPaletteKeepsTransparency) {
    TempFolder dir;
    dir.Write("grey.png", EncodePng(2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x80}));
    ImagePtr grey = LoadPng(dir.Path("grey.png"));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->GetBits()[1], 0xFF808080u);
    dir.Write("pal.png", EncodePng(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, false, {1, 2, 3, 4, 5, 6}, {0x00}));
    ImagePtr pal = LoadPng(dir.Path("pal.png"));
    ASSERT_TRUE(pal);
    EXPECT_EQ(pal->GetBits()[0], 0x00010203u);
    EXPECT_EQ(pal->GetBits()[1], 0xFF040506u);
}

TEST(ImageLibPng, SixteenBitAndInterlacedFilesDecode) {
    TempFolder dir;
    std::vector<std::uint8_t> wide;
    for (int i = 0; i < 9 * 9; ++i) wide.insert(wide.end(), {0x12, 0x00, 0x34, 0x00, 0x56, 0x00, 0xFF, 0xFF});
    dir.Write("wide.png", EncodePng(9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 16, wide, true));
    ImagePtr image = LoadPng(dir.Path("wide.png"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[80], 0xFF123456u);
}

TEST(ImageLibPng, DamagedFilesGiveNothing) {
    TempFolder dir;
    std::vector<std::uint8_t> bytes = SolidPng(64, 64, 1, 2, 3);
    for (std::size_t cut : {std::size_t{0}, std::size_t{8}, std::size_t{30}, bytes.size() / 2, bytes.size() - 20}) {
        dir.Write("cut.png", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_FALSE(LoadPng(dir.Path("cut.png"))) << cut;
    }
    // A header claiming a huge size is refused before any allocation.
    std::vector<std::uint8_t> huge = SolidPng(1, 1, 0, 0, 0);
    huge[16] = 0x7F;  // width's top byte, with the header's checksum made good
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, huge.data() + 12, 17));
    for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    dir.Write("huge.png", huge);
    EXPECT_FALSE(LoadPng(dir.Path("huge.png")));
}

TEST(ImageLibPng, SaveThenLoadKeepsEveryPixel) {
    TempFolder dir;
    ImagePtr image = CreateImage(3, 2);
    const std::uint32_t pixels[] = {0x00000000, 0xFFFFFFFF, 0x80FF0000, 0x4000FF00, 0xC00000FF, 0x12345678};
    std::copy(std::begin(pixels), std::end(pixels), image->GetBits());
    ASSERT_TRUE(SavePngFile(dir.Path("out.png"), *image));
    ImagePtr back = LoadPng(dir.Path("out.png"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetWidth(), 3);
    ASSERT_EQ(back->GetHeight(), 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back->GetBits()[i], pixels[i]) << i;
    EXPECT_FALSE(SavePngFile(dir.Path("no/such/folder/out.png"), *image));
}

}  // namespace
}  // namespace ImageLib
