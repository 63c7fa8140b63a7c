/*
 * Rasterises a line straight into 32-bit pixels, either stepped or smoothed. Both entry points
 * first reject out-of-range coordinates, then hand exactly horizontal or vertical lines to the
 * rectangle fill, and only then test the mode, so straight lines leave mode handling to the fill.
 * The stepped path walks the longer axis with an integer error term and writes through a small
 * painter. The smoothed path keeps a 16.16 fraction and splits coverage between two neighbouring
 * pixels.
 */
#include "framework/graphics/pixel_lines.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/graphics/draw_mode.h"
#include "framework/graphics/float_convert.h"
#include "framework/graphics/pixel_blend.h"
#include "framework/graphics/pixel_fill.h"

namespace Pyxa {
namespace {

// Bounding the coordinates at this point keeps the doubled distances and pixel steps computed
// later within int.
bool OutOfRange(double x1, double y1, double x2, double y2) {
    for (double v : {x1, y1, x2, y2})
        if (!(std::fabs(v) <= kMaxLineCoordinate)) return true;  // also NaN
    return false;
}

// Fills the straight lines; returns false when the line is neither.
bool FillStraightLine(const PixelTarget& target, double x1, double y1, double x2, double y2, const Rgba& colour,
                      int mode) {
    if (y1 == y2) {
        // Both ends are inclusive, hence the added 1: x from 5 to 2 gives left 2 and width 4.
        const int left = TruncToInt(std::min(x1, x2)), right = TruncToInt(std::max(x1, x2));
        FillPixels(target, Rect(left, TruncToInt(y1), right - left + 1, 1), colour, mode);
        return true;
    }
    if (x1 == x2) {
        const int top = TruncToInt(std::min(y1, y2)), bottom = TruncToInt(std::max(y1, y2));
        FillPixels(target, Rect(TruncToInt(x1), top, 1, bottom - top + 1), colour, mode);
        return true;
    }
    return false;
}

// Holds the target by reference, so it must not outlive it. Whatever the blend, a plotted pixel
// ends with alpha 255.
struct LinePainter {
    const PixelTarget& target;
    uint32_t red, green, blue, alpha;
    bool additive;

    void Plot(int x, int y) const {
        if (x < 0 || y < 0 || x >= target.width || y >= target.height) return;
        uint32_t& p = target.Row(y)[x];
        if (additive) {
            p = MakeArgb(255, Saturate(ArgbRed(p) + (alpha * red) / 255), Saturate(ArgbGreen(p) + (alpha * green) / 255),
                         Saturate(ArgbBlue(p) + (alpha * blue) / 255));
        } else if (alpha == 255) {
            // The scaling by 255/256 rounds, so a channel of 100 stays 100 but 255 is stored as
            // 254.
            p = MakeArgb(255, (red * 255 + 127) >> 8, (green * 255 + 127) >> 8, (blue * 255 + 127) >> 8);
        } else {
            const auto mix = [this](uint32_t d, uint32_t c) {
                // With alpha 128, d 200 and c 100 the halves are 100 and 50, giving 150. Alpha 0
                // returns d unchanged.
                return ((d * (256 - alpha) + 127) >> 8) + ((((alpha * c + 128) >> 8) * 255 + 127) >> 8);
            };
            p = MakeArgb(255, mix(ArgbRed(p), red), mix(ArgbGreen(p), green), mix(ArgbBlue(p), blue));
        }
    }
};

}  // namespace

void DrawLinePixels(const PixelTarget& target, double x1, double y1, double x2, double y2, const Rgba& colour,
                    int mode) {
    if (OutOfRange(x1, y1, x2, y2)) return;
    if (FillStraightLine(target, x1, y1, x2, y2, colour, mode)) return;
    if (mode != kDrawModeNormal && mode != kDrawModeAdditive) return;
    const bool plain = mode == kDrawModeNormal;
    const LinePainter painter{target, ClampChannel(colour.red), ClampChannel(colour.green),
                              ClampChannel(colour.blue), ClampChannel(colour.alpha), !plain};

    const bool yMajor = std::fabs(y2 - y1) >= std::fabs(x2 - x1);
    double startMajor = yMajor ? y1 : x1, startMinor = yMajor ? x1 : y1;
    double endMajor = yMajor ? y2 : x2, endMinor = yMajor ? x2 : y2;
    // Both coordinates swap together, so the loop can count upwards and either order of end points
    // gives the same pixels.
    if (endMajor < startMajor) {
        std::swap(startMajor, endMajor);
        std::swap(startMinor, endMinor);
    }
    const int minorStep = endMinor >= startMinor ? 1 : -1;
    const double D = std::fabs(endMinor - startMinor), M = std::fabs(endMajor - startMajor);
    // From (0,0) to (5,2) these are 4, -1 and -6; e then runs -1, 3, -3, 1, -5, -1, and y takes 0,
    // 0, 1, 1, 2, 2.
    const int twoD = TruncToInt(2 * D), twoDminusM = TruncToInt(2 * D - M), twoDminus2M = TruncToInt(2 * D - 2 * M);
    const double frac = startMinor - std::trunc(startMinor);
    int e = plain ? TruncToInt(frac * twoD + twoDminusM) : twoDminusM;

    int minor = TruncToInt(startMinor);
    const int minorLo = std::min(minor, TruncToInt(endMinor)), minorHi = std::max(minor, TruncToInt(endMinor));
    const auto plot = [&](int major, int mn) { yMajor ? painter.Plot(mn, major) : painter.Plot(major, mn); };
    int major = TruncToInt(startMajor);
    plot(major, minor);
    for (++major; major <= endMajor; ++major) {
        if (plain ? e < 1 : e <= 0) {
            e += twoD;
        } else {
            minor += minorStep;
            // Fractional ends and truncated terms can push the error one step too far; stopping
            // here keeps the line within its end points' minor range.
            if (minor < minorLo || minor > minorHi) break;
            e += twoDminus2M;
        }
        plot(major, minor);
    }
}

void DrawLineAAPixels(const PixelTarget& target, double x1, double y1, double x2, double y2, const Rgba& colour,
                      int mode) {
    if (OutOfRange(x1, y1, x2, y2)) return;
    if (FillStraightLine(target, x1, y1, x2, y2, colour, mode)) return;
    if (mode != kDrawModeNormal) return;
    // Comparing truncated rows makes dy non-negative, but ends within one row stay unswapped even
    // if y2 is slightly smaller.
    if (TruncToInt(y2) < TruncToInt(y1)) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const uint32_t red = ClampChannel(colour.red), green = ClampChannel(colour.green),
                   blue = ClampChannel(colour.blue), ca = ClampChannel(colour.alpha);
    const auto plot = [&](int x, int y, int coverage) {
        if (x < 0 || y < 0 || x >= target.width || y >= target.height) return;
        // In that unswapped case the step is negative and acc can drop below zero, so coverage may
        // leave 0 to 255.
        const uint32_t c = static_cast<uint32_t>(std::clamp(coverage, 0, 255));
        const uint32_t a = ca == 255 ? c : ((ca + 1) * c) >> 8;
        uint32_t& p = target.Row(y)[x];
        p = OverBlend(p, red, green, blue, a);
    };

    const int dx = TruncToInt(x2) - TruncToInt(x1);
    const int dy = TruncToInt(y2) - TruncToInt(y1);
    const int xStep = dx < 0 ? -1 : 1;
    const bool yMajor = std::abs(dx) < dy;
    // The starting fraction is the product of both fractional parts: 0.5 and 0.5 give 16384, so
    // the first pixel gets coverage 255 - 64 = 191.
    int acc = TruncToInt(std::fabs(y1 - std::trunc(y1)) * std::fabs(x1 - std::trunc(x1)) * 65536.0);
    const double slope = yMajor ? std::fabs(x2 - x1) / (y2 - y1) : (y2 - y1) / std::fabs(x2 - x1);
    // The cap, a slope of 256, keeps the conversion in int when the end points nearly coincide
    // along the divisor's axis.
    const int step = TruncToInt(std::min(slope * 65536.0, 16777216.0));

    int x = TruncToInt(x1), y = TruncToInt(y1);
    plot(x, y, 255 - ((acc >> 8) & 255));
    if (yMajor) {
        // The first and last pixels are plotted outside the loop, leaving dy - 1 rows between
        // them.
        for (int i = 0; i < dy - 1; ++i) {
            acc += step;
            // A carry out of the low 16 bits moves one column. At slope 0.5, acc 0x8000 splits
            // coverage 127 to 128; the next step carries and leaves 255 to 0.
            if (acc >= 0x10000) {
                x += xStep;
                acc &= 0xFFFF;
            }
            ++y;
            plot(x, y, 255 - (acc >> 8));
            plot(x + xStep, y, acc >> 8);
        }
    } else {
        for (int i = 0; i < std::abs(dx) - 1; ++i) {
            acc += step;
            if (acc >= 0x10000) {
                ++y;
                acc &= 0xFFFF;
            }
            x += xStep;
            plot(x, y, 255 - (acc >> 8));
            if (y + 1 < target.height) plot(x, y + 1, acc >> 8);
        }
    }
    plot(TruncToInt(x2), TruncToInt(y2), 255 - (acc >> 8));
}

}  // namespace Pyxa
