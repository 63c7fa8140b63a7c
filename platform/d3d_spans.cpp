// The plain row kernels of the software 3D device, and the choice of the
// kernels in use.

#include "platform/d3d_spans.h"

#include "platform/simd_dispatch.h"


namespace platform::d3d {
namespace {

void SampleLinear8888(const Texture8888& t, std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv, int n,
                      std::uint32_t* out) {
    // Positions are stepped in 64 bits, so the additions cannot overflow even past the last pixel.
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
        // Without byAlpha the source's alpha is ignored, so a pixel of alpha 0 still adds its
        // colours.
        dst[i] = span_pixel::Add(src[i], dst[i], byAlpha);
    }
}

void OverRow(const std::uint32_t* src, std::uint32_t* dst, int n) {
    // Runs of opaque source pixels are copied, runs of transparent ones skipped.
    for (int i = 0; i < n;) {
        const std::uint32_t a = src[i] >> 24;
        int end = i + 1;
        // Both shortcuts leave what span_pixel::Over would: at alpha 255 its rounding gives back
        // the source channel, at 0 the destination's.
        if (a == 255) {
            while (end < n && (src[end] >> 24) == 255) ++end;
            for (int k = i; k < end; ++k) dst[k] = (dst[k] & 0xFF000000u) | (src[k] & 0xFFFFFF);
        } else if (a == 0) {
            while (end < n && (src[end] >> 24) == 0) ++end;
        } else {
            // Partly transparent pixels go one at a time, as end is still i + 1. A channel of 200
            // at alpha 128 over 100 gives (200 x 128 + 100 x 127) / 255, rounded to 150.
            dst[i] = span_pixel::Over(src[i], dst[i]);
        }
        i = end;
    }
}

// The texel of pixel i of a row, modulated.
std::uint32_t RowSample(const Texture8888& t, const TexelRow& row, int i, std::uint32_t multipliers) {
    const bool second = i >= row.split;
    const TexelRow::Walk& w = row.walks[second ? 1 : 0];
    // The second walk counts from its own start: with split 5, pixel 6 is step 1 of walks[1]. A
    // 64-bit k also makes the products with du and dv 64-bit.
    const std::int64_t k = second ? i - row.split : i;
    const std::uint32_t texel = span_pixel::LinearSample(t, w.u + k * w.du, w.v + k * w.dv);
    return span_pixel::Modulate(texel, multipliers);
}

void SampleAddRow8888(const Texture8888& t, const TexelRow& row, std::uint32_t multipliers, bool byAlpha,
                      std::uint32_t* dst) {
    for (int i = 0; i < row.n; ++i) {
        const std::uint32_t src = RowSample(t, row, i, multipliers);
        // Passing a row of one pixel through AddRow gives the same result as sampling, modulating
        // and adding in separate passes.
        AddRow(&src, dst + i, 1, byAlpha);
    }
}

void SampleOverRow8888(const Texture8888& t, const TexelRow& row, std::uint32_t multipliers, std::uint32_t* dst) {
    for (int i = 0; i < row.n; ++i) {
        const std::uint32_t src = RowSample(t, row, i, multipliers);
        OverRow(&src, dst + i, 1);
    }
}

// A one-walk row of a shape.
TexelRow RowOf(const TexelRows& rows, int r) {
    TexelRow row;
    const TexelRows::Row& from = rows.rows[r];
    row.walks[0] = TexelRow::Walk{from.u, from.v, rows.du, rows.dv};
    // With split equal to n, no pixel reaches walks[1], which keeps its zeros.
    row.split = row.n = from.n;
    return row;
}

void SampleAddRows8888(const Texture8888& t, const TexelRows& rows, std::uint32_t multipliers, bool byAlpha) {
    for (int r = 0; r < rows.count; ++r) SampleAddRow8888(t, RowOf(rows, r), multipliers, byAlpha, rows.rows[r].dst);
}

void SampleOverRows8888(const Texture8888& t, const TexelRows& rows, std::uint32_t multipliers) {
    for (int r = 0; r < rows.count; ++r) SampleOverRow8888(t, RowOf(rows, r), multipliers, rows.rows[r].dst);
}

// Filled by position, so the order must follow the members of SpanKernels; their signatures all
// differ, so a swapped pair does not compile.
constexpr SpanKernels kScalarSpans{SampleLinear8888,  Modulate,          AddRow,           OverRow,
                                   SampleAddRow8888,  SampleOverRow8888, SampleAddRows8888, SampleOverRows8888};

}  // namespace

const SpanKernels* SpanKernelsAt(SpanLevel level) {
    switch (level) {
        case SpanLevel::kScalar: return &kScalarSpans;
        case SpanLevel::kSse2: return Sse2Spans();
        // The processor is checked before the table is handed out, as its kernels would fault on
        // one without AVX2.
        case SpanLevel::kAvx2: return CpuHasAvx2() ? Avx2Spans() : nullptr;
    }
    return nullptr;
}

namespace {
// The three functions below share this one object, so a level set by UseSpanLevel decides what
// later calls of Spans return.
SimdDispatch<SpanKernels> dispatch{&SpanKernelsAt};
}  // namespace

SpanLevel BestSpanLevel() { return dispatch.Best(); }

const SpanKernels& Spans() { return dispatch.Current(); }

SpanLevel UseSpanLevel(SpanLevel level) { return dispatch.Use(level); }

}  // namespace platform::d3d
