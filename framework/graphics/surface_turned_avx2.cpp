// The turned draws' eight-at-a-time composition onto 32-bit surface words,
// compiled for AVX2 whatever the build's own flags; the draws use it only on
// processors that have it.  Each 32-bit lane holds one sample, laid out and
// rounded as the four-at-a-time SSE2 form lays out and rounds them.

#include "framework/graphics/surface_turned.h"
#include "framework/graphics/turned_quad.h"

#include "platform/avx2_code.h"
#include "platform/simd_dispatch.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace Pyxa {

// Plain code: it runs on every processor.
bool TurnedEightsAvailable() { return platform::CpuHasAvx2(); }

}  // namespace Pyxa

KR_AVX2_CODE_BEGIN

namespace Pyxa {
namespace {

inline __m256i Set(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

// Texels t of eight samples: pairs of rows j and j + 1 at each sample's
// address, split into top left, top right, bottom left and bottom right.
inline void Gather(const uint32_t* const t[8], size_t stride, __m256i v[4]) {
    __m128i half[2][4];
    for (int h = 0; h < 2; ++h) GatherQuads(t + 4 * h, stride, half[h]);
    for (int k = 0; k < 4; ++k) v[k] = _mm256_set_m128i(half[1][k], half[0][k]);
}

}  // namespace

void ComposeTurnedEights(const TurnedEights& e, uint32_t* out, const uint32_t* base, size_t stride,
                         int64_t* column, int64_t last, int64_t* fx, int64_t* fy, int64_t cs, int64_t sn) {
    int64_t k = *column, sx = *fx, sy = *fy;
    if (k > last) return;
    const auto low = [](int64_t v) { return static_cast<int>(static_cast<uint32_t>(v)); };
    __m256i x = _mm256_setr_epi32(low(sx), low(sx + cs), low(sx + 2 * cs), low(sx + 3 * cs), low(sx + 4 * cs),
                                  low(sx + 5 * cs), low(sx + 6 * cs), low(sx + 7 * cs));
    __m256i y = _mm256_setr_epi32(low(sy), low(sy + sn), low(sy + 2 * sn), low(sy + 3 * sn), low(sy + 4 * sn),
                                  low(sy + 5 * sn), low(sy + 6 * sn), low(sy + 7 * sn));
    const __m256i dx = _mm256_set1_epi32(low(8 * cs)), dy = _mm256_set1_epi32(low(8 * sn));
    const __m256i fractionMask = Set(0xFFFE), oddBit = Set(1), one = Set(65536);
    const __m256i below = Set((e.least < 256 ? e.least : 256) - 1);
    const __m256i fade = Set(e.fade), tintRed = Set((e.red + 1) << 16), tintGreen = Set(e.green + 1),
                  tintBlue = Set(e.blue + 1), addRed = Set(e.add[0] << 16), addGreen = Set(e.add[1]),
                  addBlue = Set(e.add[2]);
    const __m256i low8 = Set(0x00FF00FF), byte = Set(0xFF), zero = _mm256_setzero_si256();
    const bool tinted = e.how == TurnedComposition::kTinted;
    // The last group of a row may hold fewer than eight samples: the lanes
    // past its end read the first sample's texels and write nothing.
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (; k <= last; k += 8, sx += 8 * cs, sy += 8 * sn, x = _mm256_add_epi32(x, dx), y = _mm256_add_epi32(y, dy)) {
        const int n = last - k >= 7 ? 8 : static_cast<int>(last - k + 1);
        const __m256i inRow = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), lane);
        const uint32_t* t[8];
        for (int q = 0; q < 8; ++q) {
            const int64_t at = q < n ? q : 0;
            t[q] = base + static_cast<size_t>((sy + at * sn) >> 16) * stride + static_cast<size_t>((sx + at * cs) >> 16);
        }
        __m256i p[4];
        Gather(t, stride, p);
        // Thirty-two texels too faint to weigh anything leave the eight pixels.
        const __m256i most = _mm256_max_epi16(_mm256_max_epi16(_mm256_srli_epi32(p[0], 24), _mm256_srli_epi32(p[1], 24)),
                                              _mm256_max_epi16(_mm256_srli_epi32(p[2], 24), _mm256_srli_epi32(p[3], 24)));
        if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(most, below)) == 0) continue;
        // The weighed texels, as WeighQuad weighs them.
        const __m256i tx = _mm256_or_si256(_mm256_and_si256(x, fractionMask), oddBit);
        const __m256i ty = _mm256_or_si256(_mm256_and_si256(y, fractionMask), oddBit);
        const __m256i ux = _mm256_sub_epi32(one, tx), uy = _mm256_sub_epi32(one, ty);
        __m256i w[4] = {_mm256_mulhi_epu16(ux, uy), _mm256_mulhi_epu16(tx, uy), _mm256_mulhi_epu16(ux, ty),
                        _mm256_mulhi_epu16(tx, ty)};
        for (int q = 0; q < 4; ++q) w[q] = _mm256_mulhi_epu16(w[q], _mm256_srli_epi32(p[q], 24));
        if (tinted)
            for (auto& v : w) v = _mm256_srli_epi32(_mm256_mullo_epi16(v, fade), 8);
        const __m256i weight = _mm256_add_epi32(_mm256_add_epi32(w[0], w[1]), _mm256_add_epi32(w[2], w[3]));
        __m256i redBlue = zero, green = zero;
        for (int q = 0; q < 4; ++q) {
            const __m256i both = _mm256_or_si256(w[q], _mm256_slli_epi32(w[q], 16));
            redBlue = _mm256_add_epi16(redBlue, _mm256_mullo_epi16(both, _mm256_and_si256(p[q], low8)));
            green = _mm256_add_epi16(green,
                                     _mm256_mullo_epi16(w[q], _mm256_and_si256(_mm256_srli_epi32(p[q], 8), byte)));
        }
        // Composed as the SSE2 form composes.
        const __m256i drawn =
            _mm256_and_si256(inRow, _mm256_xor_si256(_mm256_cmpeq_epi32(weight, zero), _mm256_set1_epi32(-1)));
        if (_mm256_movemask_epi8(drawn) == 0) continue;
        int* at = reinterpret_cast<int*>(out + k);
        const __m256i D =
            n == 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)) : _mm256_maskload_epi32(at, inRow);
        const __m256i upper = _mm256_srli_epi16(redBlue, 8);
        __m256i value;
        if (e.how == TurnedComposition::kAdditive) {
            const __m256i red = _mm256_srli_epi16(_mm256_mullo_epi16(upper, addRed), 8);
            const __m256i blue = _mm256_mulhi_epu16(redBlue, addBlue);
            const __m256i greenAdded = _mm256_mulhi_epu16(green, addGreen);
            const __m256i index = _mm256_or_si256(_mm256_or_si256(red, blue), _mm256_slli_epi32(greenAdded, 8));
            value = _mm256_adds_epu8(_mm256_and_si256(D, Set(0x00FFFFFF)), index);
        } else {
            const __m256i inv = _mm256_sub_epi32(Set(256), weight);
            const __m256i inv2 = _mm256_or_si256(inv, _mm256_slli_epi32(inv, 16));
            const __m256i drb = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(D, low8), inv2), 8);
            const __m256i dg =
                _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(D, 8), byte), inv), 8);
            __m256i rb, g;
            if (e.how == TurnedComposition::kOver) {
                rb = upper;
                g = _mm256_srli_epi16(green, 8);
            } else {
                const __m256i blue =
                    _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_and_si256(upper, Set(0xFFFF)), tintBlue), 8);
                rb = _mm256_or_si256(_mm256_mulhi_epu16(redBlue, tintRed), blue);
                g = _mm256_mulhi_epu16(green, tintGreen);
            }
            value = _mm256_or_si256(_mm256_add_epi16(rb, drb), _mm256_slli_epi32(_mm256_add_epi16(g, dg), 8));
        }
        const __m256i kept = _mm256_or_si256(_mm256_and_si256(drawn, value), _mm256_andnot_si256(drawn, D));
        if (n == 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), kept);
        else
            _mm256_maskstore_epi32(at, inRow, kept);
    }
    *column = k, *fx = sx, *fy = sy;
}

}  // namespace Pyxa

KR_AVX2_CODE_END

#else

namespace Pyxa {

bool TurnedEightsAvailable() { return false; }

void ComposeTurnedEights(const TurnedEights&, uint32_t*, const uint32_t*, size_t, int64_t*, int64_t, int64_t*,
                         int64_t*, int64_t, int64_t) {}

}  // namespace Pyxa

#endif
