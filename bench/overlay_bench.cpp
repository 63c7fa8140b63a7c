// A busy play-like frame through the engine: 300 overlays in 8 planes and
// 32 layers (a full-screen background, plain, tinted, mirrored, scaled and
// rotated sprites, and ten drawn through funnel transforms) on an 800 x 600
// screen image, 50 of them moving every frame.  The reference draws the
// same images at the same places straight through the framework, so the
// difference is what the engine's display table, clipping and path choice
// cost.  Times are milliseconds per frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/overlays/buffered_transform.h"
#include "engine/overlays/engine_host.h"
#include "engine/overlays/kr_overlay.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kOverlays = 300;

// A disc: opaque inside, a translucent rim, transparent outside.
std::vector<std::uint32_t> DiscPixels(int w, int h, std::uint32_t rgb) {
    std::vector<std::uint32_t> pixels(static_cast<size_t>(w) * h);
    const double cx = w / 2.0, cy = h / 2.0, r = std::min(w, h) / 2.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double cover = std::clamp((r - std::hypot(x + 0.5 - cx, y + 0.5 - cy)) / 4.0, 0.0, 1.0);
            pixels[static_cast<size_t>(y) * w + x] = static_cast<std::uint32_t>(cover * 255) << 24 | rgb;
        }
    return pixels;
}

// The engine set up on an 800 x 600 screen.
class ScreenHost : public EngineHost {
public:
    int ScreenWidth() const override { return kScreenW; }
    int ScreenHeight() const override { return kScreenH; }
    KrRect GameArea() const override { return KrRect{0, 0, kScreenW, kScreenH}; }
    KrRect VisibleArea() const override { return GameArea(); }
};

void GiveImage(KrOverlay& o, int w, int h, const std::vector<std::uint32_t>& pixels) {
    o.CreateImage(w, h, true, true);
    o.GetImage()->transparencyForced = false;
    o.GetImage()->SetBits(pixels.data(), w, h, true);
}

struct Scene {
    Scene() {
        screen.Create(kScreenW, kScreenH);
        screen.SetTransparencyFlags(false, false);
        KrOverlay::ResetDisplayState();
        // The bank: a few sprite pictures shared by every overlay of a kind.
        const int sizes[4] = {32, 48, 64, 40};
        for (int k = 0; k < 4; ++k) {
            bank.push_back(std::make_unique<KrOverlay>(31));
            GiveImage(*bank.back(), sizes[k], sizes[k], DiscPixels(sizes[k], sizes[k], 0x204080u + k * 0x301010u));
        }
        auto background = std::make_unique<KrOverlay>(31);
        std::vector<std::uint32_t> sky(static_cast<size_t>(kScreenW) * kScreenH);
        for (int y = 0; y < kScreenH; ++y)
            for (int x = 0; x < kScreenW; ++x) sky[static_cast<size_t>(y) * kScreenW + x] = 0xFF000000u | (y / 3) << 8 | x / 4;
        GiveImage(*background, kScreenW, kScreenH, sky);
        background->SetPlane(7);
        overlays.push_back(std::move(background));

        for (int i = 1; i < kOverlays; ++i) {
            auto o = std::make_unique<KrOverlay>(*bank[static_cast<size_t>(i % 4)]);
            o->SetLayer(i % 32);
            o->SetPlane(i % 8);
            o->SetPos((i * 97) % (kScreenW - 64), (i * 53) % (kScreenH - 64));
            if (i % 7 == 0) o->SetTransparency(40);
            if (i % 11 == 0) o->SetMirrored(true);
            if (i % 13 == 0) o->SetTint(0xFFFF8040);
            if (i < 11) o->SetScale(1.5, 1.5);
            else if (i < 21) o->SetAngle(i * 9000);
            else if (i < 31) {
                funnels.push_back(std::make_unique<KrFunnelTransform>(
                    KrRect{o->GetX(), o->GetY(), o->GetX() + 48, o->GetY() + 36},
                    FunnelParams{KrRect{0, 0, 800, 600}, 325, 400, 400, -10}));
                o->Transforms().Add(funnels.back().get());
            }
            o->Show();
            overlays.push_back(std::move(o));
        }
        overlays[0]->Show();
    }
    ~Scene() {
        overlays.clear();
        funnels.clear();
        bank.clear();
        KrOverlay::ResetDisplayState();
    }
    // 50 sprites move a little every frame.
    void Move(int frame) {
        for (int i = 100; i < 150; ++i) overlays[static_cast<size_t>(i)]->MoveBy((frame & 1) ? 1 : -1, 0);
    }

    ScreenHost host;
    ScopedEngineHost installed{&host};
    Pyxa::MemoryImage screen{nullptr};
    std::vector<std::unique_ptr<KrOverlay>> bank;
    std::vector<std::unique_ptr<KrFunnelTransform>> funnels;
    std::vector<std::unique_ptr<KrOverlay>> overlays;
};

void BM_EngineFrame(benchmark::State& state) {
    Scene scene;
    Pyxa::Graphics g(&scene.screen);
    int frame = 0;
    for (auto _ : state) {
        scene.Move(frame++);
        KrOverlay::StepScreenShake();
        KrOverlay::DrawAll(g);
        benchmark::DoNotOptimize(scene.screen.GetBits());
    }
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

// The same pictures at the same places in the same order, through the
// framework directly (plain, tinted, mirrored, stretched and rotated blits;
// the funnel sprites drawn plainly).
void BM_FrameworkReference(benchmark::State& state) {
    Scene scene;
    Pyxa::Graphics g(&scene.screen);
    std::vector<KrOverlay*> order;
    for (int plane = 7; plane >= 0; --plane)
        for (int layer = 31; layer >= 0; --layer)
            for (auto& o : scene.overlays)
                if (o->GetPlane() == plane && o->GetLayer() == layer) order.push_back(o.get());
    int frame = 0;
    for (auto _ : state) {
        scene.Move(frame++);
        for (KrOverlay* o : order) {
            Pyxa::DDImage* image = o->GetImage();
            const Pyxa::Rect src(0, 0, o->GetImageWidth(), o->GetImageHeight());
            const std::uint32_t tint = o->GetTint();
            g.SetColor(Pyxa::Rgba(static_cast<int>(tint >> 16 & 0xFF), static_cast<int>(tint >> 8 & 0xFF),
                                  static_cast<int>(tint & 0xFF), static_cast<int>(tint >> 24)));
            g.SetTintImages(tint != 0xFFFFFFFFu);
            if (o->IsScaled())
                g.DrawImageStretched(image, Pyxa::Rect(o->GetX(), o->GetY(), o->ScaledWidth(), o->ScaledHeight()), src);
            else if (o->GetAngle() != 0)
                g.DrawImageRotated(image, o->GetX(), o->GetY(), o->GetAngle() * 3.141592654 / 180000.0, &src);
            else if (o->IsMirrored())
                g.DrawImageMirror(image, o->GetX(), o->GetY(), src);
            else
                g.DrawImageSrc(image, o->GetX(), o->GetY(), src);
        }
        g.SetTintImages(false);
        benchmark::DoNotOptimize(scene.screen.GetBits());
    }
}
BENCHMARK(BM_FrameworkReference)->Unit(benchmark::kMillisecond);

}  // namespace
