#include "framework/graphics/pixel_blit.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/graphics/pixel_blend.h"
#include "framework/graphics/pixel_fill.h"

namespace Pyxa {
namespace {

// Row r of the clipped blit: source pixels from offset s, destination from d.
struct BlitRows {
    int width, height;
    size_t sourceOffset, sourceStride;
    uint32_t* dest;
    size_t destStride;
};

BlitRows MakeRows(const PixelTarget& dest, int x, int y, const PixelSource& source, const Rect& srcRect) {
    return BlitRows{srcRect.width,
                    srcRect.height,
                    source.Offset(srcRect.x, srcRect.y),
                    static_cast<size_t>(source.width),
                    dest.Row(y) + x,
                    static_cast<size_t>(dest.width)};
}

// The rows of a blit of srcRect to (x, y), clipped to both images; false when
// nothing is left.
bool ClippedRows(const PixelTarget& dest, int x, int y, const PixelSource& source, const Rect& srcRect,
                 BlitRows* rows) {
    Rect src = srcRect;
    if (source.IsEmpty() || !ClipBlit(dest.Bounds(), source.Bounds(), &x, &y, &src)) return false;
    *rows = MakeRows(dest, x, y, source, src);
    return true;
}

// Translucent source pixels over opaque ones: each channel
// (s * sa + d * (256 - sa)) >> 8, blue as the sum of the two products each
// shifted right by 8, alpha 255 (MixBlitColour with f = sa).
void MixOntoOpaque(const uint32_t* src, uint32_t* dst, int n) {
    int k = 0;
#if defined(__SSE2__)
    // Four pixels at a time in 16-bit lanes: every product and every sum
    // stays below 65536 (s * f + d * (256 - f) <= 255 * 256).
    const __m128i zero = _mm_setzero_si128();
    const __m128i full256 = _mm_set1_epi16(256);
    const __m128i blueLanes = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const auto mixHalf = [&](__m128i s16, __m128i d16) {
        __m128i f = _mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3));
        f = _mm_shufflehi_epi16(f, _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i a = _mm_mullo_epi16(s16, f);
        const __m128i b = _mm_mullo_epi16(d16, _mm_sub_epi16(full256, f));
        const __m128i whole = _mm_srli_epi16(_mm_add_epi16(a, b), 8);
        const __m128i split = _mm_add_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        return _mm_or_si128(_mm_and_si128(blueLanes, split), _mm_andnot_si128(blueLanes, whole));
    };
    for (; k + 4 <= n; k += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + k));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + k));
        const __m128i lo = mixHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = mixHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
#endif
    for (; k < n; ++k) dst[k] = 0xFF000000u | MixBlitColour(src[k], dst[k], ArgbAlpha(src[k]));
}

template <typename Reader>
void BlitOpaqueDestination(const BlitRows& rows, Reader src, const uint8_t* runs) {
    for (int r = 0; r < rows.height; ++r) {
        const size_t s = rows.sourceOffset + r * rows.sourceStride;
        uint32_t* d = rows.dest + r * rows.destStride;
        int i = 0;
        while (i < rows.width) {
            const uint32_t first = src[s + i];
            const int n = std::min<int>(runs[s + i], rows.width - i);
            const uint32_t sa = ArgbAlpha(first);
            if (sa == 255) {
                if constexpr (std::is_same_v<Reader, PlainReader>) {
                    std::memmove(d + i, src.bits + s + i, static_cast<size_t>(n) * sizeof(uint32_t));
                } else {
                    for (int k = 0; k < n; ++k) d[i + k] = src[s + i + k];
                }
            } else if (sa != 0) {
                if constexpr (std::is_same_v<Reader, PlainReader>) {
                    MixOntoOpaque(src.bits + s + i, d + i, n);
                } else {
                    for (int k = 0; k < n; ++k) {
                        const uint32_t p = src[s + i + k];
                        d[i + k] = 0xFF000000u | MixBlitColour(p, d[i + k], ArgbAlpha(p));
                    }
                }
            }
            i += std::max(n, 1);
        }
    }
}

// Calls blend(p, d) for every pixel of the rows: p the source pixel, d the
// destination pixel it lands on.
template <typename Reader, typename Blend>
void ForEachBlitPixel(const BlitRows& rows, Reader src, Blend blend) {
    for (int r = 0; r < rows.height; ++r) {
        const size_t s = rows.sourceOffset + r * rows.sourceStride;
        uint32_t* d = rows.dest + r * rows.destStride;
        for (int i = 0; i < rows.width; ++i) blend(src[s + i], d[i]);
    }
}

template <typename Reader>
void BlitWhite(const BlitRows& rows, Reader src) {
    ForEachBlitPixel(rows, src, [](uint32_t p, uint32_t& d) {
        const uint32_t sa = ArgbAlpha(p);
        if (sa == 255)
            d = 0xFF000000u | MixBlitColour(p, d, 255);  // na = 255 and f = 255 whatever d is
        else if (sa != 0)
            d = OverBlendBlit(d, p, sa);
    });
}

template <typename Reader>
void BlitTinted(const BlitRows& rows, Reader src, const Rgba& colour) {
    const uint32_t ca = ClampChannel(colour.alpha), kr = ClampChannel(colour.red), kg = ClampChannel(colour.green),
                   kb = ClampChannel(colour.blue);
    ForEachBlitPixel(rows, src, [&](uint32_t p, uint32_t& d) {
        const uint32_t m = (ArgbAlpha(p) * ca) / 255;
        if (m != 0) d = OverBlendTinted(d, p, m, kr, kg, kb);
    });
}

template <typename Reader>
void BlitAdd(const BlitRows& rows, Reader src, const Rgba& colour, bool translucent) {
    const bool white = colour.IsWhite();
    const uint32_t ca = ClampChannel(colour.alpha);
    const uint32_t kr = (ca * ClampChannel(colour.red)) / 255, kg = (ca * ClampChannel(colour.green)) / 255,
                   kb = (ca * ClampChannel(colour.blue)) / 255;
    ForEachBlitPixel(rows, src, [&](uint32_t p, uint32_t& d) {
        const uint32_t sa = ArgbAlpha(p);
        uint32_t tr = ArgbRed(p), tg = ArgbGreen(p), tb = ArgbBlue(p);
        if (white) {
            if (translucent) {
                tr = (tr * sa) >> 8;
                tg = (tg * sa) >> 8;
                tb = (tb * sa) >> 8;
            }
        } else if (translucent) {
            tr = (tr * kr * sa) >> 16;
            tg = (((tg * kg) >> 8) * sa) >> 8;
            tb = (((tb * kb) >> 8) * sa) >> 8;
        } else {
            tr = (tr * kr) >> 8;
            tg = (tg * kg) >> 8;
            tb = (tb * kb) >> 8;
        }
        d = (d & 0xFF000000u) |
            MakeArgb(0, Saturate(ArgbRed(d) + tr), Saturate(ArgbGreen(d) + tg), Saturate(ArgbBlue(d) + tb));
    });
}

}  // namespace

bool ClipBlit(const Rect& destBounds, const Rect& sourceBounds, int* x, int* y, Rect* srcRect) {
    const Rect src = Rect::Intersection(*srcRect, sourceBounds);
    if (src.width <= 0 || src.height <= 0) return false;
    // Where the narrowed source lands, then narrowed again by the destination.
    const int64_t dx = static_cast<int64_t>(*x) + (src.x - srcRect->x);
    const int64_t dy = static_cast<int64_t>(*y) + (src.y - srcRect->y);
    const int64_t left = std::max<int64_t>(dx, destBounds.x), top = std::max<int64_t>(dy, destBounds.y);
    const int64_t right = std::min<int64_t>(dx + src.width, static_cast<int64_t>(destBounds.x) + destBounds.width);
    const int64_t bottom = std::min<int64_t>(dy + src.height, static_cast<int64_t>(destBounds.y) + destBounds.height);
    if (right <= left || bottom <= top) return false;
    *srcRect = Rect(static_cast<int>(src.x + (left - dx)), static_cast<int>(src.y + (top - dy)),
                    static_cast<int>(right - left), static_cast<int>(bottom - top));
    *x = static_cast<int>(left);
    *y = static_cast<int>(top);
    return true;
}

void BlitNormal(const PixelTarget& dest, int x, int y, const PixelSource& source, const Rect& srcRect,
                const Rgba& colour, bool destinationOpaque, const uint8_t* alphaRuns) {
    BlitRows rows{};
    if (!ClippedRows(dest, x, y, source, srcRect, &rows)) return;
    WithReader(source, [&](auto reader) {
        if (colour.IsWhite()) {
            if (destinationOpaque && alphaRuns)
                BlitOpaqueDestination(rows, reader, alphaRuns);
            else
                BlitWhite(rows, reader);
        } else {
            BlitTinted(rows, reader, colour);
        }
    });
}

void BlitAdditive(const PixelTarget& dest, int x, int y, const PixelSource& source, const Rect& srcRect,
                  const Rgba& colour, bool sourceTranslucent) {
    BlitRows rows{};
    if (!ClippedRows(dest, x, y, source, srcRect, &rows)) return;
    WithReader(source, [&](auto reader) { BlitAdd(rows, reader, colour, sourceTranslucent); });
}

}  // namespace Pyxa
