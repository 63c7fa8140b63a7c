#pragma once
// Four neighbouring samples of the turned draws at once, with SSE2: their
// filter fractions stepped along a row, and the alpha-weighted sums of their
// 2 x 2 texels, rounded exactly as the one-sample forms round them.  Each
// 32-bit lane holds one sample.

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

namespace Pyxa {

// The positions of four neighbouring samples, kept to their low 32 bits
// (enough for the fractions, which wrap-around leaves exact), and their
// fractions as the filter weighs them: (f & 0xFFFE) + 1.
class QuadSteps {
public:
    QuadSteps(int64_t fx, int64_t fy, int64_t cs, int64_t sn)
        : x_(Lanes(fx, cs)), y_(Lanes(fy, sn)), dx_(Low32(4 * cs)), dy_(Low32(4 * sn)) {}
    void Next() {
        x_ = _mm_add_epi32(x_, dx_);
        y_ = _mm_add_epi32(y_, dy_);
    }
    __m128i FractionX() const { return Fraction(x_); }
    __m128i FractionY() const { return Fraction(y_); }

private:
    static int Low(int64_t v) { return static_cast<int>(static_cast<uint32_t>(v)); }
    static __m128i Low32(int64_t v) { return _mm_set1_epi32(Low(v)); }
    static __m128i Lanes(int64_t f, int64_t step) {
        return _mm_setr_epi32(Low(f), Low(f + step), Low(f + 2 * step), Low(f + 3 * step));
    }
    static __m128i Fraction(__m128i f) {
        return _mm_or_si128(_mm_and_si128(f, _mm_set1_epi32(0xFFFE)), _mm_set1_epi32(1));
    }
    __m128i x_, y_, dx_, dy_;
};

// The 2 x 2 texels of four samples whose top left texels t[i] stand in rows
// stride words apart: p[0] to p[3] receive the top left, top right, bottom
// left and bottom right texels, one sample a lane.
inline void GatherQuads(const uint32_t* const t[4], size_t stride, __m128i p[4]) {
    const auto pair = [](const uint32_t* q) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)); };
    // [s0 c0, s1 c0, s0 c1, s1 c1] for rows j and j + 1, then one texel a vector.
    const __m128i top01 = _mm_unpacklo_epi32(pair(t[0]), pair(t[1]));
    const __m128i top23 = _mm_unpacklo_epi32(pair(t[2]), pair(t[3]));
    const __m128i bottom01 = _mm_unpacklo_epi32(pair(t[0] + stride), pair(t[1] + stride));
    const __m128i bottom23 = _mm_unpacklo_epi32(pair(t[2] + stride), pair(t[3] + stride));
    p[0] = _mm_unpacklo_epi64(top01, top23);
    p[1] = _mm_unpackhi_epi64(top01, top23);
    p[2] = _mm_unpacklo_epi64(bottom01, bottom23);
    p[3] = _mm_unpackhi_epi64(bottom01, bottom23);
}

// The weighed texels of four samples: weight is the sum of the four texel
// weights w = ((bilinear weight) * texel alpha) >> 16, each first faded by
// (fade * w) >> 8 when a fade is given; redBlue holds the sums of w * red
// (high half) and w * blue (low half), green the sum of w * green.  The
// weights of a sample add up to at most 255, so every sum fits 16 bits.
struct QuadSums {
    __m128i weight, redBlue, green;
};

// p[t] holds texel t (top left, top right, bottom left, bottom right) of
// the four samples; tx, ty their fractions (1 to 65535).
inline QuadSums WeighQuad(const __m128i p[4], __m128i tx, __m128i ty, const __m128i* fade) {
    const __m128i one = _mm_set1_epi32(65536);
    const __m128i ux = _mm_sub_epi32(one, tx), uy = _mm_sub_epi32(one, ty);
    __m128i w[4] = {_mm_mulhi_epu16(ux, uy), _mm_mulhi_epu16(tx, uy), _mm_mulhi_epu16(ux, ty),
                    _mm_mulhi_epu16(tx, ty)};
    for (int t = 0; t < 4; ++t) w[t] = _mm_mulhi_epu16(w[t], _mm_srli_epi32(p[t], 24));
    if (fade != nullptr)
        for (auto& v : w) v = _mm_srli_epi32(_mm_mullo_epi16(v, *fade), 8);
    const __m128i low8 = _mm_set1_epi32(0x00FF00FF), byte = _mm_set1_epi32(0xFF);
    QuadSums sums{_mm_add_epi32(_mm_add_epi32(w[0], w[1]), _mm_add_epi32(w[2], w[3])), _mm_setzero_si128(),
                  _mm_setzero_si128()};
    for (int t = 0; t < 4; ++t) {
        const __m128i both = _mm_or_si128(w[t], _mm_slli_epi32(w[t], 16));
        sums.redBlue = _mm_add_epi16(sums.redBlue, _mm_mullo_epi16(both, _mm_and_si128(p[t], low8)));
        sums.green = _mm_add_epi16(sums.green, _mm_mullo_epi16(w[t], _mm_and_si128(_mm_srli_epi32(p[t], 8), byte)));
    }
    return sums;
}

}  // namespace Pyxa
#endif
