// The row kernels for SSE2 (every x86-64 processor), mostly eight pixels at
// a time: each vector of the shared kernels is a pair of 128-bit registers
// worked on side by side.  Two registers per step halve the loop's tests and
// branches (one mask test covers eight pixels, as at AVX2) and give the
// processor two independent chains of arithmetic to overlap.  Narrow blocks
// (sprites) of the kernels that copy or skip whole vectors go four pixels at
// a time instead: at their soft edges more vectors are wholly opaque or
// clear, and their rows leave fewer pixels to the plain tail.  The
// translucent fill goes four at a time too: with eight its colour products
// and weights no longer fit in the sixteen registers.

#include <cstdint>

#include "framework/graphics/blend_rows.h"
#include "framework/graphics/pixel_blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "framework/graphics/blend_rows_simd.h"

namespace Pyxa {
namespace simd_rows {
namespace {

// Applies a one-register operation to both registers of a pair.
#define KR_SSE2_PAIR1(name, expr)                       \
    static V name(V v) {                                \
        const auto op = [](__m128i x) { return expr; }; \
        return {op(v.lo), op(v.hi)};                    \
    }
#define KR_SSE2_PAIR2(name, expr)                                 \
    static V name(V a, V b) {                                     \
        const auto op = [](__m128i x, __m128i y) { return expr; }; \
        return {op(a.lo, b.lo), op(a.hi, b.hi)};                  \
    }

struct Sse2Pair {
    struct V {
        __m128i lo, hi;
    };
    static constexpr int kPixels = 8;

    static V Load(const uint32_t* p) {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4))};
    }
    static void Store(uint32_t* p, V v) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v.lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), v.hi);
    }
    // A constant is one register held once (see KR_SIMD_HOLD_IN_REGISTER)
    // and used for both halves of the pair.
    static V Both(__m128i v) {
        KR_SIMD_HOLD_IN_REGISTER(v);
        return {v, v};
    }
    static V Zero() { return {_mm_setzero_si128(), _mm_setzero_si128()}; }
    static V Set16(int v) { return Both(_mm_set1_epi16(static_cast<short>(v))); }
    static V Set32(uint32_t v) { return Both(_mm_set1_epi32(static_cast<int>(v))); }

    KR_SSE2_PAIR2(Add16, _mm_add_epi16(x, y))
    KR_SSE2_PAIR2(Sub16, _mm_sub_epi16(x, y))
    KR_SSE2_PAIR2(Sub8, _mm_sub_epi8(x, y))
    KR_SSE2_PAIR2(Mullo16, _mm_mullo_epi16(x, y))
    KR_SSE2_PAIR2(Mulhi16u, _mm_mulhi_epu16(x, y))
    KR_SSE2_PAIR2(Add32, _mm_add_epi32(x, y))
    KR_SSE2_PAIR2(Sub32, _mm_sub_epi32(x, y))
    KR_SSE2_PAIR2(Cmpeq32, _mm_cmpeq_epi32(x, y))
    KR_SSE2_PAIR2(AddsU8, _mm_adds_epu8(x, y))
    KR_SSE2_PAIR2(MaxU8, _mm_max_epu8(x, y))
    KR_SSE2_PAIR2(Cmpeq8, _mm_cmpeq_epi8(x, y))
    KR_SSE2_PAIR2(And, _mm_and_si128(x, y))
    KR_SSE2_PAIR2(Or, _mm_or_si128(x, y))
    KR_SSE2_PAIR2(AndNot, _mm_andnot_si128(x, y))  // ~a & b
    template <int N> KR_SSE2_PAIR1(Srli16, _mm_srli_epi16(x, N))
    template <int N> KR_SSE2_PAIR1(Slli16, _mm_slli_epi16(x, N))
    template <int N> KR_SSE2_PAIR1(Srli32, _mm_srli_epi32(x, N))
    template <int N> KR_SSE2_PAIR1(Slli32, _mm_slli_epi32(x, N))
    static V Select(V mask, V a, V b) { return Or(And(mask, a), AndNot(mask, b)); }

    // The mask tests look at both registers with one movemask.
    static bool AllTopBytes(V mask) {
        return (_mm_movemask_epi8(_mm_and_si128(mask.lo, mask.hi)) & 0x8888) == 0x8888;
    }
    static bool All(V mask) { return _mm_movemask_epi8(_mm_and_si128(mask.lo, mask.hi)) == 0xFFFF; }
    static bool None(V mask) { return _mm_movemask_epi8(_mm_or_si128(mask.lo, mask.hi)) == 0; }

    // Truncated num / den in the low 16 bits of each lane.  0 / 0 gives the
    // processor's invalid integer 0x80000000, whose low 16 bits are 0.
    KR_SSE2_PAIR2(DivTruncLow16, _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(x), _mm_cvtepi32_ps(y))))

    KR_SSE2_PAIR1(DupLow16, _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xA0), 0xA0))
    // From the alpha-green form (pixel >> 8 in 16-bit lanes), which the
    // kernels make anyway: its upper halves copied to the lower.
    KR_SSE2_PAIR1(AlphaBothHalves, _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_srli_epi16(x, 8), 0xF5), 0xF5))
};

#undef KR_SSE2_PAIR1
#undef KR_SSE2_PAIR2

// One register, four pixels.
KR_SIMD_ROWS_ADAPTER(Sse2Ops, __m128i, _mm, si128, 4, 0xFFFF);
struct Sse2 : Sse2Ops {
    static V DupLow16(V v) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xA0), 0xA0); }
    static V AlphaBothHalves(V p) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_srli_epi16(p, 8), 0xF5), 0xF5); }
};

// Blocks at least this wide go eight pixels at a time.
constexpr int kPairWidth = 128;

void MixOntoOpaqueBlock(const BlendBlock& block) {
    (block.width >= kPairWidth ? kRows<Sse2Pair> : kRows<Sse2>).mixOntoOpaqueBlock(block);
}
void OverBlitBlock(const BlendBlock& block) {
    (block.width >= kPairWidth ? kRows<Sse2Pair> : kRows<Sse2>).overBlitBlock(block);
}
void OverBlitTintedBlock(const BlendBlock& block, const BlendTint& tint) {
    (block.width >= kPairWidth ? kRows<Sse2Pair> : kRows<Sse2>).overBlitTintedBlock(block, tint);
}

constexpr BlendRowKernels Sse2Rows() {
    BlendRowKernels rows = kRows<Sse2Pair>;
    rows.mixOntoOpaqueBlock = MixOntoOpaqueBlock;
    rows.overBlitBlock = OverBlitBlock;
    rows.overBlitTintedBlock = OverBlitTintedBlock;
    rows.fillOver = kRows<Sse2>.fillOver;
    return rows;
}
constexpr BlendRowKernels kSse2Rows = Sse2Rows();

}  // namespace
}  // namespace simd_rows

const BlendRowKernels* Sse2BlendRows() { return &simd_rows::kSse2Rows; }

}  // namespace Pyxa

#else

namespace Pyxa {
const BlendRowKernels* Sse2BlendRows() { return nullptr; }
}  // namespace Pyxa

#endif
