#include <gtest/gtest.h>
#include <openjpeg.h>

#include <cstring>
#include <vector>

#include "framework/assets/image_lib.h"
#include "framework/assets/testing/image_test_files.h"

namespace ImageLib {
namespace {

using testing::TempFolder;

// Writes a lossless w x h picture whose pixel (x, y) has component c equal
// to (x * 40 + y * 20 + c * 60) & 0xFF.
void EncodeJ2k(const std::string& path, OPJ_CODEC_FORMAT format, int w, int h, int components) {
    std::vector<opj_image_cmptparm_t> parts(static_cast<std::size_t>(components));
    for (auto& p : parts) {
        std::memset(&p, 0, sizeof p);
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(w);
        p.h = static_cast<OPJ_UINT32>(h);
        p.prec = 8;
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(components), parts.data(),
                                          components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    ASSERT_NE(image, nullptr);
    image->x1 = static_cast<OPJ_UINT32>(w);
    image->y1 = static_cast<OPJ_UINT32>(h);
    if (components == 4) image->comps[3].alpha = 1;
    for (int c = 0; c < components; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) image->comps[c].data[y * w + x] = (x * 40 + y * 20 + c * 60) & 0xFF;
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    parameters.numresolution = 2;
    opj_codec_t* codec = opj_create_compress(format);
    ASSERT_TRUE(opj_setup_encoder(codec, &parameters, image));
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(opj_start_compress(codec, image, stream));
    ASSERT_TRUE(opj_encode(codec, stream));
    ASSERT_TRUE(opj_end_compress(codec, stream));
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
}

std::uint32_t Expected(int x, int y, int components) {
    auto v = [&](int c) { return static_cast<std::uint32_t>((x * 40 + y * 20 + c * 60) & 0xFF); };
    if (components == 1) return 0xFF000000u | v(0) << 16 | v(0) << 8 | v(0);
    const std::uint32_t alpha = components == 4 ? v(3) : 255;
    return alpha << 24 | v(0) << 16 | v(1) << 8 | v(2);
}

TEST(ImageLibJ2k, CodestreamAndJp2DecodeExactly) {
    TempFolder dir;
    struct Case {
        const char* name;
        OPJ_CODEC_FORMAT format;
        int components;
    } cases[] = {{"rgb.j2k", OPJ_CODEC_J2K, 3}, {"rgba.jp2", OPJ_CODEC_JP2, 4}, {"grey.jp2", OPJ_CODEC_JP2, 1}};
    for (const Case& c : cases) {
        EncodeJ2k(dir.Path(c.name), c.format, 7, 5, c.components);
        ImagePtr image = LoadImageFile(dir.Path(c.name), false);
        ASSERT_TRUE(image) << c.name;
        ASSERT_EQ(image->GetWidth(), 7);
        ASSERT_EQ(image->GetHeight(), 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(image->GetBits()[y * 7 + x], Expected(x, y, c.components)) << c.name << " " << x << "," << y;
    }
}

TEST(ImageLibJ2k, DamagedFilesGiveNothing) {
    TempFolder dir;
    EncodeJ2k(dir.Path("a.j2k"), OPJ_CODEC_J2K, 16, 16, 3);
    std::vector<std::uint8_t> bytes;
    {
        std::FILE* f = std::fopen(dir.Path("a.j2k").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{20}, bytes.size() / 2}) {
        dir.Write("cut.j2k", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        ImagePtr image = LoadJ2k(dir.Path("cut.j2k"));
        // A cut inside the tile data may still decode what it holds; a cut
        // header never does.
        if (cut <= 20) {
            EXPECT_FALSE(image) << cut;
        }
        if (image) {
            EXPECT_EQ(image->GetWidth(), 16) << cut;
        }
    }
    dir.Write("png.j2k", {0x89, 'P', 'N', 'G', 0, 0, 0, 0});
    EXPECT_FALSE(LoadJ2k(dir.Path("png.j2k")));
    EXPECT_FALSE(LoadJ2k(dir.Path("missing.jp2")));
}

}  // namespace
}  // namespace ImageLib
