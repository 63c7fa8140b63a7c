// The plain row kernels of the software 3D device, and the choice of the
// kernels in use.

#include "platform/d3d_spans.h"

#include <atomic>

namespace platform::d3d {
namespace {

void SampleLinear8888(const Texture8888& t, std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv, int n,
                      std::uint32_t* out) {
    std::int64_t pu = u, pv = v;
    for (int i = 0; i < n; ++i, pu += du, pv += dv) out[i] = span_pixel::LinearSample(t, pu, pv);
}

void Modulate(std::uint32_t* pixels, int n, std::uint32_t multipliers) {
    for (int i = 0; i < n; ++i) pixels[i] = span_pixel::Modulate(pixels[i], multipliers);
}

void AddRow(const std::uint32_t* src, std::uint32_t* dst, int n, bool byAlpha) {
    for (int i = 0; i < n; ++i) {
        // A transparent source adds nothing.
        if (byAlpha && (src[i] >> 24) == 0) continue;
        dst[i] = span_pixel::Add(src[i], dst[i], byAlpha);
    }
}

void OverRow(const std::uint32_t* src, std::uint32_t* dst, int n) {
    // Runs of opaque source pixels are copied, runs of transparent ones skipped.
    for (int i = 0; i < n;) {
        const std::uint32_t a = src[i] >> 24;
        int end = i + 1;
        if (a == 255) {
            while (end < n && (src[end] >> 24) == 255) ++end;
            for (int k = i; k < end; ++k) dst[k] = (dst[k] & 0xFF000000u) | (src[k] & 0xFFFFFF);
        } else if (a == 0) {
            while (end < n && (src[end] >> 24) == 0) ++end;
        } else {
            dst[i] = span_pixel::Over(src[i], dst[i]);
        }
        i = end;
    }
}

constexpr SpanKernels kScalarSpans{SampleLinear8888, Modulate, AddRow, OverRow};

bool CpuHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

std::atomic<const SpanKernels*> inUse{nullptr};
std::atomic<SpanLevel> levelInUse{SpanLevel::kScalar};

}  // namespace

const SpanKernels* SpanKernelsAt(SpanLevel level) {
    switch (level) {
        case SpanLevel::kScalar: return &kScalarSpans;
        case SpanLevel::kSse2: return Sse2Spans();
        case SpanLevel::kAvx2: return CpuHasAvx2() ? Avx2Spans() : nullptr;
    }
    return nullptr;
}

SpanLevel BestSpanLevel() {
    static const SpanLevel best = SpanKernelsAt(SpanLevel::kAvx2)   ? SpanLevel::kAvx2
                                  : SpanKernelsAt(SpanLevel::kSse2) ? SpanLevel::kSse2
                                                                    : SpanLevel::kScalar;
    return best;
}

const SpanKernels& Spans() {
    const SpanKernels* kernels = inUse.load(std::memory_order_acquire);
    if (kernels == nullptr) {
        UseSpanLevel(BestSpanLevel());
        kernels = inUse.load(std::memory_order_acquire);
    }
    return *kernels;
}

SpanLevel UseSpanLevel(SpanLevel level) {
    const SpanKernels* kernels = SpanKernelsAt(level);
    if (kernels == nullptr) {
        level = SpanLevel::kScalar;
        kernels = &kScalarSpans;
    }
    const SpanLevel before = levelInUse.exchange(level);
    inUse.store(kernels, std::memory_order_release);
    return before;
}

}  // namespace platform::d3d
