// The filtered stretch's row kernels for SSE2 (every x86-64 processor): one
// pixel's four channels per 32-bit lane group.

#include <cstdint>

#include "framework/graphics/stretch_filter.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace Pyxa {
namespace {

// Lane-wise 32-bit a * w (low 32 bits of the product), w the same in every lane.
inline __m128i MulLow32(__m128i a, __m128i w) {
    // SSE2 multiplies only lanes 0 and 2, into 64-bit products, so lanes 1 and 3 are shifted down
    // for a second multiply. The low 32 bits are the same for signed and unsigned factors, so
    // negative weights work too. The shuffles gather each product's low half, and the unpack
    // restores lane order.
    const __m128i even = _mm_mul_epu32(a, w);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), w);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
}

// Tables run pair by pair, n columns to a pair: column j of pair p is entry p * n + j. Each entry
// reads two pixels from firsts[i], so the one after it must be readable as well. The four sums per
// column are stored unshifted.
void Across(const uint32_t* row, const int32_t* firsts, const int32_t* weights, int pairs, int n, int32_t* out) {
    const __m128i zero = _mm_setzero_si128();
    for (int j = 0; j < n; ++j) {
        __m128i sum = zero;
        for (int p = 0; p < pairs; ++p) {
            const size_t i = static_cast<size_t>(p) * static_cast<size_t>(n) + static_cast<size_t>(j);
            // Two neighbouring pixels, their channels side by side in 16-bit pairs.
            const __m128i wide = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + firsts[i])), zero);
            // Puts each channel of the left pixel beside the same channel of the right one, so the
            // multiply-add yields left * w0 + right * w1 in that channel's 32-bit lane.
            const __m128i both = _mm_unpacklo_epi16(wide, _mm_srli_si128(wide, 8));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(both, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 4 * i))));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * j), sum);
    }
}

// Sums of one cell down the taps.
inline __m128i DownCell(const int32_t* const* rows, const __m128i* weights, int taps, int j) {
    __m128i sum = _mm_setzero_si128();
    for (int t = 0; t < taps; ++t)
        sum = _mm_add_epi32(sum, MulLow32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + 4 * j)), weights[t]));
    // The shift is logical, so the sum is taken as unsigned and the fraction is dropped:
    // 0x00FF8000 gives 255.
    return _mm_srli_epi32(sum, 16);
}

void Down(const int32_t* const* rows, const int32_t* weights, int taps, int n, uint32_t* out) {
    constexpr int kMostTaps = 64;
    // The broadcast weights sit in a fixed array on the stack, so longer tap lists go to the
    // scalar kernel instead of overrunning it.
    if (taps > kMostTaps) {
        ScalarStretchFilterKernels().down(rows, weights, taps, n, out);
        return;
    }
    __m128i w[kMostTaps];
    for (int t = 0; t < taps; ++t) w[t] = _mm_set1_epi32(weights[t]);
    int j = 0;
    // Shifted sums are below 65536: the signed pack to 16 bits keeps them
    // or gives 32767, which the unsigned pack to 8 bits makes 255.
    for (; j + 2 <= n; j += 2) {
        const __m128i packed = _mm_packs_epi32(DownCell(rows, w, taps, j), DownCell(rows, w, taps, j + 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(packed, packed));
    }
    // An odd last column is written as a single 32-bit word, since the eight-byte store above
    // would run past out[n - 1].
    if (j < n) {
        const __m128i packed = _mm_packs_epi32(DownCell(rows, w, taps, j), _mm_setzero_si128());
        out[j] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, packed)));
    }
}

// Four pixels of AddOntoSurface; white adds the converted source as it is.
template <bool kWhite>
inline __m128i AddFour(__m128i samples, __m128i D, __m128i k) {
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const auto half = [&](__m128i f) {
        // Copies each pixel's alpha word over its four channels. With channel 200 and alpha 128,
        // the first step gives 25600 >> 8 = 100 and the second 100 * 129 >> 8 = 50. The products
        // stay below 65536, so the low 16 bits and a logical shift are enough.
        const __m128i o = _mm_shufflehi_epi16(_mm_shufflelo_epi16(f, 0xFF), 0xFF);
        const __m128i t = _mm_srli_epi16(_mm_mullo_epi16(f, o), 8);                        // onto a cleared pixel
        const __m128i s = _mm_srli_epi16(_mm_mullo_epi16(t, _mm_add_epi16(o, one)), 8);    // display format
        return s;
    };
    const __m128i sLo = half(_mm_unpacklo_epi8(samples, zero)), sHi = half(_mm_unpackhi_epi8(samples, zero));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i S = _mm_and_si128(_mm_packus_epi16(sLo, sHi), colour);
    __m128i add = S;
    if (!kWhite)
        add = _mm_and_si128(_mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(sLo, k), 8),
                                             _mm_srli_epi16(_mm_mullo_epi16(sHi, k), 8)),
                            colour);
    // Bytes saturate at 255 instead of carrying into the next channel. Both operands have a zero
    // top byte, so a pixel that is added to ends with a zero top byte.
    const __m128i sum = _mm_adds_epu8(_mm_and_si128(D, colour), add);
    // The test is on the source before tinting. A pixel whose converted colour is zero leaves the
    // destination word whole, top byte included; one that only the tint brings to zero still has
    // its top byte cleared.
    const __m128i keep = _mm_cmpeq_epi32(S, zero);
    return _mm_or_si128(_mm_and_si128(keep, D), _mm_andnot_si128(keep, sum));
}

template <bool kWhite>
void AddRowOf(const uint32_t* samples, uint32_t* dst, int n, const StretchTint& tint) {
    // Arguments run from the highest word down, so in memory order each pixel's factors are blue,
    // green, red and 0, matching the widened channels.
    const __m128i k = _mm_set_epi16(0, static_cast<short>(tint.red), static_cast<short>(tint.green),
                                    static_cast<short>(tint.blue), 0, static_cast<short>(tint.red),
                                    static_cast<short>(tint.green), static_cast<short>(tint.blue));
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + j),
                         AddFour<kWhite>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + j)), D, k));
    }
    // The last one to three pixels go to the scalar kernel, so its arithmetic must match AddFour
    // bit for bit or a row's tail would differ from its body.
    if (j < n) ScalarStretchFilterKernels().addOntoSurface(samples + j, dst + j, n - j, tint);
}

void AddOntoSurface(const uint32_t* samples, uint32_t* dst, int n, const StretchTint& tint) {
    if (tint.white)
        AddRowOf<true>(samples, dst, n, tint);
    else
        AddRowOf<false>(samples, dst, n, tint);
}

void DownSource(const uint32_t* const* rows, const int* firstRows, const int* secondRows, const int32_t* packed, int pairs, int m,
                int16_t* out) {
    // SSE2 packs 32-bit lanes to 16 bits only with signed saturation. Taking 32768 off first lets
    // sums of 0 to 65535 fit: 50000 is stored as 17232.
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi32(32768);
    // Four columns from c; a short row's end is summed again from m - 4.
    const auto four = [&](int c) {
        __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
        for (int t = 0; t < pairs; ++t) {
            const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[firstRows[t]] + c));
            const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[secondRows[t]] + c));
            // One 32-bit word holds two signed 16-bit weights, the low half for the first row and
            // the high half for the second: 0x00030005 gives first * 5 + second * 3.
            const __m128i w = _mm_set1_epi32(packed[t]);
            // Each channel of the two rows side by side, widened to 16 bits.
            const __m128i lo = _mm_unpacklo_epi8(A, B), hi = _mm_unpackhi_epi8(A, B);
            s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
            s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
            s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
            s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * c),
                         _mm_packs_epi32(_mm_sub_epi32(s0, half), _mm_sub_epi32(s1, half)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * c + 8),
                         _mm_packs_epi32(_mm_sub_epi32(s2, half), _mm_sub_epi32(s3, half)));
    };
    // With fewer than four columns, the step back to m - 4 would start before the row.
    if (m < 4) {
        ScalarStretchFilterKernels().downSource(rows, firstRows, secondRows, packed, pairs, m, out);
        return;
    }
    int c = 0;
    for (; c + 4 <= m; c += 4) four(c);
    // For m = 6 this runs from column 2, so columns 2 and 3 are stored twice with equal values.
    // That holds because each call starts its sums from zero and overwrites its output.
    if (c < m) four(m - 4);
}

// One output column's sums across the down sums, shifted.
inline __m128i AcrossSumsOf(const int16_t* sums, const int32_t* firsts, const int32_t* packed, const int32_t* bias,
                            int quads, int n, int j) {
    // Starting from bias lets the 32768 taken off each down sum be made good within the same
    // total, before the shift.
    __m128i sum = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bias + 4 * j));
    for (int q = 0; q < quads; ++q) {
        const size_t i = static_cast<size_t>(q) * static_cast<size_t>(n) + static_cast<size_t>(j);
        // A quad is four neighbouring columns of four channels, all of which must be readable from
        // firsts[i]. Each half takes two columns and four of the quad's eight packed weight words.
        const int16_t* c = sums + 4 * firsts[i];
        for (int h = 0; h < 2; ++h) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 8 * h));
            const __m128i both = _mm_unpacklo_epi16(v, _mm_srli_si128(v, 8));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(both, _mm_loadu_si128(reinterpret_cast<const __m128i*>(packed + 8 * i + 4 * static_cast<size_t>(h)))));
        }
    }
    return _mm_srli_epi32(sum, 16);
}

void AcrossSums(const int16_t* sums, const int32_t* firsts, const int32_t* packed, const int32_t* bias, int quads,
                int n, uint32_t* out) {
    int j = 0;
    for (; j + 2 <= n; j += 2) {
        // Packs in the same way as Down: a shifted sum of 40000 becomes 32767, then 255.
        const __m128i words = _mm_packs_epi32(AcrossSumsOf(sums, firsts, packed, bias, quads, n, j),
                                              AcrossSumsOf(sums, firsts, packed, bias, quads, n, j + 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + j), _mm_packus_epi16(words, words));
    }
    if (j < n) {
        const __m128i words = _mm_packs_epi32(AcrossSumsOf(sums, firsts, packed, bias, quads, n, j), _mm_setzero_si128());
        out[j] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
}

void AcrossSumsAdd(const int16_t* sums, const int32_t* firsts, const int32_t* packed, const int32_t* bias, int quads,
                   int n, uint32_t* dst, const StretchTint& tint) {
    AddAcrossSumsInChunks(AcrossSums, AddOntoSurface, sums, firsts, packed, bias, quads, n, dst, tint);
}

// The lane road is left to the AVX2 kernels: here the vertical-first order
// reads its sums through the runs of four above.
constexpr StretchFilterKernels kSse2{Across, Down, AddOntoSurface, DownSource, AcrossSums, AcrossSumsAdd, nullptr, nullptr, nullptr};

}  // namespace

// The table is static and stays owned here. Its last three entries are null, so callers must test
// those before calling them.
const StretchFilterKernels* Sse2StretchFilterKernels() { return &kSse2; }

}  // namespace Pyxa

#else

namespace Pyxa {
// Without SSE2 in the build there is no table, and callers must be ready for null.
const StretchFilterKernels* Sse2StretchFilterKernels() { return nullptr; }
}  // namespace Pyxa

#endif
