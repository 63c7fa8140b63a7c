// One typical frame drawn through the drawing context onto the display's
// screen image, by the 2D path (software kernels on the draw surface) and by
// the 3D path (our software 3D device on the same surface): an 800 x 600
// background, 200 alpha sprites of 64 x 64, 50 rotated and scaled particles
// and 20 additive glows.  Presentation is left out (it is the same for both).
//
// The scaled and rotated draw exists only on the 3D path; the 2D frame draws
// its particles rotated at their own size, as the 2D path can.
//
// BM_FrameRatio reports milliseconds per frame of each path ("ms_2d",
// "ms_3d"), their ratio ("ratio") and whether the 3D path meets its goal of
// at most 1.5 times the 2D path and under 4 ms a frame ("goal_met").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/d3d_display.h"

namespace {

using Pyxa::DDImage;
using Pyxa::Graphics;
using Pyxa::Rgba;

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kSprites = 200, kSprite = 64;
constexpr int kParticles = 50, kParticle = 32, kParticleDrawn = 48;
constexpr int kGlows = 20, kGlow = 96;

std::vector<uint32_t> Background() {
    std::vector<uint32_t> pixels(static_cast<size_t>(kScreenW) * kScreenH);
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x)
            pixels[static_cast<size_t>(y) * kScreenW + x] = 0xFF000000u | static_cast<uint32_t>(x * 255 / kScreenW) << 16 |
                                                             static_cast<uint32_t>(y * 255 / kScreenH) << 8 | 0x50;
    return pixels;
}

// A disc: opaque inside, a soft rim, transparent outside.
std::vector<uint32_t> Disc(int side, uint32_t rgb, double rim) {
    std::vector<uint32_t> pixels(static_cast<size_t>(side) * side);
    const double c = side / 2.0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            const auto a = static_cast<uint32_t>(std::clamp((c - d) / rim, 0.0, 1.0) * 255);
            pixels[static_cast<size_t>(y) * side + x] = a == 0 ? 0u : (a << 24 | rgb);
        }
    return pixels;
}

struct Placement {
    int x, y;
    double angle;
};

std::vector<Placement> Places(int count, int margin, uint32_t seed) {
    std::vector<Placement> out;
    for (int i = 0; i < count; ++i) {
        seed = seed * 214013 + 2531011;
        const int x = static_cast<int>((seed >> 16) % (kScreenW - margin));
        seed = seed * 214013 + 2531011;
        const int y = static_cast<int>((seed >> 16) % (kScreenH - margin));
        out.push_back({x, y, i * 0.37});
    }
    return out;
}

// Chooses the dummy video driver, unless the caller chose one.
struct DummyVideo {
    DummyVideo() { setenv("SDL_VIDEODRIVER", "dummy", 0); }
};

// A windowed display on the dummy video driver, in 2D or 3D mode, with the
// frame's images.
class FrameRig : DummyVideo {
public:
    explicit FrameRig(bool threeD) : display_(kScreenW, kScreenH, threeD) {
        ready_ = display_.Ready() && display_.Display().Is3D() == threeD;
        background_ = display_.Image(kScreenW, kScreenH, Background());
        sprite_ = display_.Image(kSprite, kSprite, Disc(kSprite, 0xE0A040, 8));
        particle_ = display_.Image(kParticle, kParticle, Disc(kParticle, 0x80FFC0, 10));
        glow_ = display_.Image(kGlow, kGlow, Disc(kGlow, 0x2050C0, 40));
        sprites_ = Places(kSprites, kSprite, 7);
        particles_ = Places(kParticles, kParticleDrawn, 11);
        glows_ = Places(kGlows, kGlow, 13);
    }
    bool Ready() const { return ready_; }

    void DrawFrame() {
        const bool threeD = display_.Display().Is3D();
        Graphics g(display_.Display().GetScreenImage());
        g.DrawImage(background_.get(), 0, 0);
        for (const Placement& p : sprites_) g.DrawImage(sprite_.get(), p.x, p.y);
        for (const Placement& p : particles_) {
            if (threeD)
                g.DrawImageStretchedRotated(particle_.get(), p.x + kParticleDrawn / 2, p.y + kParticleDrawn / 2,
                                            kParticleDrawn, kParticleDrawn, p.angle, nullptr);
            else
                g.DrawImageRotated(particle_.get(), p.x, p.y, p.angle);
        }
        g.SetDrawMode(2);
        for (const Placement& p : glows_) g.DrawImage(glow_.get(), p.x, p.y);
        if (threeD) display_.D3D().EndScene();
    }

private:
    Pyxa::testing::D3DDisplay display_;
    bool ready_ = false;
    std::unique_ptr<DDImage> background_, sprite_, particle_, glow_;
    std::vector<Placement> sprites_, particles_, glows_;
};

void FramePath(benchmark::State& state, bool threeD) {
    FrameRig rig(threeD);
    if (!rig.Ready()) {
        state.SkipWithError("the display could not be set up");
        return;
    }
    rig.DrawFrame();  // textures and surfaces are made once
    for (auto _ : state) rig.DrawFrame();
}

void BM_Frame2D(benchmark::State& state) { FramePath(state, false); }
void BM_Frame3D(benchmark::State& state) { FramePath(state, true); }

// Processor time of one frame, in milliseconds: on a busy machine the wall
// clock also counts other programs' turns.
double MillisecondsPerFrame(FrameRig& rig, int frames) {
    const std::clock_t start = std::clock();
    for (int i = 0; i < frames; ++i) rig.DrawFrame();
    return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / frames;
}

// Both paths in one run, alternating, each timed on this one thread; the
// best batch of each counts.
void BM_FrameRatio(benchmark::State& state) {
    FrameRig flat(false), deep(true);
    if (!flat.Ready() || !deep.Ready()) {
        state.SkipWithError("the display could not be set up");
        return;
    }
    flat.DrawFrame();
    deep.DrawFrame();
    double best2D = 1e9, best3D = 1e9;
    for (auto _ : state) {
        best2D = std::min(best2D, MillisecondsPerFrame(flat, 5));
        best3D = std::min(best3D, MillisecondsPerFrame(deep, 5));
    }
    const double ratio = best3D / best2D;
    state.counters["ms_2d"] = best2D;
    state.counters["ms_3d"] = best3D;
    state.counters["ratio"] = ratio;
    state.counters["goal_met"] = ratio <= 1.5 && best3D < 4.0 ? 1 : 0;
}

BENCHMARK(BM_Frame2D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame3D)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
