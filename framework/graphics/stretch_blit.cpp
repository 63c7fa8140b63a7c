#include "framework/graphics/stretch_blit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/graphics/float_convert.h"
#include "framework/graphics/pixel_blend.h"

namespace Pyxa {
namespace {

bool ClipStretchWith(const Rect& destRect, const Rect& clip, const Rect& sourceRect, bool mirrored,
                     Rect* clippedDest, DRect* clippedSource) {
    const Rect C = Rect::Intersection(destRect, clip);
    *clippedDest = C;
    *clippedSource = DRect{};
    if (destRect.width <= 0 || destRect.height <= 0) return false;
    const double kx = static_cast<double>(sourceRect.width) / destRect.width;
    const double ky = static_cast<double>(sourceRect.height) / destRect.height;
    const double sx = mirrored ? kx * (static_cast<double>(destRect.x) + destRect.width - C.x - C.width) + sourceRect.x
                               : kx * (static_cast<double>(C.x) - destRect.x) + sourceRect.x;
    *clippedSource = DRect{sx, ky * (static_cast<double>(C.y) - destRect.y) + sourceRect.y,
                           sourceRect.width + kx * (static_cast<double>(C.width) - destRect.width),
                           sourceRect.height + ky * (static_cast<double>(C.height) - destRect.height)};
    return clippedSource->width > 0 && clippedSource->height > 0;
}

// One channel set of accumulators: blue, green, red, alpha.
struct Accum {
    int32_t c[4];
};

inline void AddPixel(Accum& a, uint32_t p, int32_t w) {
#if defined(__SSE2__)
    // The four channels widened to 32-bit lanes (blue first), each multiplied
    // by w as a 16-bit pair (c, 0) x (w low, w high): c x w while w fits in
    // 16 bits, as the filter's weights do.
    if (w >= -32768 && w <= 32767) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i channels =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), zero), zero);
        const __m128i sum = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a.c)),
                                          _mm_madd_epi16(channels, _mm_set1_epi32(w)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(a.c), sum);
        return;
    }
#endif
    a.c[0] += static_cast<int32_t>(ArgbBlue(p)) * w;
    a.c[1] += static_cast<int32_t>(ArgbGreen(p)) * w;
    a.c[2] += static_cast<int32_t>(ArgbRed(p)) * w;
    a.c[3] += static_cast<int32_t>(ArgbAlpha(p)) * w;
}

// out[i] += in[i] x w over n cells, every channel.
inline void AddRows(Accum* out, const Accum* in, int n, int32_t w) {
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 4; ++k) out[i].c[k] += in[i].c[k] * w;
}

// One input line's share of one output line.
struct Contribution {
    int input, output, weight;
};

// One axis of the filter: where each input line (a source column, or a row of
// the horizontal buffer) goes in an output of n lines, one output line per
// index from 1, with `unit` as the full weight.  Calls add(input, output,
// weight) for every contribution.  windowFirst..windowEnd are the input lines
// available; origin and extent describe the source region on this axis.
template <typename Add>
void FilterAxis(double origin, double extent, int n, int windowFirst, int windowEnd, int unit, bool useFloor,
                Add&& add) {
    const double base = std::floor(origin);
    const auto toInt = [useFloor](double v) { return useFloor ? TruncToInt(std::floor(v)) : TruncToInt(v); };
    if (n <= extent) {  // reduction
        const double h = n / extent;
        for (int line = windowFirst; line < windowEnd; ++line) {
            const double p = h * (base - origin) + 1 + h * (line - base);
            const int u = toInt(p), v = toInt(p + h);
            if (u == v) {
                add(line, u, TruncToInt(h * unit));
            } else {
                add(line, u, TruncToInt((v - p) * unit));
                add(line, v, TruncToInt((h + p - v) * unit));
            }
        }
    } else {  // enlargement
        const double f = n == 1 ? extent / n : (extent - 1) / (n - 1);
        for (int i = 1; i <= n; ++i) {
            const double t = f * (i - 1) + origin;
            const int first = TruncToInt(t);
            const int w0 = TruncToInt((1 - (t - first)) * unit);
            const int a = std::clamp(first, windowFirst, windowEnd - 1);
            const int b = std::clamp(first + 1, windowFirst, windowEnd - 1);
            add(a, i, w0);
            add(b, i, unit - w0);
        }
    }
}

// The window of source lines a region needs: [first, end) limited to 0..size.
bool SourceWindow(double origin, double extent, int size, int* first, int* end) {
    const double base = std::floor(origin);
    const double lo = std::max(base, 0.0);
    const double hi = std::min(base + std::ceil(origin - base + extent), static_cast<double>(size));
    if (!(hi - lo >= 1)) return false;
    *first = static_cast<int>(lo);
    *end = static_cast<int>(hi);
    return true;
}

}  // namespace

bool ClipStretch(const Rect& destRect, const Rect& clip, const Rect& sourceRect, Rect* clippedDest,
                 DRect* clippedSource) {
    return ClipStretchWith(destRect, clip, sourceRect, false, clippedDest, clippedSource);
}

bool ClipStretchMirrored(const Rect& destRect, const Rect& clip, const Rect& sourceRect, Rect* clippedDest,
                         DRect* clippedSource) {
    return ClipStretchWith(destRect, clip, sourceRect, true, clippedDest, clippedSource);
}

void StretchPixelsFast(const PixelTarget& dest, const PixelSource& source, const Rect& C, const DRect& S,
                       const Rgba& colour) {
    if (!colour.IsWhite() || source.IsEmpty() || C.width <= 0 || C.height <= 0) return;
    const double kx = S.width / C.width, ky = S.height / C.height;
    double sy = S.y;
    for (int i = 0; i < C.height; ++i, sy += ky) {
        const int row = TruncToInt(sy), y = C.y + i;
        if (row < 0 || row >= source.height || y < 0 || y >= dest.height) continue;
        uint32_t* d = dest.Row(y);
        double sx = S.x;
        for (int j = 0; j < C.width; ++j, sx += kx) {
            const int col = TruncToInt(sx), x = C.x + j;
            if (col < 0 || col >= source.width || x < 0 || x >= dest.width) continue;
            const uint32_t p = source.At(col, row);
            const uint32_t sa = ArgbAlpha(p);
            if (sa != 0) d[x] = OverBlendBlit(d[x], p, sa);
        }
    }
}

void StretchPixelsSmooth(const PixelTarget& dest, const PixelSource& source, const Rect& C, const DRect& S) {
    if (source.IsEmpty() || C.width <= 0 || C.height <= 0 || !(S.width > 0) || !(S.height > 0)) return;
    int wx0, wx1, wy0, wy1;
    if (!SourceWindow(S.x, S.width, source.width, &wx0, &wx1) ||
        !SourceWindow(S.y, S.height, source.height, &wy0, &wy1))
        return;
    const int cols = C.width + 4, windowRows = wy1 - wy0;
    // Draws are many and small (particles, sprites): the buffers are kept
    // between calls rather than allocated each time.
    thread_local std::vector<Contribution> across;
    thread_local std::vector<Accum> horizontal, vertical;

    // Horizontal pass: one buffer row per window row.  The filter's
    // contributions are the same for every row, so they are worked out once.
    across.clear();
    FilterAxis(S.x, S.width, C.width, wx0, wx1, 257, false, [&](int column, int bufferColumn, int w) {
        if (bufferColumn >= 0 && bufferColumn < cols) across.push_back(Contribution{column, bufferColumn, w});
    });
    horizontal.assign(static_cast<size_t>(windowRows) * cols, Accum{});
    for (int wy = wy0; wy < wy1; ++wy) {
        Accum* out = &horizontal[static_cast<size_t>(wy - wy0) * cols];
        WithReader(source, [&](auto read) {
            const size_t row = source.Offset(0, wy);
            for (const Contribution& c : across) AddPixel(out[c.output], read[row + static_cast<size_t>(c.input)], c.weight);
        });
    }

    // Vertical pass into (C.height + 4) rows.
    const int rows = C.height + 4;
    vertical.assign(static_cast<size_t>(rows) * cols, Accum{});
    FilterAxis(S.y, S.height, C.height, wy0, wy1, 256, true, [&](int sourceRow, int bufferRow, int w) {
        if (bufferRow < 0 || bufferRow >= rows) return;
        AddRows(&vertical[static_cast<size_t>(bufferRow) * cols], &horizontal[static_cast<size_t>(sourceRow - wy0) * cols],
                cols, w);
    });

    // Composition: destination (C.x + j, C.y + i) takes buffer cell (i + 1, j + 1).
    for (int i = 0; i < C.height; ++i) {
        const int y = C.y + i;
        if (y < 0 || y >= dest.height) continue;
        const Accum* in = &vertical[static_cast<size_t>(i + 1) * cols + 1];
        uint32_t* d = dest.Row(y);
        for (int j = 0; j < C.width; ++j) {
            const int x = C.x + j;
            if (x < 0 || x >= dest.width) continue;
            const auto channel = [&](int k) { return std::min<uint32_t>(static_cast<uint32_t>(in[j].c[k]) >> 16, 255); };
            const uint32_t o = channel(3);
            if (o == 0) continue;
            const uint32_t q = d[x];
            const uint32_t da = ArgbAlpha(q);
            const auto mix = [o](uint32_t s, uint32_t dch) { return ((o * s) >> 8) + ((dch * (256 - o)) >> 8); };
            d[x] = MakeArgb(da + ((255 - da) * o) / 255, mix(channel(2), ArgbRed(q)), mix(channel(1), ArgbGreen(q)),
                            mix(channel(0), ArgbBlue(q)));
        }
    }
}

}  // namespace Pyxa
