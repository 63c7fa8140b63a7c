// A frame drawn in bands on several threads is bit for bit the frame drawn
// on one: a busy scene of turned, scaled, tinted, blended and added draws,
// lines, fans and lists, clears and a narrowed viewport across the bands'
// edges, and a texture written in the middle of the frame.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d.h"
#include "platform/ddraw_config.h"
#include "platform/random.h"
#include "platform/testing/software_3d.h"

namespace {

using platform::ddraw::ScopedDDrawConfig;
using platform::testing::Software3D;

constexpr int kWidth = 320, kHeight = 240;

int Between(int low, int high) { return low + platform::Random() % (high - low + 1); }

// A turned, scaled quad round (cx, cy) as a strip of four, a fan of four or
// a list of two triangles.
void TurnedQuad(IDirect3DDevice7* device, float cx, float cy, float w, float h, float angle, std::uint32_t diffuse,
                int shape) {
    const float c = std::cos(angle), s = std::sin(angle);
    D3DScreenVertex corner[4];
    const float xs[4] = {-w / 2, -w / 2, w / 2, w / 2}, ys[4] = {-h / 2, h / 2, -h / 2, h / 2};
    for (int i = 0; i < 4; ++i) {
        corner[i].x = cx + xs[i] * c - ys[i] * s;
        corner[i].y = cy + xs[i] * s + ys[i] * c;
        corner[i].u = i < 2 ? 0.0f : 1.0f;
        corner[i].v = i % 2 == 0 ? 0.0f : 1.0f;
        corner[i].diffuse = diffuse;
    }
    if (shape == 0) {
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, kD3DScreenVertexFormat, corner, 4, D3DDP_WAIT), D3D_OK);
    } else if (shape == 1) {
        D3DScreenVertex fan[4] = {corner[0], corner[1], corner[3], corner[2]};
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLEFAN, kD3DScreenVertexFormat, fan, 4, D3DDP_WAIT), D3D_OK);
    } else if (shape == 2) {
        D3DScreenVertex list[6] = {corner[0], corner[1], corner[2], corner[2], corner[1], corner[3]};
        ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, kD3DScreenVertexFormat, list, 6, D3DDP_WAIT), D3D_OK);
    } else {
        D3DScreenVertex ring[5] = {corner[0], corner[1], corner[3], corner[2], corner[0]};
        ASSERT_EQ(device->DrawPrimitive(D3DPT_LINESTRIP, kD3DScreenVertexFormat, ring, 5, D3DDP_WAIT), D3D_OK);
    }
}

// The busy scene drawn with the given threads; the target's pixels after.
std::vector<std::uint32_t> BusyScene(int threads) {
    ScopedDDrawConfig config;
    config->desktopBits = 32;
    config->rasterThreads = threads;
    Software3D d(kWidth, kHeight);
    IDirectDrawSurface7* textures[3] = {d.Texture(platform::ddraw::kTextureA8R8G8B8, 64),
                                        d.Texture(platform::ddraw::kTextureA4R4G4B4, 32),
                                        d.Texture(platform::ddraw::kTextureR5G6B5, 32)};
    platform::SeedRandom(50);
    IDirect3DDevice7* device = d.device;
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
    const std::uint32_t blends[4][2] = {
        {D3DBLEND_ONE, D3DBLEND_ZERO}, {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, {D3DBLEND_ONE, D3DBLEND_ONE},
        {D3DBLEND_SRCALPHA, D3DBLEND_ONE}};
    for (int i = 0; i < 400; ++i) {
        if (i == 120) Software3D::Paint(textures[0], 1);  // written between draws that use it
        if (i == 180) {
            // A viewport whose edges cross bands.
            D3DVIEWPORT7 narrow;
            narrow.x = 31, narrow.y = 37, narrow.width = 250, narrow.height = 163;
            device->SetViewport(&narrow);
        }
        if (i == 260) {
            D3DRECT rects[2] = {{5, 19, 90, 141}, {200, 61, 319, 239}};
            device->Clear(2, rects, D3DCLEAR_TARGET, 0xFF402010u, 1.0f, 0);
            D3DVIEWPORT7 whole;
            whole.width = kWidth, whole.height = kHeight;
            device->SetViewport(&whole);
        }
        const int texture = Between(0, 3);
        device->SetTexture(0, texture < 3 ? textures[texture] : nullptr);
        const int blend = Between(0, 3);
        device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, blend != 0);
        device->SetRenderState(D3DRENDERSTATE_SRCBLEND, blends[blend][0]);
        device->SetRenderState(D3DRENDERSTATE_DESTBLEND, blends[blend][1]);
        const bool linear = Between(0, 1) == 1;
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, linear ? D3DTFN_LINEAR : D3DTFN_POINT);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, Between(0, 1) == 1 ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
        const std::uint32_t tint = static_cast<std::uint32_t>(Between(0, 255)) << 24 |
                                   static_cast<std::uint32_t>(Between(0, 32767)) << 9 | 0xFF;
        const bool large = i % 10 == 0;  // enough to be drawn in bands
        const float w = large ? static_cast<float>(Between(200, 400)) : static_cast<float>(Between(3, 90));
        const float h = large ? static_cast<float>(Between(200, 300)) : static_cast<float>(Between(3, 90));
        const float angle = Between(0, 3) == 0 ? 0.0f : static_cast<float>(Between(0, 628)) / 100.0f;
        TurnedQuad(device, static_cast<float>(Between(-30, kWidth + 30)) + 0.25f * static_cast<float>(Between(0, 3)),
                   static_cast<float>(Between(-30, kHeight + 30)) + 0.25f * static_cast<float>(Between(0, 3)), w, h,
                   angle, tint, Between(0, 9) == 0 ? 3 : Between(0, 2));
    }
    EXPECT_EQ(device->EndScene(), D3D_OK);
    return d.TargetPixels();
}

int Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST(D3DBandedFrameTest, BandsOnAnyNumberOfThreadsDrawTheSamePixelsAsOneThread) {
    const std::vector<std::uint32_t> one = BusyScene(1);
    int distinct = 0;
    for (size_t i = 1; i < one.size(); ++i) distinct += one[i] != one[i - 1];
    ASSERT_GT(distinct, kWidth * kHeight / 4) << "the scene is not busy";
    for (const int threads : {2, 3, 4, 7}) EXPECT_EQ(Differing(BusyScene(threads), one), 0) << threads << " threads";
}

// Draws still held for the bands are made before anyone reads the target:
// a lock in the middle of a scene, and a blit from it.
TEST(D3DBandedFrameTest, ALockOrBlitInTheSceneSeesEveryDrawAskedForBefore) {
    ScopedDDrawConfig config;
    config->desktopBits = 32;
    config->rasterThreads = 4;
    Software3D d(kWidth, kHeight);
    ASSERT_EQ(d.device->BeginScene(), D3D_OK);
    d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    for (int i = 0; i < 40; ++i)
        TurnedQuad(d.device, 8.0f + 8.0f * static_cast<float>(i % 40), 120.0f, 6, 200, 0, 0xFF00FF00u, 0);
    EXPECT_EQ(d.TargetPixels()[120 * kWidth + 8] & 0xFFFFFF, 0x00FF00u);

    for (int i = 0; i < 40; ++i)
        TurnedQuad(d.device, 8.0f + 8.0f * static_cast<float>(i % 40), 120.0f, 6, 200, 0, 0xFFFF0000u, 0);
    IDirectDrawSurface7* copy = d.Texture(platform::ddraw::kTextureA8R8G8B8, 16);
    RECT from{0, 112, 16, 128};
    ASSERT_EQ(copy->Blt(nullptr, d.target, &from, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(Software3D::Pixels(copy)[8 * 16 + 8] & 0xFFFFFF, 0xFF0000u);
    d.device->EndScene();
}

}  // namespace
