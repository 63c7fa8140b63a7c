#include "framework/graphics/stretch_blit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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
    a.c[0] += static_cast<int32_t>(ArgbBlue(p)) * w;
    a.c[1] += static_cast<int32_t>(ArgbGreen(p)) * w;
    a.c[2] += static_cast<int32_t>(ArgbRed(p)) * w;
    a.c[3] += static_cast<int32_t>(ArgbAlpha(p)) * w;
}

inline void AddAccum(Accum& a, const Accum& b, int32_t w) {
    for (int i = 0; i < 4; ++i) a.c[i] += b.c[i] * w;
}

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

    // Horizontal pass: one buffer row per window row.
    std::vector<Accum> horizontal(static_cast<size_t>(windowRows) * cols, Accum{});
    for (int wy = wy0; wy < wy1; ++wy) {
        Accum* out = &horizontal[static_cast<size_t>(wy - wy0) * cols];
        FilterAxis(S.x, S.width, C.width, wx0, wx1, 257, false, [&](int column, int bufferColumn, int w) {
            if (bufferColumn >= 0 && bufferColumn < cols) AddPixel(out[bufferColumn], source.At(column, wy), w);
        });
    }

    // Vertical pass into (C.height + 4) rows.
    const int rows = C.height + 4;
    std::vector<Accum> vertical(static_cast<size_t>(rows) * cols, Accum{});
    FilterAxis(S.y, S.height, C.height, wy0, wy1, 256, true, [&](int sourceRow, int bufferRow, int w) {
        if (bufferRow < 0 || bufferRow >= rows) return;
        const Accum* in = &horizontal[static_cast<size_t>(sourceRow - wy0) * cols];
        Accum* out = &vertical[static_cast<size_t>(bufferRow) * cols];
        for (int c = 0; c < cols; ++c) AddAccum(out[c], in[c], w);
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
