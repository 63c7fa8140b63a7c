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

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/d3d_spans.h"

namespace platform::d3d::simd_spans {
namespace {

template <class O>
using Vec = typename O::V;

// For the steps of a vector's pixels, which must be inlined into the row
// loops wherever they are used, however many times.
#define KR_SPANS_INLINE __attribute__((always_inline))

// round(x / 255) in each 16-bit lane, x <= 65025: (y + (y >> 8)) >> 8 with
// y = x + 128, which is (y x 257) >> 16.
template <class O>
Vec<O> Div255(Vec<O> x) {
    return O::MulhiU16(O::Add16(x, O::Set16(128)), O::Set16(257));
}

// Constants of the one-pass kernels' steps, made once per call.  They are
// kept (in a register, or in memory when registers run short) rather than
// made again at each use, which costs several instructions each time.
template <class O>
struct Splats {
    Splats()
        : half(O::Kept(O::Set16(128))),
          div255(O::Kept(O::Set16(257))),
          one16(O::Kept(O::Set16(256))),
          one32(O::Kept(O::Set32(256))) {}
    Vec<O> half, div255, one16, one32;
    // Div255 with these constants.
    Vec<O> Div255(Vec<O> x) const { return O::MulhiU16(O::Add16(x, half), div255); }
};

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
    O::SpreadPerPixel(v, lo, hi);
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
    const V zero = O::Zero(), colour = O::Set32(0xFFFFFFu), ff = O::Set16(255), opaqueAlpha = O::Set32(255);
    ForEachVector<O>(src, dst, n, [&](V s, V d) {
        // Where every pixel is opaque or clear, opaque ones replace the
        // target's colour and clear ones leave it (the sums below come to
        // that too, exactly).
        const V alpha = O::template Srli32<24>(s);
        const V opaque = O::CmpEq32(alpha, opaqueAlpha);
        if (O::AllSet(O::Or(opaque, O::CmpEq32(alpha, zero))))
            return O::Select(opaque, d, O::Or(O::AndNot(colour, d), O::And(s, colour)));
        V aLo, aHi;
        SpreadPerPixel<O>(alpha, &aLo, &aHi);
        const V lo = Div255<O>(O::Add16(O::Mullo16(O::UnpackLo8(s, zero), aLo),
                                        O::Mullo16(O::UnpackLo8(d, zero), O::Sub16(ff, aLo))));
        const V hi = Div255<O>(O::Add16(O::Mullo16(O::UnpackHi8(s, zero), aHi),
                                        O::Mullo16(O::UnpackHi8(d, zero), O::Sub16(ff, aHi))));
        return O::Or(O::AndNot(colour, d), O::And(O::PackUs16(lo, hi), colour));
    });
}

// --- Sampling, modulation and blending in one pass.  A vector of pixels is
// sampled into two vectors of 16-bit channels (the pixel layout of
// UnpackLo8 / UnpackHi8), modulated and blended there and packed once, into
// the target.

// The texture positions of a row's lanes, vector by vector: each lane walks
// the walk of its part.  Both walks advance together; the second is taken
// back to pixel 0, in 32-bit sums that wrap exactly like the 64-bit
// positions they stand for.
template <class O, bool kTwoParts>
class RowWalk {
public:
    using V = Vec<O>;
    explicit RowWalk(const TexelRow& row) {
        constexpr auto K = static_cast<std::uint32_t>(O::kPixels);
        for (int p = 0; p < (kTwoParts ? 2 : 1); ++p) {
            const TexelRow::Walk& w = row.walks[p];
            const auto back = p == 0 ? 0u : static_cast<std::uint32_t>(row.split);
            const auto du = static_cast<std::uint32_t>(w.du), dv = static_cast<std::uint32_t>(w.dv);
            // Texel centres sit at k + 0.5.
            u_[p] = O::Steps(static_cast<std::uint32_t>(w.u) - 0x8000u - back * du, du);
            v_[p] = O::Steps(static_cast<std::uint32_t>(w.v) - 0x8000u - back * dv, dv);
            stepU_[p] = O::Set32(du * K);
            stepV_[p] = O::Set32(dv * K);
        }
        if constexpr (kTwoParts) {
            lane_ = O::Steps(0, 1);
            lastOfFirst_ = O::Set32(static_cast<std::uint32_t>(row.split - 1));
            laneStep_ = O::Set32(K);
        }
    }
    // The positions of the next vector's lanes.
    void Next(V* u, V* v) {
        if constexpr (kTwoParts) {
            const V second = O::CmpGt32(lane_, lastOfFirst_);
            *u = O::Select(second, u_[0], u_[1]);
            *v = O::Select(second, v_[0], v_[1]);
            for (int p = 0; p < 2; ++p) {
                u_[p] = O::Add32(u_[p], stepU_[p]);
                v_[p] = O::Add32(v_[p], stepV_[p]);
            }
            lane_ = O::Add32(lane_, laneStep_);
        } else {
            *u = u_[0];
            *v = v_[0];
            u_[0] = O::Add32(u_[0], stepU_[0]);
            v_[0] = O::Add32(v_[0], stepV_[0]);
        }
    }

private:
    V u_[2], v_[2], stepU_[2], stepV_[2];
    V lane_, lastOfFirst_, laneStep_;
};

// Bilinear samples of a texture at least 2 x 2 texels, as 16-bit channels.
// The four texels of a pixel are read as two pairs of neighbours, (x, y),
// (x + 1, y) and the same on row y + 1.  At an edge, where the reference
// reads one texel twice, the pair next to it is read with a weight of 0 or
// 256 on its second texel, which gives that texel exactly.
//
// A sample is taken in two steps: Fetch starts the reads of its texels and
// Finish weighs them, so that a caller can start the reads of the next
// vector before it weighs this one's.
template <class O>
class PairSampler {
public:
    using V = Vec<O>;
    struct Fetched {
        typename O::PairTexels::Texels texels;
        V fx, fy;
    };
    PairSampler(const Texture8888& t, const TexelRow::Walk&)
        : texels_(t),
          lastPairX_(O::Set32(static_cast<std::uint32_t>(t.width - 2))),
          lastPairY_(O::Set32(static_cast<std::uint32_t>(t.height - 2))) {}
    // Every row is sampled alike.
    void StartRow(std::int32_t) {}

    // Positions less half a texel, fixed 16.16.
    KR_SPANS_INLINE Fetched Fetch(V u, V v) const {
        const V x = Clamp32<O>(O::template Srai32<16>(u), lastPairX_);
        const V y = Clamp32<O>(O::template Srai32<16>(v), lastPairY_);
        return Fetched{texels_.Read(x, y), Weight(u, x, splats_.one32), Weight(v, y, splats_.one32)};
    }
    KR_SPANS_INLINE void Finish(const Fetched& f, V* lo, V* hi) const {
        *lo = FinishHalf<0>(f);
        *hi = FinishHalf<1>(f);
    }
    KR_SPANS_INLINE void Sample(V u, V v, V* lo, V* hi) const { Finish(Fetch(u, v), lo, hi); }

    // The weight of the second texel of the pair from texel first: the
    // position's own fraction (in 256ths) on the pair, 0 before it and 256
    // past it.
    static V Weight(V position, V first, V one32) {
        const V offset = O::Sub32(O::template Srai32<8>(position), O::template Slli32<8>(first));
        return O::Min32(O::Max32(offset, O::Zero()), one32);
    }

private:
    // The pixels of one unpacked half (each pair lerped as it comes, so that
    // few values are held at once).
    template <int kHalf>
    KR_SPANS_INLINE V FinishHalf(const Fetched& f) const {
        // (The spreads of the other half are left unused.)
        V fxLo, fxHi, fyLo, fyHi;
        SpreadPerPixel<O>(f.fx, &fxLo, &fxHi);
        SpreadPerPixel<O>(f.fy, &fyLo, &fyHi);
        const V fx = kHalf == 0 ? fxLo : fxHi, fy = kHalf == 0 ? fyLo : fyHi;
        const V full = splats_.one16;
        const V gx = O::Sub16(full, fx);
        V a, b;
        O::PairTexels::Pairs(f.texels, 0, kHalf, &a, &b);
        const V top = Lerp16<O>(a, b, gx, fx);
        O::PairTexels::Pairs(f.texels, 1, kHalf, &a, &b);
        const V bottom = Lerp16<O>(a, b, gx, fx);
        return Lerp16<O>(top, bottom, O::Sub16(full, fy), fy);
    }

    typename O::PairTexels texels_;
    V lastPairX_, lastPairY_;
    Splats<O> splats_;
};

// The plain forms, for textures too small for pairs.
template <typename Blend>
void SampleBlendRowPlain(const Texture8888& t, const TexelRow& row, std::uint32_t multipliers, std::uint32_t* dst,
                         Blend blend) {
    for (int i = 0; i < row.n; ++i) {
        const bool second = i >= row.split;
        const TexelRow::Walk& w = row.walks[second ? 1 : 0];
        const std::int64_t k = second ? i - row.split : i;
        const std::uint32_t texel = span_pixel::LinearSample(t, w.u + k * w.du, w.v + k * w.dv);
        dst[i] = blend(span_pixel::Modulate(texel, multipliers), dst[i]);
    }
}

// Samples, modulates and blends a row: blend(lo, hi, d) gives the target
// pixels of the 16-bit source channels lo and hi over the target pixels d.
// Bilinear samples along a texel row pair, for walks with no vertical step
// that move at most one texel a pixel, forwards or (kBackward) backwards,
// on textures at least 16 texels wide (WindowSampler::Fits): the texels of
// a vector of pixels then lie within 16 neighbours of each row, read as
// two vectors and picked by lane instead of pair by pair.  The same
// samples as PairSampler.
template <class O, bool kBackward = false>
class WindowSampler {
public:
    using V = Vec<O>;
    static bool Fits(const Texture8888& t, const TexelRow::Walk& w) {
        const bool steps = kBackward ? w.du < 0 && w.du >= -0x10000 : w.du >= 0 && w.du <= 0x10000;
        return t.width >= 16 && t.height >= 2 && w.dv == 0 && steps;
    }
    WindowSampler(const Texture8888& t, const TexelRow::Walk& w)
        : texture_(t), lastPairX_(O::Set32(static_cast<std::uint32_t>(t.width - 2))), lastWindow_(t.width - 16) {
        StartRow(w.v);
    }
    // A walk at vertical position v (fixed 16.16): one row pair and one
    // vertical weight for the whole walk.
    void StartRow(std::int32_t v) {
        const std::int64_t position = std::int64_t{v} - 0x8000;
        const std::int64_t y = std::clamp<std::int64_t>(position >> 16, 0, texture_.height - 2);
        const std::uint8_t* top = texture_.pixels + static_cast<std::ptrdiff_t>(y) * texture_.pitch;
        row0_ = reinterpret_cast<const std::uint32_t*>(top);
        row1_ = reinterpret_cast<const std::uint32_t*>(top + texture_.pitch);
        fy_ = O::Set16(static_cast<int>(std::clamp<std::int64_t>((position >> 8) - y * 256, 0, 256)));
    }

    struct Fetched {
        V texels[4];  // (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1)
        V fx, fy;
    };
    KR_SPANS_INLINE Fetched Fetch(V u, V) const {
        const V x = Clamp32<O>(O::template Srai32<16>(u), lastPairX_);
        // Lanes only grow (or only shrink, backwards), by at most one texel
        // each, so the pairs of all lanes lie within the 16 texels from the
        // smallest lane's (or from the last 16 of the row).
        const int first = std::min(kBackward ? O::LastLane(x) : O::FirstLane(x), lastWindow_);
        const V left = O::Sub32(x, O::Set32(static_cast<std::uint32_t>(first)));
        const V right = O::Add32(left, O::Set32(1));
        return Fetched{{O::Pick16(row0_ + first, left), O::Pick16(row0_ + first, right),
                        O::Pick16(row1_ + first, left), O::Pick16(row1_ + first, right)},
                       PairSampler<O>::Weight(u, x, splats_.one32),
                       fy_};
    }
    KR_SPANS_INLINE void Finish(const Fetched& f, V* lo, V* hi) const {
        const V zero = O::Zero();
        const V* p = f.texels;
        V fxLo, fxHi;
        SpreadPerPixel<O>(f.fx, &fxLo, &fxHi);
        const V full = splats_.one16;
        const V gxLo = O::Sub16(full, fxLo), gxHi = O::Sub16(full, fxHi), gy = O::Sub16(full, f.fy);
        const V topLo = Lerp16<O>(O::UnpackLo8(p[0], zero), O::UnpackLo8(p[1], zero), gxLo, fxLo);
        const V topHi = Lerp16<O>(O::UnpackHi8(p[0], zero), O::UnpackHi8(p[1], zero), gxHi, fxHi);
        const V bottomLo = Lerp16<O>(O::UnpackLo8(p[2], zero), O::UnpackLo8(p[3], zero), gxLo, fxLo);
        const V bottomHi = Lerp16<O>(O::UnpackHi8(p[2], zero), O::UnpackHi8(p[3], zero), gxHi, fxHi);
        *lo = Lerp16<O>(topLo, bottomLo, gy, f.fy);
        *hi = Lerp16<O>(topHi, bottomHi, gy, f.fy);
    }
    KR_SPANS_INLINE void Sample(V u, V v, V* lo, V* hi) const { Finish(Fetch(u, v), lo, hi); }

private:
    Texture8888 texture_;
    V lastPairX_;
    int lastWindow_;
    const std::uint32_t* row0_;
    const std::uint32_t* row1_;
    V fy_;
    Splats<O> splats_;
};

template <class O, bool kTwoParts, typename Sampler, typename Blend>
void SampleBlendParts(const Texture8888& t, const TexelRow& row, std::uint32_t multipliers, std::uint32_t* dst,
                      Blend blend) {
    using V = Vec<O>;
    constexpr int K = O::kPixels;
    RowWalk<O, kTwoParts> walk(row);
    const Sampler sampler(t, row.walks[0]);
    const bool modulate = multipliers != 0xFFFFFFFFu;
    const V m = O::UnpackLo8(O::Set32(multipliers), O::Zero());
    const int n = row.n;
    for (int i = 0; i < n; i += K) {
        V u, v, lo, hi;
        walk.Next(&u, &v);
        sampler.Sample(u, v, &lo, &hi);
        if (modulate) {
            lo = Div255<O>(O::Mullo16(lo, m));
            hi = Div255<O>(O::Mullo16(hi, m));
        }
        if (i + K <= n)
            O::Store(dst + i, blend(lo, hi, O::Load(dst + i)));
        else
            O::StorePart(dst + i, blend(lo, hi, O::LoadPart(dst + i, n - i)), n - i);
    }
}

template <class O, typename Blend>
void SampleBlendRow(const Texture8888& t, const TexelRow& row, std::uint32_t multipliers, std::uint32_t* dst,
                    Blend blend) {
    if (row.split < row.n) {
        SampleBlendParts<O, true, PairSampler<O>>(t, row, multipliers, dst, blend);
        return;
    }
    if constexpr (O::kWindows) {
        if (WindowSampler<O>::Fits(t, row.walks[0])) {
            SampleBlendParts<O, false, WindowSampler<O>>(t, row, multipliers, dst, blend);
            return;
        }
        if (WindowSampler<O, true>::Fits(t, row.walks[0])) {
            SampleBlendParts<O, false, WindowSampler<O, true>>(t, row, multipliers, dst, blend);
            return;
        }
    }
    SampleBlendParts<O, false, PairSampler<O>>(t, row, multipliers, dst, blend);
}

// The vector blends of the one-pass kernels: draw(blend) is called with the
// blend of the 16-bit source channels lo and hi over target pixels d, its
// constants made once.
template <class O, typename Draw>
void WithAddBlend(bool byAlpha, Draw draw) {
    using V = Vec<O>;
    const Splats<O> splats;
    if (!byAlpha) {
        const V colour = O::Set32(0xFFFFFFu);
        draw([&](V lo, V hi, V d) { return O::AddsU8(d, O::And(O::PackUs16(lo, hi), colour)); });
        return;
    }
    // (A capture default keeps the lambda from converting to a plain
    // function pointer, which would leave it outside the vector target.)
    draw([&](V lo, V hi, V d) {
        // Colour channels by alpha; the alpha channel by 0, so the target's stays.
        lo = splats.Div255(O::Mullo16(lo, O::AlphaToColour16(lo)));
        hi = splats.Div255(O::Mullo16(hi, O::AlphaToColour16(hi)));
        return O::AddsU8(d, O::PackUs16(lo, hi));
    });
}

template <class O, typename Draw>
void WithOverBlend(Draw draw) {
    using V = Vec<O>;
    const V zero = O::Zero(), ff = O::Set16(255);
    const Splats<O> splats;
    draw([&](V lo, V hi, V d) {
        // Alpha weights (a, a, a, 0) and (255 - a, ..., 255): the target's
        // alpha channel comes back as it was.
        const V aLo = O::AlphaToColour16(lo), aHi = O::AlphaToColour16(hi);
        lo = splats.Div255(O::Add16(O::Mullo16(lo, aLo), O::Mullo16(O::UnpackLo8(d, zero), O::Sub16(ff, aLo))));
        hi = splats.Div255(O::Add16(O::Mullo16(hi, aHi), O::Mullo16(O::UnpackHi8(d, zero), O::Sub16(ff, aHi))));
        return O::PackUs16(lo, hi);
    });
}

template <class O>
void SampleAddRow8888(const Texture8888& t, const TexelRow& row, std::uint32_t multipliers, bool byAlpha,
                      std::uint32_t* dst) {
    if (t.width < 2 || t.height < 2) {
        SampleBlendRowPlain(t, row, multipliers, dst,
                            [&](std::uint32_t s, std::uint32_t d) { return span_pixel::Add(s, d, byAlpha); });
        return;
    }
    WithAddBlend<O>(byAlpha, [&](auto blend) { SampleBlendRow<O>(t, row, multipliers, dst, blend); });
}

template <class O>
void SampleOverRow8888(const Texture8888& t, const TexelRow& row, std::uint32_t multipliers, std::uint32_t* dst) {
    if (t.width < 2 || t.height < 2) {
        SampleBlendRowPlain(t, row, multipliers, dst,
                            [](std::uint32_t s, std::uint32_t d) { return span_pixel::Over(s, d); });
        return;
    }
    WithOverBlend<O>([&](auto blend) { SampleBlendRow<O>(t, row, multipliers, dst, blend); });
}

// --- The rows of a shape in one call: the sampler, the lane offsets, the
// steps, the multipliers and the blend's constants are made once, and each
// row only places its lanes and its sampler.  Lane k of a row starting at
// u is u + k du in 32-bit sums, as RowWalk makes it.

template <class O, typename Sampler, bool kModulate, typename Blend>
void SampleBlendShapeRows(const Texture8888& t, const TexelRows& rows, std::uint32_t multipliers, Blend blend) {
    using V = Vec<O>;
    constexpr int K = O::kPixels;
    Sampler sampler(t, TexelRow::Walk{rows.rows[0].u, rows.rows[0].v, rows.du, rows.dv});
    const auto du = static_cast<std::uint32_t>(rows.du), dv = static_cast<std::uint32_t>(rows.dv);
    const V laneU = O::Steps(0, du), laneV = O::Steps(0, dv);
    const V stepU = O::Set32(du * K), stepV = O::Set32(dv * K);
    const V m = O::UnpackLo8(O::Set32(multipliers), O::Zero());
    const Splats<O> splats;
    // The pixels of K lanes over target pixels d, their texels fetched.
    const auto finish = [&](const typename Sampler::Fetched& fetched, V d) KR_SPANS_INLINE {
        V lo, hi;
        sampler.Finish(fetched, &lo, &hi);
        if constexpr (kModulate) {
            lo = splats.Div255(O::Mullo16(lo, m));
            hi = splats.Div255(O::Mullo16(hi, m));
        }
        return blend(lo, hi, d);
    };
    // The same for lanes whose first samples at (u, v).
    const auto draw = [&](V u, V v, V d) KR_SPANS_INLINE { return finish(sampler.Fetch(u, v), d); };
    for (const TexelRows::Row* row = rows.rows; row != rows.rows + rows.count; ++row) {
        const int n = row->n;
        if (n <= 0) continue;
        sampler.StartRow(row->v);
        // Texel centres sit at k + 0.5.
        const std::uint32_t u0 = static_cast<std::uint32_t>(row->u) - 0x8000u;
        const std::uint32_t v0 = static_cast<std::uint32_t>(row->v) - 0x8000u;
        std::uint32_t* const dst = row->dst;
        V u = O::Add32(O::Set32(u0), laneU), v = O::Add32(O::Set32(v0), laneV);
        if (n < K) {
            O::StorePart(dst, draw(u, v, O::LoadPart(dst, n)), n);
            continue;
        }
        // Whole vectors up to the row's last K pixels, which are drawn last
        // as a whole vector too, over the target as it was before the row:
        // where they overlap the vector before them they give the same
        // pixels again.
        const int last = n - K;
        const auto lastAt = static_cast<std::uint32_t>(last);
        const V lastU = O::Add32(O::Set32(u0 + lastAt * du), laneU);
        const V lastV = O::Add32(O::Set32(v0 + lastAt * dv), laneV);
        if (n <= 2 * K) {
            // The commonest rows: two vectors, their targets read first.
            // Both vectors are placed on the texture before either is
            // weighed, so that their texel reads overlap.
            const V first = O::Load(dst), second = O::Load(dst + last);
            const auto fetchedFirst = sampler.Fetch(u, v), fetchedSecond = sampler.Fetch(lastU, lastV);
            O::Store(dst, finish(fetchedFirst, first));
            O::Store(dst + last, finish(fetchedSecond, second));
            continue;
        }
        const V lastTarget = O::Load(dst + last);
        for (int i = 0; i < last; i += K, u = O::Add32(u, stepU), v = O::Add32(v, stepV))
            O::Store(dst + i, draw(u, v, O::Load(dst + i)));
        O::Store(dst + last, draw(lastU, lastV, lastTarget));
    }
}

template <class O, typename Sampler, typename Blend>
void SampleBlendShapeWith(const Texture8888& t, const TexelRows& rows, std::uint32_t multipliers, Blend blend) {
    if (multipliers != 0xFFFFFFFFu)
        SampleBlendShapeRows<O, Sampler, true>(t, rows, multipliers, blend);
    else
        SampleBlendShapeRows<O, Sampler, false>(t, rows, multipliers, blend);
}

template <class O, typename Blend>
void SampleBlendShape(const Texture8888& t, const TexelRows& rows, std::uint32_t multipliers, Blend blend) {
    if constexpr (O::kWindows) {
        const TexelRow::Walk steps{0, 0, rows.du, rows.dv};
        if (WindowSampler<O>::Fits(t, steps)) {
            SampleBlendShapeWith<O, WindowSampler<O>>(t, rows, multipliers, blend);
            return;
        }
        if (WindowSampler<O, true>::Fits(t, steps)) {
            SampleBlendShapeWith<O, WindowSampler<O, true>>(t, rows, multipliers, blend);
            return;
        }
    }
    SampleBlendShapeWith<O, PairSampler<O>>(t, rows, multipliers, blend);
}

// A one-walk row of a shape, for the plain forms.
inline TexelRow RowOf(const TexelRows& rows, const TexelRows::Row& from) {
    TexelRow row;
    row.walks[0] = TexelRow::Walk{from.u, from.v, rows.du, rows.dv};
    row.split = row.n = from.n;
    return row;
}

template <class O>
void SampleAddRows8888(const Texture8888& t, const TexelRows& rows, std::uint32_t multipliers, bool byAlpha) {
    if (rows.count <= 0) return;
    if (t.width < 2 || t.height < 2) {
        for (int r = 0; r < rows.count; ++r)
            SampleBlendRowPlain(t, RowOf(rows, rows.rows[r]), multipliers, rows.rows[r].dst,
                                [&](std::uint32_t s, std::uint32_t d) { return span_pixel::Add(s, d, byAlpha); });
        return;
    }
    WithAddBlend<O>(byAlpha, [&](auto blend) { SampleBlendShape<O>(t, rows, multipliers, blend); });
}

template <class O>
void SampleOverRows8888(const Texture8888& t, const TexelRows& rows, std::uint32_t multipliers) {
    if (rows.count <= 0) return;
    if (t.width < 2 || t.height < 2) {
        for (int r = 0; r < rows.count; ++r)
            SampleBlendRowPlain(t, RowOf(rows, rows.rows[r]), multipliers, rows.rows[r].dst,
                                [](std::uint32_t s, std::uint32_t d) { return span_pixel::Over(s, d); });
        return;
    }
    WithOverBlend<O>([&](auto blend) { SampleBlendShape<O>(t, rows, multipliers, blend); });
}

template <class O>
constexpr SpanKernels kSpans{SampleLinear8888<O>,  Modulate<O>,           AddRow<O>,
                             OverRow<O>,           SampleAddRow8888<O>,   SampleOverRow8888<O>,
                             SampleAddRows8888<O>, SampleOverRows8888<O>};

}  // namespace
}  // namespace platform::d3d::simd_spans

#undef KR_SPANS_INLINE
