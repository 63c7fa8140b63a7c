#include <gtest/gtest.h>
#include <openjpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/assets/image_lib.h"
#include "framework/assets/testing/image_test_files.h"
#include "platform/testing/temp_dir.h"

namespace ImageLib {
namespace {

using kr_testing::TempDir;

// A lossless w x h picture whose pixel (x, y) has component c equal to
// (x * 40 + y * 20 + c * 60) & 0xFF.
std::vector<std::uint8_t> Gradient(bool jp2, int w, int h, int components) {
    testing::J2kPicture picture;
    picture.x1 = w;
    picture.y1 = h;
    picture.jp2 = jp2;
    picture.colourSpace = components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
    picture.components.resize(static_cast<std::size_t>(components));
    if (components == 4) picture.components[3].alpha = true;
    picture.sample = [](int c, int x, int y) { return x * 40 + y * 20 + c * 60; };
    return testing::EncodeJ2k(picture);
}

std::uint32_t Expected(int x, int y, int components) {
    auto v = [&](int c) { return static_cast<std::uint32_t>((x * 40 + y * 20 + c * 60) & 0xFF); };
    if (components == 1) return 0xFF000000u | v(0) << 16 | v(0) << 8 | v(0);
    const std::uint32_t alpha = components == 4 ? v(3) : 255;
    return alpha << 24 | v(0) << 16 | v(1) << 8 | v(2);
}

TEST(ImageLibJ2k, CodestreamAndJp2DecodeExactly) {
    TempDir dir;
    struct Case {
        const char* name;
        OPJ_CODEC_FORMAT format;
        int components;
        int w, h;
    } cases[] = {{"rgb.j2k", OPJ_CODEC_J2K, 3, 7, 5},
                 {"rgba.jp2", OPJ_CODEC_JP2, 4, 7, 5},
                 {"grey.jp2", OPJ_CODEC_JP2, 1, 7, 5},
                 // A bigger picture, past the first code block.
                 {"big_rgba.jp2", OPJ_CODEC_JP2, 4, 300, 260}};
    for (const Case& c : cases) {
        dir.WriteBytes(c.name, Gradient(c.format == OPJ_CODEC_JP2, c.w, c.h, c.components));
        ImagePtr image = LoadImageFile(dir.File(c.name), false);
        ASSERT_TRUE(image) << c.name;
        ASSERT_EQ(image->GetWidth(), c.w);
        ASSERT_EQ(image->GetHeight(), c.h);
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                if (image->GetBits()[y * c.w + x] != Expected(x, y, c.components) && wrong++ < 5)
                    ADD_FAILURE() << c.name << " " << x << "," << y;
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

// Full-range luma and chroma to RGB, as the reader converts them.
std::uint32_t FromLumaChroma(int y, int cb, int cr) {
    const auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5, 0.0, 255.0)); };
    const double u = cb - 128.0, v = cr - 128.0;
    return 0xFF000000u | byte(y + 1.402 * v) << 16 | byte(y - 0.344136 * u - 0.714136 * v) << 8 | byte(y + 1.772 * u);
}

bool CloseTo(std::uint32_t actual, std::uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((actual >> shift) & 0xFF) - static_cast<int>((expected >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

int LumaChromaSample(int c, int x, int y) {
    if (c == 0) return 40 + 15 * x + 8 * y;  // luma
    return c == 1 ? 100 + 30 * x : 90 + 25 * y + 20 * x;  // blue and red chroma
}

TEST(ImageLibJ2k, LumaChromaBecomesRgb) {
    // Declared by the JP2 colour box.
    testing::J2kPicture declared;
    declared.x1 = 4;
    declared.y1 = 3;
    declared.jp2 = true;
    declared.colourSpace = OPJ_CLRSPC_SYCC;
    declared.components.resize(3);
    declared.sample = LumaChromaSample;
    const auto bytes = testing::EncodeJ2k(declared);
    ImagePtr image = DecodeJ2k(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const std::uint32_t expected =
                FromLumaChroma(LumaChromaSample(0, x, y), LumaChromaSample(1, x, y), LumaChromaSample(2, x, y));
            EXPECT_TRUE(CloseTo(image->GetBits()[y * 4 + x], expected))
                << x << "," << y << " " << std::hex << image->GetBits()[y * 4 + x] << " " << expected;
        }
}

TEST(ImageLibJ2k, SubsampledChromaHonoursTheOrigins) {
    // A bare codestream at (3, 1) on the grid, chroma at half resolution
    // both ways: pixel (x, y) lies at grid (3 + x, 1 + y), and its chroma
    // sample is the one at grid / 2; the chroma components start at sample
    // (2, 1), the first that lies inside the picture.
    testing::J2kPicture picture;
    picture.x0 = 3;
    picture.y0 = 1;
    picture.x1 = 9;
    picture.y1 = 6;
    picture.colourSpace = OPJ_CLRSPC_UNSPECIFIED;
    picture.components = {{1, 1, false}, {2, 2, false}, {2, 2, false}};
    picture.sample = LumaChromaSample;
    const auto bytes = testing::EncodeJ2k(picture);
    ImagePtr image = DecodeJ2k(bytes.data(), bytes.size());
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetWidth(), 6);
    ASSERT_EQ(image->GetHeight(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const int gx = 3 + x, gy = 1 + y;
            const int cx = std::max(gx / 2, 2), cy = std::max(gy / 2, 1);
            const std::uint32_t expected =
                FromLumaChroma(LumaChromaSample(0, gx, gy), LumaChromaSample(1, cx, cy), LumaChromaSample(2, cx, cy));
            EXPECT_TRUE(CloseTo(image->GetBits()[y * 6 + x], expected))
                << x << "," << y << " " << std::hex << image->GetBits()[y * 6 + x] << " " << expected;
        }
}

TEST(ImageLibJ2k, HeadersBeyondTheLimitsAreRefusedBeforeDecoding) {
    testing::J2kPicture picture;
    picture.x1 = 16;
    picture.y1 = 16;
    picture.components.resize(1);
    picture.colourSpace = OPJ_CLRSPC_GRAY;
    picture.sample = [](int, int x, int y) { return x + y; };
    const auto good = testing::EncodeJ2k(picture);
    ASSERT_TRUE(DecodeJ2k(good.data(), good.size()));
    // The size marker's fields, big-endian from byte 8: Xsiz, Ysiz, XOsiz,
    // YOsiz, XTsiz, YTsiz, then Csiz at byte 40.
    // Sets the 32-bit field at byte `at` of the copy.
    const auto patched = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"4096 one-pixel tiles", patched(patched(patched(patched(good, 8, 64), 12, 64), 24, 1), 28, 1)},
        {"a side beyond the limit", patched(good, 8, 40000)},
        {"too many pixels", patched(patched(good, 8, 30000), 12, 30000)},
    };
    for (const Case& c : cases) {
        LoadError why = LoadError::kNone;
        EXPECT_FALSE(DecodeJ2k(c.bytes.data(), c.bytes.size(), &why)) << c.what;
        EXPECT_EQ(why, LoadError::kTooLarge) << c.what;
    }
}

TEST(ImageLibJ2k, DamagedFilesGiveNothing) {
    TempDir dir;
    const std::vector<std::uint8_t> bytes = Gradient(false, 16, 16, 3);
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{20}, bytes.size() / 2}) {
        dir.WriteBytes("cut.j2k", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        ImagePtr image = LoadJ2k(dir.File("cut.j2k"));
        // A cut inside the tile data may still decode what it holds; a cut
        // header never does.
        if (cut <= 20) {
            EXPECT_FALSE(image) << cut;
        }
        if (image) {
            EXPECT_EQ(image->GetWidth(), 16) << cut;
        }
    }
    dir.WriteBytes("png.j2k", {0x89, 'P', 'N', 'G', 0, 0, 0, 0});
    EXPECT_FALSE(LoadJ2k(dir.File("png.j2k")));
    EXPECT_FALSE(LoadJ2k(dir.File("missing.jp2")));
}

}  // namespace
}  // namespace ImageLib
