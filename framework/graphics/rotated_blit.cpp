#include "framework/graphics/rotated_blit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/graphics/draw_mode.h"
#include "framework/graphics/float_convert.h"
#include "framework/graphics/pixel_blend.h"
#include "framework/graphics/pixel_fill.h"
#include "framework/graphics/turned_quad.h"

namespace Pyxa {
namespace {

// The columns [lo, hi] of one row whose samples keep their 2 x 2
// neighbourhood inside a source extent of n pixels, for a start position f
// and a step per column; false when the row draws nothing.
bool NarrowSpan(int64_t f, int64_t step, int64_t n, bool fallingToZero, int64_t* lo, int64_t* hi) {
    const int64_t full = n * 65536;
    if (step < 0) {
        if ((f >> 16) < 0) return false;
        const int64_t first = (full - f - 0x27FFF) / step;
        *lo = std::max(*lo, first);
        *hi = std::min(*hi, fallingToZero ? -(f / step) : (0x7FFF - f) / step);
    } else if (step > 0) {
        if ((f >> 16) >= n - 1) return false;
        const int64_t first = (0x10000 - f) / step;
        *lo = std::max(*lo, first);
        *hi = std::min(*hi, (full - f - 0x17FFF) / step);
    } else if (f < 0 || f >= (n - 1) * 65536) {
        return false;
    }
    return true;
}


struct RotationColour {
    bool white;
    bool additive;
    uint32_t alpha;
    uint32_t red, green, blue;     // colour channels
    uint32_t kRed, kGreen, kBlue;  // additive: (alpha * channel) / 255
    bool inPlace = false;          // the source is the destination: one sample after another
};

// How a destination pixel finds its place in the source rectangle: turned
// back by the angle, scaled back by (kx, ky) (source pixels per destination
// pixel), and, mirrored, read from the rectangle's other side (column i of
// the rectangle from column W - 1 - i).
struct InverseMap {
    double kx = 1, ky = 1;
    bool mirrored = false;
    bool exactSpans = false;  // NarrowSampleSpan instead of NarrowSpan
    // A point-sampled scale of the rectangle read in place: the source
    // offsets of the scaled rows and columns (one entry past the last
    // repeating the last), and no scale in kx, ky.
    const size_t* rowStart = nullptr;
    const size_t* columnAt = nullptr;
    // With the tables, when the source's alpha is known: for each sample row
    // j, the sample columns [keepFrom[j], keepTo[j]] outside of which all
    // four texels of a sample are clear.  The fast kernel passes over such
    // samples at the ends of a row without reading them.
    const int* keepFrom = nullptr;
    const int* keepTo = nullptr;
};

// One sample: the four texels around it, weighted by the fractions tx, ty
// (odd, 1 to 65535) and their alphas, composed onto q.  This is the
// reference every faster kernel must match exactly.
inline void BlendSample(uint32_t& q, uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t tx,
                        uint32_t ty, const RotationColour& colour) {
    uint32_t w00 = ((((65536 - tx) * (65536 - ty)) >> 16) * ArgbAlpha(p00)) >> 16;
    uint32_t w01 = (((tx * (65536 - ty)) >> 16) * ArgbAlpha(p01)) >> 16;
    uint32_t w10 = ((((65536 - tx) * ty) >> 16) * ArgbAlpha(p10)) >> 16;
    uint32_t w11 = (((tx * ty) >> 16) * ArgbAlpha(p11)) >> 16;
    if ((w00 | w01 | w10 | w11) == 0) return;
    if (colour.additive) {
        const auto sum = [&](uint32_t (*ch)(uint32_t)) {
            return w00 * ch(p00) + w01 * ch(p01) + w10 * ch(p10) + w11 * ch(p11);
        };
        const uint32_t sr = sum(ArgbRed), sg = sum(ArgbGreen), sb = sum(ArgbBlue);
        uint32_t tr, tg, tb;
        if (colour.white) {
            tr = sr >> 8, tg = sg >> 8, tb = sb >> 8;
        } else {
            tr = (colour.kRed * sr) >> 16, tg = (colour.kGreen * sg) >> 16, tb = (colour.kBlue * sb) >> 16;
        }
        q = (q & 0xFF000000u) |
            MakeArgb(0, Saturate(ArgbRed(q) + tr), Saturate(ArgbGreen(q) + tg), Saturate(ArgbBlue(q) + tb));
        return;
    }
    if (!colour.white) {
        w00 = (colour.alpha * w00) >> 8;
        w01 = (colour.alpha * w01) >> 8;
        w10 = (colour.alpha * w10) >> 8;
        w11 = (colour.alpha * w11) >> 8;
    }
    const uint32_t A = w00 + w01 + w10 + w11;
    if (A == 0) return;
    const auto sum = [&](uint32_t (*ch)(uint32_t)) {
        return w00 * ch(p00) + w01 * ch(p01) + w10 * ch(p10) + w11 * ch(p11);
    };
    uint32_t sr = sum(ArgbRed), sg = sum(ArgbGreen), sb = sum(ArgbBlue);
    if (!colour.white) {
        sr = (sr * (colour.red + 1)) >> 8;
        sg = (sg * (colour.green + 1)) >> 8;
        sb = (sb * (colour.blue + 1)) >> 8;
    }
    if (A >= 251) {
        q = MakeArgb(255, sr >> 8, sg >> 8, sb >> 8);
        return;
    }
    const uint32_t da = ArgbAlpha(q);
    const uint32_t k2 = ((256 - A) * (256 - da)) >> 8;
    if (k2 == 0) {
        // Onto an opaque pixel the divisor is 256.
        const auto over = [&](uint32_t S, uint32_t dch) {
            return (((S & ~0xFFu) + (256 - A) * ((da * dch) >> 8)) >> 8) & 0xFF;
        };
        q = MakeArgb(255, over(sr, ArgbRed(q)), over(sg, ArgbGreen(q)), over(sb, ArgbBlue(q)));
        return;
    }
    const uint32_t div = 256 - k2;
    const auto mix = [&](uint32_t S, uint32_t dch) {
        return (((S & ~0xFFu) + (256 - A) * ((da * dch) >> 8)) / div) & 0xFF;
    };
    q = MakeArgb(255 - k2, mix(sr, ArgbRed(q)), mix(sg, ArgbGreen(q)), mix(sb, ArgbBlue(q)));
}

// The fraction of a 16.16 position as the filter weighs it: odd, 1 to 65535.
inline uint32_t SampleFraction(int64_t f) { return static_cast<uint32_t>((f & 0xFFFE) + 1); }

thread_local TurnKernel g_turnKernel = TurnKernel::kFast;

#if defined(__SSE2__)
// BlendSample for four neighbouring samples at once, exactly as it rounds:
// each 32-bit lane holds one sample; red and blue share a lane as two 16-bit
// halves, green sits in the low half of another.  Every product and sum of
// the reference fits 16 bits (the weights of a sample add up to at most
// 255), except the blend's last sum, of which only bits 8 to 15 are kept.
// False, with nothing written, when a drawn sample lands on a pixel that is
// not close enough to opaque for the shift in place of the division.
class TurnedQuad {
public:
    explicit TurnedQuad(const RotationColour& c)
        : low8_(_mm_set1_epi32(0x00FF00FF)),
          tint_(_mm_set1_epi32(static_cast<int>(((c.red + 1) << 16) | (c.blue + 1)))),
          tintG_(_mm_set1_epi32(static_cast<int>(c.green + 1))),
          add_(_mm_set1_epi32(static_cast<int>((c.kRed << 16) | c.kBlue))),
          addG_(_mm_set1_epi32(static_cast<int>(c.kGreen))),
          alpha_(_mm_set1_epi32(static_cast<int>(c.alpha))),
          white_(c.white),
          additive_(c.additive) {}

    // p[t] holds texel t (00, 01, 10, 11) of the four samples.
    bool Blend(uint32_t* q, const __m128i p[4], __m128i tx, __m128i ty) const {
        const QuadSums sums = WeighQuad(p, tx, ty, !additive_ && !white_ ? &alpha_ : nullptr);
        const __m128i rb = sums.redBlue, g = sums.green;
        const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        if (additive_) {
            // The sums' upper bytes, or the sums scaled by the tint's weights.
            const __m128i hrb = white_ ? _mm_srli_epi16(rb, 8) : _mm_mulhi_epu16(rb, add_);
            const __m128i hg = white_ ? _mm_srli_epi16(g, 8) : _mm_mulhi_epu16(g, addG_);
            const __m128i sum = _mm_or_si128(hrb, _mm_slli_epi32(hg, 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_adds_epu8(dst, sum));
            return true;
        }
        const __m128i A = sums.weight;
        const __m128i drawn = _mm_xor_si128(_mm_cmpeq_epi32(A, _mm_setzero_si128()), _mm_set1_epi32(-1));
        if (_mm_movemask_epi8(drawn) == 0) return true;
        const __m128i hrb = white_ ? _mm_srli_epi16(rb, 8) : _mm_mulhi_epu16(rb, tint_);
        const __m128i hg = white_ ? _mm_srli_epi16(g, 8) : _mm_mulhi_epu16(g, tintG_);
        const __m128i opaqueAlpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const __m128i solid = _mm_or_si128(opaqueAlpha, _mm_or_si128(hrb, _mm_slli_epi32(hg, 8)));
        // Over the destination: (S & ~0xFF) + (256 - A) * ((da * d) >> 8),
        // bits 8 to 15, where the divisor is 256.
        const __m128i da = _mm_srli_epi32(dst, 24);
        const __m128i inv = _mm_sub_epi32(_mm_set1_epi32(256), A);
        const __m128i k2 = _mm_madd_epi16(inv, _mm_sub_epi32(_mm_set1_epi32(256), da));
        const __m128i divided = _mm_and_si128(_mm_cmpgt_epi32(k2, _mm_set1_epi32(255)), drawn);
        const __m128i solidLanes = _mm_cmpgt_epi32(A, _mm_set1_epi32(250));
        if (_mm_movemask_epi8(_mm_andnot_si128(solidLanes, divided)) != 0) return false;
        const __m128i da2 = _mm_or_si128(da, _mm_slli_epi32(da, 16));
        const __m128i inv2 = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
        const __m128i drb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(dst, low8_), da2), 8);
        const __m128i dg = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(dst, 8), _mm_set1_epi32(0xFF)), da), 8);
        const __m128i orb = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(hrb, 8), _mm_mullo_epi16(inv2, drb)), 8);
        const __m128i og = _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(hg, 8), _mm_mullo_epi16(inv, dg)), 8);
        const __m128i over = _mm_or_si128(opaqueAlpha, _mm_or_si128(orb, _mm_slli_epi32(og, 8)));
        const __m128i out = _mm_or_si128(_mm_and_si128(solidLanes, solid), _mm_andnot_si128(solidLanes, over));
        const __m128i kept = _mm_or_si128(_mm_and_si128(drawn, out), _mm_andnot_si128(drawn, dst));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), kept);
        return true;
    }

private:
    __m128i low8_, tint_, tintG_, add_, addG_, alpha_;
    bool white_, additive_;
};
#endif


// Draws columns [lo, hi] of one row: fetch(fx, fy, p) reads the four texels
// of the sample at (fx, fy).  The fast kernel takes four samples at a time
// and skips four whose sixteen texels are all clear without weighing them.
template <typename Fetch>
void BlendSpan(uint32_t* d, int64_t lo, int64_t hi, int64_t fx, int64_t fy, int64_t cs, int64_t sn,
               const RotationColour& colour, Fetch fetch) {
    int64_t k = lo;
#if defined(__SSE2__)
    if (g_turnKernel != TurnKernel::kReference && !colour.inPlace) {
        const TurnedQuad quad(colour);
        QuadSteps steps(fx, fy, cs, sn);
        for (; k + 3 <= hi; k += 4, fx += 4 * cs, fy += 4 * sn, steps.Next()) {
            uint32_t a[4], b[4], c[4], e[4];
            fetch(fx, fy, a);
            fetch(fx + cs, fy + sn, b);
            fetch(fx + 2 * cs, fy + 2 * sn, c);
            fetch(fx + 3 * cs, fy + 3 * sn, e);
            const uint32_t any = a[0] | a[1] | a[2] | a[3] | b[0] | b[1] | b[2] | b[3] | c[0] | c[1] | c[2] | c[3] |
                                 e[0] | e[1] | e[2] | e[3];
            if ((any >> 24) == 0) continue;
            const auto lanes = [&](int t) {
                return _mm_setr_epi32(static_cast<int>(a[t]), static_cast<int>(b[t]), static_cast<int>(c[t]),
                                      static_cast<int>(e[t]));
            };
            const __m128i v[4] = {lanes(0), lanes(1), lanes(2), lanes(3)};
            if (quad.Blend(d + k, v, steps.FractionX(), steps.FractionY())) continue;
            const uint32_t* texels[4] = {a, b, c, e};
            for (int j = 0; j < 4; ++j)
                BlendSample(d[k + j], texels[j][0], texels[j][1], texels[j][2], texels[j][3],
                            SampleFraction(fx + j * cs), SampleFraction(fy + j * sn), colour);
        }
    }
#endif
    for (; k <= hi; ++k, fx += cs, fy += sn) {
        uint32_t p[4];
        fetch(fx, fy, p);
        BlendSample(d[k], p[0], p[1], p[2], p[3], SampleFraction(fx), SampleFraction(fy), colour);
    }
}

#if defined(__SSE2__)
// BlendSpan for plain pixels read left to right, rows stride words apart:
// the two texels of a sample's row come in one load.
void BlendSpanAdjacent(uint32_t* d, int64_t lo, int64_t hi, int64_t fx, int64_t fy, int64_t cs, int64_t sn,
                       const RotationColour& colour, const uint32_t* base, size_t stride) {
    const auto at = [&](int64_t f, int64_t g) {
        return base + static_cast<size_t>(g >> 16) * stride + static_cast<size_t>(f >> 16);
    };
    const TurnedQuad quad(colour);
    int64_t k = lo;
    QuadSteps steps(fx, fy, cs, sn);
    for (; k + 3 <= hi; k += 4, fx += 4 * cs, fy += 4 * sn, steps.Next()) {
        const uint32_t* t[4] = {at(fx, fy), at(fx + cs, fy + sn), at(fx + 2 * cs, fy + 2 * sn),
                                at(fx + 3 * cs, fy + 3 * sn)};
        __m128i v[4];
        GatherQuads(t, stride, v);
        const __m128i any = _mm_or_si128(_mm_or_si128(v[0], v[1]), _mm_or_si128(v[2], v[3]));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(any, 24), _mm_setzero_si128())) == 0xFFFF) continue;
        if (quad.Blend(d + k, v, steps.FractionX(), steps.FractionY())) continue;
        for (int j = 0; j < 4; ++j)
            BlendSample(d[k + j], t[j][0], t[j][1], t[j][stride], t[j][stride + 1], SampleFraction(fx + j * cs),
                        SampleFraction(fy + j * sn), colour);
    }
    for (; k <= hi; ++k, fx += cs, fy += sn) {
        const uint32_t* p = at(fx, fy);
        BlendSample(d[k], p[0], p[1], p[stride], p[stride + 1], SampleFraction(fx), SampleFraction(fy), colour);
    }
}
#endif

template <bool kTables, typename Reader>
void RotateRows(const PixelTarget& dest, Reader src, size_t origin, size_t stride, int W, int H, const DRect& box,
                float x, float y, float centreX, float centreY, double angle, const RotationColour& colour,
                const InverseMap& map) {
    const double c = std::cos(angle), s = std::sin(angle);
    const int64_t cs = TruncToInt(c * map.kx * 65536.0), sn = TruncToInt(s * map.ky * 65536.0);
    const int left = TruncToInt(box.x), top = TruncToInt(box.y);
    const int64_t lastColumn = TruncToInt(box.width - 1.0);
    // Mirrored, the rectangle's columns are read right to left.
    const size_t first = map.mirrored ? static_cast<size_t>(W - 1) : 0;
    const auto fetch = [&](int64_t fx, int64_t fy, uint32_t* p) {
        if constexpr (kTables) {
            const size_t* rowAt = map.rowStart + (fy >> 16);
            const size_t* columnAt = map.columnAt + (fx >> 16);
            p[0] = src[rowAt[0] + columnAt[0]], p[1] = src[rowAt[0] + columnAt[1]];
            p[2] = src[rowAt[1] + columnAt[0]], p[3] = src[rowAt[1] + columnAt[1]];
        } else {
            const size_t i = static_cast<size_t>(fx >> 16);
            const size_t at = origin + static_cast<size_t>(fy >> 16) * stride + (map.mirrored ? first - i : i);
            const size_t next = map.mirrored ? at - 1 : at + 1;
            p[0] = src[at], p[1] = src[next], p[2] = src[at + stride], p[3] = src[next + stride];
        }
    };

    for (int r = 0; r < box.height; ++r) {
        const int row = top + r;
        // The destination's rows are far apart: ask for the row after next.
        if (r + 2 < box.height && row + 2 < dest.height) {
            const uint32_t* ahead = dest.Row(row + 2) + left;
            for (int64_t i = 0; i <= lastColumn; i += 16) __builtin_prefetch(ahead + i, 1);
            __builtin_prefetch(ahead + lastColumn, 1);
        }
        const float X = static_cast<float>(left) - x - centreX;
        const float Y = static_cast<float>(row) - y - centreY;
        int64_t fx = TruncToInt(65536.0 * ((c * X - s * Y) * map.kx + centreX));
        int64_t fy = TruncToInt(65536.0 * ((s * X + c * Y) * map.ky + centreY));
        int64_t lo = 0, hi = lastColumn;
        const bool inside = map.exactSpans
                                ? NarrowSampleSpan(fx, cs, W, &lo, &hi) && NarrowSampleSpan(fy, sn, H, &lo, &hi)
                                : NarrowSpan(fx, cs, W, false, &lo, &hi) && NarrowSpan(fy, sn, H, true, &lo, &hi);
        if (!inside || hi < lo) continue;
        const bool fast = g_turnKernel != TurnKernel::kReference && !colour.inPlace;
        if (map.keepFrom != nullptr && !map.mirrored && fast) {
            const auto keep = [&](int64_t k) {
                const int i = static_cast<int>((fx + k * cs) >> 16), j = static_cast<int>((fy + k * sn) >> 16);
                return i >= map.keepFrom[j] && i <= map.keepTo[j];
            };
            while (lo <= hi && !keep(lo)) ++lo;
            while (hi >= lo && !keep(hi)) --hi;
            if (hi < lo) continue;
        }
        fx += lo * cs;
        fy += lo * sn;
#if defined(__SSE2__)
        if constexpr (!kTables && std::is_same_v<Reader, PlainReader>) {
            if (fast && !map.mirrored) {
                BlendSpanAdjacent(dest.Row(row) + left, lo, hi, fx, fy, cs, sn, colour, src.bits + origin, stride);
                continue;
            }
        }
#endif
        BlendSpan(dest.Row(row) + left, lo, hi, fx, fy, cs, sn, colour, fetch);
    }
}

}  // namespace

void SetTurnKernel(TurnKernel kernel) { g_turnKernel = kernel; }
TurnKernel CurrentTurnKernel() { return g_turnKernel; }

bool NarrowSampleSpan(int64_t f, int64_t step, int64_t n, int64_t* first, int64_t* last) {
    const int64_t lo = 0, hi = (n - 1) * 65536 - 1;
    if (hi < lo) return false;
    const auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); };
    const auto ceilDiv = [](int64_t a, int64_t b) { return a / b + ((a % b != 0) && ((a < 0) == (b < 0)) ? 1 : 0); };
    if (step > 0) {
        *first = std::max(*first, ceilDiv(lo - f, step));
        *last = std::min(*last, floorDiv(hi - f, step));
    } else if (step < 0) {
        *first = std::max(*first, ceilDiv(hi - f, step));
        *last = std::min(*last, floorDiv(lo - f, step));
    } else if (f < lo || f > hi) {
        return false;
    }
    return *first <= *last;
}

bool ScalesUsable(double scaleX, double scaleY) {
    const auto usable = [](double k) { return std::isfinite(k) && k >= kMinTransformScale && k <= kMaxTransformScale; };
    return usable(scaleX) && usable(scaleY);
}

DRect DRect::Intersection(const DRect& a, const DRect& b) {
    const double x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const double w = std::min(a.x + a.width, b.x + b.width) - x;
    const double h = std::min(a.y + a.height, b.y + b.height) - y;
    if (!(w >= 0) || !(h >= 0)) return DRect{};
    return DRect{x, y, w, h};
}

bool RotatedBounds(const Rect& clip, float x, float y, double angle, float centreX, float centreY,
                   const Rect& sourceRect, DRect* box) {
    return TransformedBounds(clip, x, y, angle, centreX, centreY, 1.0f, 1.0f, sourceRect, box);
}

bool TransformedBounds(const Rect& clip, float x, float y, double angle, float centreX, float centreY, float scaleX,
                       float scaleY, const Rect& sourceRect, DRect* box) {
    const float a = static_cast<float>(angle);
    const float c = std::cos(a), s = std::sin(a);
    const float px = x + centreX, py = y + centreY;
    const float w = static_cast<float>(sourceRect.width), h = static_cast<float>(sourceRect.height);
    const float corners[4][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    float minX = 10000000.0f, minY = 10000000.0f, maxX = -10000000.0f, maxY = -10000000.0f;
    for (const auto& corner : corners) {
        const float u = (corner[0] - centreX) * scaleX, v = (corner[1] - centreY) * scaleY;
        const float mx = px + (c * u + s * v);
        const float my = py + (c * v - s * u);
        minX = std::min(minX, mx), maxX = std::max(maxX, mx);
        minY = std::min(minY, my), maxY = std::max(maxY, my);
    }
    const DRect bounds{minX, minY, static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY};
    *box = DRect::Intersection(bounds, DRect{static_cast<double>(clip.x), static_cast<double>(clip.y),
                                             static_cast<double>(clip.width), static_cast<double>(clip.height)});
    return box->width > 0 && box->height > 0;
}

static void TurnPixels(const PixelTarget& dest, const PixelSource& source, float x, float y, const Rect& sourceRect,
                       const Rect& clip, const Rgba& colour, int mode, double angle, float centreX, float centreY,
                       double scaleX, double scaleY, bool mirrored, bool exactSpans);
static void DrawTurnedRows(const PixelTarget& dest, const PixelSource& source, size_t origin, int W, int H,
                           const DRect& box, float x, float y, float centreX, float centreY, double angle,
                           const Rgba& colour, int mode, const InverseMap& map);

void RotatePixels(const PixelTarget& dest, const PixelSource& source, float x, float y, const Rect& sourceRect,
                  const Rect& clip, const Rgba& colour, int mode, double angle, float centreX, float centreY) {
    TurnPixels(dest, source, x, y, sourceRect, clip, colour, mode, angle, centreX, centreY, 1.0, 1.0, false, false);
}

void TransformPixels(const PixelTarget& dest, const PixelSource& source, float x, float y, const Rect& sourceRect,
                     const Rect& clip, const Rgba& colour, int mode, double angle, float centreX, float centreY,
                     double scaleX, double scaleY, bool mirrored) {
    TurnPixels(dest, source, x, y, sourceRect, clip, colour, mode, angle, centreX, centreY, scaleX, scaleY, mirrored,
               true);
}

static void TurnPixels(const PixelTarget& dest, const PixelSource& source, float x, float y, const Rect& sourceRect,
                       const Rect& clip, const Rgba& colour, int mode, double angle, float centreX, float centreY,
                       double scaleX, double scaleY, bool mirrored, bool exactSpans) {
    if (source.IsEmpty() || Rect::Intersection(sourceRect, source.Bounds()) != sourceRect) return;
    if (!std::isfinite(angle) || !ScalesUsable(scaleX, scaleY)) return;
    DRect box;
    if (!TransformedBounds(Rect::Intersection(clip, dest.Bounds()), x, y, angle, centreX, centreY,
                           static_cast<float>(scaleX), static_cast<float>(scaleY), sourceRect, &box))
        return;
    const InverseMap map{1.0 / scaleX, 1.0 / scaleY, mirrored, exactSpans};
    DrawTurnedRows(dest, source, source.Offset(sourceRect.x, sourceRect.y), sourceRect.width, sourceRect.height, box, x,
                   y, centreX, centreY, angle, colour, mode, map);
}

static void DrawTurnedRows(const PixelTarget& dest, const PixelSource& source, size_t origin, int W, int H,
                           const DRect& box, float x, float y, float centreX, float centreY, double angle,
                           const Rgba& colour, int mode, const InverseMap& map) {
    RotationColour rc{};
    rc.white = colour.IsWhite();
    rc.additive = mode != kDrawModeNormal;
    rc.alpha = ClampChannel(colour.alpha);
    rc.red = ClampChannel(colour.red), rc.green = ClampChannel(colour.green), rc.blue = ClampChannel(colour.blue);
    rc.kRed = (rc.alpha * rc.red) / 255, rc.kGreen = (rc.alpha * rc.green) / 255, rc.kBlue = (rc.alpha * rc.blue) / 255;
    // A fully faded picture leaves every pixel as it was, either way it composes.
    if (!rc.white && rc.alpha == 0) return;
    rc.inPlace = source.bits != nullptr && source.bits == dest.pixels;
    WithReader(source, [&](auto reader) {
        if (map.rowStart != nullptr)
            RotateRows<true>(dest, reader, origin, static_cast<size_t>(source.width), W, H, box, x, y, centreX, centreY,
                             angle, rc, map);
        else
            RotateRows<false>(dest, reader, origin, static_cast<size_t>(source.width), W, H, box, x, y, centreX,
                              centreY, angle, rc, map);
    });
}

// The largest scaled rectangle (in pixels) the fast kernel copies.
constexpr size_t kScaledCopyLimit = 1 << 16;

// For the point-sampled scale of sourceRect (columnAt, rowStart: the
// source offsets of its columns and rows) the sample columns of each sample
// row that may see a texel that is not clear, from the source's alpha runs;
// also each scaled row's columns [from, to] outside of which it is clear
// (empty when from > to).
static void KeptColumns(const PixelSource& source, const uint8_t* alphaRuns, const Rect& sourceRect,
                        const size_t* columnAt, const size_t* rowStart, int wide, int high, std::vector<int>* keepFrom,
                        std::vector<int>* keepTo, std::vector<int>* rowFrom, std::vector<int>* rowTo) {
    // The first scaled column at or right of each source column, and the
    // last one at or left of it.
    const int W = sourceRect.width;
    const size_t x0 = static_cast<size_t>(sourceRect.x), end = x0 + static_cast<size_t>(W);
    thread_local std::vector<int> firstAt, lastAt;
    firstAt.assign(static_cast<size_t>(W) + 1, wide);
    lastAt.assign(static_cast<size_t>(W), -1);
    for (int i = wide - 1; i >= 0; --i) firstAt[columnAt[i] - x0] = i;
    for (int c = W - 1; c >= 0; --c) firstAt[c] = std::min(firstAt[c], firstAt[c + 1]);
    for (int i = 0; i < wide; ++i) lastAt[columnAt[i] - x0] = i;
    for (int c = 1; c < W; ++c) lastAt[c] = std::max(lastAt[c], lastAt[c - 1]);
    // A run never passes its row's end.
    std::vector<int>& from = *rowFrom;
    std::vector<int>& to = *rowTo;
    from.resize(static_cast<size_t>(high));
    to.resize(static_cast<size_t>(high));
    for (int j = 0; j < high; ++j) {
        const size_t row = rowStart[j];  // the image row's first pixel
        const int sy = static_cast<int>(row / static_cast<size_t>(source.width));
        size_t first = end, last = 0;
        for (size_t c = x0; c < end;) {
            const size_t run = std::max<size_t>(alphaRuns[row + c], 1);
            if (ArgbAlpha(source.At(static_cast<int>(c), sy)) != 0) {
                first = std::min(first, c);
                last = std::min(c + run, end) - 1;
            }
            c += run;
        }
        if (first == end) {
            from[j] = wide, to[j] = -1;
        } else {
            from[j] = firstAt[first - x0], to[j] = lastAt[last - x0];
        }
    }
    // A sample at (i, j) reads columns i and i + 1 of rows j and j + 1.
    keepFrom->resize(static_cast<size_t>(high));
    keepTo->resize(static_cast<size_t>(high));
    for (int j = 0; j < high; ++j) {
        const int next = std::min(j + 1, high - 1);
        (*keepFrom)[j] = std::min(from[j], from[next]) - 1;
        (*keepTo)[j] = std::max(to[j], to[next]);
    }
}

void StretchRotatePixels(const PixelTarget& dest, const PixelSource& source, float x, float y, const Rect& sourceRect,
                         int wide, int high, const Rect& clip, const Rgba& colour, int mode, double angle,
                         float centreX, float centreY, const uint8_t* alphaRuns) {
    if (source.IsEmpty() || sourceRect.width <= 0 || sourceRect.height <= 0 ||
        Rect::Intersection(sourceRect, source.Bounds()) != sourceRect)
        return;
    if (wide < 1 || high < 1 || wide > kMaxStretchRotateSide || high > kMaxStretchRotateSide) return;
    if (!std::isfinite(angle)) return;
    const Rect scaledRect(0, 0, wide, high);
    DRect box;
    if (!RotatedBounds(Rect::Intersection(clip, dest.Bounds()), x, y, angle, centreX, centreY, scaledRect, &box))
        return;
    // Pixel i of a scaled row is the source pixel under its centre.
    thread_local std::vector<size_t> rowStart, columnAt;
    rowStart.resize(static_cast<size_t>(high) + 1);
    columnAt.resize(static_cast<size_t>(wide) + 1);
    for (int j = 0; j < high; ++j) {
        const int sy =
            sourceRect.y + std::min(sourceRect.height - 1, static_cast<int>((j + 0.5) * sourceRect.height / high));
        rowStart[static_cast<size_t>(j)] = source.Offset(0, sy);
    }
    for (int i = 0; i < wide; ++i)
        columnAt[static_cast<size_t>(i)] = static_cast<size_t>(
            sourceRect.x + std::min(sourceRect.width - 1, static_cast<int>((i + 0.5) * sourceRect.width / wide)));
    rowStart[static_cast<size_t>(high)] = rowStart[static_cast<size_t>(high) - 1];
    columnAt[static_cast<size_t>(wide)] = columnAt[static_cast<size_t>(wide) - 1];
    InverseMap map;
    map.rowStart = rowStart.data();
    map.columnAt = columnAt.data();
    const bool inPlace = source.bits != nullptr && source.bits == dest.pixels;
    thread_local std::vector<int> keepFrom, keepTo, rowFrom, rowTo;
    if (alphaRuns != nullptr && !inPlace) {
        KeptColumns(source, alphaRuns, sourceRect, columnAt.data(), rowStart.data(), wide, high, &keepFrom, &keepTo,
                    &rowFrom, &rowTo);
        map.keepFrom = keepFrom.data();
        map.keepTo = keepTo.data();
    }
    const size_t area = static_cast<size_t>(wide) * static_cast<size_t>(high);
    if (g_turnKernel != TurnKernel::kReference && !inPlace && area <= kScaledCopyLimit) {
        // A small scaled rectangle is cheaper to copy once than to look up
        // through the tables four times a sample: the fast kernel then reads
        // each row's two texels at once.  The copy holds the same pixels,
        // except that a row's clear ends are clear black: a texel of alpha 0
        // weighs nothing, whatever its colour.
        thread_local std::vector<uint32_t> scaled;
        scaled.resize(area);
        const bool spans = map.keepFrom != nullptr;
        WithReader(source, [&](auto reader) {
            for (int j = 0; j < high; ++j) {
                uint32_t* out = scaled.data() + static_cast<size_t>(j) * static_cast<size_t>(wide);
                const int first = spans ? std::min(rowFrom[j], wide) : 0;
                const int last = spans ? std::max(rowTo[j], first - 1) : wide - 1;
                std::fill(out, out + first, 0u);
                for (int i = first; i <= last; ++i) out[i] = reader[rowStart[j] + columnAt[i]];
                std::fill(out + last + 1, out + wide, 0u);
            }
        });
        map.rowStart = nullptr;
        map.columnAt = nullptr;
        DrawTurnedRows(dest, PixelSource{scaled.data(), nullptr, nullptr, wide, high}, 0, wide, high, box, x, y,
                       centreX, centreY, angle, colour, mode, map);
        return;
    }
    DrawTurnedRows(dest, source, 0, wide, high, box, x, y, centreX, centreY, angle, colour, mode, map);
}

}  // namespace Pyxa
