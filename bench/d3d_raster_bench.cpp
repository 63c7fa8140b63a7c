// The software 3D device's rasteriser on a busy particle frame: 1,800 soft
// sparkles (16 x 16 texels of a 32 x 32 strip) scaled by 0.6 to 1.6 and
// spun, each a strip quad sampled bilinearly, modulated by the particle's
// colour and added to an 800 x 600 screen.
//
// The quads walked whole (one set-up, one span a row) against the same
// quads drawn as their two triangles, in the same run.  Times are per frame.
// The small frame draws the same number of sparks a tenth the size (1.6 to
// 4.3 pixels a side), where each quad's set-up and edges outweigh its few
// pixels.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/d3d_raster.h"

namespace {

using platform::d3d::RasterState;
using platform::d3d::RasterTarget;
using platform::d3d::RasterTexture;

constexpr int kScreenW = 800, kScreenH = 600, kStrip = 32, kQuads = 1800;

struct Frame {
    std::vector<std::uint32_t> texels, screen;
    RasterTexture texture;
    RasterTarget target;
    RasterState state;
    std::vector<D3DScreenVertex> quads;  // four a quad, in strip order

    explicit Frame(double size)
        : texels(kStrip * kStrip), screen(static_cast<size_t>(kScreenW) * kScreenH, 0xFF102030u) {
        for (int y = 0; y < kStrip; ++y)
            for (int x = 0; x < kStrip; ++x) {
                const double d = std::hypot(x % 16 + 0.5 - 8, y % 16 + 0.5 - 8) / 8;
                const double a = d < 1 ? 1 - d : 0;
                texels[static_cast<size_t>(y) * kStrip + x] = static_cast<std::uint32_t>(a * a * 255) << 24 | 0xFFE080u;
            }
        texture.pixels = reinterpret_cast<const std::uint8_t*>(texels.data());
        texture.pitch = kStrip * 4;
        texture.width = texture.height = kStrip;
        texture.texelFormat = platform::d3d::TexelFormat::kA8R8G8B8;
        target.pixels = reinterpret_cast<std::uint8_t*>(screen.data());
        target.pitch = kScreenW * 4;
        target.width = kScreenW, target.height = kScreenH;
        target.format.flags = DDPF_RGB;
        target.format.bitCount = 32;
        target.format.redMask = 0xFF0000, target.format.greenMask = 0xFF00, target.format.blueMask = 0xFF;
        target.clip = RECT{0, 0, kScreenW, kScreenH};
        state.texture = &texture;
        state.linear = true;
        state.modulateAlpha = true;
        state.blend = true;
        state.sourceBlend = D3DBLEND_SRCALPHA;
        state.destBlend = D3DBLEND_ONE;

        std::mt19937 random(1);
        std::uniform_real_distribution<> scale(0.6, 1.6), angle(0, 6.2832), unit(0, 1);
        for (int q = 0; q < kQuads; ++q) {
            const double cx = 20 + unit(random) * (kScreenW - 40), cy = 20 + unit(random) * (kScreenH - 40);
            const double side = size * scale(random), a = angle(random);
            const float u0 = (q % 2) * 0.5f, v0 = ((q / 2) % 2) * 0.5f;
            const std::uint32_t colour = static_cast<std::uint32_t>(unit(random) * 255) << 24 | 0xFFFFFFu;
            const double corner[4][2] = {{-0.5, -0.5}, {-0.5, 0.5}, {0.5, -0.5}, {0.5, 0.5}};
            for (const auto& c : corner) {
                D3DScreenVertex v;
                v.x = static_cast<float>(cx + side * (c[0] * std::cos(a) - c[1] * std::sin(a)));
                v.y = static_cast<float>(cy + side * (c[0] * std::sin(a) + c[1] * std::cos(a)));
                v.u = u0 + static_cast<float>(c[0] + 0.5) * 0.5f;
                v.v = v0 + static_cast<float>(c[1] + 0.5) * 0.5f;
                v.diffuse = colour;
                quads.push_back(v);
            }
        }
    }
};

void QuadsWalkedWhole(benchmark::State& run, double size) {
    Frame frame(size);
    for (auto _ : run) {
        for (size_t q = 0; q < frame.quads.size(); q += 4)
            platform::d3d::RasterStripQuad(frame.target, frame.state, &frame.quads[q]);
        benchmark::DoNotOptimize(frame.screen.data());
    }
    run.counters["quads"] = kQuads;
}

// The reference: the same pixels, each quad as two triangles.
void QuadsAsTwoTriangles(benchmark::State& run, double size) {
    Frame frame(size);
    for (auto _ : run) {
        for (size_t q = 0; q < frame.quads.size(); q += 4) {
            const D3DScreenVertex* v = &frame.quads[q];
            platform::d3d::RasterTriangle(frame.target, frame.state, v[0], v[1], v[2]);
            platform::d3d::RasterTriangle(frame.target, frame.state, v[1], v[2], v[3]);
        }
        benchmark::DoNotOptimize(frame.screen.data());
    }
    run.counters["quads"] = kQuads;
}

void BM_QuadsWalkedWhole(benchmark::State& run) { QuadsWalkedWhole(run, 16); }
void BM_QuadsAsTwoTriangles(benchmark::State& run) { QuadsAsTwoTriangles(run, 16); }
void BM_SmallQuadsWalkedWhole(benchmark::State& run) { QuadsWalkedWhole(run, 1.6); }
void BM_SmallQuadsAsTwoTriangles(benchmark::State& run) { QuadsAsTwoTriangles(run, 1.6); }
BENCHMARK(BM_QuadsWalkedWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuadsAsTwoTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallQuadsWalkedWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallQuadsAsTwoTriangles)->Unit(benchmark::kMicrosecond);

}  // namespace
