// The software 3D device's per-pixel work on the rows of a busy particle
// frame: small soft sparkles (16 x 16 texels of a 32 x 32 strip) scaled by
// 0.6 to 1.6 and spun, so rows are 4 to 26 pixels long and most are the two
// triangles of a quad side by side; each row sampled bilinearly, modulated
// by the particle's colour and added to a 800 x 600 screen.
//
// The one-pass kernels at each processor level against the three passes
// (sample into a buffer, modulate, blend) at the widest level, and the
// rows of each particle drawn by one call against the same rows drawn one
// call a row, in the same run.  Times are per frame of 20,000 rows (about 300,000 pixels).
// The "Tiles" cases draw the commonest rows of that frame alone: spun tiles
// at about their own size, every row 14 pixels (one whole vector and a
// part at the widest level).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/d3d_spans.h"

namespace {

using platform::d3d::SpanKernels;
using platform::d3d::SpanLevel;
using platform::d3d::TexelRow;

constexpr int kScreenW = 800, kScreenH = 600, kStrip = 32, kRows = 20000;

// How the particles of a frame are drawn.
enum class Look {
    kSpun,    // scaled by 0.6 to 1.6 and spun
    kLevel,   // level and at least as large as the texels
    kTiles,   // spun at 0.95 to 1.05 of their size, every row 14 pixels
};

// The rows of a frame: each row of a particle in two parts (its two
// triangles side by side) or in one (a quad walked whole).
struct Frame {
    std::vector<std::uint32_t> texels, screen;
    platform::d3d::Texture8888 texture;
    struct Row {
        TexelRow texels;
        std::uint32_t multipliers;
        int offset;  // into the screen
    };
    std::vector<Row> rows;
    std::vector<size_t> shapes;  // the first row of each particle
    long pixels = 0;

    explicit Frame(bool twoParts, Look look = Look::kSpun) : texels(kStrip * kStrip), screen(static_cast<size_t>(kScreenW) * kScreenH, 0xFF102030u) {
        for (int y = 0; y < kStrip; ++y)
            for (int x = 0; x < kStrip; ++x) {
                const double d = std::hypot(x % 16 + 0.5 - 8, y % 16 + 0.5 - 8) / 8;
                const double a = d < 1 ? 1 - d : 0;
                texels[static_cast<size_t>(y) * kStrip + x] = static_cast<std::uint32_t>(a * a * 255) << 24 | 0xFFE080u;
            }
        texture = {reinterpret_cast<const std::uint8_t*>(texels.data()), kStrip * 4, kStrip, kStrip};
        std::mt19937 random(1);
        std::uniform_real_distribution<> scale(0.6, 1.6), angle(0, 6.2832), unit(0, 1);
        const bool spin = look != Look::kLevel, tiles = look == Look::kTiles;
        while (static_cast<int>(rows.size()) < kRows) {
            // One particle: its rows, each split where the quad's diagonal crosses.
            double s = spin ? scale(random) : 1 + scale(random) / 2;
            if (tiles) s = 0.95 + unit(random) / 10;
            const double a = spin ? angle(random) : 0;
            const int size = tiles ? 16 : static_cast<int>(16 * s * 1.3);
            const auto du = static_cast<std::int32_t>(std::cos(a) / s * 65536);
            const auto dv = static_cast<std::int32_t>(std::sin(a) / s * 65536);
            const std::uint32_t alpha = static_cast<std::uint32_t>(unit(random) * 255);
            const int x = static_cast<int>(unit(random) * (kScreenW - 40)), y = static_cast<int>(unit(random) * (kScreenH - 40));
            shapes.push_back(rows.size());
            for (int r = 0; r < size; ++r) {
                Row row;
                const int n = tiles ? 14 : std::max(1, static_cast<int>(size * std::sin(3.1416 * (r + 0.5) / size)));
                row.texels.n = n;
                row.texels.split = twoParts ? static_cast<int>(unit(random) * n) : n;
                const std::int32_t u = 0x40000 + static_cast<std::int32_t>(unit(random) * 0x80000);
                const std::int32_t v = 0x40000 + static_cast<std::int32_t>(unit(random) * 0x80000);
                row.texels.walks[0] = {u, v, du, dv};
                row.texels.walks[1] = {u + row.texels.split * du, v + row.texels.split * dv, du, dv};
                row.multipliers = alpha << 24 | 0xFFFFFF;
                row.offset = (y + r) * kScreenW + x;
                pixels += n;
                rows.push_back(row);
            }
        }
    }
};

void OnePass(benchmark::State& state, SpanLevel level, bool twoParts, Look look = Look::kSpun) {
    const SpanKernels* k = platform::d3d::SpanKernelsAt(level);
    if (k == nullptr) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    Frame frame(twoParts, look);
    for (auto _ : state) {
        for (const Frame::Row& row : frame.rows)
            k->sampleAddRow8888(frame.texture, row.texels, row.multipliers, true, frame.screen.data() + row.offset);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(frame.pixels);
}

// The one-part rows again, each particle's rows drawn by one call.
void ShapeRows(benchmark::State& state, SpanLevel level, Look look) {
    const SpanKernels* k = platform::d3d::SpanKernelsAt(level);
    if (k == nullptr) {
        state.SkipWithError("this processor lacks the level");
        return;
    }
    Frame frame(false, look);
    std::vector<platform::d3d::TexelRows::Row> all;
    for (const Frame::Row& row : frame.rows) {
        const TexelRow::Walk& w = row.texels.walks[0];
        all.push_back({frame.screen.data() + row.offset, w.u, w.v, row.texels.n});
    }
    frame.shapes.push_back(frame.rows.size());
    for (auto _ : state) {
        for (size_t s = 0; s + 1 < frame.shapes.size(); ++s) {
            const size_t first = frame.shapes[s];
            const TexelRow::Walk& w = frame.rows[first].texels.walks[0];
            const platform::d3d::TexelRows rows{all.data() + first, static_cast<int>(frame.shapes[s + 1] - first), w.du,
                                                w.dv};
            k->sampleAddRows8888(frame.texture, rows, frame.rows[first].multipliers, true);
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(frame.pixels);
}

// The same rows in three passes through a buffer, at the widest level.
void BM_ThreePassesWidest(benchmark::State& state) {
    const SpanKernels* k = platform::d3d::SpanKernelsAt(platform::d3d::BestSpanLevel());
    Frame frame(true);
    std::uint32_t buffer[256];
    for (auto _ : state) {
        for (const Frame::Row& row : frame.rows) {
            const TexelRow& t = row.texels;
            const TexelRow::Walk& a = t.walks[0];
            const TexelRow::Walk& b = t.walks[1];
            k->sampleLinear8888(frame.texture, a.u, a.v, a.du, a.dv, t.split, buffer);
            k->sampleLinear8888(frame.texture, b.u, b.v, b.du, b.dv, t.n - t.split, buffer + t.split);
            k->modulate(buffer, t.n, row.multipliers);
            k->addRow(buffer, frame.screen.data() + row.offset, t.n, true);
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(frame.pixels);
}

void BM_OnePassAvx2(benchmark::State& state) { OnePass(state, SpanLevel::kAvx2, true); }
void BM_OnePassAvx2OnePartRows(benchmark::State& state) { OnePass(state, SpanLevel::kAvx2, false); }
void BM_OnePassAvx2LevelRows(benchmark::State& state) { OnePass(state, SpanLevel::kAvx2, false, Look::kLevel); }
void BM_OnePassAvx2Tiles(benchmark::State& state) { OnePass(state, SpanLevel::kAvx2, false, Look::kTiles); }
void BM_ShapeRowsAvx2(benchmark::State& state) { ShapeRows(state, SpanLevel::kAvx2, Look::kSpun); }
void BM_ShapeRowsAvx2LevelRows(benchmark::State& state) { ShapeRows(state, SpanLevel::kAvx2, Look::kLevel); }
void BM_ShapeRowsAvx2Tiles(benchmark::State& state) { ShapeRows(state, SpanLevel::kAvx2, Look::kTiles); }
void BM_OnePassSse2(benchmark::State& state) { OnePass(state, SpanLevel::kSse2, true); }
void BM_OnePassSse2OnePartRows(benchmark::State& state) { OnePass(state, SpanLevel::kSse2, false); }
void BM_ShapeRowsSse2(benchmark::State& state) { ShapeRows(state, SpanLevel::kSse2, Look::kSpun); }
void BM_ShapeRowsSse2Tiles(benchmark::State& state) { ShapeRows(state, SpanLevel::kSse2, Look::kTiles); }
void BM_OnePassPlain(benchmark::State& state) { OnePass(state, SpanLevel::kScalar, true); }
BENCHMARK(BM_ThreePassesWidest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnePassAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnePassAvx2OnePartRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnePassAvx2LevelRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeRowsAvx2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeRowsAvx2LevelRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnePassAvx2Tiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeRowsAvx2Tiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnePassSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnePassSse2OnePartRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeRowsSse2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShapeRowsSse2Tiles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnePassPlain)->Unit(benchmark::kMicrosecond);

}  // namespace
