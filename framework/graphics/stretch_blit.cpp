/*
 * Maps the clipped part of a destination rectangle back to the source region behind it, and draws
 * such a region with point samples or through the filter. The clip functions produce the C and S
 * that the draw functions take: C in whole destination pixels, S in fractional source pixels. Both
 * draw functions step over all of C and test each pixel against the target, so a C that hangs over
 * an edge keeps the scale of the full stretch.
 */
#include "framework/graphics/stretch_blit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/graphics/float_convert.h"
#include "framework/graphics/pixel_blend.h"
#include "framework/graphics/stretch_filter.h"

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
    // A mirrored stretch measures the source from the destination's right edge. With destRect x 10
    // and width 20, a source 10 wide from 0, and a clip that keeps x 10 to 15, kx is 0.5: the
    // plain source x is 0, the mirrored one 0.5 * (10 + 20 - 10 - 5) = 7.5, and both regions are
    // 2.5 wide.
    const double sx = mirrored ? kx * (static_cast<double>(destRect.x) + destRect.width - C.x - C.width) + sourceRect.x
                               : kx * (static_cast<double>(C.x) - destRect.x) + sourceRect.x;
    *clippedSource = DRect{sx, ky * (static_cast<double>(C.y) - destRect.y) + sourceRect.y,
                           sourceRect.width + kx * (static_cast<double>(C.width) - destRect.width),
                           sourceRect.height + ky * (static_cast<double>(C.height) - destRect.height)};
    return clippedSource->width > 0 && clippedSource->height > 0;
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
    // Doubling 4 source pixels to 8 gives kx 0.5 and reads columns 0, 0, 1, 1, 2, 2, 3, 3. The
    // steps sit in the loop headers, so a skipped pixel still moves the source position on.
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
    // Draws are many and small (particles, sprites): the filter's buffers are
    // kept between calls rather than allocated each time.
    StretchFilter& filter = ThreadStretchFilter();
    thread_local std::vector<uint32_t> samples;
    // Prepare has to succeed before Row is called, as it sets up the taps that Row reads.
    if (!filter.Prepare(source, C.width, C.height, S)) return;
    samples.resize(static_cast<size_t>(C.width));
    for (int i = 0; i < C.height; ++i) {
        const int y = C.y + i;
        if (y < 0 || y >= dest.height) continue;
        filter.Row(i, samples.data());
        uint32_t* d = dest.Row(y);
        for (int j = 0; j < C.width; ++j) {
            const int x = C.x + j;
            if (x < 0 || x >= dest.width) continue;
            const uint32_t f = samples[static_cast<size_t>(j)];
            const uint32_t o = f >> 24;
            if (o == 0) continue;
            const uint32_t q = d[x];
            const uint32_t da = ArgbAlpha(q);
            // Each product is shifted down on its own before the sum, which fixes the rounding: o
            // 128, s 200 and dch 100 give 100 + 50 = 150.
            const auto mix = [o](uint32_t s, uint32_t dch) { return ((o * s) >> 8) + ((dch * (256 - o)) >> 8); };
            d[x] = MakeArgb(da + ((255 - da) * o) / 255, mix(ArgbRed(f), ArgbRed(q)), mix(ArgbGreen(f), ArgbGreen(q)),
                            mix(ArgbBlue(f), ArgbBlue(q)));
        }
    }
}

}  // namespace Pyxa
