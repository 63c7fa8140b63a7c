#pragma once
// The reference the game's frame benchmarks measure against: one plain copy
// of an 800 x 600 screen of 32-bit pixels.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

inline void ReferenceScreenCopy(benchmark::State& state) {
    std::vector<std::uint32_t> from(800 * 600, 0xFF336699u), to(800 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}
