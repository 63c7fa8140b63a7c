#include "framework/graphics/rotated_blit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/graphics/draw_mode.h"
#include "framework/graphics/float_convert.h"
#include "framework/graphics/pixel_blend.h"
#include "framework/graphics/pixel_fill.h"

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
};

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
    const auto column = [&](int64_t f) {
        const size_t i = static_cast<size_t>(f >> 16);
        return map.mirrored ? first - i : i;
    };

    for (int r = 0; r < box.height; ++r) {
        const int row = top + r;
        const float X = static_cast<float>(left) - x - centreX;
        const float Y = static_cast<float>(row) - y - centreY;
        int64_t fx = TruncToInt(65536.0 * ((c * X - s * Y) * map.kx + centreX));
        int64_t fy = TruncToInt(65536.0 * ((s * X + c * Y) * map.ky + centreY));
        int64_t lo = 0, hi = lastColumn;
        const bool inside = map.exactSpans
                                ? NarrowSampleSpan(fx, cs, W, &lo, &hi) && NarrowSampleSpan(fy, sn, H, &lo, &hi)
                                : NarrowSpan(fx, cs, W, false, &lo, &hi) && NarrowSpan(fy, sn, H, true, &lo, &hi);
        if (!inside || hi < lo) continue;
        fx += lo * cs;
        fy += lo * sn;
        uint32_t* d = dest.Row(row) + left;
        for (int64_t k = lo; k <= hi; ++k, fx += cs, fy += sn) {
            uint32_t p00, p01, p10, p11;
            if constexpr (kTables) {
                const size_t* rowAt = map.rowStart + (fy >> 16);
                const size_t* columnAt = map.columnAt + (fx >> 16);
                p00 = src[rowAt[0] + columnAt[0]], p01 = src[rowAt[0] + columnAt[1]];
                p10 = src[rowAt[1] + columnAt[0]], p11 = src[rowAt[1] + columnAt[1]];
            } else {
                const size_t at = origin + static_cast<size_t>(fy >> 16) * stride + column(fx);
                const size_t next = map.mirrored ? at - 1 : at + 1;
                p00 = src[at], p01 = src[next], p10 = src[at + stride], p11 = src[next + stride];
            }
            const uint32_t tx = static_cast<uint32_t>((fx & 0xFFFE) + 1), ty = static_cast<uint32_t>((fy & 0xFFFE) + 1);
            uint32_t w00 = ((((65536 - tx) * (65536 - ty)) >> 16) * ArgbAlpha(p00)) >> 16;
            uint32_t w01 = (((tx * (65536 - ty)) >> 16) * ArgbAlpha(p01)) >> 16;
            uint32_t w10 = ((((65536 - tx) * ty) >> 16) * ArgbAlpha(p10)) >> 16;
            uint32_t w11 = (((tx * ty) >> 16) * ArgbAlpha(p11)) >> 16;
            if ((w00 | w01 | w10 | w11) == 0) continue;
            uint32_t& q = d[k];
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
                q = (q & 0xFF000000u) | MakeArgb(0, Saturate(ArgbRed(q) + tr), Saturate(ArgbGreen(q) + tg),
                                                 Saturate(ArgbBlue(q) + tb));
                continue;
            }
            if (!colour.white) {
                w00 = (colour.alpha * w00) >> 8;
                w01 = (colour.alpha * w01) >> 8;
                w10 = (colour.alpha * w10) >> 8;
                w11 = (colour.alpha * w11) >> 8;
            }
            const uint32_t A = w00 + w01 + w10 + w11;
            if (A == 0) continue;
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
                continue;
            }
            const uint32_t da = ArgbAlpha(q);
            const uint32_t k2 = ((256 - A) * (256 - da)) >> 8;
            if (k2 == 0) {
                // Onto an opaque pixel the divisor is 256.
                const auto over = [&](uint32_t S, uint32_t dch) {
                    return (((S & ~0xFFu) + (256 - A) * ((da * dch) >> 8)) >> 8) & 0xFF;
                };
                q = MakeArgb(255, over(sr, ArgbRed(q)), over(sg, ArgbGreen(q)), over(sb, ArgbBlue(q)));
                continue;
            }
            const uint32_t div = 256 - k2;
            const auto mix = [&](uint32_t S, uint32_t dch) {
                return (((S & ~0xFFu) + (256 - A) * ((da * dch) >> 8)) / div) & 0xFF;
            };
            q = MakeArgb(255 - k2, mix(sr, ArgbRed(q)), mix(sg, ArgbGreen(q)), mix(sb, ArgbBlue(q)));
        }
    }
}

}  // namespace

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
    WithReader(source, [&](auto reader) {
        if (map.rowStart != nullptr)
            RotateRows<true>(dest, reader, origin, static_cast<size_t>(source.width), W, H, box, x, y, centreX, centreY,
                             angle, rc, map);
        else
            RotateRows<false>(dest, reader, origin, static_cast<size_t>(source.width), W, H, box, x, y, centreX,
                              centreY, angle, rc, map);
    });
}

void StretchRotatePixels(const PixelTarget& dest, const PixelSource& source, float x, float y, const Rect& sourceRect,
                         int wide, int high, const Rect& clip, const Rgba& colour, int mode, double angle,
                         float centreX, float centreY) {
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
    DrawTurnedRows(dest, source, 0, wide, high, box, x, y, centreX, centreY, angle, colour, mode, map);
}

}  // namespace Pyxa
