// The row kernels of the software 3D device for AVX2, eight pixels at a
// time.  They are compiled for AVX2 whatever the build's own flags; the
// dispatch uses them only on processors that have it.  Everything included
// before the target switch stays plain code.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/avx2_code.h"
#include "platform/d3d_spans.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

KR_AVX2_CODE_BEGIN

#include "platform/d3d_spans_simd.h"

namespace platform::d3d::simd_spans {
namespace {

struct Avx2 {
    using V = __m256i;
    static constexpr int kPixels = 8;
    static V Load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
    static void Store(std::uint32_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
    static V Zero() { return _mm256_setzero_si256(); }
    // The first n (< 8) pixels, by lane mask; the other lanes zero, and
    // neither read nor written.
    static V FirstLanes(int n) {
        alignas(32) static constexpr std::int32_t kMasks[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};
        return _mm256_loadu_si256(reinterpret_cast<const V*>(kMasks + 8 - n));
    }
    static V LoadPart(const std::uint32_t* p, int n) {
        return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), FirstLanes(n));
    }
    static void StorePart(std::uint32_t* p, V v, int n) {
        _mm256_maskstore_epi32(reinterpret_cast<int*>(p), FirstLanes(n), v);
    }
    static V Set16(int v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    static V Set32(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    // v as a value the compiler cannot see through, so that it keeps it
    // rather than making it again.
    static V Kept(V v) {
        __asm__("" : "+x"(v));
        return v;
    }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V Mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    template <int N> static V Srli16(V v) { return _mm256_srli_epi16(v, N); }
    static V MulhiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    template <int N> static V Srli32(V v) { return _mm256_srli_epi32(v, N); }
    template <int N> static V Srai32(V v) { return _mm256_srai_epi32(v, N); }
    template <int N> static V Slli32(V v) { return _mm256_slli_epi32(v, N); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }  // ~a & b
    static V AddsU8(V a, V b) { return _mm256_adds_epu8(a, b); }
    // Unpacks and packs work within each 128-bit half, consistently, so the
    // pixel order comes back as it went in.
    static V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    static V UnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
    static V UnpackHi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
    static V PackUs16(V a, V b) { return _mm256_packus_epi16(a, b); }
    // base + k step in lane k, wrapping.
    static V Steps(std::uint32_t base, std::uint32_t step) {
        return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(base)),
                                _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(step)),
                                                   _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
    }
    static V Max32(V a, V b) { return _mm256_max_epi32(a, b); }
    static V Min32(V a, V b) { return _mm256_min_epi32(a, b); }
    // A per-pixel 16-bit value (low half of each 32-bit lane) spread over
    // the four channel lanes of its pixel, for the low and the high unpacked
    // halves.
    static void SpreadPerPixel(V v, V* lo, V* hi) {
        *lo = _mm256_shuffle_epi8(v, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5,  //
                                                      0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
        *hi = _mm256_shuffle_epi8(v, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13,  //
                                                      8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
    }
    // Rows whose texels lie close together are read as windows (Pick16).
    static constexpr bool kWindows = true;
    static int FirstLane(V v) { return _mm256_cvtsi256_si32(v); }
    static int LastLane(V v) { return _mm256_extract_epi32(v, 7); }
    // Texel k of the 16 from row in each lane k (0 <= k < 16).
    static V Pick16(const std::uint32_t* row, V k) {
        const V low = _mm256_permutevar8x32_epi32(Load(row), k);
        const V high = _mm256_permutevar8x32_epi32(Load(row + 8), k);
        return _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(k, _mm256_set1_epi32(7)));
    }
    static V CmpGt32(V a, V b) { return _mm256_cmpgt_epi32(a, b); }
    static V CmpEq32(V a, V b) { return _mm256_cmpeq_epi32(a, b); }
    // Whether every bit of the mask is set.
    static bool AllSet(V mask) { return _mm256_movemask_epi8(mask) == -1; }
    // mask ? b : a, lane by lane (mask lanes all ones or all zeros).
    static V Select(V mask, V a, V b) { return _mm256_blendv_epi8(a, b, mask); }
    // Each pixel's 16-bit alpha channel spread over its colour channels, its
    // alpha channel zero.
    static V AlphaToColour16(V v) {
        const V spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1,  //
                                          6, 7, 6, 7, 6, 7, -1, -1, 14, 15, 14, 15, 14, 15, -1, -1);
        return _mm256_shuffle_epi8(v, spread);
    }
    // The texels (x, y), (x + 1, y), (x, y + 1) and (x + 1, y + 1) of each
    // pixel of a texture, read as pairs of neighbours.
    class PairTexels {
    public:
        explicit PairTexels(const Texture8888& t)
            : pixels_(t.pixels), pitch_(t.pitch), words_(_mm256_set1_epi32(t.pitch / 4)) {}
        // The pairs of a vector of pixels as read: on texel row y, those of
        // the pixels of the low unpacked half (0, 1, 4, 5) and of the high
        // one (2, 3, 6, 7), then the same on row y + 1.
        struct Texels {
            V pairs[4];
        };
        // Each pixel's two pairs are read by plain loads, which costs more
        // instructions than gathering them but less time on processors
        // whose gathers are slow.
        __attribute__((always_inline)) Texels Read(V x, V y) const {
            // (Unsigned, as every index is: taken out of the vector they
            // need no widening before they address.)
            alignas(32) std::uint32_t index[8];
            _mm256_store_si256(reinterpret_cast<V*>(index), _mm256_add_epi32(_mm256_mullo_epi32(y, words_), x));
            // The pairs of pixels a, b (low half) and c, d (high half) on texel row y + row.
            const auto pairs = [&](int row, int a, int b, int c, int d) {
                const std::uint8_t* first = pixels_ + row * pitch_;
                const auto two = [&](int p, int q) {
                    const auto at = [&](int pixel) { return first + std::size_t{4} * index[pixel]; };
                    const __m128d low = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at(p))));
                    return _mm_castpd_si128(_mm_loadh_pd(low, reinterpret_cast<const double*>(at(q))));
                };
                return _mm256_inserti128_si256(_mm256_castsi128_si256(two(a, b)), two(c, d), 1);
            };
            return Texels{{pairs(0, 0, 1, 4, 5), pairs(0, 2, 3, 6, 7), pairs(1, 0, 1, 4, 5), pairs(1, 2, 3, 6, 7)}};
        }
        // The pairs on texel row y (row 0) or y + 1 (row 1) of the pixels of
        // one unpacked half, as 16-bit channels in the layout UnpackLo8
        // (half 0) or UnpackHi8 (half 1) gives vectors of texels in pixel
        // order: a the first texel of each pair, b the second.
        static void Pairs(const Texels& texels, int row, int half, V* a, V* b) {
            Widen(texels.pairs[2 * row + half], a, b);
        }

    private:
        // Pairs (a, b) of two pixels a 128-bit half: their a and b texels,
        // each channel widened to 16 bits.
        static void Widen(V pairs, V* a, V* b) {
            *a = _mm256_shuffle_epi8(pairs, _mm256_setr_epi8(0, -1, 1, -1, 2, -1, 3, -1, 8, -1, 9, -1, 10, -1, 11, -1,  //
                                                             0, -1, 1, -1, 2, -1, 3, -1, 8, -1, 9, -1, 10, -1, 11, -1));
            *b = _mm256_shuffle_epi8(pairs, _mm256_setr_epi8(4, -1, 5, -1, 6, -1, 7, -1, 12, -1, 13, -1, 14, -1, 15, -1,  //
                                                             4, -1, 5, -1, 6, -1, 7, -1, 12, -1, 13, -1, 14, -1, 15, -1));
        }
        const std::uint8_t* pixels_;
        std::ptrdiff_t pitch_;
        V words_;
    };
    // The four texels of each pixel, gathered by word index.
    static void Fetch(const Texture8888& t, V x0, V x1, V y0, V y1, V out[4]) {
        const V words = _mm256_set1_epi32(t.pitch / 4);
        const V row0 = _mm256_mullo_epi32(y0, words), row1 = _mm256_mullo_epi32(y1, words);
        const auto* base = reinterpret_cast<const int*>(t.pixels);
        out[0] = _mm256_i32gather_epi32(base, _mm256_add_epi32(row0, x0), 4);
        out[1] = _mm256_i32gather_epi32(base, _mm256_add_epi32(row0, x1), 4);
        out[2] = _mm256_i32gather_epi32(base, _mm256_add_epi32(row1, x0), 4);
        out[3] = _mm256_i32gather_epi32(base, _mm256_add_epi32(row1, x1), 4);
    }
};

}  // namespace
}  // namespace platform::d3d::simd_spans

KR_AVX2_CODE_END

namespace platform::d3d {
const SpanKernels* Avx2Spans() { return &simd_spans::kSpans<simd_spans::Avx2>; }
}  // namespace platform::d3d

#else

namespace platform::d3d {
const SpanKernels* Avx2Spans() { return nullptr; }
}  // namespace platform::d3d

#endif
