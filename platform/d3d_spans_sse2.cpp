// The row kernels of the software 3D device for SSE2, four pixels at a time.

#include "platform/d3d_spans.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>

#include <cstring>

#include "platform/d3d_spans_simd.h"

namespace platform::d3d::simd_spans {
namespace {

struct Sse2 {
    using V = __m128i;
    static constexpr int kPixels = 4;
    static V Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
    static void Store(std::uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
    static V Zero() { return _mm_setzero_si128(); }
    // The first n (< 4) pixels; the other lanes zero.
    static V LoadPart(const std::uint32_t* p, int n) {
        alignas(16) std::uint32_t part[4] = {};
        std::memcpy(part, p, static_cast<size_t>(n) * 4);
        return _mm_load_si128(reinterpret_cast<const V*>(part));
    }
    static void StorePart(std::uint32_t* p, V v, int n) {
        alignas(16) std::uint32_t part[4];
        _mm_store_si128(reinterpret_cast<V*>(part), v);
        std::memcpy(p, part, static_cast<size_t>(n) * 4);
    }
    static V Set16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }
    static V Set32(std::uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    // v as a value the compiler cannot see through, so that it keeps it
    // rather than making it again.
    static V Kept(V v) {
        __asm__("" : "+x"(v));
        return v;
    }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V Mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    template <int N> static V Srli16(V v) { return _mm_srli_epi16(v, N); }
    static V MulhiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    template <int N> static V Srli32(V v) { return _mm_srli_epi32(v, N); }
    template <int N> static V Srai32(V v) { return _mm_srai_epi32(v, N); }
    template <int N> static V Slli32(V v) { return _mm_slli_epi32(v, N); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }  // ~a & b
    static V AddsU8(V a, V b) { return _mm_adds_epu8(a, b); }
    static V UnpackLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V UnpackHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V UnpackLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
    static V UnpackHi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
    static V PackUs16(V a, V b) { return _mm_packus_epi16(a, b); }
    // base + k step in lane k, wrapping.
    static V Steps(std::uint32_t base, std::uint32_t step) {
        return _mm_set_epi32(static_cast<int>(base + 3 * step), static_cast<int>(base + 2 * step),
                             static_cast<int>(base + step), static_cast<int>(base));
    }
    static V Max32(V a, V b) {
        const V greater = _mm_cmpgt_epi32(a, b);
        return Or(And(greater, a), AndNot(greater, b));
    }
    static V Min32(V a, V b) {
        const V greater = _mm_cmpgt_epi32(a, b);
        return Or(And(greater, b), AndNot(greater, a));
    }
    // A per-pixel 16-bit value (low half of each 32-bit lane, the high half
    // zero) spread over the four channel lanes of its pixel, for the low and
    // the high unpacked halves.
    static void SpreadPerPixel(V v, V* lo, V* hi) {
        const V both = Or(v, Slli32<16>(v));
        *lo = UnpackLo32(both, both);
        *hi = UnpackHi32(both, both);
    }
    // Rows are always gathered texel by texel.
    static constexpr bool kWindows = false;
    static V CmpGt32(V a, V b) { return _mm_cmpgt_epi32(a, b); }
    static V CmpEq32(V a, V b) { return _mm_cmpeq_epi32(a, b); }
    // Whether every bit of the mask is set.
    static bool AllSet(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
    // mask ? b : a, lane by lane (mask lanes all ones or all zeros).
    static V Select(V mask, V a, V b) { return Or(And(mask, b), AndNot(mask, a)); }
    // Each pixel's 16-bit alpha channel spread over its colour channels, its
    // alpha channel zero.
    static V AlphaToColour16(V v) {
        const V spread = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
        return And(spread, _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1));
    }
    // The texels (x, y), (x + 1, y), (x, y + 1) and (x + 1, y + 1) of each
    // pixel of a texture, read as pairs of neighbours.
    class PairTexels {
    public:
        explicit PairTexels(const Texture8888& t) : pixels_(t.pixels), pitch_(t.pitch) {}
        // The texels of a vector of pixels as read: (x, y), (x + 1, y),
        // (x, y + 1) and (x + 1, y + 1).
        struct Texels {
            V texels[4];
        };
        Texels Read(V x, V y) const {
            alignas(16) std::int32_t ax[4], ay[4];
            _mm_store_si128(reinterpret_cast<V*>(ax), x);
            _mm_store_si128(reinterpret_cast<V*>(ay), y);
            const std::uint8_t* at[4];
            for (int k = 0; k < 4; ++k) at[k] = pixels_ + static_cast<std::ptrdiff_t>(ay[k]) * pitch_ + 4 * ax[k];
            // The pairs of two pixels on texel row y + row, side by side.
            const auto two = [&](int row, int p, int q) {
                const std::ptrdiff_t down = row * pitch_;
                const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at[p] + down));
                const auto* high = reinterpret_cast<const double*>(at[q] + down);
                return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(low), high));
            };
            // The first and the second texels of the pairs of all four pixels.
            const auto split = [](V pairs01, V pairs23, V* first, V* second) {
                const __m128 a = _mm_castsi128_ps(pairs01), b = _mm_castsi128_ps(pairs23);
                *first = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
                *second = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
            };
            Texels texels;
            split(two(0, 0, 1), two(0, 2, 3), &texels.texels[0], &texels.texels[1]);
            split(two(1, 0, 1), two(1, 2, 3), &texels.texels[2], &texels.texels[3]);
            return texels;
        }
        // The pairs on texel row y (row 0) or y + 1 (row 1), as 16-bit
        // channels in the layout UnpackLo8 (half 0) or UnpackHi8 (half 1)
        // gives: a the first texel of each pair, b the second.
        static void Pairs(const Texels& texels, int row, int half, V* a, V* b) {
            const V first = texels.texels[2 * row], second = texels.texels[2 * row + 1];
            *a = half == 0 ? UnpackLo8(first, Zero()) : UnpackHi8(first, Zero());
            *b = half == 0 ? UnpackLo8(second, Zero()) : UnpackHi8(second, Zero());
        }

    private:
        const std::uint8_t* pixels_;
        std::ptrdiff_t pitch_;
    };
    // The four texels of each pixel, read one by one.
    static void Fetch(const Texture8888& t, V x0, V x1, V y0, V y1, V out[4]) {
        alignas(16) std::int32_t ax0[4], ax1[4], ay0[4], ay1[4];
        _mm_store_si128(reinterpret_cast<V*>(ax0), x0);
        _mm_store_si128(reinterpret_cast<V*>(ax1), x1);
        _mm_store_si128(reinterpret_cast<V*>(ay0), y0);
        _mm_store_si128(reinterpret_cast<V*>(ay1), y1);
        alignas(16) std::uint32_t texel[4][4];
        for (int k = 0; k < 4; ++k) {
            const std::uint8_t* row0 = t.pixels + static_cast<std::ptrdiff_t>(ay0[k]) * t.pitch;
            const std::uint8_t* row1 = t.pixels + static_cast<std::ptrdiff_t>(ay1[k]) * t.pitch;
            std::memcpy(&texel[0][k], row0 + 4 * ax0[k], 4);
            std::memcpy(&texel[1][k], row0 + 4 * ax1[k], 4);
            std::memcpy(&texel[2][k], row1 + 4 * ax0[k], 4);
            std::memcpy(&texel[3][k], row1 + 4 * ax1[k], 4);
        }
        for (int q = 0; q < 4; ++q) out[q] = _mm_load_si128(reinterpret_cast<const V*>(texel[q]));
    }
};

}  // namespace
}  // namespace platform::d3d::simd_spans

namespace platform::d3d {
const SpanKernels* Sse2Spans() { return &simd_spans::kSpans<simd_spans::Sse2>; }
}  // namespace platform::d3d

#else

namespace platform::d3d {
const SpanKernels* Sse2Spans() { return nullptr; }
}  // namespace platform::d3d

#endif
