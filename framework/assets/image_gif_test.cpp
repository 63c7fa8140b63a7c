#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "framework/assets/image_lib.h"
#include "framework/assets/testing/image_test_files.h"
#include "platform/testing/temp_dir.h"

namespace ImageLib {
namespace {

using kr_testing::TempDir;
using testing::Bytes;
using testing::Cat;
using testing::GifDescriptor;
using testing::GifGraphicControl;
using testing::GifLzwCompress;
using testing::GifPackCodes;
using testing::GifStart;

// LZW data for the indices with minimum code size s: every code a literal,
// with a clear code before each pair so the code size never grows.
Bytes LzwLiterals(int s, const Bytes& indices, bool withEnd = true) {
    const int clear = 1 << s;
    const int size = s + 1;
    std::vector<std::pair<int, int>> codes;  // (code, size)
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0) codes.push_back({clear, size});
        codes.push_back({indices[i], size});
    }
    if (withEnd) codes.push_back({clear + 1, size});
    return GifPackCodes(s, codes);
}

std::uint32_t Entry(int i) { return 0xFF000000u | (i << 16) | (2 * i << 8) | (3 * i); }

ImagePtr LoadBytes(const TempDir& dir, const Bytes& bytes) { return LoadGif(dir.WriteBytes("t.gif", bytes)); }

TEST(ImageLibGif, SignatureAndImagelessFilesGiveNothing) {
    TempDir dir;
    Bytes bad = Cat({GifStart(), GifDescriptor(1, 1, false), LzwLiterals(4, {1}), {';'}});
    bad[4] = '0';
    EXPECT_FALSE(LoadBytes(dir, bad));
    EXPECT_FALSE(LoadBytes(dir, Cat({GifStart(), GifGraphicControl(true, 1), {0x21, 0xFE, 2, 'h', 'i', 0, ';'}})));
    EXPECT_FALSE(LoadBytes(dir, Bytes{'G', 'I', 'F', '8', '7'}));
}

TEST(ImageLibGif, DecodesPixelsWithTransparentIndex) {
    TempDir dir;
    // The later control block without the flag leaves index 2 in force.
    ImagePtr image = LoadBytes(dir, Cat({GifStart(), GifGraphicControl(true, 2), GifGraphicControl(false, 3),
                                         GifDescriptor(2, 2, false), LzwLiterals(4, {1, 2, 3, 15}), {';'}}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], Entry(1));
    EXPECT_EQ(image->GetBits()[1], 0u);
    EXPECT_EQ(image->GetBits()[2], Entry(3));
    EXPECT_EQ(image->GetBits()[3], Entry(15));
}

TEST(ImageLibGif, CompressedDataWithGrowingCodesAndFullTables) {
    TempDir dir;
    const int w = 240, h = 200;
    Bytes indices;
    std::uint32_t state = 12345;
    for (int i = 0; i < w * h; ++i) {
        state = state * 214013u + 2531011u;
        // Runs of one colour exercise codes defined by the code just before.
        indices.push_back(i % 997 < 300 ? 5 : static_cast<std::uint8_t>((state >> 16) & 15));
    }
    Bytes local = {',', 0, 0, 0, 0, w, 0, h, 0, 0x83};  // local table of 16: entry i is (15 - i, i, 0)
    for (int i = 0; i < 16; ++i) local.insert(local.end(), {static_cast<std::uint8_t>(15 - i), static_cast<std::uint8_t>(i), 0});
    // Encoders clear the table when it fills, or go on coding with the full
    // table; both decode whole.
    for (bool clearWhenFull : {true, false}) {
        ImagePtr image = LoadBytes(dir, Cat({GifStart(), local, GifLzwCompress(4, indices, clearWhenFull), {';'}}));
        ASSERT_TRUE(image);
        int wrong = 0;
        for (int i = 0; i < w * h; ++i) {
            const std::uint32_t expected = 0xFF000000u | static_cast<std::uint32_t>(15 - indices[i]) << 16 | indices[i] << 8;
            wrong += image->GetBits()[i] != expected;
        }
        EXPECT_EQ(wrong, 0) << clearWhenFull;
    }
}

TEST(ImageLibGif, InterlacedRowsFillInPassOrder) {
    TempDir dir;
    ImagePtr image = LoadBytes(dir, Cat({GifStart(), GifDescriptor(1, 10, true),
                                         LzwLiterals(4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}), {';'}}));
    ASSERT_TRUE(image);
    const int order[] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    for (int k = 0; k < 10; ++k) EXPECT_EQ(image->GetBits()[order[k]], Entry(k)) << k;
    // Short interlaced images stay inside their rows.
    for (int h = 1; h <= 5; ++h) {
        Bytes indices(static_cast<std::size_t>(h), 7);
        ImagePtr small = LoadBytes(dir, Cat({GifStart(), GifDescriptor(1, h, true), LzwLiterals(4, indices), {';'}}));
        ASSERT_TRUE(small) << h;
        for (int y = 0; y < h; ++y) EXPECT_EQ(small->GetBits()[y], Entry(7)) << h << " " << y;
    }
}

TEST(ImageLibGif, TruncatedDataStillGivesFullSizeImage) {
    TempDir dir;
    // Four pixels of nine, no end code, and the file ends inside the data.
    Bytes data = LzwLiterals(4, {1, 2, 3, 4}, false);
    data.pop_back();
    ImagePtr image = LoadBytes(dir, Cat({GifStart(), GifDescriptor(3, 3, false), data}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 3);
    EXPECT_EQ(image->GetBits()[0], Entry(1));
    EXPECT_EQ(image->GetBits()[3], Entry(4));
    EXPECT_EQ(image->GetBits()[4], 0u);
    EXPECT_EQ(image->GetBits()[8], 0u);
}

TEST(ImageLibGif, OutOfRangeInputIsContained) {
    TempDir dir;
    // No colour table at all: every pixel is transparent black.
    Bytes noTable = {'G', 'I', 'F', '8', '7', 'a', 0, 0, 0, 0, 0, 0, 0};
    ImagePtr image = LoadBytes(dir, Cat({noTable, GifDescriptor(2, 1, false), LzwLiterals(4, {1, 9}), {';'}}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0u);
    // A minimum code size whose clear code lies beyond the tables.
    EXPECT_FALSE(LoadBytes(dir, Cat({GifStart(), GifDescriptor(1, 1, false), {12, 1, 0xFF, 0}, {';'}})));
    // A zero-sized image.
    EXPECT_FALSE(LoadBytes(dir, Cat({GifStart(), GifDescriptor(0, 1, false), LzwLiterals(4, {1}), {';'}})));
    // Random-looking LZW data never leaves the image.
    Bytes noise = {8, 255};
    for (int i = 0; i < 255; ++i) noise.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    noise.push_back(0);
    EXPECT_TRUE(LoadBytes(dir, Cat({GifStart(), GifDescriptor(40, 40, false), noise, {';'}})));
}

}  // namespace
}  // namespace ImageLib
