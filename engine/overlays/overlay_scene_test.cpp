// A small scene drawn through the display table, compared pixel for pixel
// with the same picture drawn by hand from the framework's primitives in
// the order and with the colours the display rules give.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/testing/overlay_fixture.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"

namespace {

using engine_testing::OverlayTest;

constexpr int kW = 64;
constexpr int kH = 48;

// A disc with a soft rim whose colour runs from left to right, so that
// mirroring and alpha both show.
std::vector<std::uint32_t> Disc(int size, std::uint32_t rgb) {
    std::vector<std::uint32_t> pixels;
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r);
            const double cover = std::fmin(std::fmax((r - d) / 3.0, 0.0), 1.0);
            const auto alpha = static_cast<std::uint32_t>(cover * 255);
            pixels.push_back(alpha << 24 | (rgb + static_cast<std::uint32_t>(x * 12)));
        }
    return pixels;
}

class OverlaySceneTest : public OverlayTest {
protected:
    static void MakeScreen(Pyxa::MemoryImage& screen) {
        screen.Create(kW, kH);
        screen.SetTransparencyFlags(false, false);
        screen.FillRect(Pyxa::Rect(0, 0, kW, kH), Pyxa::Rgba(0, 0, 0), 0);
    }
};

TEST_F(OverlaySceneTest, MatchesTheReferencePicture) {
    host.gameArea = KrRect{0, 0, kW, kH};
    ScopedEngineHost again(&host);

    KrOverlay background(31), dimmedDisc(10), mirrored(5), faded(20), additive(3), front(0);
    SetSolid(background, kW, kH, 0xFF203060);
    SetPixels(dimmedDisc, 16, 16, Disc(16, 0x600010));
    SetPixels(mirrored, 16, 16, Disc(16, 0x104000));
    mirrored.SetMirrored(true);
    SetPixels(faded, 20, 12, Disc(20, 0x000080));
    faded.SetTransparency(50);
    SetPixels(additive, 12, 12, Disc(12, 0x402020));
    additive.SetAdditive(true);
    SetSolid(front, 10, 10, 0xFFFFFFFF);

    background.SetPos(0, 0);
    dimmedDisc.SetPos(5, 5);
    mirrored.SetPos(12, 10);
    faded.SetPos(30, 20);
    additive.SetPos(40, 6);
    front.SetPos(50, 36);
    for (KrOverlay* o : {&front, &additive, &mirrored, &dimmedDisc, &faded, &background}) o->Show();
    KrOverlay::DimLayersBehind(8, 40);  // layers 10, 20 and 31 darken to 153

    Pyxa::MemoryImage drawn(nullptr);
    MakeScreen(drawn);
    Pyxa::Graphics g(&drawn);
    KrOverlay::DrawAll(g);

    Pyxa::MemoryImage reference(nullptr);
    MakeScreen(reference);
    Pyxa::Graphics r(&reference);
    const auto tinted = [&](KrOverlay& o, Pyxa::Rgba colour) {
        r.SetColor(colour);
        r.SetTintImages(true);
        r.DrawImageSrc(o.GetImage(), o.GetX(), o.GetY(), Pyxa::Rect(0, 0, o.GetImageWidth(), o.GetImageHeight()));
        r.SetTintImages(false);
    };
    const Pyxa::Rgba dim(153, 153, 153, 255);
    tinted(background, dim);
    tinted(faded, Pyxa::Rgba(153, 153, 153, 128));
    tinted(dimmedDisc, dim);
    r.DrawImageMirror(mirrored.GetImage(), 12, 10, Pyxa::Rect(0, 0, 16, 16));
    r.SetDrawMode(2);
    r.DrawImageSrc(additive.GetImage(), 40, 6, Pyxa::Rect(0, 0, 12, 12));
    r.SetDrawMode(0);
    r.DrawImageSrc(front.GetImage(), 50, 36, Pyxa::Rect(0, 0, 10, 10));

    const std::uint32_t* a = drawn.GetBits();
    const std::uint32_t* b = reference.GetBits();
    int differing = 0;
    for (int i = 0; i < kW * kH; ++i)
        if (a[i] != b[i]) ++differing;
    EXPECT_EQ(differing, 0);
    // The scene is not trivially empty: the far white square shows, dimmed
    // layers are darker than their pictures.
    EXPECT_EQ(a[40 * kW + 55], 0xFFFFFFFFu);
    EXPECT_NE(a[1 * kW + 1], 0xFF203060u);
}

}  // namespace
