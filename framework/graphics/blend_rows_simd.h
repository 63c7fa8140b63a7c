#pragma once
// The vector row kernels, written once over an instruction-set adapter O and
// instantiated by the SSE2 and AVX2 files (each compiles them for its own
// instruction set).  Include only there, after the adapter.
//
// O gives V (a vector of O::kPixels pixels) and the operations below; 16-bit
// operations work on pixels unpacked to one 16-bit lane per channel (blue,
// green, red, alpha), 32-bit ones on one lane per packed pixel.  Pixels left
// over at the end of a row take the plain per-pixel arithmetic.
//
// Exactness: channel sums stay below 65536 in 16-bit lanes; x / 255 for
// x < 65536 is (x * 0x8081) >> 23; the weight sa * 255 / na comes from a
// single-precision division, which is exact after truncation because the
// quotient is at most 255 and never within 1/255 of the next integer.

// Defines the adapter Name over one instruction set: Vec its integer vector,
// P its intrinsic prefix (_mm, _mm256), SI its whole-register suffix (si128,
// si256), Pixels the pixels a vector holds, AllBytes the byte mask of a full
// vector.
#define KR_SIMD_ROWS_ADAPTER(Name, Vec, P, SI, Pixels, AllBytes)                                        \
    struct Name {                                                                                        \
        using V = Vec;                                                                                   \
        static constexpr int kPixels = Pixels;                                                           \
        static V Load(const uint32_t* p) { return P##_loadu_##SI(reinterpret_cast<const V*>(p)); }      \
        static void Store(uint32_t* p, V v) { P##_storeu_##SI(reinterpret_cast<V*>(p), v); }            \
        static V Zero() { return P##_setzero_##SI(); }                                                   \
        static V Set16(int v) { return P##_set1_epi16(static_cast<short>(v)); }                          \
        static V Set32(uint32_t v) { return P##_set1_epi32(static_cast<int>(v)); }                       \
        static V Set64(uint64_t v) { return P##_set1_epi64x(static_cast<long long>(v)); }                \
        static V Lo(V v) { return P##_unpacklo_epi8(v, Zero()); }                                        \
        static V Hi(V v) { return P##_unpackhi_epi8(v, Zero()); }                                        \
        static V Pack(V lo, V hi) { return P##_packus_epi16(lo, hi); }                                   \
        static V Unpacklo32(V a, V b) { return P##_unpacklo_epi32(a, b); }                               \
        static V Unpackhi32(V a, V b) { return P##_unpackhi_epi32(a, b); }                               \
        static V BroadcastAlpha16(V v) {                                                                 \
            return P##_shufflehi_epi16(P##_shufflelo_epi16(v, 0xFF), 0xFF);                              \
        }                                                                                                \
        static V Add16(V a, V b) { return P##_add_epi16(a, b); }                                         \
        static V Sub16(V a, V b) { return P##_sub_epi16(a, b); }                                         \
        static V Mullo16(V a, V b) { return P##_mullo_epi16(a, b); }                                     \
        static V Mulhi16u(V a, V b) { return P##_mulhi_epu16(a, b); }                                    \
        template <int N> static V Srli16(V v) { return P##_srli_epi16(v, N); }                           \
        template <int N> static V Slli16(V v) { return P##_slli_epi16(v, N); }                           \
        static V Add32(V a, V b) { return P##_add_epi32(a, b); }                                         \
        static V Sub32(V a, V b) { return P##_sub_epi32(a, b); }                                         \
        template <int N> static V Srli32(V v) { return P##_srli_epi32(v, N); }                           \
        template <int N> static V Slli32(V v) { return P##_slli_epi32(v, N); }                           \
        static V Cmpeq32(V a, V b) { return P##_cmpeq_epi32(a, b); }                                     \
        static V AddsU8(V a, V b) { return P##_adds_epu8(a, b); }                                        \
        static V And(V a, V b) { return P##_and_##SI(a, b); }                                            \
        static V Or(V a, V b) { return P##_or_##SI(a, b); }                                              \
        static V AndNot(V a, V b) { return P##_andnot_##SI(a, b); } /* ~a & b */                        \
        static V Select(V mask, V a, V b) { return Or(And(mask, a), AndNot(mask, b)); }                  \
        static bool All(V mask) { return P##_movemask_epi8(mask) == static_cast<int>(AllBytes); }         \
        static bool None(V mask) { return P##_movemask_epi8(mask) == 0; }                                \
        static V DivTrunc(V num, V den) {                                                                \
            return P##_cvttps_epi32(P##_div_ps(P##_cvtepi32_ps(num), P##_cvtepi32_ps(den)));             \
        }                                                                                                \
    }

namespace Pyxa {
namespace simd_rows {
namespace {

// Shared arithmetic over the adapter.
template <class O>
struct Blend {
    using V = typename O::V;

    static V AlphaMask() { return O::Set32(0xFF000000u); }
    // One 0xFFFF 16-bit lane per unpacked pixel: its green or its red channel.
    static V GreenLanes() { return O::Set64(0xFFFF0000ull); }
    static V RedLanes() { return O::Set64(0xFFFF00000000ull); }

    // x / 255 in 32-bit lanes, for x < 65536.
    static V Div255(V x) { return O::template Srli32<7>(O::Mulhi16u(x, O::Set32(0x8081))); }

    // Combines products A (source side) and B (destination side) into
    // channels: (A + B) >> 8, blue (A >> 8) + (B >> 8).  The blue form is
    // (A + (B AND 0xFF00)) >> 8: B's low byte then cannot carry.
    static V Combine(V a, V b) {
        return O::template Srli16<8>(O::Add16(a, O::And(b, O::Set64(0xFFFFFFFFFFFFFF00ull))));
    }

    // The weights of lane-per-pixel values f (< 256) as 16-bit lanes for the
    // low and the high unpacked halves.
    static void SpreadWeights(V f, V* low, V* high) {
        const V f2 = O::Or(f, O::template Slli32<16>(f));
        *low = O::Unpacklo32(f2, f2);
        *high = O::Unpackhi32(f2, f2);
    }

    // The blit mix of s over d with per-pixel weights (16-bit lanes).
    static V MixHalf(V s16, V d16, V f16) {
        return Combine(O::Mullo16(s16, f16), O::Mullo16(d16, O::Sub16(O::Set16(256), f16)));
    }
    static V Mix(V s, V d, V fLow, V fHigh) {
        return O::Pack(MixHalf(O::Lo(s), O::Lo(d), fLow), MixHalf(O::Hi(s), O::Hi(d), fHigh));
    }

    // New alpha na = da + (255 - da) * a / 255 for 32-bit lanes da and a.
    static V NewAlpha(V da, V a) { return O::Add32(da, Div255(O::Mullo16(O::Sub32(O::Set32(255), da), a))); }

    // f = a * 255 / na, 0 where na is 0.
    static V Weight(V a, V na) {
        const V den = O::Or(na, O::Cmpeq32(na, O::Zero()));  // 0 becomes -1: 0 / -1 truncates to 0
        return O::DivTrunc(O::Mullo16(a, O::Set32(255)), den);
    }

    // The weights of a (32-bit lanes) over destination d, spread for both
    // unpacked halves, and the new alpha in the top byte of each pixel.  An
    // opaque destination needs no division: na = 255 and f = a.
    struct Weights {
        V low, high, alphaBits;
    };
    static Weights WeightsOf(V a, V d) {
        const V alpha = AlphaMask();
        Weights w;
        if (O::All(O::Cmpeq32(O::And(d, alpha), alpha))) {
            SpreadWeights(a, &w.low, &w.high);
            w.alphaBits = alpha;
            return w;
        }
        const V na = NewAlpha(O::template Srli32<24>(d), a);
        SpreadWeights(Weight(a, na), &w.low, &w.high);
        w.alphaBits = O::template Slli32<24>(na);
        return w;
    }

    // One unpacked half of the tinted mix: red and blue ((s * k) >> 8) * f,
    // green (s * k * f) >> 8 from one product; the destination by 256 - f.
    static V TintedHalf(V s16, V d16, V f16, V k16) {
        const V sk = O::Mullo16(s16, k16);
        const V redBlue = O::Mullo16(O::template Srli16<8>(sk), f16);
        const V greenPart = O::Mulhi16u(sk, O::template Slli16<8>(f16));
        const V a = O::Select(GreenLanes(), greenPart, redBlue);
        return Combine(a, O::Mullo16(d16, O::Sub16(O::Set16(256), f16)));
    }

    // One unpacked half of the fill: every channel from its full sum,
    // (c * f + d * (256 - f)) >> 8.
    static V FillHalf(V c16, V d16, V f16) {
        const V sum = O::Add16(O::Mullo16(c16, f16), O::Mullo16(d16, O::Sub16(O::Set16(256), f16)));
        return O::template Srli16<8>(sum);
    }

    // One unpacked half of the additive blit's weighted source.
    static V AddWeighted(V s16, AddWeight weight, V k16) {
        switch (weight) {
            case AddWeight::kPlain:
                break;
            case AddWeight::kByAlpha:
                return O::template Srli16<8>(O::Mullo16(s16, O::BroadcastAlpha16(s16)));
            case AddWeight::kTinted:
                return O::template Srli16<8>(O::Mullo16(s16, k16));
            case AddWeight::kTintedByAlpha: {
                const V sk = O::Mullo16(s16, k16);
                const V sa = O::BroadcastAlpha16(s16);
                const V greenBlue = O::template Srli16<8>(O::Mullo16(O::template Srli16<8>(sk), sa));
                return O::Select(RedLanes(), O::Mulhi16u(sk, sa), greenBlue);
            }
        }
        return s16;
    }

};

template <class O>
void MixOntoOpaqueRow(const uint32_t* src, uint32_t* dst, int n) {
    using B = Blend<O>;
    using V = typename O::V;
    const V alpha = B::AlphaMask();
    int i = 0;
    for (; i + O::kPixels <= n; i += O::kPixels) {
        const V s = O::Load(src + i);
        const V sa = O::And(s, alpha);
        const V opaque = O::Cmpeq32(sa, alpha);
        if (O::All(opaque)) {
            O::Store(dst + i, s);
            continue;
        }
        const V clear = O::Cmpeq32(sa, O::Zero());
        if (O::All(clear)) continue;
        const V d = O::Load(dst + i);
        const V f = O::template Srli32<24>(s);
        V fLow, fHigh;
        B::SpreadWeights(f, &fLow, &fHigh);
        const V mixed = O::Or(B::Mix(s, d, fLow, fHigh), alpha);
        O::Store(dst + i, O::Select(opaque, s, O::Select(clear, d, mixed)));
    }
    for (; i < n; ++i) dst[i] = MixOntoOpaque(src[i], dst[i]);
}

template <class O>
void OverBlitRow(const uint32_t* src, uint32_t* dst, int n) {
    using B = Blend<O>;
    using V = typename O::V;
    const V alpha = B::AlphaMask();
    int i = 0;
    for (; i + O::kPixels <= n; i += O::kPixels) {
        const V s = O::Load(src + i);
        const V sa = O::template Srli32<24>(s);
        if (O::All(O::Cmpeq32(sa, O::Zero()))) continue;
        const V d = O::Load(dst + i);
        typename B::Weights w;
        if (O::All(O::Cmpeq32(sa, O::Set32(255)))) {
            w = {O::Set16(255), O::Set16(255), alpha};  // na = 255 and f = 255 whatever d is
        } else {
            w = B::WeightsOf(sa, d);
        }
        const V colour = B::Mix(s, d, w.low, w.high);
        O::Store(dst + i, O::Or(O::AndNot(alpha, colour), w.alphaBits));
    }
    for (; i < n; ++i) dst[i] = OverBlendBlit(dst[i], src[i], ArgbAlpha(src[i]));
}

template <class O>
void OverBlitTintedRow(const uint32_t* src, uint32_t* dst, int n, const BlendTint& tint) {
    using B = Blend<O>;
    using V = typename O::V;
    const V alpha = B::AlphaMask();
    const V ca = O::Set32(tint.alpha);
    // The tint per unpacked pixel: blue, green, red, 0.
    const V k16 = O::Set64(static_cast<uint64_t>(tint.blue) | static_cast<uint64_t>(tint.green) << 16 |
                           static_cast<uint64_t>(tint.red) << 32);
    int i = 0;
    for (; i + O::kPixels <= n; i += O::kPixels) {
        const V s = O::Load(src + i);
        const V m = B::Div255(O::Mullo16(O::template Srli32<24>(s), ca));
        if (O::All(O::Cmpeq32(m, O::Zero()))) continue;
        const V d = O::Load(dst + i);
        const typename B::Weights w = B::WeightsOf(m, d);
        const V colour =
            O::Pack(B::TintedHalf(O::Lo(s), O::Lo(d), w.low, k16), B::TintedHalf(O::Hi(s), O::Hi(d), w.high, k16));
        O::Store(dst + i, O::Or(O::AndNot(alpha, colour), w.alphaBits));
    }
    for (; i < n; ++i) dst[i] = OverBlendTintedPixel(dst[i], src[i], tint);
}

template <class O>
void AddRowOf(const uint32_t* src, uint32_t* dst, int n, AddWeight weight, const BlendTint& k) {
    using B = Blend<O>;
    using V = typename O::V;
    const V colourBits = O::Set32(0x00FFFFFFu);
    const V k16 = O::Set64(static_cast<uint64_t>(k.blue) | static_cast<uint64_t>(k.green) << 16 |
                           static_cast<uint64_t>(k.red) << 32);
    int i = 0;
    for (; i + O::kPixels <= n; i += O::kPixels) {
        const V s = O::Load(src + i);
        const V t =
            weight == AddWeight::kPlain ? s : O::Pack(B::AddWeighted(O::Lo(s), weight, k16), B::AddWeighted(O::Hi(s), weight, k16));
        O::Store(dst + i, O::AddsU8(O::Load(dst + i), O::And(t, colourBits)));
    }
    for (; i < n; ++i) dst[i] = AddPixel(src[i], dst[i], weight, k);
}

template <class O>
void FillOverRow(uint32_t* dst, int n, const BlendTint& c) {
    using B = Blend<O>;
    using V = typename O::V;
    const V alpha = B::AlphaMask();
    const V a = O::Set32(c.alpha);
    const V c16 = O::Set64(static_cast<uint64_t>(c.blue) | static_cast<uint64_t>(c.green) << 16 |
                           static_cast<uint64_t>(c.red) << 32);
    int i = 0;
    for (; i + O::kPixels <= n; i += O::kPixels) {
        const V d = O::Load(dst + i);
        const typename B::Weights w = B::WeightsOf(a, d);
        const V colour = O::Pack(B::FillHalf(c16, O::Lo(d), w.low), B::FillHalf(c16, O::Hi(d), w.high));
        O::Store(dst + i, O::Or(O::AndNot(alpha, colour), w.alphaBits));
    }
    for (; i < n; ++i) dst[i] = OverBlend(dst[i], c.red, c.green, c.blue, c.alpha);
}

template <class O>
constexpr BlendRowKernels kRows{MixOntoOpaqueRow<O>, OverBlitRow<O>, OverBlitTintedRow<O>, AddRowOf<O>,
                                FillOverRow<O>};

}  // namespace
}  // namespace simd_rows
}  // namespace Pyxa
