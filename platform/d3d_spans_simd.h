#pragma once
// The vector row kernels of the software 3D device, written once over an
// instruction-set adapter O and instantiated by the SSE2 and AVX2 files (each
// compiles them for its own instruction set).  Include only there, after the
// adapter.
//
// A pixel is one 32-bit lane.  Channel arithmetic widens a vector into two
// vectors of 16-bit lanes (UnpackLo8 / UnpackHi8 against zero), one channel
// per lane, where every product and sum below stays under 65536, so the
// results are those of the plain forms exactly.  Row ends shorter than a
// vector are read and written partly (LoadPart, StorePart; spans are short,
// so ends are a large share of the work); sampling computes a whole vector
// (its addresses are clamped, so always inside the texture) and keeps the
// pixels it needs.

#include <cstdint>

#include "platform/d3d_spans.h"

namespace platform::d3d::simd_spans {
namespace {

template <class O>
using Vec = typename O::V;

// round(x / 255) in each 16-bit lane, x <= 65025.
template <class O>
Vec<O> Div255(Vec<O> x) {
    const Vec<O> y = O::Add16(x, O::Set16(128));
    return O::template Srli16<8>(O::Add16(y, O::template Srli16<8>(y)));
}

// (a g + b f) >> 8 in each 16-bit lane, g = 256 - f.
template <class O>
Vec<O> Lerp16(Vec<O> a, Vec<O> b, Vec<O> g, Vec<O> f) {
    return O::template Srli16<8>(O::Add16(O::Mullo16(a, g), O::Mullo16(b, f)));
}

// A per-pixel 16-bit value (low half of each 32-bit lane, the high half
// zero) spread over the four channel lanes of its pixel, for the low and the
// high unpacked halves.
template <class O>
void SpreadPerPixel(Vec<O> v, Vec<O>* lo, Vec<O>* hi) {
    const Vec<O> both = O::Or(v, O::template Slli32<16>(v));
    *lo = O::UnpackLo32(both, both);
    *hi = O::UnpackHi32(both, both);
}

template <class O>
Vec<O> Clamp32(Vec<O> v, Vec<O> high) {
    return O::Min32(O::Max32(v, O::Zero()), high);
}

template <class O>
void SampleLinear8888(const Texture8888& t, std::int32_t u, std::int32_t v, std::int32_t du, std::int32_t dv, int n,
                      std::uint32_t* out) {
    using V = Vec<O>;
    constexpr int K = O::kPixels;
    // Lane k starts at position k; positions fit in 32 bits (see SpanFitsInt32),
    // and 32-bit sums wrap exactly like the 64-bit ones they stand for.
    V uu = O::Steps(static_cast<std::uint32_t>(u) - 0x8000u, static_cast<std::uint32_t>(du));
    V vv = O::Steps(static_cast<std::uint32_t>(v) - 0x8000u, static_cast<std::uint32_t>(dv));
    const V stepU = O::Set32(static_cast<std::uint32_t>(du) * K);
    const V stepV = O::Set32(static_cast<std::uint32_t>(dv) * K);
    const V maxX = O::Set32(static_cast<std::uint32_t>(t.width - 1));
    const V maxY = O::Set32(static_cast<std::uint32_t>(t.height - 1));
    const V one = O::Set32(1), byte = O::Set32(0xFF), zero = O::Zero(), full = O::Set16(256);
    for (int i = 0; i < n; i += K, uu = O::Add32(uu, stepU), vv = O::Add32(vv, stepV)) {
        const V tx = O::template Srai32<16>(uu), ty = O::template Srai32<16>(vv);
        const V fx = O::And(O::template Srli32<8>(uu), byte);
        const V fy = O::And(O::template Srli32<8>(vv), byte);
        V p[4];  // (x0, y0), (x1, y0), (x0, y1), (x1, y1)
        O::Fetch(t, Clamp32<O>(tx, maxX), Clamp32<O>(O::Add32(tx, one), maxX), Clamp32<O>(ty, maxY),
                 Clamp32<O>(O::Add32(ty, one), maxY), p);
        V fxLo, fxHi, fyLo, fyHi;
        SpreadPerPixel<O>(fx, &fxLo, &fxHi);
        SpreadPerPixel<O>(fy, &fyLo, &fyHi);
        const V gxLo = O::Sub16(full, fxLo), gxHi = O::Sub16(full, fxHi);
        const V gyLo = O::Sub16(full, fyLo), gyHi = O::Sub16(full, fyHi);
        const V topLo = Lerp16<O>(O::UnpackLo8(p[0], zero), O::UnpackLo8(p[1], zero), gxLo, fxLo);
        const V topHi = Lerp16<O>(O::UnpackHi8(p[0], zero), O::UnpackHi8(p[1], zero), gxHi, fxHi);
        const V bottomLo = Lerp16<O>(O::UnpackLo8(p[2], zero), O::UnpackLo8(p[3], zero), gxLo, fxLo);
        const V bottomHi = Lerp16<O>(O::UnpackHi8(p[2], zero), O::UnpackHi8(p[3], zero), gxHi, fxHi);
        const V result = O::PackUs16(Lerp16<O>(topLo, bottomLo, gyLo, fyLo), Lerp16<O>(topHi, bottomHi, gyHi, fyHi));
        if (i + K <= n)
            O::Store(out + i, result);
        else
            O::StorePart(out + i, result, n - i);
    }
}

// Runs op(src, dst) over whole vectors, then over the row end (lanes past
// it read as zero and are not written).
template <class O, typename Op>
void ForEachVector(const std::uint32_t* src, std::uint32_t* dst, int n, Op op) {
    constexpr int K = O::kPixels;
    int i = 0;
    for (; i + K <= n; i += K) O::Store(dst + i, op(O::Load(src + i), O::Load(dst + i)));
    if (i < n) O::StorePart(dst + i, op(O::LoadPart(src + i, n - i), O::LoadPart(dst + i, n - i)), n - i);
}

template <class O>
void Modulate(std::uint32_t* pixels, int n, std::uint32_t multipliers) {
    using V = Vec<O>;
    const V zero = O::Zero();
    const V m = O::UnpackLo8(O::Set32(multipliers), zero);
    ForEachVector<O>(pixels, pixels, n, [&](V p, V) {
        const V lo = Div255<O>(O::Mullo16(O::UnpackLo8(p, zero), m));
        const V hi = Div255<O>(O::Mullo16(O::UnpackHi8(p, zero), m));
        return O::PackUs16(lo, hi);
    });
}

template <class O>
void AddRow(const std::uint32_t* src, std::uint32_t* dst, int n, bool byAlpha) {
    using V = Vec<O>;
    const V zero = O::Zero(), colour = O::Set32(0xFFFFFFu);
    if (!byAlpha) {
        ForEachVector<O>(src, dst, n, [&](V s, V d) { return O::AddsU8(d, O::And(s, colour)); });
        return;
    }
    ForEachVector<O>(src, dst, n, [&](V s, V d) {
        const V add = O::And(s, colour);
        V aLo, aHi;
        SpreadPerPixel<O>(O::template Srli32<24>(s), &aLo, &aHi);
        return O::AddsU8(d, O::PackUs16(Div255<O>(O::Mullo16(O::UnpackLo8(add, zero), aLo)),
                                        Div255<O>(O::Mullo16(O::UnpackHi8(add, zero), aHi))));
    });
}

template <class O>
void OverRow(const std::uint32_t* src, std::uint32_t* dst, int n) {
    using V = Vec<O>;
    const V zero = O::Zero(), colour = O::Set32(0xFFFFFFu), ff = O::Set16(255);
    ForEachVector<O>(src, dst, n, [&](V s, V d) {
        V aLo, aHi;
        SpreadPerPixel<O>(O::template Srli32<24>(s), &aLo, &aHi);
        const V lo = Div255<O>(O::Add16(O::Mullo16(O::UnpackLo8(s, zero), aLo),
                                        O::Mullo16(O::UnpackLo8(d, zero), O::Sub16(ff, aLo))));
        const V hi = Div255<O>(O::Add16(O::Mullo16(O::UnpackHi8(s, zero), aHi),
                                        O::Mullo16(O::UnpackHi8(d, zero), O::Sub16(ff, aHi))));
        return O::Or(O::AndNot(colour, d), O::And(O::PackUs16(lo, hi), colour));
    });
}

template <class O>
constexpr SpanKernels kSpans{SampleLinear8888<O>, Modulate<O>, AddRow<O>, OverRow<O>};

}  // namespace
}  // namespace platform::d3d::simd_spans
