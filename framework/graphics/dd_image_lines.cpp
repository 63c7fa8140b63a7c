// DDImage: lines.  Straight lines become rectangle fills; other lines are
// drawn on the surface by a Bresenham kernel (plain or additive) or a Wu-style
// anti-aliased kernel in 16.16 fixed point.

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/draw_mode.h"
#include "framework/graphics/float_convert.h"
#include "framework/graphics/pixel_lines.h"
#include "framework/graphics/surface_pixels.h"

namespace Pyxa {
namespace {

// Draws lines by sending them to Direct3D, to the memory image, to a rectangle fill or to a
// surface kernel. DrawLine and DrawLineAA both enter RouteLine, which makes that choice and calls
// the kernels between BeginSurfaceDraw and EndSurfaceDraw. The plain and additive kernels share
// the Bresenham walk and pass it the code that writes one pixel; the smoothed kernel has a walk of
// its own. Kernels that draw lock the surface themselves, and they drop pixels outside the image
// one at a time.
bool LineOutOfRange(double x1, double y1, double x2, double y2) {
    for (double v : {x1, y1, x2, y2})
        if (!(std::fabs(v) <= kMaxLineCoordinate)) return true;  // also NaN
    return false;
}

// Calls plot(x, y) for every pixel of the Bresenham line, stopping where
// the line leaves the pixels of the end points' bounding box.  withFraction:
// the error starts with the start point's fractional part.
template <typename Plot>
void Bresenham(double x1, double y1, double x2, double y2, bool withFraction, Plot plot) {
    // The box in whole pixels: a start point at x = 0.5 lies in column 0.
    const int minX = TruncToInt(std::min(x1, x2)), maxX = TruncToInt(std::max(x1, x2));
    const int minY = TruncToInt(std::min(y1, y2)), maxY = TruncToInt(std::max(y1, y2));
    // The walk steps one pixel at a time along the major axis a and now and
    // then along the minor axis b: a is y for steep lines, x otherwise.
    const bool steep = std::fabs(x2 - x1) <= std::fabs(y2 - y1);
    // On an exact diagonal both differences are equal and y becomes the major axis.
    double a1 = steep ? y1 : x1, b1 = steep ? x1 : y1, a2 = steep ? y2 : x2, b2 = steep ? x2 : y2;
    const auto plotAt = [&](int a, int b) { steep ? plot(b, a) : plot(a, b); };
    const auto outsideBox = [&](int a, int b) {
        const int x = steep ? b : a, y = steep ? a : b;
        return x < minX || x > maxX || y < minY || y > maxY;
    };
    double da = a2 - a1, db = b2 - b1;
    // Swapping the ends makes the walk always run towards larger a. Both coordinates have to be
    // swapped together, and db changes sign with da.
    if (da < 0) {
        std::swap(a1, a2), std::swap(b1, b2);
        da = -da, db = -db;
    }
    int bstep = 1;
    if (db < 0) bstep = -1, db = -db;
    int b = TruncToInt(b1);
    plotAt(TruncToInt(a1), b);
    // Doubling before truncating keeps half pixels: a db of 2.5 gives 5, not 4.
    const int twoDb = TruncToInt(2 * db), twoDiff = TruncToInt(2 * (db - da));
    int e = withFraction ? TruncToInt((b1 - std::trunc(b1)) * twoDb + TruncToInt(2 * db - da))
                         : TruncToInt(2 * db - da);
    // The second pixel: trunc(a1 + 1) for steep lines, trunc(a1) + 1 for the
    // others (the two differ for starts between -1 and 0).
    for (int a = steep ? TruncToInt(a1 + 1) : TruncToInt(a1) + 1; a <= a2; ++a) {
        // From (0, 0) to (4, 2), twoDb is 4, twoDiff is -4 and e starts at 0. The pixels are (0,
        // 0), (1, 0), (2, 1), (3, 1) and (4, 2), with b moving whenever e is 1 or more.
        if (e < 1) {
            e += twoDb;
        } else {
            b += bstep;
            e += twoDiff;
        }
        // Both a and b move in one direction only, so a walk that has left the box cannot return
        // to it.
        if (outsideBox(a, b)) break;
        plotAt(a, b);
    }
}

// A colour's alpha and its red, green and blue, each clamped to 0..255.
struct ClampedColour {
    uint32_t alpha;
    uint32_t channels[3];
};

ClampedColour Clamped(const Rgba& colour) {
    // The kernels rely on this range: 256 - alpha must not wrap as an unsigned value, and the
    // additive sums index a clamp table.
    const auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return ClampedColour{clamp(colour.alpha), {clamp(colour.red), clamp(colour.green), clamp(colour.blue)}};
}

}  // namespace

// --- Routes.

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Rgba& colour, int mode) {
    RouteLine(x1, y1, x2, y2, colour, mode, false);
}

void DDImage::DrawLineAA(double x1, double y1, double x2, double y2, const Rgba& colour, int mode) {
    RouteLine(x1, y1, x2, y2, colour, mode, true);
}

void DDImage::RouteLine(double x1, double y1, double x2, double y2, const Rgba& colour, int mode,
                        bool antialiased) {
    if (IsD3DTarget()) {
        // The smoothing request is not passed on, so both entry points make the same call here.
        display->GetD3D()->DrawLine(x1, y1, x2, y2, colour, mode);
        return;
    }
    RescanTransparency();
    if (NeedsMemoryRoad(true)) {
        // The memory image draws the plain line, also for a smoothed one.
        MemoryImage::DrawLine(x1, y1, x2, y2, colour, mode);
        return;
    }
    // Has to come before the conversions to int below, which need finite values of limited size.
    if (LineOutOfRange(x1, y1, x2, y2)) return;
    if (antialiased && (y1 == y2 || x1 == x2)) {
        // The same fills as DrawLine: straight lines are not smoothed.
        DrawLine(x1, y1, x2, y2, colour, mode);
        return;
    }
    if (y1 == y2) {
        const int left = TruncToInt(std::min(x1, x2));
        // Both end columns are included: x from 2.7 to 5.2 covers columns 2 to 5, a width of 5 - 2
        // + 1 = 4. The height is 1 because y1 equals y2. A single point also ends here, as a 1 by
        // 1 fill.
        FillRect(Rect(left, TruncToInt(y1), TruncToInt(std::max(x1, x2)) - left + 1, TruncToInt(y2 - y1 + 1)),
                 colour, mode);
        return;
    }
    if (x1 == x2) {
        const int top = TruncToInt(std::min(y1, y2));
        FillRect(Rect(TruncToInt(x1), top, TruncToInt(x2 - x1 + 1), TruncToInt(std::max(y1, y2)) - top + 1), colour,
                 mode);
        return;
    }
    // Straight lines have left by now and follow the mode rules of FillRect. A sloped line in
    // colour-only mode draws nothing on the surface.
    if (mode != kDrawModeNormal && mode != kDrawModeAdditive) return;
    if (!BeginSurfaceDraw()) {
        // Memory is drawn to only when there is no surface at all; a surface that exists but
        // cannot be drawn on leaves the image as it was.
        if (surface == nullptr && !lockForbidden) {
            if (antialiased)
                MemoryImage::DrawLineAA(x1, y1, x2, y2, colour, mode);
            else
                MemoryImage::DrawLine(x1, y1, x2, y2, colour, mode);
        }
        return;
    }
    if (antialiased) {
        if (mode == kDrawModeNormal)
            SurfaceDrawLineAA(x1, y1, x2, y2, colour);
        else
            SurfaceDrawLineAAAdditive(x1, y1, x2, y2, colour);
    } else {
        if (mode == kDrawModeNormal)
            SurfaceDrawLine(x1, y1, x2, y2, colour);
        else
            SurfaceDrawLineAdditive(x1, y1, x2, y2, colour);
    }
    EndSurfaceDraw();
}

// --- Kernels.

void DDImage::SurfaceDrawLine(double x1, double y1, double x2, double y2, const Rgba& colour) {
    // LockSurface stands last, so each of the other reasons to return comes before a lock is held.
    if (lockForbidden || LineOutOfRange(x1, y1, x2, y2) || !LockSurface()) return;
    const SurfacePixels s = SurfacePixels::FromLock(lockDescription);
    if (s.Drawable()) {
        const ClampedColour clamped = Clamped(colour);
        const uint32_t a = clamped.alpha;
        const uint32_t* c = clamped.channels;
        const uint32_t masks[3] = {s.redMask, s.greenMask, s.blueMask};
        uint32_t K = 0;
        for (int i = 0; i < 3; ++i) {
            const uint32_t M = masks[i];
            // Half the mask is added to round the field: 33 on 5 bits gives 31 * 33 + 15 = 1038,
            // and >> 8 is 4 where plain cutting gives 3.
            K += a == 255 ? ((((M >> 1) + M * c[i]) >> 8) & M) : ((((M >> 1) + M * ((a * c[i] + 128) >> 8)) >> 8) & M);
        }
        Bresenham(x1, y1, x2, y2, true, [&](int x, int y) {
            // The end points may lie off the image, so such pixels are skipped while the walk goes
            // on; the line may still enter the image later.
            if (x < 0 || y < 0 || x >= width || y >= height) return;
            const SurfaceRow row = s.Row(y);
            uint32_t value = K;
            if (a != 255) {
                const uint32_t D = row.Get(x);
                // With alpha 0 the weight of 256 and the shift cancel out and K is 0, so the
                // colour fields keep their values.
                for (uint32_t M : masks) value += (((M >> 1) + (D & M) * (256 - a)) >> 8) & M;
            }
            row.Set(x, value);
        });
    }
    UnlockSurface();
}

void DDImage::SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Rgba& colour) {
    if (lockForbidden || LineOutOfRange(x1, y1, x2, y2) || !LockSurface()) return;
    const SurfacePixels s = SurfacePixels::FromLock(lockDescription);
    SurfaceChannel channels[3];
    // The pointer is tested before it is dereferenced, and SurfaceChannels must succeed before
    // channels is read.
    if (s.Drawable() && display != nullptr && SurfaceChannels(s, *display, channels)) {
        const ClampedColour clamped = Clamped(colour);
        uint32_t add[3];
        for (int i = 0; i < 3; ++i) add[i] = (clamped.channels[i] * clamped.alpha / 255) >> (8 - channels[i].bits);
        // The 32-bit kernel starts its error without the fractional term.
        Bresenham(x1, y1, x2, y2, !(s.depth == 32), [&](int x, int y) {
            if (x < 0 || y < 0 || x >= width || y >= height) return;
            const SurfaceRow row = s.Row(y);
            const uint32_t D = row.Get(x);
            uint32_t value = 0;
            for (int i = 0; i < 3; ++i) {
                const SurfaceChannel& ch = channels[i];
                // Two 6-bit fields add up to 126 at most, and the table brings the sum back into
                // the field.
                value |= static_cast<uint32_t>(ch.clamp[((D & ch.mask) >> ch.shift) + add[i]]) << ch.shift;
            }
            row.Set(x, value);
        });
    }
    UnlockSurface();
}

void DDImage::SurfaceDrawLineAA(double x1, double y1, double x2, double y2, const Rgba& colour) {
    if (LineOutOfRange(x1, y1, x2, y2) || !LockSurface()) return;
    const SurfacePixels s = SurfacePixels::FromLock(lockDescription);
    if (s.Drawable()) {
        int ix1 = TruncToInt(x1), iy1 = TruncToInt(y1), ix2 = TruncToInt(x2), iy2 = TruncToInt(y2);
        // The walk goes down the rows, so the upper end comes first. The exact and the whole
        // coordinates are swapped together, because the start fraction below is taken from their
        // difference.
        if (iy2 < iy1) {
            std::swap(x1, x2), std::swap(y1, y2);
            std::swap(ix1, ix2), std::swap(iy1, iy2);
        }
        int idx = ix2 - ix1;
        const int idy = iy2 - iy1;
        int xstep = 1;
        if (idx < 0) xstep = -1, idx = -idx;
        const double fdx = std::fabs(x2 - x1), fdy = y2 - y1;
        // Past this test the ends lie in different whole rows and columns, so neither fdx nor fdy,
        // the divisors below, can be 0.
        if (idx != 0 && idy != 0) {
            const ClampedColour clamped = Clamped(colour);
            const uint32_t a = clamped.alpha;
            const uint32_t* c = clamped.channels;
            const uint32_t masks[3] = {s.redMask, s.greenMask, s.blueMask};
            uint32_t C = 0;
            for (int i = 0; i < 3; ++i) C |= ((c[i] * masks[i]) >> 8) & masks[i];
            const uint32_t K = s.SpreadMask();
            const auto plot = [&](int x, int y, uint32_t v) {
                if (x < 0 || y < 0 || x >= width || y >= height) return;
                // Alpha scales the coverage v: full coverage at alpha 128 gives 255 * 129 >> 8 =
                // 128, and alpha 0 gives 0.
                if (a < 255) v = (v * (a + 1)) >> 8;
                const SurfaceRow row = s.Row(y);
                const uint32_t D = row.Get(x);
                uint32_t value = 0;
                if (K != 0) {
                    // The colour's weight is rounded down and the amount taken from the
                    // destination is rounded up, so the two weights never exceed 32. For v = 100
                    // they are 12 and 19; for v = 0 they are 0 and 32, which keeps the
                    // destination.
                    value = Fold(((Spread(C, K) * (v >> 3)) >> 5) & K) +
                            Fold(((Spread(D, K) * (32 - ((v + 7) >> 3))) >> 5) & K);
                } else {
                    for (uint32_t M : masks) value |= (((C & M) * v + (D & M) * (256 - v)) >> 8) & M;
                }
                row.Set(x, value);
            };
            // Both fractions are below 1, so acc starts under 0x10000. A start at (2.5, 3.5) gives
            // 0.25 * 65536 = 16384, and the first pixel gets 255 - 64 = 191.
            int acc = TruncToInt(std::fabs(y1 - iy1) * std::fabs(x1 - ix1) * 65536.0);
            int column = ix1, row = iy1;
            plot(column, row, 255 - ((acc >> 8) & 0xFF));
            if (idx < idy) {
                const int step = TruncToInt(std::min(65536.0 * fdx / fdy, 16777216.0));
                // The first row is already drawn and the last is left to the final plot, hence idy
                // - 1 steps.
                for (int i = 0; i < idy - 1; ++i) {
                    acc += step;
                    // A full 0x10000 moves one column and the mask keeps the fraction. With a step
                    // of 32768 from 0, the first row is shared 127 to 128 between two columns, and
                    // the next lies wholly on the new column.
                    if (acc >= 0x10000) column += xstep, acc &= 0xFFFF;
                    ++row;
                    const uint32_t w = static_cast<uint32_t>(acc >> 8) & 0xFF;
                    plot(column, row, 255 - w);
                    if (xstep > 0 ? column <= width - 2 : column >= 1) plot(column + xstep, row, w);
                }
            } else {
                // The cap keeps the conversion in range when fdx is almost 0, as for x ends of
                // 0.999999999 and 1, which still lie in different columns.
                const int step = TruncToInt(std::min(65536.0 * fdy / fdx, 16777216.0));
                for (int i = 0; i < idx - 1; ++i) {
                    acc += step;
                    if (acc >= 0x10000) ++row, acc &= 0xFFFF;
                    column += xstep;
                    const uint32_t w = static_cast<uint32_t>(acc >> 8) & 0xFF;
                    plot(column, row, 255 - w);
                    // The two pixels of a column share a coverage of 255 between them.
                    if (row < height - 1) plot(column, row + 1, w);
                }
            }
            // The end pixel is placed from ix2 and iy2, not from the running column and row, so
            // rounding in the steps cannot shift it.
            plot(ix2, iy2, 255 - ((static_cast<uint32_t>(acc) >> 8) & 0xFF));
        }
    }
    UnlockSurface();
}

// The anti-aliased additive line is not drawn on surfaces: plain additive
// lines are what the surface road offers.
void DDImage::SurfaceDrawLineAAAdditive(double, double, double, double, const Rgba&) {}

}  // namespace Pyxa
