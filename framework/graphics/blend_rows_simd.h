#pragma once
// The vector row kernels, written once over an instruction-set adapter O and
// instantiated by the SSE2 and AVX2 files (each compiles them for its own
// instruction set).  Include only there, after the adapter.
//
// O gives V (a vector of O::kPixels pixels) and the operations below.  A
// pixel is one 32-bit lane; its two 16-bit halves are worked on in place: the
// "red-blue" form (pixel AND 0x00FF00FF) holds blue and red, the
// "alpha-green" form (pixel >> 8 in 16-bit lanes) green and alpha, each
// channel in the low byte of its 16-bit lane with room for its products.
// Pixels left over at the end of a row go to the plain kernels.
//
// Exactness: channel sums stay below 65536 in 16-bit lanes; x / 255 for
// x < 65536 is (x * 0x8081) >> 23; the weight sa * 255 / na comes from a
// single-precision division, which is exact after truncation because the
// quotient is at most 255 and never within 1/255 of the next integer.

// An empty statement the compiler cannot see through, so that a constant
// built once stays in a register (or a spill slot) instead of being built
// again where it is used.
#if defined(__GNUC__) || defined(__clang__)
#define KR_SIMD_HOLD_IN_REGISTER(v) asm("" : "+x"(v))
#else
#define KR_SIMD_HOLD_IN_REGISTER(v) ((void)0)
#endif

// Defines the adapter Name over one instruction set: Vec its integer vector,
// P its intrinsic prefix (_mm, _mm256), SI its whole-register suffix (si128,
// si256), Pixels the pixels a vector holds, AllBytes the byte mask of a full
// vector.  The including file derives the adapter from it and adds
// DupLow16(v): the low 16 bits of each 32-bit lane in both its halves, and
// AlphaBothHalves(p): each pixel's alpha byte in both halves.
#define KR_SIMD_ROWS_ADAPTER(Name, Vec, P, SI, Pixels, AllBytes)                                        \
    struct Name {                                                                                        \
        using V = Vec;                                                                                   \
        static constexpr int kPixels = Pixels;                                                           \
        static V Load(const uint32_t* p) { return P##_loadu_##SI(reinterpret_cast<const V*>(p)); }      \
        static void Store(uint32_t* p, V v) { P##_storeu_##SI(reinterpret_cast<V*>(p), v); }            \
        static V Zero() { return P##_setzero_##SI(); }                                                   \
        /* Constants are held: the compiler would otherwise build them again  */                       \
        /* inside the loops, at two vector operations each.                   */                       \
        static V Held(V v) {                                                                             \
            KR_SIMD_HOLD_IN_REGISTER(v);                                                                 \
            return v;                                                                                    \
        }                                                                                                \
        static V Set16(int v) { return Held(P##_set1_epi16(static_cast<short>(v))); }                    \
        static V Set32(uint32_t v) { return Held(P##_set1_epi32(static_cast<int>(v))); }                 \
        static V Set64(uint64_t v) { return Held(P##_set1_epi64x(static_cast<long long>(v))); }          \
        static V Add16(V a, V b) { return P##_add_epi16(a, b); }                                         \
        static V Sub16(V a, V b) { return P##_sub_epi16(a, b); }                                         \
        static V Sub8(V a, V b) { return P##_sub_epi8(a, b); }                                           \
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
        static V MaxU8(V a, V b) { return P##_max_epu8(a, b); }                                          \
        static V Cmpeq8(V a, V b) { return P##_cmpeq_epi8(a, b); }                                       \
        /* True where every pixel's top byte is 255 in the byte mask of Cmpeq8. */                      \
        static bool AllTopBytes(V mask) {                                                                \
            constexpr int kTops = static_cast<int>((AllBytes) & 0x88888888u);                            \
            return (P##_movemask_epi8(mask) & kTops) == kTops;                                           \
        }                                                                                                \
        static V And(V a, V b) { return P##_and_##SI(a, b); }                                            \
        static V Or(V a, V b) { return P##_or_##SI(a, b); }                                              \
        static V AndNot(V a, V b) { return P##_andnot_##SI(a, b); } /* ~a & b */                        \
        static V Select(V mask, V a, V b) { return Or(And(mask, a), AndNot(mask, b)); }                  \
        static bool All(V mask) { return P##_movemask_epi8(mask) == static_cast<int>(AllBytes); }         \
        static bool None(V mask) { return P##_movemask_epi8(mask) == 0; }                                \
        /* Truncated num / den in the low 16 bits of each lane.  0 / 0 gives     */                      \
        /* the processor's invalid integer 0x80000000, whose low 16 bits are 0.  */                      \
        static V DivTruncLow16(V num, V den) {                                                           \
            return P##_cvttps_epi32(P##_div_ps(P##_cvtepi32_ps(num), P##_cvtepi32_ps(den)));             \
        }                                                                                                \
    }

namespace Pyxa {
namespace simd_rows {
namespace {

// Shared arithmetic over the adapter.  A kernel makes one Blend before its
// loop: the constants it holds are built there, once per row or block, and
// stay in registers (those a kernel does not use are never built).
template <class O>
class Blend {
  public:
    using V = typename O::V;

    // Written out (not defaulted) so that it is compiled for the instruction
    // set of the including file.
    Blend()
        : alpha_(O::Set32(0xFF000000u)),
          low_(O::Set32(0x00FF00FFu)),
          blueRound_(O::Set32(0xFFFFFF00u)),
          alphaGreen_(O::Set32(0xFF00FF00u)),
          green_(O::Set32(0x0000FF00u)),
          red_(O::Set32(0x00FF0000u)),
          blue_(O::Set32(0x000000FFu)),
          redGreen_(O::Set32(0x00FFFF00u)),
          colour_(O::Set32(0x00FFFFFFu)),
          ones8_(O::Set32(0x01010101u)),
          k255_(O::Set32(255)),
          k256_(O::Set16(256)),
          k8081_(O::Set16(0x8081)) {}

    V AlphaMask() const { return alpha_; }
    V AlphaGreenMask() const { return alphaGreen_; }
    V RedBlue(V p) const { return O::And(p, low_); }
    static V AlphaGreen(V p) { return O::template Srli16<8>(p); }
    // The low 16 bits of each 32-bit lane in both 16-bit halves.
    static V BothHalves(V v) { return O::DupLow16(v); }
    // A constant per channel: the red-blue and the alpha-green forms.
    static V RedBlueOf(uint32_t red, uint32_t blue) { return O::Set32(red << 16 | blue); }
    static V AlphaGreenOf(uint32_t alpha, uint32_t green) { return O::Set32(alpha << 16 | green); }

    // x / 255 in each 16-bit lane (so also in 32-bit lanes below 65536).
    V Div255(V x) const { return O::template Srli16<7>(O::Mulhi16u(x, k8081_)); }

    // Packs channel sums back into pixels: red-blue sums (a + b) >> 8 with
    // blue rounded per product, (a >> 8) + (b >> 8), which is
    // (a + (b AND 0xFF00)) >> 8; alpha-green sums whole, (a + b) >> 8.
    // keep picks the alpha-green bits kept: both, or green alone (alpha
    // byte 0).
    V Join(V rbA, V rbB, V agA, V agB, V keep) const {
        const V rb = O::template Srli16<8>(O::Add16(rbA, O::And(rbB, blueRound_)));
        return O::Or(rb, O::And(O::Add16(agA, agB), keep));
    }

    // The blit mix of s over d with per-pixel weight f2 (0..256, both
    // halves): (s * f + d * (256 - f)) >> 8, blue rounded per product.
    // The alpha byte gets the same mix.
    V Mix(V s, V d, V f2) const {
        const V inv = O::Sub16(k256_, f2);
        return Join(O::Mullo16(RedBlue(s), f2), O::Mullo16(RedBlue(d), inv), O::Mullo16(AlphaGreen(s), f2),
                    O::Mullo16(AlphaGreen(d), inv), alphaGreen_);
    }

    // The colour of the blit mix, alpha byte 0.
    V MixColour(V s, V d, V f2) const {
        const V inv = O::Sub16(k256_, f2);
        return Join(O::Mullo16(RedBlue(s), f2), O::Mullo16(RedBlue(d), inv), O::Mullo16(AlphaGreen(s), f2),
                    O::Mullo16(AlphaGreen(d), inv), green_);
    }

    // The blit over-blend of opaque sources: na = 255 and f = 255, so each
    // of red and green is s - 1 where d < s and s elsewhere, blue s - 1
    // where s > 0 (its products are rounded apart and d * 1 >> 8 is 0).
    V OverOpaqueSource(V s, V d) const {
        const V d0 = O::And(d, redGreen_);  // alpha and blue compare against 0
        const V dIsLower = O::AndNot(O::Cmpeq8(O::MaxU8(s, d0), d0), ones8_);
        return O::Or(O::Sub8(s, dIsLower), alpha_);
    }

    // The over-blend weight of alpha a (32-bit lanes) on destination d, in
    // both halves, and the new alpha in the top byte of each pixel.
    struct Weights {
        V f2, alphaBits;
    };

    // na = da + (255 - da) * a / 255 and f = a * 255 / na.  na is at least
    // a, so it is 0 only where a is: there the division's 0 / 0 leaves 0 in
    // the low bits, the weight that keeps the destination.  a may hold its
    // value in both halves: the products with the constants, whose upper
    // halves are 0, leave the upper halves 0.
    Weights Divided(V a, V d) const {
        const V da = O::template Srli32<24>(d);
        const V na = O::Add32(da, Div255(O::Mullo16(O::Sub32(k255_, da), a)));
        return {BothHalves(O::DivTruncLow16(O::Mullo16(a, k255_), na)), O::template Slli32<24>(na)};
    }

    // The weights of the vectors of one row or block.  A vector whose pixels
    // have the same (a, da) as those of the vector weighed last reuses its
    // weights: overlays and screens of one alpha weigh once.  Where every
    // pixel has an opaque source or destination no division is needed:
    // na = 255 and f = a.
    class WeightsOfRow {
      public:
        // The key of no pixel (a is below 256).
        explicit WeightsOfRow(const Blend& b) : b_(b), key_(O::Set32(0xFFFFFFFFu)), last_{O::Zero(), O::Zero()} {}

        // aTop holds a in the top byte of each pixel; kBothHalves says that a
        // holds its value in both halves (the form of the weight) instead of
        // in the low half alone.
        template <bool kBothHalves = false>
        Weights Of(V a, V aTop, V d) {
            const V alpha = b_.AlphaMask();
            const V key = O::Or(a, O::And(d, alpha));
            if (O::All(O::Cmpeq32(key, key_))) return last_;
            key_ = key;
            if (O::AllTopBytes(O::Cmpeq8(O::MaxU8(aTop, d), alpha)))
                last_ = {kBothHalves ? a : BothHalves(a), alpha};
            else
                last_ = b_.Divided(a, d);
            return last_;
        }

      private:
        const Blend& b_;
        V key_;
        Weights last_;
    };

    // The mix of a tinted source: red and blue ((s * k) >> 8) * f, green
    // (s * k * f) >> 8 from one product; kRB and kG the tint's forms.
    V MixTinted(V s, V d, V f2, V kRB, V kG) const {
        const V inv = O::Sub16(k256_, f2);
        const V rb = O::Mullo16(O::template Srli16<8>(O::Mullo16(RedBlue(s), kRB)), f2);
        const V g = O::Mulhi16u(O::Mullo16(AlphaGreen(s), kG), O::template Slli16<8>(f2));
        return Join(rb, O::Mullo16(RedBlue(d), inv), g, O::Mullo16(AlphaGreen(d), inv), green_);
    }

    // A fill colour over d, every channel from its full sum:
    // (c * f + d * (256 - f)) >> 8; cRB and cG the colour's forms.
    V MixFill(V d, V f2, V cRB, V cG) const {
        return MixFillProducts(d, O::Sub16(k256_, f2), O::Mullo16(cRB, f2), O::Mullo16(cG, f2), green_);
    }

    // MixFill with the colour's products made: cRBf and cGf the colour's
    // forms times the weight, inv 256 minus the weight; keep the alpha-green
    // bits kept (green alone, or both where cGf carries an alpha too).
    V MixFillProducts(V d, V inv, V cRBf, V cGf, V keep) const {
        const V rb = O::template Srli16<8>(O::Add16(cRBf, O::Mullo16(RedBlue(d), inv)));
        return O::Or(rb, O::And(O::Add16(cGf, O::Mullo16(AlphaGreen(d), inv)), keep));
    }

    // The additive blit's weighted source, alpha byte 0.
    template <AddWeight W>
    V AddWeighted(V s, V kRB, V kG) const {
        // (c * w) >> 8 for red and blue is the high half of (c << 8) * w.
        if constexpr (W == AddWeight::kByAlpha) {
            const V sa = O::AlphaBothHalves(s);
            return O::Or(O::Mulhi16u(O::template Slli16<8>(s), sa), O::And(O::Mullo16(AlphaGreen(s), sa), green_));
        } else if constexpr (W == AddWeight::kTinted) {
            return O::Or(O::Mulhi16u(O::template Slli16<8>(s), kRB), O::And(O::Mullo16(AlphaGreen(s), kG), green_));
        } else if constexpr (W == AddWeight::kTintedByAlpha) {
            // Red rounds once, (s * k * sa) >> 16; blue and green twice.
            const V sa = O::AlphaBothHalves(s);
            const V rbk = O::Mullo16(RedBlue(s), kRB);
            const V red = O::And(O::Mulhi16u(rbk, sa), red_);
            const V blue = O::And(O::template Srli16<8>(O::Mullo16(O::template Srli16<8>(rbk), sa)), blue_);
            const V g = O::And(O::Mullo16(O::template Srli16<8>(O::Mullo16(AlphaGreen(s), kG)), sa), green_);
            return O::Or(O::Or(red, blue), g);
        } else {
            return O::And(s, colour_);
        }
    }

    V K255() const { return k255_; }
    V K256() const { return k256_; }
    V Colour() const { return colour_; }
    V Green() const { return green_; }

  private:
    const V alpha_;
    const V low_;
    const V blueRound_;
    const V alphaGreen_;
    const V green_;
    const V red_;
    const V blue_;
    const V redGreen_;
    const V colour_;
    const V ones8_;
    const V k255_;
    const V k256_;
    const V k8081_;
};

// The block kernels ask for the start of each destination row kAheadRows
// rows before they draw it (the first rows all at once): short rows far
// apart (sprites on a large screen) otherwise wait for memory at every row.
// Long rows are streamed by the processor itself.
constexpr int kAheadRows = 4;
inline void PrefetchDestinationRow(const BlendBlock& block, int r) {
    if (r >= block.height) return;
    const char* row = reinterpret_cast<const char*>(block.dst + r * block.dstStride);
    const int bytes = (block.width < 64 ? block.width : 64) * 4;
    for (int k = 0; k < bytes; k += 64) __builtin_prefetch(row + k, 1);
    __builtin_prefetch(row + bytes - 1, 1);
}
inline void PrefetchFirstRows(const BlendBlock& block) {
    for (int r = 0; r < kAheadRows; ++r) PrefetchDestinationRow(block, r);
}
inline void PrefetchRowAhead(const BlendBlock& block, int r) { PrefetchDestinationRow(block, r + kAheadRows); }

// Each kernel below is a Pixels function that draws n pixels with constants
// made by its caller, and a row and a block entry around it: the row entry
// makes the constants for one row, the block entry once for all its rows.

// A row in which an opaque source pixel (alpha 255) is copied, a clear one
// (alpha 0) keeps the destination, and K::Mixed gives the vector of any
// other mixture; K::Tail does the pixels left at the end.
template <class O, class K>
inline void CopyKeepOrBlendPixels(const Blend<O>& b, const uint32_t* src, uint32_t* dst, int n) {
    using V = typename O::V;
    int i = 0;
    for (; i + O::kPixels <= n; i += O::kPixels) {
        const V s = O::Load(src + i);
        const V sa = O::template Srli32<24>(s);
        const V opaque = O::Cmpeq32(sa, b.K255());
        if (O::All(opaque)) {
            O::Store(dst + i, s);
            continue;
        }
        const V clear = O::Cmpeq32(sa, O::Zero());
        if (O::All(clear)) continue;
        O::Store(dst + i, K::Mixed(b, s, O::Load(dst + i), sa, opaque, clear));
    }
    if (i < n) K::Tail(src + i, dst + i, n - i);
}

template <class O, class K>
void CopyKeepOrBlendRow(const uint32_t* src, uint32_t* dst, int n) {
    const Blend<O> b;
    CopyKeepOrBlendPixels<O, K>(b, src, dst, n);
}

template <class O, class K>
void CopyKeepOrBlendBlock(const BlendBlock& block) {
    const Blend<O> b;
    PrefetchFirstRows(block);
    for (int r = 0; r < block.height; ++r) {
        PrefetchRowAhead(block, r);
        CopyKeepOrBlendPixels<O, K>(b, block.src + r * block.srcStride, block.dst + r * block.dstStride,
                                    block.width);
    }
}

template <class O>
struct OntoOpaque {
    using V = typename O::V;
    // Weight 256 copies an opaque pixel exactly and 0 keeps a clear one; the
    // others become opaque.
    static V Mixed(const Blend<O>& b, V s, V d, V sa, V opaque, V clear) {
        const V mixed = b.Mix(s, d, b.BothHalves(O::Sub32(sa, opaque)));
        return O::Or(mixed, O::AndNot(clear, b.AlphaMask()));
    }
    static void Tail(const uint32_t* s, uint32_t* d, int n) {
        for (int i = 0; i < n; ++i) d[i] = MixOntoOpaque(s[i], d[i]);
    }
};

template <class O>
struct OverSurface {
    using V = typename O::V;
    static V Mixed(const Blend<O>& b, V s, V d, V sa, V opaque, V clear) {
        const V inv = b.BothHalves(O::Sub16(b.K256(), sa));
        const V rb = O::template Srli16<8>(O::Mullo16(b.RedBlue(d), inv));
        const V g = O::And(O::Mullo16(O::And(b.AlphaGreen(d), b.K255()), inv), b.Green());
        const V blended = O::Add32(O::Or(rb, g), s);
        return O::Select(opaque, s, O::Select(clear, d, blended));
    }
    static void Tail(const uint32_t* s, uint32_t* d, int n) {
        for (int i = 0; i < n; ++i) d[i] = SurfaceOver(s[i], d[i]);
    }
};

template <class O>
inline void OverBlitPixels(const Blend<O>& b, typename Blend<O>::WeightsOfRow& weights, const uint32_t* src,
                           uint32_t* dst, int n) {
    using B = Blend<O>;
    using V = typename O::V;
    int i = 0;
    for (; i + O::kPixels <= n; i += O::kPixels) {
        const V s = O::Load(src + i);
        const V sa = O::template Srli32<24>(s);
        if (O::All(O::Cmpeq32(sa, O::Zero()))) continue;
        const V d = O::Load(dst + i);
        if (O::AllTopBytes(O::Cmpeq8(s, b.AlphaMask()))) {
            O::Store(dst + i, b.OverOpaqueSource(s, d));
            continue;
        }
        const typename B::Weights w = weights.Of(sa, s, d);
        O::Store(dst + i, O::Or(b.MixColour(s, d, w.f2), w.alphaBits));
    }
    if (i < n) ScalarBlendRows().overBlit(src + i, dst + i, n - i);
}

template <class O>
void OverBlitRow(const uint32_t* src, uint32_t* dst, int n) {
    const Blend<O> b;
    typename Blend<O>::WeightsOfRow weights(b);
    OverBlitPixels<O>(b, weights, src, dst, n);
}

template <class O>
void OverBlitBlock(const BlendBlock& block) {
    const Blend<O> b;
    typename Blend<O>::WeightsOfRow weights(b);
    PrefetchFirstRows(block);
    for (int r = 0; r < block.height; ++r) {
        PrefetchRowAhead(block, r);
        OverBlitPixels<O>(b, weights, block.src + r * block.srcStride, block.dst + r * block.dstStride, block.width);
    }
}

// The tint's constants.
template <class O>
struct TintOf {
    using V = typename O::V;
    explicit TintOf(const BlendTint& tint)
        : ca(O::Set16(static_cast<int>(tint.alpha))),
          kRB(Blend<O>::RedBlueOf(tint.red, tint.blue)),
          kG(Blend<O>::AlphaGreenOf(0, tint.green)) {}
    const V ca, kRB, kG;  // ca: the tint's alpha in both halves
};

template <class O>
inline void OverBlitTintedPixels(const Blend<O>& b, const TintOf<O>& k, typename Blend<O>::WeightsOfRow& weights,
                                 const uint32_t* src, uint32_t* dst, int n, const BlendTint& tint) {
    using B = Blend<O>;
    using V = typename O::V;
    int i = 0;
    for (; i + O::kPixels <= n; i += O::kPixels) {
        const V s = O::Load(src + i);
        // m in both halves, the form of a weight.
        const V m = b.Div255(O::Mullo16(O::AlphaBothHalves(s), k.ca));
        if (O::All(O::Cmpeq32(m, O::Zero()))) continue;
        const V d = O::Load(dst + i);
        // Faded sprites mostly land on opaque pixels: weight m, no division.
        if (O::AllTopBytes(O::Cmpeq8(d, b.AlphaMask()))) {
            O::Store(dst + i, O::Or(b.MixTinted(s, d, m, k.kRB, k.kG), b.AlphaMask()));
            continue;
        }
        const typename B::Weights w = weights.template Of<true>(m, O::template Slli32<24>(m), d);
        O::Store(dst + i, O::Or(b.MixTinted(s, d, w.f2, k.kRB, k.kG), w.alphaBits));
    }
    if (i < n) ScalarBlendRows().overBlitTinted(src + i, dst + i, n - i, tint);
}

template <class O>
void OverBlitTintedRow(const uint32_t* src, uint32_t* dst, int n, const BlendTint& tint) {
    const Blend<O> b;
    const TintOf<O> k(tint);
    typename Blend<O>::WeightsOfRow weights(b);
    OverBlitTintedPixels<O>(b, k, weights, src, dst, n, tint);
}

template <class O>
void OverBlitTintedBlock(const BlendBlock& block, const BlendTint& tint) {
    const Blend<O> b;
    const TintOf<O> k(tint);
    typename Blend<O>::WeightsOfRow weights(b);
    PrefetchFirstRows(block);
    for (int r = 0; r < block.height; ++r) {
        PrefetchRowAhead(block, r);
        OverBlitTintedPixels<O>(b, k, weights, block.src + r * block.srcStride, block.dst + r * block.dstStride,
                                block.width, tint);
    }
}

template <class O, AddWeight W>
inline void AddPixels(const Blend<O>& b, const TintOf<O>& kv, const uint32_t* src, uint32_t* dst, int n,
                      const BlendTint& k) {
    using V = typename O::V;
    int i = 0;
    for (; i + O::kPixels <= n; i += O::kPixels) {
        const V t = b.template AddWeighted<W>(O::Load(src + i), kv.kRB, kv.kG);
        if (O::All(O::Cmpeq32(t, O::Zero()))) continue;
        O::Store(dst + i, O::AddsU8(O::Load(dst + i), t));
    }
    if (i < n) ScalarBlendRows().addRow(src + i, dst + i, n - i, W, k);
}

template <class O, AddWeight W>
void AddRowWeighted(const uint32_t* src, uint32_t* dst, int n, const BlendTint& k) {
    const Blend<O> b;
    const TintOf<O> kv(k);
    AddPixels<O, W>(b, kv, src, dst, n, k);
}

template <class O, AddWeight W>
void AddBlockWeighted(const BlendBlock& block, const BlendTint& k) {
    const Blend<O> b;
    const TintOf<O> kv(k);
    PrefetchFirstRows(block);
    for (int r = 0; r < block.height; ++r) {
        PrefetchRowAhead(block, r);
        AddPixels<O, W>(b, kv, block.src + r * block.srcStride, block.dst + r * block.dstStride, block.width, k);
    }
}

template <class O>
void AddRowOf(const uint32_t* src, uint32_t* dst, int n, AddWeight weight, const BlendTint& k) {
    switch (weight) {
        case AddWeight::kPlain:
            return AddRowWeighted<O, AddWeight::kPlain>(src, dst, n, k);
        case AddWeight::kByAlpha:
            return AddRowWeighted<O, AddWeight::kByAlpha>(src, dst, n, k);
        case AddWeight::kTinted:
            return AddRowWeighted<O, AddWeight::kTinted>(src, dst, n, k);
        case AddWeight::kTintedByAlpha:
            return AddRowWeighted<O, AddWeight::kTintedByAlpha>(src, dst, n, k);
    }
}

template <class O>
void AddBlockOf(const BlendBlock& block, AddWeight weight, const BlendTint& k) {
    switch (weight) {
        case AddWeight::kPlain:
            return AddBlockWeighted<O, AddWeight::kPlain>(block, k);
        case AddWeight::kByAlpha:
            return AddBlockWeighted<O, AddWeight::kByAlpha>(block, k);
        case AddWeight::kTinted:
            return AddBlockWeighted<O, AddWeight::kTinted>(block, k);
        case AddWeight::kTintedByAlpha:
            return AddBlockWeighted<O, AddWeight::kTintedByAlpha>(block, k);
    }
}

template <class O>
void FillOverRow(uint32_t* dst, int n, const BlendTint& c) {
    using B = Blend<O>;
    using V = typename O::V;
    const B b;
    const V a = O::Set32(c.alpha), aTop = O::Set32(c.alpha << 24);
    const V cRB = B::RedBlueOf(c.red, c.blue), cG = B::AlphaGreenOf(0, c.green);
    typename B::WeightsOfRow weights(b);
    // On opaque pixels the weight is the colour's alpha and the colour's
    // products are the same for every pixel: made once here.  The alpha
    // lane mixes 255 with the destination's 255, which gives 255.
    const V a2 = B::RedBlueOf(c.alpha, c.alpha), inv = O::Sub16(b.K256(), a2);
    const V cRBf = O::Mullo16(cRB, a2), cAGf = O::Mullo16(B::AlphaGreenOf(255, c.green), a2);
    int i = 0;
    for (; i + O::kPixels <= n; i += O::kPixels) {
        const V d = O::Load(dst + i);
        if (O::AllTopBytes(O::Cmpeq8(d, b.AlphaMask()))) {
            O::Store(dst + i, b.MixFillProducts(d, inv, cRBf, cAGf, b.AlphaGreenMask()));
            continue;
        }
        const typename B::Weights w = weights.Of(a, aTop, d);
        O::Store(dst + i, O::Or(b.MixFill(d, w.f2, cRB, cG), w.alphaBits));
    }
    if (i < n) ScalarBlendRows().fillOver(dst + i, n - i, c);
}

template <class O>
void SurfaceAddRow(const uint32_t* src, uint32_t* dst, int n) {
    using V = typename O::V;
    const Blend<O> b;
    const V colour = b.Colour();
    int i = 0;
    for (; i + O::kPixels <= n; i += O::kPixels) {
        const V t = O::And(O::Load(src + i), colour);
        const V none = O::Cmpeq32(t, O::Zero());
        if (O::All(none)) continue;
        const V d = O::Load(dst + i);
        O::Store(dst + i, O::Select(none, d, O::AddsU8(O::And(d, colour), t)));
    }
    if (i < n) ScalarBlendRows().surfaceAdd(src + i, dst + i, n - i);
}

template <class O>
constexpr BlendRowKernels kRows{CopyKeepOrBlendRow<O, OntoOpaque<O>>,
                                OverBlitRow<O>,
                                OverBlitTintedRow<O>,
                                AddRowOf<O>,
                                FillOverRow<O>,
                                CopyKeepOrBlendRow<O, OverSurface<O>>,
                                SurfaceAddRow<O>,
                                CopyKeepOrBlendBlock<O, OntoOpaque<O>>,
                                OverBlitBlock<O>,
                                OverBlitTintedBlock<O>,
                                AddBlockOf<O>};

}  // namespace
}  // namespace simd_rows
}  // namespace Pyxa
