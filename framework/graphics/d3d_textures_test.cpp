/*
 * Checks how images are cut into tiles, which texel format they get, and what upload, refresh and
 * read-back do to the pixels. The layout tests need no device: they set the shared static limits
 * and call the layout functions directly. The others run on a test display, prepare an image and
 * then lock its textures or read them back. Hooks on surface creation count textures or make them
 * fail. The last test covers how a failed device call is recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/testing/d3d_display.h"
#include "platform/registry.h"
#include "platform/testing/temp_registry.h"

namespace Pyxa {
namespace {

using testing::D3DDisplay;

// Device limits for one test, restored afterwards.
class ScopedLimits {
public:
    // The limits are static and shared by all tests, so they are reset in the destructor even when
    // an ASSERT leaves the test early.
    ScopedLimits(int minSide, int maxSide, int aspect) {
        D3DInterface::minTextureWidth = D3DInterface::minTextureHeight = minSide;
        D3DInterface::maxTextureWidth = D3DInterface::maxTextureHeight = maxSide;
        D3DInterface::maxTextureAspect = aspect;
    }
    ~ScopedLimits() { D3DInterface::ResetLimits(); }
};

TEST(D3DTiles, GoodTileSizes) {
    // Each pair is a length and its tile side. 200 rounds up to 256 because only 56 texels are
    // wasted; 129 would waste 127 and so gets 128. 400 leaves 144 over 256 but only 16 over 128.
    const int cases[][2] = {{0, 1},     {1, 1},     {100, 128}, {129, 128}, {200, 256}, {300, 256},
                            {400, 128}, {600, 64},  {640, 512}, {800, 256}, {1000, 1024}};
    for (const auto& c : cases) EXPECT_EQ(D3DInterface::GoodTileSize(c[0]), c[1]) << c[0];
}

TEST(D3DTiles, LayoutsFollowTheDeviceLimits) {
    struct Case {
        int aspect;
        int tileW, tileH, columns, rows;
        int rightW, rightH, bottomW, bottomH, cornerW, cornerH;
    };
    // Only the aspect limit varies. At 4, the 256-wide last row can't stay 32 high and grows to
    // 64, and the corner takes over that height. At 2, inner tiles double to 128 high, which
    // halves the rows to 5, and the 32-wide last column widens to 64.
    const Case cases[] = {
        {8, 256, 64, 4, 10, 32, 64, 256, 32, 32, 32},
        {4, 256, 64, 4, 10, 32, 64, 256, 64, 32, 64},
        {2, 256, 128, 4, 5, 64, 128, 256, 128, 64, 128},
    };
    for (const Case& c : cases) {
        ScopedLimits limits(1, 1024, c.aspect);
        TextureData data;
        D3DInterface::LayOutTiles(&data, 800, 600, 0);
        EXPECT_EQ(data.tileWidth, c.tileW) << c.aspect;
        EXPECT_EQ(data.tileHeight, c.tileH) << c.aspect;
        ASSERT_EQ(data.columns, c.columns);
        ASSERT_EQ(data.rows, c.rows);
        const auto tile = [&](int column, int row) { return data.tiles[static_cast<size_t>(row * data.columns + column)]; };
        EXPECT_EQ(tile(c.columns - 1, 0).width, c.rightW) << c.aspect;
        EXPECT_EQ(tile(c.columns - 1, 0).height, c.rightH) << c.aspect;
        EXPECT_EQ(tile(0, c.rows - 1).width, c.bottomW) << c.aspect;
        EXPECT_EQ(tile(0, c.rows - 1).height, c.bottomH) << c.aspect;
        EXPECT_EQ(tile(c.columns - 1, c.rows - 1).width, c.cornerW) << c.aspect;
        EXPECT_EQ(tile(c.columns - 1, c.rows - 1).height, c.cornerH) << c.aspect;
        EXPECT_FLOAT_EQ(data.maxU, 800.0f / static_cast<float>(c.tileW));
    }
}

TEST(D3DTiles, HintsAndMissingLimits) {
    {
        // A device that reports no limits: 64 x 64 tiles for every image.
        D3DInterface::ResetLimits();
        TextureData data;
        D3DInterface::LayOutTiles(&data, 100, 300, 0);
        EXPECT_EQ(data.tileWidth, 64);
        EXPECT_EQ(data.tileHeight, 64);
        EXPECT_EQ(data.columns * data.rows, 2 * 5);
    }
    // An aspect limit this large never forces a side to grow, so the results below show the
    // rounding alone.
    ScopedLimits limits(1, 1024, 65536);
    int w = 100, h = 300;
    // The hint rounds 300 up to 512, where GoodTileSize would have split it at 256.
    D3DInterface::GetBestTextureDimensions(&w, &h, false, kHintPowerOfTwoTiles);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 512);
    w = 100, h = 300;
    D3DInterface::GetBestTextureDimensions(&w, &h, false, kHintTiles64);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    // 5000 is cut to the maximum of 1024, and 3 rounds up to 4 as an edge piece.
    w = 5000, h = 3;
    D3DInterface::GetBestTextureDimensions(&w, &h, true, 0);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 4);
}

class D3DTexturesTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running without a device.
    void SetUp() override { ASSERT_TRUE(d_.Ready()) << d_.Display().GetErrorText(); }

    // Reads the first count texels in row order, with the texture's own width as the row length,
    // so tests index by y * width + x. Each is returned raw, in the texture's format.
    std::vector<uint32_t> Texels(IDirectDrawSurface7* texture, int count) {
        DDSURFACEDESC2 lock;
        EXPECT_EQ(texture->Lock(nullptr, &lock, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
        std::vector<uint32_t> out;
        const int bytes = static_cast<int>(lock.pixelFormat.bitCount / 8);
        for (int i = 0; i < count; ++i) {
            // Zeroed first because a 16-bit or 8-bit texel fills only the low bytes.
            uint32_t v = 0;
            const int x = i % static_cast<int>(lock.width), y = i / static_cast<int>(lock.width);
            std::memcpy(&v, static_cast<uint8_t*>(lock.surface) + y * lock.pitch + x * bytes, static_cast<size_t>(bytes));
            out.push_back(v);
        }
        texture->Unlock(nullptr);
        return out;
    }

    // Declared before the display, so it is set up first and torn down last.
    platform::testing::TempRegistry registry_;
    D3DDisplay d_{320, 240, true};
};

TEST_F(D3DTexturesTest, FormatChoice) {
    struct Case {
        const char* name;
        uint32_t pixel;  // every pixel
        int hints;
        int formats;
        int expected;
    };
    const Case cases[] = {
        {"opaque", 0xFF102030, 0, 0xF, kFormatR5G6B5},
        {"opaque, never 565", 0xFF102030, kHintNever565, 0xF, kFormatA8R8G8B8},
        {"translucent", 0x80102030, 0, 0xF, kFormatA8R8G8B8},
        {"prefers 4444", 0x80102030, kHintPrefer4444, 0xF, kFormatA4R4G4B4},
        {"no 8888", 0x80102030, 0, kFormatA4R4G4B4 | kFormatR5G6B5, kFormatA4R4G4B4},
    };
    for (const Case& c : cases) {
        // The mask stands for what the device supports, so one test device can play several. It
        // has to be set before PrepareImage, which chooses the format.
        D3DInterface::textureFormats = c.formats;
        auto image = d_.Filled(8, 8, c.pixel);
        image->textureFormatHint = c.hints;
        ASSERT_TRUE(d_.D3D().PrepareImage(image.get())) << c.name;
        EXPECT_EQ(image->textureData->pixelFormat, c.expected) << c.name;
    }
}

TEST_F(D3DTexturesTest, UploadRepeatsTheLastColumnAndRow) {
    std::vector<uint32_t> pixels(100 * 100);
    // Each pixel carries its own index, so a texel copied from the wrong place shows up. The alpha
    // of 0x80 makes the image translucent and keeps it out of R5G6B5, which would lose the low
    // bits.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x80000000u | static_cast<uint32_t>(i);
    auto image = d_.Image(100, 100, pixels);
    ASSERT_TRUE(d_.D3D().PrepareImage(image.get()));
    TextureData* data = image->textureData;
    // 100 rounds up to 128 with 28 texels wasted, so a single tile holds the image on both axes.
    ASSERT_EQ(data->tiles.size(), 1u);
    ASSERT_EQ(data->tiles[0].width, 128);
    // 102 rows take in the 100 of the image, the repeated one and the first one left alone.
    const std::vector<uint32_t> texels = Texels(data->tiles[0].texture, 128 * 102);
    const auto at = [&](int x, int y) { return texels[static_cast<size_t>(y * 128 + x)]; };
    EXPECT_EQ(at(99, 5), pixels[5 * 100 + 99]);
    EXPECT_EQ(at(100, 5), at(99, 5));
    EXPECT_EQ(at(101, 5), 0u);  // the rest is left as it was
    EXPECT_EQ(at(42, 100), at(42, 99));
    // The corner texel proves that the row copy includes the repeated column.
    EXPECT_EQ(at(100, 100), at(99, 99));
    EXPECT_EQ(at(0, 101), 0u);
    EXPECT_EQ(data->textureMemory, 128 * 128 * 4);
}

TEST_F(D3DTexturesTest, ReadBackPerFormat) {
    struct Case {
        int formats;
        uint32_t pixel, expected;
    };
    // Each mask leaves one format to choose. In R5G6B5, white packs to 31, 63 and 31, which shift
    // back to F8, FC and F8; A8R8G8B8 returns every bit.
    const Case cases[] = {
        {kFormatA4R4G4B4, 0x88FF4400, 0xFFF04000},  // texel 0x8F40; alpha not restored
        {kFormatR5G6B5, 0xFFFFFFFF, 0xFFF8FCF8},
        {kFormatA8R8G8B8, 0x12345678, 0x12345678},
    };
    for (const Case& c : cases) {
        D3DInterface::textureFormats = c.formats;
        auto image = d_.Filled(3, 2, c.pixel);
        ASSERT_TRUE(d_.D3D().PrepareImage(image.get()));
        // Wiping the pixels makes sure that what is compared below came from the texture.
        std::fill_n(image->bits.get(), 6, 0u);
        ASSERT_TRUE(d_.D3D().ReadBitsFromTextures(image.get()));
        EXPECT_EQ(image->bits[5], c.expected) << std::hex << c.pixel;
        // A changed image is not read back from stale textures.
        image->MarkBitsChanged();
        EXPECT_FALSE(d_.D3D().ReadBitsFromTextures(image.get()));
    }
}

TEST_F(D3DTexturesTest, TexturesAreMadeOnceAndRefreshedWhenThePixelsChange) {
    int made = 0;
    // Only surfaces with the texture cap are counted, so other surfaces the display creates don't
    // disturb the number.
    d_.Config()->createSurfaceHook = [&](const DDSURFACEDESC2& desc) {
        if ((desc.caps.caps & DDSCAPS_TEXTURE) != 0) ++made;
        return DD_OK;
    };
    auto image = d_.Filled(300, 20, 0xFF0000FF);
    ASSERT_TRUE(d_.D3D().PrepareImage(image.get()));
    EXPECT_EQ(made, 2);  // 256 and 64 wide
    ASSERT_TRUE(d_.D3D().PrepareImage(image.get()));
    EXPECT_EQ(made, 2);
    std::vector<uint32_t> green(300 * 20, 0xFF00FF00);
    // The size is unchanged, so only the change count tells PrepareImage that the textures are
    // stale.
    image->SetBits(green.data(), 300, 20, true);
    ASSERT_TRUE(d_.D3D().PrepareImage(image.get()));
    EXPECT_EQ(made, 2);  // uploaded again into the same tiles
    // Full green in R5G6B5 is 63 << 5. Looking at the second tile shows that the refresh went
    // beyond the first.
    EXPECT_EQ(Texels(image->textureData->tiles[1].texture, 1)[0], 0x07E0u);
    // At 200 wide a single tile of 256 is enough, hence one more texture and not two.
    image->SetBits(green.data(), 200, 20, true);
    ASSERT_TRUE(d_.D3D().PrepareImage(image.get()));
    EXPECT_EQ(made, 3);  // a new size makes new tiles
}

TEST_F(D3DTexturesTest, AFailedTextureKeepsTheImagesPixels) {
    // Only textures fail, so the display can still create its other surfaces.
    d_.Config()->createSurfaceHook = [](const DDSURFACEDESC2& desc) {
        return (desc.caps.caps & DDSCAPS_TEXTURE) != 0 ? DDERR_OUTOFVIDEOMEMORY : DD_OK;
    };
    auto image = d_.Filled(16, 16, 0x80FF0000);
    image->DropBits();  // asks for the pixels to live in the texture only
    EXPECT_FALSE(d_.D3D().PrepareImage(image.get()));
    EXPECT_EQ(image->textureData->pixelFormat, 0);
    // PrepareImage drops the pixels only if the texture data has a format, so they must survive
    // the failure.
    ASSERT_TRUE(image->bits);
    EXPECT_EQ(image->GetBits()[17], 0x80FF0000u);
    // With textures to hold them, the pixels are dropped as asked.
    d_.Config()->createSurfaceHook = nullptr;
    auto second = d_.Filled(16, 16, 0x80FF0000);
    second->DropBits();
    ASSERT_TRUE(d_.D3D().PrepareImage(second.get()));
    EXPECT_FALSE(second->bits);
    EXPECT_EQ(second->GetBits()[17], 0x80FF0000u);  // read back from the texture
}

TEST_F(D3DTexturesTest, APaletteRefreshReachesEveryTileAndCountsOnce) {
    std::vector<uint32_t> pixels(300 * 4);
    // Two colours are enough for a palette, and one is translucent so that alpha has to pass
    // through it as well.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = i % 2 ? 0xFF0000FFu : 0x80FF0000u;
    auto image = d_.Image(300, 4, pixels);
    ASSERT_TRUE(image->Palettize());
    ASSERT_TRUE(d_.D3D().PrepareImage(image.get()));
    TextureData* data = image->textureData;
    ASSERT_EQ(data->pixelFormat, kFormatPalette8);
    // Two tiles of 256 x 4 and 64 x 4 with one byte per texel. The 1024 added below is the
    // palette's 256 entries of 4 bytes, shared by both tiles.
    const int tileBytes = 256 * 4 + 64 * 4;
    EXPECT_EQ(data->textureMemory, tileBytes + 1024);

    // New colours, same size: the tiles stay, the palette is new everywhere.
    for (uint32_t& p : pixels) p = p == 0xFF0000FFu ? 0xFF00FF00u : p;
    image->SetBits(pixels.data(), 300, 4, true);
    // The image is palettised again after SetBits so that the second upload also takes the palette
    // path.
    ASSERT_TRUE(image->Palettize());
    ASSERT_TRUE(d_.D3D().PrepareImage(image.get()));
    EXPECT_EQ(data->textureMemory, tileBytes + 1024);
    for (const TextureTile& tile : data->tiles) {
        IDirectDrawPalette* palette = nullptr;
        ASSERT_EQ(tile.texture->GetPalette(&palette), DD_OK);
        EXPECT_EQ(palette, data->palette);
        // GetPalette adds a reference, which has to be given back.
        palette->Release();
    }
    // GetBits is called when the image holds no pixels at the moment, since ReadBitsFromTextures
    // needs an allocated buffer. The zeros show that the result really came from the textures.
    std::fill_n(image->bits ? image->bits.get() : image->GetBits(), 300 * 4, 0u);
    ASSERT_TRUE(d_.D3D().ReadBitsFromTextures(image.get()));
    // Pixel 299 is odd and was recoloured, 298 is even and kept its colour. Both lie in the second
    // tile, so its new palette is tested too.
    EXPECT_EQ(image->bits[299], 0xFF00FF00u);
    EXPECT_EQ(image->bits[298], 0x80FF0000u);
}

TEST_F(D3DTexturesTest, Check3DRecordsFailuresOnly) {
    d_.Host().registryKey = "Krandell\\D3DTest";
    EXPECT_FALSE(d_.D3D().Check3D("Context", D3D_OK));
    EXPECT_TRUE(d_.D3D().LastError().empty());
    platform::HKEY key = nullptr;
    // A non-zero result means the key can't be opened, so the successful call above wrote nothing
    // to the registry.
    EXPECT_NE(platform::RegOpenKey(platform::HKEY_CURRENT_USER, "SOFTWARE\\Krandell\\D3DTest\\Test3D",
                                   platform::KEY_READ, &key),
              0u);

    // True means failure here. The place and the error name are joined into one text, which goes
    // both to LastError and to the RuntimeError value.
    EXPECT_TRUE(d_.D3D().Check3D("DrawPrimitive (Rect)", DDERR_SURFACELOST));
    EXPECT_EQ(d_.D3D().LastError(), "DrawPrimitive (Rect): DDERR_SURFACELOST");
    ASSERT_EQ(platform::RegOpenKey(platform::HKEY_CURRENT_USER, "SOFTWARE\\Krandell\\D3DTest\\Test3D",
                                   platform::KEY_READ, &key),
              0u);
    char text[128] = {};
    uint32_t type = 0, size = sizeof text;
    ASSERT_EQ(platform::RegQueryValue(key, "RuntimeError", &type, text, &size), 0u);
    EXPECT_STREQ(text, "DrawPrimitive (Rect): DDERR_SURFACELOST");
    platform::RegCloseKey(key);
}

}  // namespace
}  // namespace Pyxa
