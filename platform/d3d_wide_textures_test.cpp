// R5G6B5 textures are drawn from A8R8G8B8 copies: the pixels are those of
// their texels widened, and a texture written between frames, by a lock or
// a blit, is drawn with its new texels.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw_config.h"
#include "platform/testing/software_3d.h"

namespace {

using platform::ddraw::ScopedDDrawConfig;
using platform::testing::Software3D;

constexpr int kTargetSide = 64;

// A quad over most of the target, turned and scaled, its texture stretched.
void DrawTurned(IDirect3DDevice7* device, IDirectDrawSurface7* texture, bool linear) {
    // Both filters are set because the choice between them depends on scale; here about 11 texels
    // stretch over 50 pixels, so the texture is magnified.
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT);
    D3DScreenVertex v[4];
    const float xs[4] = {-25, -25, 25, 25}, ys[4] = {-20, 20, -20, 20};
    // Turning by 0.4 radians makes both u and v change along a pixel row, so a row of the target
    // crosses several texture rows. The corners stay within 31 pixels of the centre (32, 32),
    // inside the target.
    const float c = std::cos(0.4f), s = std::sin(0.4f);
    // Strip order is top left, bottom left, top right, bottom right before turning: the first two
    // vertices take the left u, the even ones the top v.
    for (int i = 0; i < 4; ++i) {
        v[i].x = 32 + xs[i] * c - ys[i] * s, v[i].y = 32 + xs[i] * s + ys[i] * c;
        v[i].u = i < 2 ? 0.1f : 0.8f, v[i].v = i % 2 == 0 ? 0.05f : 0.9f;
        // Each channel has its own tint, 0xC0 for red, 0xE0 for green and 0xFF for blue, so
        // swapped channels would show up in the result.
        v[i].diffuse = 0xFFC0E0FFu;
    }
    // A failed ASSERT leaves only this helper; the caller goes on and still ends its scene.
    ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kD3DScreenVertexFormat, v, 4, D3DDP_WAIT), D3D_OK);
}

// Renders one frame and returns the whole target. With wide set, the R5G6B5 texels are first
// widened by hand into an A8R8G8B8 texture, which is drawn instead; its pixels are the reference
// for the other path.
std::vector<std::uint32_t> Drawn(bool wide, bool linear) {
    ScopedDDrawConfig config;
    config->desktopBits = 32;
    config->rasterThreads = 1;
    Software3D d(kTargetSide, kTargetSide);
    IDirectDrawSurface7* narrow = d.Texture(platform::ddraw::kTextureR5G6B5, 16);
    IDirectDrawSurface7* texture = narrow;
    if (wide) {
        // The same texels as A8R8G8B8: each channel's top bits repeated below.
        texture = d.Texture(platform::ddraw::kTextureA8R8G8B8, 16);
        DDSURFACEDESC2 from, to;
        EXPECT_EQ(narrow->Lock(nullptr, &from, DDLOCK_WAIT, nullptr), DD_OK);
        EXPECT_EQ(texture->Lock(nullptr, &to, DDLOCK_WAIT, nullptr), DD_OK);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                std::uint16_t t;
                // Rows are stepped by each surface's own pitch, which need not equal 16 texels'
                // worth of bytes.
                std::memcpy(&t, static_cast<std::uint8_t*>(from.surface) + y * from.pitch + 2 * x, 2);
                const std::uint32_t r = t >> 11, g = (t >> 5) & 63, b = t & 31;
                // Green has one bit more than the others, hence its different shifts: 32 becomes
                // 128 | 2 = 130, while a red or blue 16 becomes 128 | 4 = 132.
                const std::uint32_t argb =
                    0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
                std::memcpy(static_cast<std::uint8_t*>(to.surface) + y * to.pitch + 4 * x, &argb, 4);
            }
        texture->Unlock(nullptr);
        narrow->Unlock(nullptr);
    }
    EXPECT_EQ(d.device->BeginScene(), D3D_OK);
    // Black outside the quad gives both renderings the same background and lets the caller count
    // lit pixels.
    d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    DrawTurned(d.device, texture, linear);
    d.device->EndScene();
    return d.TargetPixels();
}

TEST(D3DWideTexturesTest, AnR5G6B5TextureDrawsAsItsTexelsWidened) {
    for (const bool linear : {false, true}) {
        const std::vector<std::uint32_t> narrow = Drawn(false, linear), wide = Drawn(true, linear);
        EXPECT_EQ(narrow, wide) << (linear ? "linear" : "point");
        int lit = 0;
        for (std::uint32_t p : narrow) lit += (p & 0xFFFFFF) != 0;
        // Two blank frames would also compare equal, so enough of the target must be lit. The quad
        // covers about 50 x 40 = 2000 pixels, against a threshold of 4096 / 3 = 1365.
        EXPECT_GT(lit, kTargetSide * kTargetSide / 3);
    }
}

TEST(D3DWideTexturesTest, ATextureWrittenBetweenFramesIsDrawnWithItsNewTexels) {
    ScopedDDrawConfig config;
    config->desktopBits = 32;
    for (const int threads : {1, 4}) {
        config->rasterThreads = threads;
        Software3D d(kTargetSide, kTargetSide);
        IDirectDrawSurface7* texture = d.Texture(platform::ddraw::kTextureR5G6B5, 16);
        IDirectDrawSurface7* blue = d.Texture(platform::ddraw::kTextureR5G6B5, 16);
        DDBLTFX fx;
        // All five blue bits set and nothing else, in the texture's own R5G6B5 format.
        fx.fillColor = 0x001F;
        ASSERT_EQ(blue->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
        // Draws without clearing: the quad covers the centre pixel in each frame, so the value
        // read there comes from the latest draw. The alpha byte is masked off.
        const auto frame = [&] {
            EXPECT_EQ(d.device->BeginScene(), D3D_OK);
            DrawTurned(d.device, texture, false);
            d.device->EndScene();
            return d.TargetPixels()[32 * kTargetSide + 32] & 0xFFFFFF;
        };
        // This first draw uses the texture before any of the writes below, so each later frame has
        // an earlier state that must not be shown again.
        frame();
        // A colour fill.
        fx.fillColor = 0xF800;
        ASSERT_EQ(texture->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
        // Full red widens to 0xFF, and the diffuse red of 0xC0 scales it to 0xC0.
        EXPECT_EQ(frame(), 0xC00000u) << threads << " threads";  // red, tinted by the diffuse colour
        // A copy from another surface.
        ASSERT_EQ(texture->Blt(nullptr, blue, nullptr, DDBLT_WAIT, nullptr), DD_OK);
        // The diffuse blue is 0xFF, so full blue comes through unchanged.
        EXPECT_EQ(frame(), 0x0000FFu) << threads << " threads";
        // A lock.
        Software3D::Paint(texture, 3);
        const std::uint32_t painted = frame();
        // Only a change from the previous frame's blue is checked, not a particular painted
        // colour.
        EXPECT_NE(painted, 0x0000FFu) << threads << " threads";
    }
}

}  // namespace

namespace {

// A palettised texture whose colours change between two draws of one scene
// (held for the bands, or drawn at once): each draw shows the colours it
// was asked with.
TEST(D3DWideTexturesTest, APaletteChangedBetweenDrawsShowsEachDrawItsColours) {
    ScopedDDrawConfig config;
    config->desktopBits = 32;
    for (const int threads : {1, 4}) {
        config->rasterThreads = threads;
        Software3D d(kTargetSide, kTargetSide);
        PALETTEENTRY entries[256] = {};
        entries[7] = PALETTEENTRY{255, 0, 0, 255};
        IDirectDrawPalette* palette = nullptr;
        ASSERT_EQ(d.dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_ALPHA, entries, &palette, nullptr),
                  DD_OK);
        IDirectDrawSurface7* texture = d.Texture(platform::ddraw::kTexturePalette8, 8);
        DDBLTFX fx;
        // Each texel holds index 7, so a draw's colour depends on that single palette entry.
        fx.fillColor = 7;
        ASSERT_EQ(texture->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
        texture->SetPalette(palette);
        ASSERT_EQ(d.device->BeginScene(), D3D_OK);
        d.device->SetTexture(0, texture);
        // The quads are 20 wide and 40 high, at x = 0 and x = 30. They don't overlap, so the
        // second batch can't hide what the first one drew.
        const auto quad = [&](float left) {
            D3DScreenVertex v[4];
            const float xs[4] = {left, left, left + 20, left + 20}, ys[4] = {0, 40, 0, 40};
            for (int i = 0; i < 4; ++i) {
                v[i].x = xs[i], v[i].y = ys[i], v[i].u = i < 2 ? 0.0f : 1.0f, v[i].v = i % 2 == 0 ? 0.0f : 1.0f;
                v[i].diffuse = 0xFFFFFFFFu;
            }
            EXPECT_EQ(d.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kD3DScreenVertexFormat, v, 4, D3DDP_WAIT), D3D_OK);
        };
        for (int i = 0; i < 20; ++i) quad(0);  // enough draws for the bands
        entries[7] = PALETTEENTRY{0, 255, 0, 255};
        // The texels are untouched and only the palette differs, so a write stamp alone would not
        // reveal the change. It comes inside the scene, when draws of the first batch may still be
        // held.
        ASSERT_EQ(palette->SetEntries(0, 7, 1, &entries[7]), DD_OK);
        for (int i = 0; i < 20; ++i) quad(30);
        d.device->EndScene();
        palette->Release();
        const std::vector<std::uint32_t> pixels = d.TargetPixels();
        // Column 10 lies in the first quad and column 40 in the second. Green at column 10 would
        // mean that earlier draws had picked up the later palette.
        EXPECT_EQ(pixels[20 * kTargetSide + 10] & 0xFFFFFF, 0xFF0000u) << threads << " threads";
        EXPECT_EQ(pixels[20 * kTargetSide + 40] & 0xFFFFFF, 0x00FF00u) << threads << " threads";
    }
}

}  // namespace
