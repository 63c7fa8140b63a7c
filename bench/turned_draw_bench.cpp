// The turned draw's pixel kernel alone, on the load of the busiest play
// frame's particles: 750 draws of a soft 64 x 64 puff, each scaled to 46 to
// 75 pixels a side, turned by its own angle and faded, composed onto an
// opaque 800 x 600 screen in memory (StretchRotatePixels, as the particles
// draw).  TurnedParticles uses the fast kernel, TurnedParticlesPlainKernel
// the plain one it matches pixel for pixel; milliseconds per frame.  Both
// are given the picture's alpha runs (only the fast kernel uses them).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "framework/graphics/draw_mode.h"
#include "framework/graphics/pixel_runs.h"
#include "framework/graphics/rotated_blit.h"
#include "platform/random.h"

namespace {

using Pyxa::PixelSource;
using Pyxa::PixelTarget;
using Pyxa::Rect;
using Pyxa::Rgba;

constexpr int kScreenW = 800, kScreenH = 600, kTile = 64, kDraws = 750;

struct Particle {
    float x, y;
    int side;
    double angle;
    int alpha;
};

// A puff: clear corners, alpha falling off from the middle to a soft rim.
std::vector<uint32_t> Puff() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kTile; ++y) {
        for (int x = 0; x < kTile; ++x) {
            const double dx = (x + 0.5) / kTile - 0.5, dy = (y + 0.5) / kTile - 0.5;
            const double r = 2.2 * std::sqrt(dx * dx + dy * dy);
            const uint32_t alpha = r >= 1 ? 0 : static_cast<uint32_t>(230 * (1 - r) * (1 - r));
            pixels.push_back(alpha << 24 | 0xD8E0E8u);
        }
    }
    return pixels;
}

void TurnedParticles(benchmark::State& state, Pyxa::TurnKernel kernel) {
    const std::vector<uint32_t> puff = Puff();
    std::vector<uint32_t> screen(static_cast<size_t>(kScreenW) * kScreenH, 0xFF203040u);
    platform::RandomGenerator random(5);
    std::vector<Particle> particles;
    for (int i = 0; i < kDraws; ++i) {
        particles.push_back(Particle{static_cast<float>(random.Next() % kScreenW) - 30,
                                     static_cast<float>(random.Next() % kScreenH) - 30, 46 + random.Next() % 30,
                                     random.Next() * 2 * std::numbers::pi / platform::kRandomMax,
                                     40 + random.Next() % 200});
    }
    const PixelTarget dest{screen.data(), kScreenW, kScreenH};
    const PixelSource source{puff.data(), nullptr, nullptr, kTile, kTile};
    // The alpha runs the memory image keeps beside its pixels.
    std::vector<uint8_t> runs(puff.size() + 1);
    Pyxa::BuildRunLengths(kTile, kTile, [&](size_t i) { return (puff[i] >> 24) == 0 ? 0 : (puff[i] >> 24) == 255 ? 1 : 2; },
                          runs.data());
    Pyxa::SetTurnKernel(kernel);
    for (auto _ : state) {
        for (const Particle& p : particles) {
            const float half = static_cast<float>(p.side) / 2;
            Pyxa::StretchRotatePixels(dest, source, p.x, p.y, Rect(0, 0, kTile, kTile), p.side, p.side,
                                      Rect(0, 0, kScreenW, kScreenH), Rgba(255, 255, 255, p.alpha),
                                      Pyxa::kDrawModeNormal, p.angle, half, half, runs.data());
        }
        benchmark::ClobberMemory();
    }
    Pyxa::SetTurnKernel(Pyxa::TurnKernel::kFast);
}

void TurnedParticlesFastKernel(benchmark::State& state) { TurnedParticles(state, Pyxa::TurnKernel::kFast); }
void TurnedParticlesPlainKernel(benchmark::State& state) { TurnedParticles(state, Pyxa::TurnKernel::kReference); }
BENCHMARK(TurnedParticlesFastKernel)->Unit(benchmark::kMillisecond);
BENCHMARK(TurnedParticlesPlainKernel)->Unit(benchmark::kMillisecond);

}  // namespace
