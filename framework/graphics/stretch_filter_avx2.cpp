// The filtered stretch's row kernels for AVX2, two filter cells or eight
// pixels at a time.  They are compiled for AVX2 whatever the build's own
// flags; the dispatch uses them only on processors that have it.
// Everything included before the target switch stays plain code.

#include <cstdint>
#include <utility>

#include "framework/graphics/stretch_filter.h"
#include "platform/avx2_code.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

KR_AVX2_CODE_BEGIN

namespace Pyxa {
namespace {

// Two neighbouring pixels in the low 8 bytes of each 128-bit half become
// their channels side by side as 16-bit pairs (blue, blue, green, green...).
inline __m256i SideBySide() {
    const long long lo = static_cast<long long>(0x8005800180048000ull), hi = static_cast<long long>(0x8007800380068002ull);
    return _mm256_set_epi64x(hi, lo, hi, lo);
}

void Across(const uint32_t* row, const int32_t* firsts, const int32_t* weights, int pairs, int n, int32_t* out) {
    const __m256i pick = SideBySide();
    int j = 0;
    for (; j + 2 <= n; j += 2) {
        __m256i sum = _mm256_setzero_si256();
        for (int p = 0; p < pairs; ++p) {
            // Column j's pair in the low half, column j + 1's in the high half.
            const size_t i = static_cast<size_t>(p) * static_cast<size_t>(n) + static_cast<size_t>(j);
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + firsts[i]));
            const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + firsts[i + 1]));
            const __m256i channels = _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1), pick);
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(channels, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + 4 * i))));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * j), sum);
    }
    if (j < n) {
        __m128i sum = _mm_setzero_si128();
        for (int p = 0; p < pairs; ++p) {
            const size_t i = static_cast<size_t>(p) * static_cast<size_t>(n) + static_cast<size_t>(j);
            const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + firsts[i]));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_shuffle_epi8(a, _mm256_castsi256_si128(pick)),
                                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 4 * i))));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * j), sum);
    }
}

void Down(const int32_t* const* rows, const int32_t* weights, int taps, int n, uint32_t* out) {
    constexpr int kMostTaps = 64;
    if (taps > kMostTaps) {
        ScalarStretchFilterKernels().down(rows, weights, taps, n, out);
        return;
    }
    __m256i w[kMostTaps];
    for (int t = 0; t < taps; ++t) w[t] = _mm256_set1_epi32(weights[t]);
    // Shifted sums are below 65536: the signed pack to 16 bits keeps them
    // or gives 32767, which the unsigned pack to 8 bits makes 255.
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        __m256i s01 = _mm256_setzero_si256(), s23 = _mm256_setzero_si256();
        for (int t = 0; t < taps; ++t) {
            const int32_t* cells = rows[t] + 4 * j;
            s01 = _mm256_add_epi32(s01, _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells)), w[t]));
            s23 = _mm256_add_epi32(s23,
                                   _mm256_mullo_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cells + 8)), w[t]));
        }
        // Per 128-bit half: (j, j + 2) low, (j + 1, j + 3) high.
        const __m256i words = _mm256_packs_epi32(_mm256_srli_epi32(s01, 16), _mm256_srli_epi32(s23, 16));
        const __m256i bytes = _mm256_packus_epi16(words, words);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                         _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1)));
    }
    for (; j < n; ++j) {
        __m128i sum = _mm_setzero_si128();
        for (int t = 0; t < taps; ++t)
            sum = _mm_add_epi32(sum, _mm_mullo_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[t] + 4 * j)),
                                                     _mm256_castsi256_si128(w[t])));
        const __m128i words = _mm_packs_epi32(_mm_srli_epi32(sum, 16), sum);
        out[j] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }
}

// Eight pixels of AddOntoSurface; white adds the converted source as it is.
template <bool kWhite>
inline __attribute__((always_inline)) __m256i AddEight(__m256i samples, __m256i D, __m256i k) {
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi16(1);
    // Each pixel's alpha in its blue, green and red 16-bit lanes and 0 in
    // its alpha lane, so the converted colour has no alpha.
    const __m256i alphaLo = _mm256_setr_epi8(3, -128, 3, -128, 3, -128, -128, -128, 7, -128, 7, -128, 7, -128, -128, -128,
                                             3, -128, 3, -128, 3, -128, -128, -128, 7, -128, 7, -128, 7, -128, -128, -128);
    const __m256i alphaHi = _mm256_add_epi8(alphaLo, _mm256_set1_epi16(8));  // the index bytes only
    const auto half = [&](__m256i f, __m256i o) {
        const __m256i t = _mm256_srli_epi16(_mm256_mullo_epi16(f, o), 8);                        // onto a cleared pixel
        return _mm256_srli_epi16(_mm256_mullo_epi16(t, _mm256_add_epi16(o, one)), 8);            // display format
    };
    const __m256i sLo = half(_mm256_unpacklo_epi8(samples, zero), _mm256_shuffle_epi8(samples, alphaLo));
    const __m256i sHi = half(_mm256_unpackhi_epi8(samples, zero), _mm256_shuffle_epi8(samples, alphaHi));
    const __m256i S = _mm256_packus_epi16(sLo, sHi);
    __m256i add = S;
    if (!kWhite)
        add = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(sLo, k), 8),
                                  _mm256_srli_epi16(_mm256_mullo_epi16(sHi, k), 8));
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i sum = _mm256_adds_epu8(_mm256_and_si256(D, colour), add);
    return _mm256_blendv_epi8(sum, D, _mm256_cmpeq_epi32(S, zero));
}

// The tint's channels in each pixel's blue, green and red lanes (16-bit).
inline __m256i TintVector(const StretchTint& tint) {
    const long long pixel = static_cast<long long>(tint.blue | uint64_t{tint.green} << 16 | uint64_t{tint.red} << 32);
    return _mm256_set1_epi64x(pixel);
}

template <bool kWhite>
void AddRowOf(const uint32_t* samples, uint32_t* dst, int n, const StretchTint& tint) {
    const __m256i k = TintVector(tint);
    // Samples are read four at a time, as the filter stores them.
    const auto samplesAt = [&](int j) {
        return _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + j))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + j + 4)), 1);
    };
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        const __m256i D = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + j));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + j), AddEight<kWhite>(samplesAt(j), D, k));
    }
    if (j < n) {
        // The rest through masked loads and stores.
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - j), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i D = _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + j), lanes);
        const __m256i S = _mm256_maskload_epi32(reinterpret_cast<const int*>(samples + j), lanes);
        _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + j), lanes, AddEight<kWhite>(S, D, k));
    }
}

void AddOntoSurface(const uint32_t* samples, uint32_t* dst, int n, const StretchTint& tint) {
    if (tint.white)
        AddRowOf<true>(samples, dst, n, tint);
    else
        AddRowOf<false>(samples, dst, n, tint);
}

// The four-column order across the down sums: the lane road below takes
// every filter that order could (its runs are never wider, its weights the
// same), so at this level it is left only as a fallback, run by the
// narrower level's kernels.
const StretchFilterKernels& NarrowerKernels() {
    const StretchFilterKernels* sse2 = Sse2StretchFilterKernels();
    return sse2 != nullptr ? *sse2 : ScalarStretchFilterKernels();
}

void DownSource(const uint32_t* const* rows, const int* firstRows, const int* secondRows, const int32_t* packed, int pairs,
                int m, int16_t* out) {
    NarrowerKernels().downSource(rows, firstRows, secondRows, packed, pairs, m, out);
}

void AcrossSums(const int16_t* sums, const int32_t* firsts, const int32_t* packed, const int32_t* bias, int quads,
                int n, uint32_t* out) {
    NarrowerKernels().acrossSums(sums, firsts, packed, bias, quads, n, out);
}

void AcrossSumsAdd(const int16_t* sums, const int32_t* firsts, const int32_t* packed, const int32_t* bias, int quads,
                   int n, uint32_t* dst, const StretchTint& tint) {
    NarrowerKernels().acrossSumsAdd(sums, firsts, packed, bias, quads, n, dst, tint);
}

// Row i's sums down the source for a fixed number of taps, their weights
// in registers.
template <int kTaps>
inline __attribute__((always_inline)) void DownSumsOf(const StretchLanes& lanes, int i, int16_t* out) {
    const int t0 = lanes.start[i];
    const uint32_t* from[kTaps];
    __m256i w[kTaps];
    for (int t = 0; t < kTaps; ++t) {
        from[t] = lanes.first + lanes.taps[t0 + t] * lanes.pitch;
        w[t] = _mm256_set1_epi16(static_cast<short>(lanes.weights[t0 + t]));
    }
    const __m256i half = _mm256_set1_epi16(static_cast<short>(0x8000));
    // Four columns from c, their channels widened to 16 bits.
    const auto four = [&](int c) __attribute__((always_inline)) {
        __m256i sum = _mm256_mullo_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from[0] + c))), w[0]);
        for (int t = 1; t < kTaps; ++t)
            sum = _mm256_add_epi16(
                sum, _mm256_mullo_epi16(
                         _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from[t] + c))), w[t]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * c), _mm256_xor_si256(sum, half));
    };
    const int m = lanes.m;
    int c = 0;
    for (; c + 8 <= m; c += 8) {
        four(c);
        four(c + 4);
    }
    if (c + 4 <= m) {
        four(c);
        c += 4;
    }
    if (c < m) four(m - 4);  // the row's end again, overlapping
}

// Row i's sums down the source; they stay below 65536, so 16-bit lanes
// hold them exactly.
inline __attribute__((always_inline)) void DownSums(const StretchLanes& lanes, int i, int16_t* out) {
    const int count = lanes.start[i + 1] - lanes.start[i];
    if (lanes.m >= 4) {
        switch (count) {
            case 1: return DownSumsOf<1>(lanes, i, out);
            case 2: return DownSumsOf<2>(lanes, i, out);
            case 3: return DownSumsOf<3>(lanes, i, out);
            case 4: return DownSumsOf<4>(lanes, i, out);
            case 5: return DownSumsOf<5>(lanes, i, out);
            case 6: return DownSumsOf<6>(lanes, i, out);
            default: break;
        }
        // Many taps (a strong reduction): each tap's row added in turn.
        const __m256i half = _mm256_set1_epi16(static_cast<short>(0x8000));
        const auto four = [&](int c) {
            __m256i sum = half;
            for (int t = lanes.start[i]; t < lanes.start[i + 1]; ++t)
                sum = _mm256_add_epi16(
                    sum, _mm256_mullo_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(
                                                lanes.first + lanes.taps[t] * lanes.pitch + c))),
                                            _mm256_set1_epi16(static_cast<short>(lanes.weights[t]))));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * c), sum);
        };
        int c = 0;
        for (; c + 4 <= lanes.m; c += 4) four(c);
        if (c < lanes.m) four(lanes.m - 4);
        return;
    }
    for (int c = 0; c < lanes.m; ++c)
        for (int k = 0; k < 4; ++k) {
            uint32_t sum = 0;
            for (int t = lanes.start[i]; t < lanes.start[i + 1]; ++t)
                sum += ((lanes.first[lanes.taps[t] * lanes.pitch + c] >> (8 * k)) & 0xFF) *
                       static_cast<uint32_t>(lanes.weights[t]);
            out[4 * c + k] = static_cast<int16_t>(static_cast<int32_t>(sum) - 32768);
        }
}

// Reads the filtered samples of a group of eight columns across the down
// sums by the lane table, its columns kWidth wide, with one run each or
// (kOneRun false) any number.
template <int kWidth, bool kOneRun>
struct LaneReader {
    const int16_t* sums;
    StretchLaneTable table;
    // Within each 128-bit half: the 16-bit channels of two neighbouring
    // columns side by side.
    __m256i pick = _mm256_set_epi8(15, 14, 7, 6, 13, 12, 5, 4, 11, 10, 3, 2, 9, 8, 1, 0, 15, 14, 7, 6, 13, 12, 5, 4,
                                   11, 10, 3, 2, 9, 8, 1, 0);

    const int16_t* At(size_t i) const { return sums + 4 * static_cast<ptrdiff_t>(table.columns[i]); }
    // Entries e and e + 1 of group g (columns j, j + 4), shifted sums.
    __attribute__((always_inline)) __m256i Lanes(size_t g, size_t e) const {
        const size_t runs = kOneRun ? 1 : static_cast<size_t>(table.runs);
        __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table.bias + 4 * (8 * g + e)));
        if (kWidth == 2) {
            for (size_t r = 0; r < runs; ++r) {
                const size_t i = (g * runs + r) * 8 + e;
                const __m256i v = _mm256_inserti128_si256(
                    _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(At(i)))),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(At(i + 1))), 1);
                sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_shuffle_epi8(v, pick),
                                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                                                                  table.packed + 4 * i))));
            }
        } else {
            // Each run's first two columns in the low half, last two in the high.
            const auto run = [&](size_t at) {
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(At(at)));
                return _mm256_madd_epi16(_mm256_shuffle_epi8(v, pick),
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(table.packed + 8 * at)));
            };
            __m256i a = run(g * runs * 8 + e), b = run(g * runs * 8 + e + 1);
            for (size_t r = 1; r < runs; ++r) {
                const size_t i = (g * runs + r) * 8 + e;
                a = _mm256_add_epi32(a, run(i));
                b = _mm256_add_epi32(b, run(i + 1));
            }
            sum = _mm256_add_epi32(sum, _mm256_add_epi32(_mm256_permute2x128_si256(a, b, 0x20),
                                                         _mm256_permute2x128_si256(a, b, 0x31)));
        }
        return _mm256_srli_epi32(sum, 16);
    }
    // Samples 8 g .. 8 g + 7 in order.
    __attribute__((always_inline)) __m256i Group(size_t g) const {
        // (j, j + 1 | j + 4, j + 5) and (j + 2, j + 3 | j + 6, j + 7)
        const __m256i lo = _mm256_packs_epi32(Lanes(g, 0), Lanes(g, 2));
        const __m256i hi = _mm256_packs_epi32(Lanes(g, 4), Lanes(g, 6));
        return _mm256_packus_epi16(lo, hi);
    }
};

inline __m256i FirstLanes(int count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Row i's sums, with the next row's summed ahead.
inline __attribute__((always_inline)) const int16_t* SumsOf(StretchLanes& lanes, int i) {
    if (lanes.summed != i) DownSums(lanes, i, lanes.sums);
    const int16_t* sums = lanes.sums;
    if (i + 1 < lanes.height) {
        DownSums(lanes, i + 1, lanes.ahead);
        std::swap(lanes.sums, lanes.ahead);
        lanes.summed = i + 1;
    } else {
        lanes.summed = -1;
    }
    return sums;
}

template <int kWidth, bool kOneRun>
void LaneRowOf(StretchLanes& lanes, int i, uint32_t* out) {
    const LaneReader<kWidth, kOneRun> r{SumsOf(lanes, i), lanes.table};
    const int n = lanes.n;
    int j = 0;
    for (; j + 8 <= n; j += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), r.Group(static_cast<size_t>(j / 8)));
    if (j < n)
        _mm256_maskstore_epi32(reinterpret_cast<int*>(out + j), FirstLanes(n - j), r.Group(static_cast<size_t>(j / 8)));
}

template <int kWidth, bool kOneRun, bool kWhite>
inline __attribute__((always_inline)) void LaneRowsAddOf(StretchLanes& lanes, int first, int count, uint32_t* dst,
                                                        ptrdiff_t pitch, const StretchTint& tint) {
    const int n = lanes.n;
    const __m256i k = TintVector(tint);
    for (int i = first; i < first + count; ++i, dst += pitch) {
        const LaneReader<kWidth, kOneRun> r{SumsOf(lanes, i), lanes.table};
        // Eight columns from j; the last group's padding lanes are neither
        // read nor stored.
        const auto group = [&](int j, bool whole) __attribute__((always_inline)) {
            const __m256i lanes = FirstLanes(n - j);
            const __m256i D = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst + j))
                                    : _mm256_maskload_epi32(reinterpret_cast<const int*>(dst + j), lanes);
            const __m256i sum = AddEight<kWhite>(r.Group(static_cast<size_t>(j / 8)), D, k);
            if (whole)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + j), sum);
            else
                _mm256_maskstore_epi32(reinterpret_cast<int*>(dst + j), lanes, sum);
        };
        int j = 0;
        for (; j + 8 <= n; j += 8) group(j, true);
        if (j < n) group(j, false);
    }
}

void LaneRow(StretchLanes& lanes, int i, uint32_t* out) {
    const bool oneRun = lanes.table.runs == 1;
    if (lanes.table.width == 2) return oneRun ? LaneRowOf<2, true>(lanes, i, out) : LaneRowOf<2, false>(lanes, i, out);
    return oneRun ? LaneRowOf<4, true>(lanes, i, out) : LaneRowOf<4, false>(lanes, i, out);
}

// One row, or a band of them, of one table form and tint.
template <int kWidth, bool kOneRun, bool kWhite>
void LaneRowAddOne(StretchLanes& lanes, int i, uint32_t* dst, const StretchTint& tint) {
    LaneRowsAddOf<kWidth, kOneRun, kWhite>(lanes, i, 1, dst, 0, tint);
}
template <int kWidth, bool kOneRun, bool kWhite>
void LaneRowsAddBand(StretchLanes& lanes, int first, int count, uint32_t* dst, ptrdiff_t pitch,
                     const StretchTint& tint) {
    LaneRowsAddOf<kWidth, kOneRun, kWhite>(lanes, first, count, dst, pitch, tint);
}

// A table form and tint as types.
template <int kWidth, bool kOneRun, bool kWhite>
struct Form {
    static constexpr int width = kWidth;
    static constexpr bool oneRun = kOneRun, white = kWhite;
};

// Calls f with the form of the lanes' table and the tint.
template <typename F>
void WithLaneForm(const StretchLanes& lanes, const StretchTint& tint, F&& f) {
    const bool oneRun = lanes.table.runs == 1;
    if (lanes.table.width == 2) {
        if (!oneRun) return tint.white ? f(Form<2, false, true>{}) : f(Form<2, false, false>{});
        return tint.white ? f(Form<2, true, true>{}) : f(Form<2, true, false>{});
    }
    if (!oneRun) return tint.white ? f(Form<4, false, true>{}) : f(Form<4, false, false>{});
    return tint.white ? f(Form<4, true, true>{}) : f(Form<4, true, false>{});
}

void LaneRowAdd(StretchLanes& lanes, int i, uint32_t* dst, const StretchTint& tint) {
    WithLaneForm(lanes, tint, [&](auto form) {
        using F = decltype(form);
        LaneRowAddOne<F::width, F::oneRun, F::white>(lanes, i, dst, tint);
    });
}

void LaneRowsAdd(StretchLanes& lanes, int first, int count, uint32_t* dst, ptrdiff_t pitch,
                 const StretchTint& tint) {
    WithLaneForm(lanes, tint, [&](auto form) {
        using F = decltype(form);
        LaneRowsAddBand<F::width, F::oneRun, F::white>(lanes, first, count, dst, pitch, tint);
    });
}

constexpr StretchFilterKernels kAvx2{Across,     Down,          AddOntoSurface, DownSource,
                                     AcrossSums, AcrossSumsAdd, LaneRow,        LaneRowAdd,
                                     LaneRowsAdd};

}  // namespace
}  // namespace Pyxa
KR_AVX2_CODE_END

namespace Pyxa {
const StretchFilterKernels* Avx2StretchFilterKernels() { return &kAvx2; }
}  // namespace Pyxa

#else

namespace Pyxa {
const StretchFilterKernels* Avx2StretchFilterKernels() { return nullptr; }
}  // namespace Pyxa

#endif
