// One scene drawn through the drawing context on the display in 2D and in 3D
// mode: the frames agree, the draws that exist only in 3D appear there, and
// a failing device call sends the display back to 2D with the frame drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/d3d_display.h"
#include "platform/ddraw_present.h"
#include "platform/testing/temp_registry.h"

namespace Pyxa {
namespace {

using testing::D3DDisplay;

// Largest difference of one colour channel for which two frames still agree:
// the 3D path keeps opaque images in 5-6-5 textures (up to 4 off per channel
// after expansion) and rounds its blends to nearest.
constexpr int kFrameTolerance = 8;

constexpr int kFrameW = 160, kFrameH = 120;

std::vector<uint32_t> Gradient(int w, int h) {
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y * w + x)] =
                0xFF000000u | static_cast<uint32_t>(x * 255 / w) << 16 | static_cast<uint32_t>(y * 255 / h) << 8 | 0x40;
    return pixels;
}

// A disc with a soft rim on transparent black.
std::vector<uint32_t> Disc(int side, uint32_t rgb) {
    std::vector<uint32_t> pixels(static_cast<size_t>(side) * static_cast<size_t>(side));
    const double c = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            const double cover = std::clamp((c - d) / 4.0, 0.0, 1.0);
            const auto a = static_cast<uint32_t>(cover * 255);
            pixels[static_cast<size_t>(y * side + x)] = a == 0 ? 0u : (a << 24 | rgb);
        }
    return pixels;
}

struct Scene {
    std::unique_ptr<DDImage> background, sprite, glow;
};

Scene MakeScene(D3DDisplay& d) {
    Scene s;
    s.background = d.Image(kFrameW, kFrameH, Gradient(kFrameW, kFrameH));
    s.sprite = d.Image(24, 24, Disc(24, 0xF0C020));
    s.glow = d.Image(16, 16, Disc(16, 0x3060FF));
    return s;
}

void DrawScene(D3DDisplay& d, Scene& s, bool stretchedTurn) {
    Graphics g(d.Display().GetScreenImage());
    g.DrawImage(s.background.get(), 0, 0);
    for (int i = 0; i < 6; ++i) g.DrawImage(s.sprite.get(), 10 + i * 22, 10 + (i % 3) * 20);
    g.SetColor(Rgba(255, 255, 255, 96));
    g.FillRect(5, 80, 150, 12);
    g.SetDrawMode(2);
    for (int i = 0; i < 4; ++i) g.DrawImage(s.glow.get(), 20 + i * 30, 95);
    g.SetDrawMode(0);
    if (stretchedTurn) g.DrawImageStretchedRotated(s.sprite.get(), 130, 60, 40, 30, 0.7, nullptr);
}

int LargestDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift = 0; shift <= 16; shift += 8)
            largest = std::max(largest, std::abs(static_cast<int>((a[i] >> shift) & 0xFF) -
                                                 static_cast<int>((b[i] >> shift) & 0xFF)));
    return largest;
}

int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += LargestDifference({a[static_cast<size_t>(y * kFrameW + x)]}, {b[static_cast<size_t>(y * kFrameW + x)]}) > 16;
    return n;
}

TEST(D3DFrame, TwoDAndThreeDFramesAgree) {
    D3DDisplay flat(kFrameW, kFrameH, false);
    ASSERT_TRUE(flat.Ready());
    Scene s2 = MakeScene(flat);
    DrawScene(flat, s2, false);
    const std::vector<uint32_t> frame2D = platform::ddraw::ReadSurface(flat.Display().GetDrawSurface()).pixels;
    DrawScene(flat, s2, true);
    const std::vector<uint32_t> turned2D = platform::ddraw::ReadSurface(flat.Display().GetDrawSurface()).pixels;

    D3DDisplay deep(kFrameW, kFrameH, true);
    ASSERT_TRUE(deep.Ready()) << deep.Display().GetErrorText();
    Scene s3 = MakeScene(deep);
    DrawScene(deep, s3, false);
    const std::vector<uint32_t> without = deep.Frame();
    ASSERT_EQ(frame2D.size(), without.size());
    EXPECT_LE(LargestDifference(frame2D, without), kFrameTolerance);

    // The stretched and rotated draw shows on both paths, in the same place;
    // they differ only along its edges (the 2D path samples its scaled copy
    // point by point).
    EXPECT_EQ(Differing(frame2D, without, 110, 40, 150, 80), 0);
    DrawScene(deep, s3, true);
    const std::vector<uint32_t> with = deep.Frame();
    EXPECT_GT(Differing(frame2D, with, 110, 40, 150, 80), 200);
    EXPECT_GT(Differing(frame2D, turned2D, 110, 40, 150, 80), 200);
    EXPECT_LT(Differing(turned2D, with, 110, 40, 150, 80), 160);
    EXPECT_TRUE(deep.Display().Redraw());
    EXPECT_TRUE(deep.Display().Is3D());
}

TEST(D3DFrame, AFailingDeviceCallFallsBackTo2DWithTheFrameDrawn) {
    platform::testing::TempRegistry registry;
    D3DDisplay d(kFrameW, kFrameH, true, true);
    ASSERT_TRUE(d.Ready());
    d.Host().registryKey = "Krandell\\FrameTest";
    d.Recorder()->SetFailure([](const platform::testing::D3DCall& call) {
        return call.name == "DrawPrimitive" ? DDERR_SURFACELOST : D3D_OK;
    });
    Scene s = MakeScene(d);
    DrawScene(d, s, false);
    EXPECT_EQ(D3DInterface::last3DError, "DrawPrimitive (Tri) 1: DDERR_SURFACELOST");

    // The display notices at its next presentation and leaves 3D; the
    // application then builds it again without 3D and draws the frame.
    EXPECT_FALSE(d.Display().Redraw());
    EXPECT_FALSE(d.Display().Is3D());
    ASSERT_EQ(d.Display().Init(nullptr, true), DDInterface::RESULT_OK);
    DrawScene(d, s, false);
    ASSERT_TRUE(d.Display().Redraw());
    const std::vector<uint32_t> drawn = platform::ddraw::ReadSurface(d.Display().GetDrawSurface()).pixels;

    D3DDisplay flat(kFrameW, kFrameH, false);
    Scene reference = MakeScene(flat);
    DrawScene(flat, reference, false);
    EXPECT_EQ(drawn, platform::ddraw::ReadSurface(flat.Display().GetDrawSurface()).pixels);

    platform::HKEY key = nullptr;
    ASSERT_EQ(platform::RegOpenKey(platform::HKEY_CURRENT_USER, "SOFTWARE\\Krandell\\FrameTest\\Test3D",
                                   platform::KEY_READ, &key),
              0u);
    platform::RegCloseKey(key);
}

TEST(D3DFrame, PixelsHeldOnlyByTexturesSurviveARebuild) {
    D3DDisplay d(kFrameW, kFrameH, true);
    ASSERT_TRUE(d.Ready());
    auto image = d.Filled(8, 8, 0x80123456);
    image->DropBits();
    Graphics g(d.Display().GetScreenImage());
    g.DrawImage(image.get(), 0, 0);
    ASSERT_FALSE(image->bits);  // the texture holds the only copy
    ASSERT_EQ(d.Display().Init(nullptr, true), DDInterface::RESULT_OK);
    ASSERT_NE(image->GetBits(), nullptr);
    EXPECT_EQ(image->GetBits()[9], 0x80123456u);
}

}  // namespace
}  // namespace Pyxa
