// The filtered stretch's share of a busy effects frame: 2,000 sprites, each a
// soft 16 x 16 tile of a 32 x 32 strip scaled to 9..25 pixels a side (the
// particles' 0.6 to 1.6), sampled and added onto an 800 x 600 32-bit
// screen as the 2D display draws them, the filter's taps already cached as
// they are after the first frame.
//
// BM_SpriteStretches runs the AVX2 kernels (skipped on a processor without
// them); the references run the SSE2 and plain kernels on the same draws.
// Times are per frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/graphics/stretch_filter.h"
#include "platform/random.h"

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kTile = 16;
constexpr int kSprites = 2000;

struct Sprite {
    int tileX, tileY;  // the tile's corner in the strip
    int x, y, size;    // where it lands
};

std::vector<uint32_t> StripPixels() {
    const int w = 2 * kTile;
    const uint32_t colours[4] = {0xFFE080u, 0x80C0FFu, 0xA0FF90u, 0xFF90D0u};
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * w);
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) {
            const int tile = (y / kTile) * 2 + x / kTile;
            const double d = std::hypot(x % kTile + 0.5 - kTile / 2.0, y % kTile + 0.5 - kTile / 2.0) / (kTile / 2.0);
            const double a = std::clamp(1.0 - d, 0.0, 1.0);
            pixels[static_cast<size_t>(y) * w + x] = static_cast<uint32_t>(a * a * 255) << 24 | colours[tile];
        }
    return pixels;
}

std::vector<Sprite> Sprites() {
    platform::SeedRandom(2024);
    std::vector<Sprite> sprites;
    for (int i = 0; i < kSprites; ++i) {
        const int tile = platform::Random() % 4;
        const int size = 9 + platform::Random() % 17;
        sprites.push_back(Sprite{(tile % 2) * kTile, (tile / 2) * kTile, static_cast<int>(platform::Random() % (kScreenW - size)),
                                 static_cast<int>(platform::Random() % (kScreenH - size)), size});
    }
    return sprites;
}

void SpriteStretches(benchmark::State& state, Pyxa::StretchFilterLevel level) {
    if (Pyxa::StretchFilterKernelsAt(level) == nullptr) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    const Pyxa::StretchFilterLevel before = Pyxa::UseStretchFilterLevel(level);
    const std::vector<uint32_t> strip = StripPixels();
    const std::vector<Sprite> sprites = Sprites();
    std::vector<uint32_t> screen(static_cast<size_t>(kScreenW) * kScreenH, 0x00101820u);
    Pyxa::PixelSource source;
    source.bits = strip.data();
    source.width = source.height = 2 * kTile;
    Pyxa::StretchFilter& filter = Pyxa::ThreadStretchFilter();
    const Pyxa::StretchTint white;
    for (auto _ : state) {
        for (const Sprite& s : sprites) {
            const Pyxa::DRect region{static_cast<double>(s.tileX), static_cast<double>(s.tileY), kTile, kTile};
            if (!filter.Prepare(source, s.size, s.size, region)) continue;
            for (int i = 0; i < s.size; ++i)
                filter.AddRowOntoSurface(i, &screen[static_cast<size_t>(s.y + i) * kScreenW + static_cast<size_t>(s.x)], white);
        }
        benchmark::DoNotOptimize(screen.data());
        std::fill(screen.begin(), screen.end(), 0x00101820u);  // the frame's clear
    }
    Pyxa::UseStretchFilterLevel(before);
}

void BM_SpriteStretches(benchmark::State& state) { SpriteStretches(state, Pyxa::StretchFilterLevel::kAvx2); }
void BM_SpriteStretchesSse2Reference(benchmark::State& state) { SpriteStretches(state, Pyxa::StretchFilterLevel::kSse2); }
void BM_SpriteStretchesPlainReference(benchmark::State& state) { SpriteStretches(state, Pyxa::StretchFilterLevel::kScalar); }
BENCHMARK(BM_SpriteStretches)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteStretchesSse2Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpriteStretchesPlainReference)->Unit(benchmark::kMillisecond);

}  // namespace
