#include <gtest/gtest.h>
#include <openjpeg.h>

#include <cstring>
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
    } cases[] = {{"rgb.j2k", OPJ_CODEC_J2K, 3}, {"rgba.jp2", OPJ_CODEC_JP2, 4}, {"grey.jp2", OPJ_CODEC_JP2, 1}};
    for (const Case& c : cases) {
        dir.WriteBytes(c.name, Gradient(c.format == OPJ_CODEC_JP2, 7, 5, c.components));
        ImagePtr image = LoadImageFile(dir.File(c.name), false);
        ASSERT_TRUE(image) << c.name;
        ASSERT_EQ(image->GetWidth(), 7);
        ASSERT_EQ(image->GetHeight(), 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(image->GetBits()[y * 7 + x], Expected(x, y, c.components)) << c.name << " " << x << "," << y;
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
