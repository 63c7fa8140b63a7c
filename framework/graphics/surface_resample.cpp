/*
 * Draws stretched, turned, scaled or mirrored source pixels straight onto a locked DirectDraw
 * surface. The turned draws share one routine that maps each destination row back into the source
 * in 16.16 steps, trims the row to the samples that count, and composes it eight, four or one
 * pixel at a time with the same rounding. The fast stretch picks the nearest texel; the smooth
 * stretches run the thread's StretchFilter and fall back to a temporary image and Blt when the
 * surface cannot be used. A draw locks once, unlocks once and then drops the destination's memory
 * copies.
 */
#include "framework/graphics/surface_resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/draw_mode.h"
#include "framework/graphics/rotated_blit.h"
#include "framework/graphics/float_convert.h"
#include "framework/graphics/pixel_view.h"
#include "framework/graphics/stretch_blit.h"
#include "framework/graphics/stretch_filter.h"
#include "framework/graphics/surface_blit_rules.h"
#include "framework/graphics/display_format.h"
#include "framework/graphics/surface_pixels.h"
#include "framework/graphics/surface_turned.h"
#include "framework/graphics/turned_quad.h"
#include "framework/graphics/weighing_texels.h"

namespace Pyxa {
namespace {

// Clamping comes before the cast, so a negative colour value becomes 0 instead of a huge unsigned
// number.
uint32_t Clamp255(int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }

// Narrows the column offsets [*first, *last] of one row so that every sample
// along one axis keeps its 2 x 2 neighbourhood inside an extent of n pixels;
// false when the row draws nothing.  f is the start position and step the
// change per column (16.16).  fallingToZero: a falling position may reach 0.
bool NarrowResampleSpan(int64_t f, int64_t step, int64_t n, bool fallingToZero, int64_t* first, int64_t* last) {
    // Example with n = 4, f = 3.0 and step = -1.0: column 0 would need texel 4, so first becomes 1
    // (position 2.0, texels 2 and 3). The last column is 3 (position 0) with fallingToZero and 2
    // (position 1.0) without.
    const int64_t full = n << 16;
    if (step < 0) {
        // The quotients below truncate towards zero, so the bounds hold only for steps of at most
        // one source pixel per column. The callers that come here use scales of 1, which gives
        // just that; scaled draws use NarrowSampleSpan instead.
        if ((f >> 16) < 0) return false;
        *first = std::max(*first, (full - f - 0x27FFF) / step);
        *last = std::min(*last, fallingToZero ? -(f / step) : (0x7FFF - f) / step);
    } else if (step > 0) {
        // A rising position that starts in the last texel or beyond has no right-hand neighbour
        // and only moves further away. With n = 4, f = -0.5 and step = 1.0 the span becomes 1 to
        // 3, positions 0.5 to 2.5.
        if ((f >> 16) >= n - 1) return false;
        *first = std::max(*first, (0x10000 - f) / step);
        *last = std::min(*last, (full - f - 0x17FFF) / step);
    } else if (f < 0 || f >= full - 0x10000) {
        // With no step the whole row reads one position, so it is either wholly usable or wholly
        // out: f must lie in 0 up to, but not including, n - 1.
        return false;
    }
    // The span may still have come out empty, with *first above *last; the caller tests for that.
    return true;
}


// Which formula joins the weighted source sums to the surface value. The formulas round
// differently, so the choice is visible in the pixels and not just in the speed.
enum class Composition { kGeneric, k565, k555, k32Order, kTinted, kAdditive };

// The order of the tests matters: mode outranks colour and colour outranks layout. A white normal
// draw on a 5-6-5 surface gives k565, but the same draw at half alpha gives kTinted, whose formula
// works from the channel table at either depth.
Composition ChooseComposition(const SurfacePixels& s, const Rgba& colour, int mode) {
    if (mode != kDrawModeNormal) return Composition::kAdditive;
    if (!colour.IsWhite()) return Composition::kTinted;
    if (!DDInterface::HasStandardChannelOrder()) return Composition::kGeneric;
    if (s.depth == 32) return Composition::k32Order;
    if (s.greenMask == 0x07E0) return Composition::k565;
    if (s.greenMask == 0x03E0) return Composition::k555;
    return Composition::kGeneric;
}

#if defined(__SSE2__)
// The turned draw's 32-bit compositions below (red, green and blue in bytes
// 2, 1 and 0) for four samples at once, rounded as they round: every
// channel's sum stays within its byte.
class SurfaceQuad {
public:
    // Red's factors sit in the upper 16 bits of each lane because red and blue sums share a lane,
    // red above blue. The tint factors are one more than the colour, so 255 multiplies by 256 and
    // the later shift gives the value back unchanged.
    SurfaceQuad(Composition how, uint32_t ca, uint32_t cr, uint32_t cg, uint32_t cb, const uint32_t k[3])
        : how_(how),
          fade_(_mm_set1_epi32(static_cast<int>(ca))),
          tintRed_(_mm_set1_epi32(static_cast<int>((cr + 1) << 16))),
          tintGreen_(_mm_set1_epi32(static_cast<int>(cg + 1))),
          tintBlue_(_mm_set1_epi32(static_cast<int>(cb + 1))),
          addRed_(_mm_set1_epi32(static_cast<int>(k[0] << 16))),
          addGreen_(_mm_set1_epi32(static_cast<int>(k[1]))),
          addBlue_(_mm_set1_epi32(static_cast<int>(k[2]))) {}

    // The byte arithmetic in Compose has the channel positions built in, so other layouts have to
    // go through the scalar loop. kGeneric, k565 and k555 are refused even where the masks match.
    static bool Fits(Composition how, const SurfacePixels& s, const SurfaceChannel ch[3]) {
        const auto is = [](const SurfaceChannel& c, uint32_t mask, int shift) {
            return c.mask == mask && c.shift == shift && c.bits == 8;
        };
        return s.depth == 32 && is(ch[0], 0xFF0000, 16) && is(ch[1], 0xFF00, 8) && is(ch[2], 0xFF, 0) &&
               (how == Composition::k32Order || how == Composition::kTinted || how == Composition::kAdditive);
    }

    // p[t] holds texel t of the four samples; at is the first of their four
    // destination pixels.
    void Compose(uint8_t* at, const __m128i p[4], __m128i tx, __m128i ty) const {
        // The colour's alpha fades the weights only for a tinted draw. For an additive one it is
        // already multiplied into k, and fading here too would apply it twice.
        const QuadSums sums = WeighQuad(p, tx, ty, how_ == Composition::kTinted ? &fade_ : nullptr);
        // All ones in the lanes whose texels carry some weight. The final store uses it to leave
        // the other pixels exactly as they were, top byte included.
        const __m128i drawn = _mm_xor_si128(_mm_cmpeq_epi32(sums.weight, _mm_setzero_si128()), _mm_set1_epi32(-1));
        if (_mm_movemask_epi8(drawn) == 0) return;
        const __m128i D = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i byte = _mm_set1_epi32(0xFF), low8 = _mm_set1_epi32(0x00FF00FF);
        const __m128i upper = _mm_srli_epi16(sums.redBlue, 8);  // (Sr >> 8, Sb >> 8)
        __m128i value;
        if (how_ == Composition::kAdditive) {
            // Red loses its low byte before the multiplication, while blue and green are
            // multiplied at full 16 bits and keep the high half. The scalar additive case rounds
            // the same way, so the two have to be changed together.
            const __m128i red = _mm_srli_epi16(_mm_mullo_epi16(upper, addRed_), 8);
            const __m128i blue = _mm_mulhi_epu16(sums.redBlue, addBlue_);
            const __m128i green = _mm_mulhi_epu16(sums.green, addGreen_);
            const __m128i index = _mm_or_si128(_mm_or_si128(red, blue), _mm_slli_epi32(green, 8));
            // Saturating byte addition stands in for the clamp table, whose entries are min(i,
            // 255) for 8-bit channels. The destination's top byte is cleared first because the
            // scalar path writes nothing there.
            value = _mm_adds_epu8(_mm_and_si128(D, _mm_set1_epi32(0x00FFFFFF)), index);
        } else {
            const __m128i inv = _mm_sub_epi32(_mm_set1_epi32(256), sums.weight);
            // The inverse weight is copied into both halves of the lane so one multiplication
            // fades red and blue together. The largest product, 255 * 256 = 65280, still fits 16
            // bits.
            const __m128i inv2 = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
            const __m128i drb = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(D, low8), inv2), 8);
            const __m128i dg = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(D, 8), byte), inv), 8);
            __m128i rb, g;
            if (how_ == Composition::k32Order) {
                rb = upper;
                g = _mm_srli_epi16(sums.green, 8);
            } else {
                // Blue is cut to 8 bits before tinting, unlike red and green, which matches the
                // scalar kTinted case.
                const __m128i blue = _mm_srli_epi32(
                    _mm_mullo_epi16(_mm_and_si128(upper, _mm_set1_epi32(0xFFFF)), tintBlue_), 8);
                // The low half of tintRed_ is zero, so this product leaves blue's half empty and
                // the tinted blue can simply be or-ed in.
                rb = _mm_or_si128(_mm_mulhi_epu16(sums.redBlue, tintRed_), blue);
                g = _mm_mulhi_epu16(sums.green, tintGreen_);
            }
            value = _mm_or_si128(_mm_add_epi16(rb, drb), _mm_slli_epi32(_mm_add_epi16(g, dg), 8));
        }
        // All four pixels are stored, with the old value put back where nothing was drawn.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                         _mm_or_si128(_mm_and_si128(drawn, value), _mm_andnot_si128(drawn, D)));
    }

private:
    Composition how_;
    __m128i fade_, tintRed_, tintGreen_, tintBlue_, addRed_, addGreen_, addBlue_;
};
#endif

// These take channels from a 0x00RRGGBB word. They read the source texels in every composition,
// but the surface value only under k32Order, where its layout is known to match.
inline uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t Green(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t Blue(uint32_t p) { return p & 0xFF; }

}  // namespace

// When image is null, ready must not be, since it is then dereferenced without a test. exactSpans
// picks the span routine that also copes with steps of more than one source pixel; scanned may be
// null, in which case the routine scans for itself.
static SurfaceDrawResult SurfaceTurnedBlt(DDImage& dest, MemoryImage* image, const PixelSource* ready, float x,
                                          float y, const Rect& src, const Rect& clip, const Rgba& colour, int mode,
                                          double angle, float centreX, float centreY, double scaleX, double scaleY,
                                          bool mirrored, bool exactSpans, const WeighingTexels* scanned);

SurfaceDrawResult SurfaceRotatedBlt(DDImage& dest, MemoryImage& source, float x, float y, const Rect& src,
                                    const Rect& clip, const Rgba& colour, int mode, double angle, float centreX,
                                    float centreY) {
    return SurfaceTurnedBlt(dest, &source, nullptr, x, y, src, clip, colour, mode, angle, centreX, centreY, 1.0, 1.0,
                            false, false, nullptr);
}

// The pixels are taken as they stand, with no transparency rescan. weighing, when given, replaces
// the scan made here and decides which rows and columns are passed over, so it has to describe
// these pixels and this rectangle.
SurfaceDrawResult SurfaceRotatedPixels(DDImage& dest, const PixelSource& source, float x, float y, const Rect& src,
                                       const Rect& clip, const Rgba& colour, int mode, double angle, float centreX,
                                       float centreY, const WeighingTexels* weighing) {
    return SurfaceTurnedBlt(dest, nullptr, &source, x, y, src, clip, colour, mode, angle, centreX, centreY, 1.0, 1.0,
                            false, false, weighing);
}

// Exact spans are needed here because a scale below 1 moves more than one source pixel per column:
// at scaleX 0.5 and angle 0 each column steps 2.0.
SurfaceDrawResult SurfaceTransformedBlt(DDImage& dest, MemoryImage& source, float x, float y, const Rect& src,
                                        const Rect& clip, const Rgba& colour, int mode, double angle, float centreX,
                                        float centreY, double scaleX, double scaleY, bool mirrored) {
    return SurfaceTurnedBlt(dest, &source, nullptr, x, y, src, clip, colour, mode, angle, centreX, centreY, scaleX,
                            scaleY, mirrored, true, nullptr);
}

// Draws from image (its transparency brought up to date first) or, without
// one, from the ready pixels, whose scan may be given.
static SurfaceDrawResult SurfaceTurnedBlt(DDImage& dest, MemoryImage* image, const PixelSource* ready, float x,
                                          float y, const Rect& src, const Rect& clip, const Rgba& colour, int mode,
                                          double angle, float centreX, float centreY, double scaleX, double scaleY,
                                          bool mirrored, bool exactSpans, const WeighingTexels* scanned) {
    // The scales are divided by below, so unusable ones have to be turned away first. The tests
    // that end the draw early all come before the lock, which leaves a single unlock at the end.
    if (!std::isfinite(angle) || !ScalesUsable(scaleX, scaleY)) return SurfaceDrawResult::kNothingToDraw;
    DRect box;
    const Rect limit = Rect::Intersection(clip, Rect(0, 0, dest.width, dest.height));
    if (!TransformedBounds(limit, x, y, angle, centreX, centreY, static_cast<float>(scaleX),
                           static_cast<float>(scaleY), src, &box))
        return SurfaceDrawResult::kNothingToDraw;
    // The rescan has to come before SourcePixels, so the pixels are fetched with the image's
    // transparency up to date.
    if (image != nullptr) image->RescanTransparency();
    const PixelSource pixels = image != nullptr ? image->SourcePixels() : *ready;
    // A source rectangle that sticks out of the pixels is not trimmed but refused, because the
    // later texel reads are bounded only by the rectangle's own width and height.
    if (pixels.IsEmpty() || Rect::Intersection(src, pixels.Bounds()) != src) return SurfaceDrawResult::kNothingToDraw;
    // Each destination pixel is mapped back: turned back, scaled back by
    // (kx, ky) source pixels per destination pixel and, mirrored, read from
    // the rectangle's other side.
    const double kx = 1.0 / scaleX, ky = 1.0 / scaleY;
    const double cosD = std::cos(angle), sinD = std::sin(angle);
    // These are the 16.16 changes in source column and source row for one destination column. At
    // angle 0 and scaleX 2, cosF is 32768, half a texel. Truncation error builds up only along a
    // row, as each row's start is worked out afresh.
    const int64_t cosF = TruncToInt(cosD * kx * 65536.0), sinF = TruncToInt(sinD * ky * 65536.0);
    // For src.x = 10 and width = 8, offsets 0 and 1 give columns 10 and 11, or 17 and 16 when
    // mirrored.
    const auto sourceColumn = [&](int i) { return mirrored ? src.x + src.width - 1 - i : src.x + i; };

    if (!dest.LockSurface()) return SurfaceDrawResult::kNoLock;
    const SurfacePixels s = SurfacePixels::FromLock(dest.lockDescription);
    SurfaceChannel ch[3];
    // The null test has to come first, since SurfaceChannels takes the display by reference.
    // Without clamp tables nothing is drawn, even in the modes that do not look at them.
    const bool haveChannels = dest.display != nullptr && SurfaceChannels(s, *dest.display, ch);
    if (s.Drawable() && haveChannels) {
        const Composition how = ChooseComposition(s, colour, mode);
        const uint32_t ca = Clamp255(colour.alpha);
        const uint32_t cr = Clamp255(colour.red), cg = Clamp255(colour.green), cb = Clamp255(colour.blue);
        // Colour already multiplied by alpha, for the additive formula: red 128 at alpha 128 gives
        // 16384 / 255 = 64. The tinted formula uses cr, cg and cb instead, because there the alpha
        // fades the weights.
        const uint32_t k[3] = {cr * ca / 255, cg * ca / 255, cb * ca / 255};
        const int W = src.width, H = src.height;
        const int X0 = TruncToInt(box.x), Y0 = TruncToInt(box.y);
#if defined(__SSE2__)
        // The reference kernel is kept to the scalar loop below. The wider kernels are a matter of
        // speed, so a change to a formula there has to be made in SurfaceQuad as well.
        const bool quads = CurrentTurnKernel() != TurnKernel::kReference && SurfaceQuad::Fits(how, s, ch);
        const SurfaceQuad quad(how, ca, cr, cg, cb, k);
        // Eight at a time where the processor can.
        const bool eights = quads && CurrentTurnKernel() == TurnKernel::kFast && TurnedEightsAvailable();
        TurnedEights eight;
        // The eights run only when quads is set, and Fits lets through just the three compositions
        // named here, so the last branch stands for k32Order alone.
        eight.how = how == Composition::kAdditive ? TurnedComposition::kAdditive
                    : how == Composition::kTinted ? TurnedComposition::kTinted
                                                  : TurnedComposition::kOver;
        eight.fade = ca, eight.red = cr, eight.green = cg, eight.blue = cb;
        eight.add[0] = k[0], eight.add[1] = k[1], eight.add[2] = k[2];
#endif
        const int64_t lastColumn = TruncToInt(box.width - 1.0);
        // The fast kernel passes over the samples at the ends of each row
        // that read only texels too faint to weigh anything.
        const bool trim = CurrentTurnKernel() != TurnKernel::kReference;
        // Minus one stands for no fade. A tinted draw passes its alpha, since fading raises the
        // source alpha a texel needs before it weighs anything.
        const uint32_t least = LeastWeighingAlpha(how == Composition::kTinted ? static_cast<int>(ca) : -1);
        // Kept per thread so that its storage can be reused from draw to draw. Without trim it may
        // still hold an earlier draw's scan, which is why each use of weighing below is guarded by
        // trim.
        thread_local WeighingTexels scan;
        if (trim && scanned == nullptr) scan.Scan(pixels, src, mirrored, least);
        const WeighingTexels& weighing = scanned != nullptr ? *scanned : scan;
#if defined(__SSE2__)
        eight.least = least;
        // The rows the eight-at-a-time kernel draws: it passes over faint
        // samples itself.
        const bool eightsRows = eights && !pixels.IsPalettised() && !mirrored;
#else
        const bool eightsRows = false;
#endif
        // Without a reduction every sample the spans keep reads inside the
        // rectangle; the rows that cannot reach a weighing texel are then
        // passed over whole (with two rows to spare for the rounding).
        const bool inRange = exactSpans || (std::abs(cosF) <= 65536 && std::abs(sinF) <= 65536);
        // These limits are wide enough to pass every row, and they stay in force when the row test
        // does not apply.
        double rowsFrom = -1e9, rowsTo = 1e9;
        if (trim && inRange) {
            double u0, v0, u1, v1;
            if (weighing.SampleBounds(&u0, &v0, &u1, &v1)) {
                rowsFrom = 1e9, rowsTo = -1e9;
                for (const double u : {u0, u1}) {
                    for (const double v : {v0, v1}) {
                        // This is the forward transform, the inverse of the mapping used for sx
                        // and sy below. It is linear, so the highest and lowest rows reached by
                        // the weighing texels come from the four corners of their bounds.
                        const double p = (u - centreX) * scaleX, q = (v - centreY) * scaleY;
                        const double Y = -p * sinD + q * cosD + centreY + y;
                        rowsFrom = std::min(rowsFrom, Y - 2), rowsTo = std::max(rowsTo, Y + 2);
                    }
                }
            } else {
                // No texel weighs anything, so the range is made empty and the loop passes over
                // all rows.
                rowsTo = rowsFrom - 1;
            }
        }
        for (int r = 0; r < box.height; ++r) {
            const int Y = Y0 + r;
            if (Y >= dest.height) break;
            if (Y < rowsFrom || Y > rowsTo) continue;
            // The destination pixel relative to the turning centre. The rounding to float happens
            // before the rotation, so widening a or b can change which texels a pixel reads.
            const float a = static_cast<float>(static_cast<double>(X0) - centreX - x);
            const float b = static_cast<float>(static_cast<double>(Y) - centreY - y);
            int64_t sx = TruncToInt(((a * cosD - b * sinD) * kx + centreX) * 65536.0);
            int64_t sy = TruncToInt(((a * sinD + b * cosD) * ky + centreY) * 65536.0);
            int64_t first = 0, last = lastColumn;
            // The second call narrows the span left by the first, so what remains suits both axes.
            // Only the row position may fall all the way to 0.
            const bool inside =
                exactSpans ? NarrowSampleSpan(sx, cosF, W, &first, &last) && NarrowSampleSpan(sy, sinF, H, &first, &last)
                           : NarrowResampleSpan(sx, cosF, W, false, &first, &last) && NarrowResampleSpan(sy, sinF, H, true, &first, &last);
            if (!inside || first > last) continue;
            // This may shorten the span further or reject the row. It comes after the range
            // narrowing and before sx and sy are moved, because it takes the positions at column
            // offset 0.
            if (trim && !weighing.Narrow(sx, sy, cosF, sinF, inRange, &first, &last, !eightsRows)) continue;
            // From here sx, sy and column move together. Each kernel leaves all three at the first
            // pixel it did not draw, which is where the next one takes over.
            sx += first * cosF;
            sy += first * sinF;
            const SurfaceRow out = s.Row(Y);
            int64_t column = X0 + first;
#if defined(__SSE2__)
            // Four samples at a time; four whose sixteen texels are all clear
            // are passed over.
            // The texels are read straight from the source's words (or
            // indices), the reader and the reading direction chosen once a
            // row, with no branch per texel.
            if (quads && (eights || column + 3 <= X0 + last)) {
                WithReader(pixels, [&](auto reader) {
                    const size_t stride = static_cast<size_t>(pixels.width);
                    // Column i of the rectangle's row 0 and the column read beside it.
                    const size_t origin = pixels.Offset(sourceColumn(0), src.y);
                    // Read right to left when mirrored: a step of -1 in unsigned words.
                    const size_t beside = mirrored ? static_cast<size_t>(0) - 1 : 1;
                    // Resolved per reader type, so reader.bits is compiled only for plain words. A
                    // mirrored plain source goes on to the gathering loop below.
                    if constexpr (std::is_same_v<decltype(reader), PlainReader>) {
                        if (!mirrored) {
                            // Plain words read left to right: each row's two
                            // texels of a sample come in one load.
                            const uint32_t* base = reader.bits + origin;
                            // SSE2 has only a signed greater-than, so "at least least" is tested
                            // as "greater than least - 1". The cap at 256 keeps the cast in range
                            // and still rejects every 8-bit alpha.
                            const __m128i below = _mm_set1_epi32(static_cast<int>(std::min<uint32_t>(least, 256)) - 1);
                            // This goes first and advances column, sx and sy through the pointers.
                            // The QuadSteps below is built from the values it leaves.
                            if (eights)
                                ComposeTurnedEights(eight, reinterpret_cast<uint32_t*>(out.first), base, stride,
                                                    &column, X0 + last, &sx, &sy, cosF, sinF);
                            const auto at = [&](int64_t f, int64_t g) {
                                return base + static_cast<size_t>(g >> 16) * stride + static_cast<size_t>(f >> 16);
                            };
                            // steps holds the fractions belonging to sx and sy and has to advance
                            // with them. All of it happens in the loop header, so the continue for
                            // faint texels keeps them in step.
                            for (QuadSteps steps(sx, sy, cosF, sinF); column + 3 <= X0 + last;
                                 column += 4, sx += 4 * cosF, sy += 4 * sinF, steps.Next()) {
                                const uint32_t* t[4] = {at(sx, sy), at(sx + cosF, sy + sinF),
                                                        at(sx + 2 * cosF, sy + 2 * sinF),
                                                        at(sx + 3 * cosF, sy + 3 * sinF)};
                                __m128i v[4];
                                GatherQuads(t, stride, v);
                                // Sixteen texels too faint to weigh anything leave the four pixels.
                                const __m128i most = _mm_max_epi16(
                                    _mm_max_epi16(_mm_srli_epi32(v[0], 24), _mm_srli_epi32(v[1], 24)),
                                    _mm_max_epi16(_mm_srli_epi32(v[2], 24), _mm_srli_epi32(v[3], 24)));
                                if (_mm_movemask_epi8(_mm_cmpgt_epi32(most, below)) == 0) continue;
                                quad.Compose(out.first + 4 * column, v, steps.FractionX(), steps.FractionY());
                            }
                            // Leaves only the reader lambda; the columns that remain are drawn by
                            // the scalar loop.
                            return;
                        }
                    }
                    for (QuadSteps steps(sx, sy, cosF, sinF); column + 3 <= X0 + last;
                         column += 4, sx += 4 * cosF, sy += 4 * sinF, steps.Next()) {
                        // Indexed by texel and then by sample, the order Compose expects: 0 and 1
                        // are the upper pair, 2 and 3 the pair below.
                        uint32_t t[4][4], any = 0;
                        for (int q = 0; q < 4; ++q) {
                            const size_t i = static_cast<size_t>((sx + q * cosF) >> 16);
                            const size_t j = static_cast<size_t>((sy + q * sinF) >> 16);
                            const size_t at = origin + j * stride + i * beside;
                            t[0][q] = reader[at], t[1][q] = reader[at + beside];
                            t[2][q] = reader[at + stride], t[3][q] = reader[at + stride + beside];
                            any |= t[0][q] | t[1][q] | t[2][q] | t[3][q];
                        }
                        // Only alpha is tested, through the or of all sixteen texels. Faint but
                        // nonzero texels go on to Compose, whose mask leaves their pixels alone if
                        // no weight results.
                        if ((any >> 24) == 0) continue;
                        const auto lanes = [&](const uint32_t* v) {
                            return _mm_setr_epi32(static_cast<int>(v[0]), static_cast<int>(v[1]),
                                                  static_cast<int>(v[2]), static_cast<int>(v[3]));
                        };
                        const __m128i v[4] = {lanes(t[0]), lanes(t[1]), lanes(t[2]), lanes(t[3])};
                        quad.Compose(out.first + 4 * column, v, steps.FractionX(), steps.FractionY());
                    }
                });
            }
#endif
            // Draws what the wider kernels left over, or the whole row when they do not apply.
            for (; column <= X0 + last; ++column, sx += cosF, sy += sinF) {
                const int i = static_cast<int>(sx >> 16), j = static_cast<int>(sy >> 16);
                // The fraction is forced odd, so it runs from 1 to 65535. Were both fractions 0,
                // 65536 * 65536 would wrap to 0 in 32 bits and the texel directly under the sample
                // would lose its weight.
                const uint32_t fx = static_cast<uint32_t>((sx & 0xFFFE) + 1);
                const uint32_t fy = static_cast<uint32_t>((sy & 0xFFFE) + 1);
                const int c0 = sourceColumn(i), c1 = sourceColumn(i + 1);
                const uint32_t p[4] = {pixels.At(c0, src.y + j), pixels.At(c1, src.y + j), pixels.At(c0, src.y + j + 1),
                                       pixels.At(c1, src.y + j + 1)};
                // Rounding down keeps the four weights to a total of at most 65536. A fraction of
                // 0x8000 on both axes becomes 32769 and gives weights 16383, 16383, 16383 and
                // 16385.
                const uint32_t w[4] = {((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                                       ((65536 - fx) * fy) >> 16, (fx * fy) >> 16};
                uint32_t A[4], sumA = 0, Sr = 0, Sg = 0, Sb = 0;
                for (int q = 0; q < 4; ++q) {
                    // Four opaque texels at those weights give 63 each, so sumA is 252. A texel of
                    // alpha 1 adds nothing even at the largest weight, as 65534 >> 16 is 0.
                    A[q] = (w[q] * (p[q] >> 24)) >> 16;
                    // Fading the weight dims both the colour and the cover of the destination: 63
                    // at alpha 128 becomes 31.
                    if (how == Composition::kTinted) A[q] = (A[q] * ca) >> 8;
                    sumA += A[q];
                    Sr += Red(p[q]) * A[q];
                    Sg += Green(p[q]) * A[q];
                    Sb += Blue(p[q]) * A[q];
                }
                if (sumA == 0) continue;  // nothing of the source reaches this pixel
                // sumA lies between 1 and 255 here, so inv is between 1 and 255 and the colour
                // sums are at most 255 * 255, within 16 bits. The shifts below count on that.
                const uint32_t inv = 256 - sumA;
                const int X = static_cast<int>(column);
                const uint32_t D = out.Get(X);
                const uint32_t S[3] = {Sr, Sg, Sb};
                uint32_t value = 0;
                // The channel is scaled in place, without shifting it down; the outer mask removes
                // the fraction bits that fall into the channel beneath.
                const auto destinationPart = [&](const SurfaceChannel& c) { return (((D & c.mask) * inv) >> 8) & c.mask; };
                switch (how) {
                    case Composition::kGeneric:
                        for (int c = 0; c < 3; ++c)
                            value |= ((S[c] >> (16 - ch[c].bits)) << ch[c].shift) + destinationPart(ch[c]);
                        break;
                    case Composition::k565:
                    case Composition::k555: {
                        const bool six = how == Composition::k565;
                        // The inverse weight is cut to 5 bits, so a remainder below 8 drops the
                        // destination altogether. With inv = 128, f is 16 and a destination red of
                        // 31 contributes 15.
                        const uint32_t f = inv >> 3;
                        const uint32_t dR = six ? (D >> 11) & 31 : (D >> 10) & 31;
                        const uint32_t dG = six ? (D >> 5) & 63 : (D >> 5) & 31;
                        const uint32_t dB = D & 31;
                        const uint32_t R = ((dR * f) >> 5) + ((Sr >> 8) >> 3);
                        const uint32_t G = ((dG * f) >> 5) + ((Sg >> 8) >> (six ? 2 : 3));
                        const uint32_t B = ((dB * f) >> 5) + ((Sb >> 8) >> 3);
                        // Packing with | works because no channel overflows: the two weights total
                        // at most one whole, so a 5-bit sum stays within 31 and the 6-bit green
                        // within 63.
                        value = six ? (R << 11) | (G << 5) | B : (R << 10) | (G << 5) | B;
                        break;
                    }
                    case Composition::k32Order: {
                        // With sumA = 252, source red 200 and destination red 100: Sr is 50400,
                        // giving 196, the destination adds 400 >> 8 = 1, and R is 197.
                        const uint32_t R = (Sr >> 8) + ((Red(D) * inv) >> 8);
                        const uint32_t G = (Sg >> 8) + ((Green(D) * inv) >> 8);
                        const uint32_t B = (Sb >> 8) + ((Blue(D) * inv) >> 8);
                        value = (R << 16) | (G << 8) | B;
                        break;
                    }
                    case Composition::kTinted: {
                        // The added 1 makes a colour of 255 leave the sum unchanged. With Sr =
                        // 50400, cr = 127 and 8 bits, 50400 * 128 >> 16 gives 98. Blue is shifted
                        // before its multiplication, and SurfaceQuad copies that rounding.
                        const uint32_t part[3] = {((Sr * (cr + 1)) >> (24 - ch[0].bits)) << ch[0].shift,
                                                  ((Sg * (cg + 1)) >> (24 - ch[1].bits)) << ch[1].shift,
                                                  (((Sb >> 8) * (cb + 1)) >> (16 - ch[2].bits)) << ch[2].shift};
                        for (int c = 0; c < 3; ++c) value |= part[c] + destinationPart(ch[c]);
                        break;
                    }
                    case Composition::kAdditive: {
                        // The destination is not faded here; its channel is added to the index and
                        // the table limits the result. An index of 98 on a destination of 200
                        // looks up entry 298 and gives 255 for an 8-bit channel.
                        const uint32_t index[3] = {((Sr >> (16 - ch[0].bits)) * k[0]) >> 8,
                                                   (Sg * k[1]) >> (24 - ch[1].bits), (Sb * k[2]) >> (24 - ch[2].bits)};
                        for (int c = 0; c < 3; ++c)
                            value |= static_cast<uint32_t>(ch[c].clamp[index[c] + ((D & ch[c].mask) >> ch[c].shift)])
                                     << ch[c].shift;
                        break;
                    }
                }
                out.Set(X, value);
            }
        }
    }
    dest.UnlockSurface();
    // The surface may have changed, so the image's memory copies can no longer stand for it.
    dest.DropMemoryCopies();
    return SurfaceDrawResult::kDrawn;
}

// Nearest-texel stretch of region onto C. Writing the region tests as !(x > 0) also turns away a
// NaN size. Parts of C outside the image, and samples outside the source, are passed over pixel by
// pixel.
SurfaceDrawResult SurfaceFastStretch(DDImage& dest, MemoryImage& source, const Rect& C, const DRect& region,
                                     const Rgba& colour, int mode, bool mirrored) {
    if (C.width <= 0 || C.height <= 0 || !(region.width > 0) || !(region.height > 0))
        return SurfaceDrawResult::kNothingToDraw;
    source.RescanTransparency();
    // For a palettised source these words are looked up through the indices, so native is then
    // addressed by index value and not by pixel position.
    const uint32_t* native = source.GetDisplayFormatBits(dest.display);
    const uint8_t* indices = source.IsPalettised() ? source.paletteIndices.get() : nullptr;
    if (native == nullptr || source.PixelCount() == 0) return SurfaceDrawResult::kNothingToDraw;
    if (!dest.LockSurface()) return SurfaceDrawResult::kNoLock;
    const SurfacePixels s = SurfacePixels::FromLock(dest.lockDescription);
    SurfaceChannel ch[3];
    const bool haveChannels = dest.display != nullptr && SurfaceChannels(s, *dest.display, ch);
    if (s.Drawable() && haveChannels) {
        const int64_t x0 = TruncToInt(region.x * 65536.0), y0 = TruncToInt(region.y * 65536.0);
        // A region 4 wide drawn 8 wide steps 32768, so columns 0 and 1 read texel 0 and columns 6
        // and 7 read texel 3.
        const int64_t stepX = TruncToInt(region.width * 65536.0 / C.width);
        const int64_t stepY = TruncToInt(region.height * 65536.0 / C.height);
        const bool white = colour.IsWhite();
        const bool additive = mode != kDrawModeNormal;
        const uint32_t ca = Clamp255(colour.alpha);
        const uint32_t k[3] = {Clamp255(colour.red) * ca / 255, Clamp255(colour.green) * ca / 255,
                               Clamp255(colour.blue) * ca / 255};
        const Rect inside = Rect::Intersection(C, Rect(0, 0, dest.width, dest.height));
        for (int r = 0; r < C.height; ++r) {
            const int Y = C.y + r;
            // The position is multiplied out from the start of C and not added up, so clipping
            // part of C away does not shift the samples of the rest.
            const int64_t v = (y0 + r * stepY) >> 16;
            if (Y < inside.y || Y >= inside.y + inside.height || v < 0 || v >= source.height) continue;
            const SurfaceRow out = s.Row(Y);
            for (int c = 0; c < C.width; ++c) {
                // Mirroring reverses the destination while the source is still read left to right:
                // with C.x = 10 and width 8, c = 0 lands on column 17.
                const int X = mirrored ? C.x + C.width - 1 - c : C.x + c;
                const int64_t u = (x0 + c * stepX) >> 16;
                if (X < inside.x || X >= inside.x + inside.width || u < 0 || u >= source.width) continue;
                const size_t at = static_cast<size_t>(v) * static_cast<size_t>(source.width) + static_cast<size_t>(u);
                const uint32_t S = indices ? native[indices[at]] : native[at];
                const uint32_t A = S >> 24;
                const uint32_t D = out.Get(X);
                uint32_t value = 0;
                if (!additive && white) {
                    if (A == 0) continue;
                    // S is premultiplied, so it is added whole to the faded destination. Its alpha
                    // byte goes along in the top bits, which Set drops on a 16-bit surface. At A =
                    // 255 the factor is 1 and the shift removes the destination.
                    value = S;
                    for (int q = 0; q < 3; ++q) value += (((D & ch[q].mask) * (256 - A)) >> 8) & ch[q].mask;
                } else if (!additive) {
                    // The combined alpha: 128 under a colour alpha of 128 gives 64, so the
                    // destination is weighted by 192. k already contains the colour's alpha and is
                    // applied to S directly.
                    const uint32_t Q = (A * ca) / 255;
                    if (Q == 0) continue;
                    for (int q = 0; q < 3; ++q)
                        value += ((((S & ch[q].mask) * k[q]) + ((D & ch[q].mask) * (256 - Q))) >> 8) & ch[q].mask;
                } else {
                    if (S == 0) continue;
                    for (int q = 0; q < 3; ++q) {
                        const SurfaceChannel& h = ch[q];
                        // Both forms give the sum of the two channel values. The table lookup then
                        // stops an overflowing channel from carrying into the next one.
                        const uint32_t index = white ? ((D & h.mask) + (S & h.mask)) >> h.shift
                                                     : ((((S & h.mask) >> h.shift) * k[q]) >> 8) +
                                                           ((D & h.mask) >> h.shift);
                        value |= static_cast<uint32_t>(h.clamp[index]) << h.shift;
                    }
                }
                out.Set(X, value);
            }
        }
    }
    dest.UnlockSurface();
    dest.DropMemoryCopies();
    return SurfaceDrawResult::kDrawn;
}

namespace {

// 32-bit surface words of row y, when the lock's first pixel and pitch allow it.
uint32_t* SurfaceWordsOf(const SurfacePixels& s, int y) {
    // Word access needs the first pixel and the pitch to be multiples of 4, which aligns every
    // row. Callers given null go through SurfaceRow, which copies bytes.
    if (s.Sixteen() || reinterpret_cast<uintptr_t>(s.first) % 4 != 0 || s.pitch % 4 != 0) return nullptr;
    return reinterpret_cast<uint32_t*>(s.Row(y).first);
}

bool IsStandard888(const NativeDisplay& d) {
    return d.redMask == 0xFF0000 && d.greenMask == 0xFF00 && d.blueMask == 0xFF && d.redBits == 8 &&
           d.greenBits == 8 && d.blueBits == 8 && d.redShift == 16 && d.greenShift == 8 && d.blueShift == 0;
}

// Whether the filtered stretch can go straight onto dest's surface in this
// mode (when its surface can be locked).
bool CanStretchOntoSurface(const DDImage& dest, int mode) {
    // Other modes go through a temporary image and Blt. This test also guarantees the non-null
    // display that FilteredBoxComposer dereferences.
    return (mode == kDrawModeNormal || mode == kDrawModeAdditive) && !dest.lockForbidden && dest.display != nullptr;
}

// Composes prepared filters' boxes onto a locked surface, each pixel by the
// rule the surface blit of the stretched image would give it; what depends
// only on the surface and the display is worked out once per lock.
class FilteredBoxComposer {
public:
    // Belongs to one lock: s holds that lock's pointer and pitch, and format_ refers to the
    // display itself, which has to outlive the composer.
    FilteredBoxComposer(const SurfacePixels& s, const DDImage& dest) : s_(s), format_(*dest.display) {
        haveChannels_ = s.Drawable() && SurfaceChannels(s, *dest.display, channels_);
        // The surface's channels and the display's format are checked separately, as both have to
        // be plain 8-bit channels before the filter may add onto the words itself.
        direct_ = haveChannels_ && EightBitChannels(channels_) && IsStandard888(format_) &&
                  SurfaceWordsOf(s, 0) != nullptr;
    }

    // The filter must have been prepared for C's width and height. C is not clipped here, so it
    // has to lie within the surface.
    void Compose(StretchFilter& filter, const Rect& C, const Rgba& colour, int mode) const {
        if (!s_.Drawable()) return;  // nothing is drawn at this depth
        if (mode == kDrawModeAdditive) {
            if (haveChannels_) ComposeAdded(filter, C, colour);
            return;
        }
        const SurfaceBlendRule rule(s_, colour);
        for (int i = 0; i < C.height; ++i) {
            const uint32_t* row = FilteredDisplayRow(filter, C, i);
            const SurfaceRow out = s_.Row(C.y + i);
            for (int j = 0; j < C.width; ++j) {
                const uint32_t S = row[j];
                // Transparent pixels are passed over before the surface is read or written.
                if (!SurfaceBlendRule::Transparent(S)) out.Set(C.x + j, rule.Apply(S, out.Get(C.x + j)));
            }
        }
    }

private:
    void ComposeAdded(StretchFilter& filter, const Rect& C, const Rgba& colour) const {
        StretchTint tint;
        if (!colour.IsWhite()) {
            const uint32_t a = static_cast<uint32_t>(std::clamp(colour.alpha, 0, 255));
            tint.white = false;
            // The same product as in SurfaceAddRule, so the direct path and the row path tint
            // alike: red 200 at alpha 128 gives 100.
            tint.red = Clamp255(colour.red) * a / 255;
            tint.green = Clamp255(colour.green) * a / 255;
            tint.blue = Clamp255(colour.blue) * a / 255;
        }
        if (direct_) {
            // 32-bit words, rows a whole number of words apart.
            filter.AddRowsOntoSurface(0, C.height, SurfaceWordsOf(s_, C.y) + C.x, s_.pitch / 4, tint);
            return;
        }
        const SurfaceAddRule rule(channels_, colour);
        for (int i = 0; i < C.height; ++i) {
            const uint32_t* row = FilteredDisplayRow(filter, C, i);
            const SurfaceRow out = s_.Row(C.y + i);
            for (int j = 0; j < C.width; ++j) {
                const uint32_t S = row[j];
                if (!SurfaceAddRule::Skips(S)) out.Set(C.x + j, rule.Add(S, out.Get(C.x + j)));
            }
        }
    }

    // Row i of the box, composed onto clear, in the display's format.
    const uint32_t* FilteredDisplayRow(StretchFilter& filter, const Rect& C, int i) const {
        // The returned row lives in a buffer shared by all calls on the thread, so it is valid
        // only until the next call and has to be used up first.
        thread_local std::vector<uint32_t> samples, row;
        const size_t n = static_cast<size_t>(C.width);
        samples.resize(n);
        row.resize(n);
        filter.Row(i, samples.data());
        for (size_t j = 0; j < n; ++j) samples[j] = ComposeOntoClear(samples[j]);
        ToDisplayFormatRow(samples.data(), row.data(), C.width, format_);
        return row.data();
    }

    SurfacePixels s_;
    const NativeDisplay& format_;
    SurfaceChannel channels_[3];
    // channels_ is filled only when this is true.
    bool haveChannels_ = false;
    bool direct_ = false;
};

// The filtered stretch drawn straight onto the locked surface.  False when
// the draw is not one this covers (the caller then stretches into an image
// and blits that).
bool SmoothStretchOntoSurface(DDImage& dest, MemoryImage& source, const Rect& C, const DRect& region,
                              const Rgba& colour, int mode) {
    if (!CanStretchOntoSurface(dest, mode)) return false;
    StretchFilter& filter = ThreadStretchFilter();
    // Prepare comes before the lock, so a stretch the filter refuses returns without having
    // touched the surface.
    if (!filter.Prepare(source.SourcePixels(), C.width, C.height, region)) return false;
    if (!dest.LockSurface()) return false;
    FilteredBoxComposer(SurfacePixels::FromLock(dest.lockDescription), dest).Compose(filter, C, colour, mode);
    dest.UnlockSurface();
    dest.DropMemoryCopies();
    return true;
}

}  // namespace

void SurfaceSmoothStretchThroughImage(DDImage& dest, MemoryImage& source, const Rect& C, const DRect& region,
                                      const Rgba& colour, int mode) {
    if (C.width <= 0 || C.height <= 0) return;
    MemoryImage stretched(dest.app);
    stretched.Create(C.width, C.height);
    const PixelTarget target{stretched.GetBits(), C.width, C.height};
    StretchPixelsSmooth(target, source.SourcePixels(), Rect(0, 0, C.width, C.height), region);
    // The bits were written through the raw pointer, so the image has to be told before Blt draws
    // from it.
    stretched.MarkBitsChanged();
    dest.Blt(&stretched, C.x, C.y, Rect(0, 0, C.width, C.height), colour, mode);
}

void SurfaceSmoothStretch(DDImage& dest, MemoryImage& source, const Rect& C, const DRect& region,
                          const Rgba& colour, int mode) {
    if (C.width <= 0 || C.height <= 0) return;
    if (!SmoothStretchOntoSurface(dest, source, C, region, colour, mode))
        SurfaceSmoothStretchThroughImage(dest, source, C, region, colour, mode);
}

// Draws the jobs in order, so overlapping boxes come out as they would from separate calls. The
// lock is taken at the first job that needs it and kept across the following ones.
void SurfaceSmoothStretchBatch(DDImage& dest, MemoryImage& source, const SmoothStretchJob* jobs, int count,
                                int mode) {
    if (!CanStretchOntoSurface(dest, mode)) {
        for (int i = 0; i < count; ++i)
            SurfaceSmoothStretchThroughImage(dest, source, jobs[i].C, jobs[i].region, jobs[i].colour, mode);
        return;
    }
    StretchFilter& filter = ThreadStretchFilter();
    const PixelSource pixels = source.SourcePixels();
    // One lock for the run of jobs drawn onto the surface; a job that cannot
    // be drawn there goes through an image with the surface unlocked, as a
    // draw of its own would find it.
    bool locked = false;
    // Does nothing when no lock is held, so it can be called both before a fallback and at the
    // end.
    const auto release = [&] {
        if (!locked) return;
        dest.UnlockSurface();
        dest.DropMemoryCopies();
        locked = false;
    };
    // Built again after each lock, because the pixel address and pitch belong to that lock.
    std::optional<FilteredBoxComposer> composer;
    for (int i = 0; i < count; ++i) {
        const SmoothStretchJob& job = jobs[i];
        if (job.C.width <= 0 || job.C.height <= 0) continue;
        bool ready = filter.Prepare(pixels, job.C.width, job.C.height, job.region);
        if (ready && !locked) {
            // A failed lock sends just this job through an image; the next job tries to lock
            // again.
            locked = dest.LockSurface();
            if (locked) composer.emplace(SurfacePixels::FromLock(dest.lockDescription), dest);
            ready = locked;
        }
        if (!ready) {
            // Blt has to find the surface unlocked, so any lock held for earlier jobs is given up
            // first.
            release();
            SurfaceSmoothStretchThroughImage(dest, source, job.C, job.region, job.colour, mode);
            continue;
        }
        // ready is still true only when a lock is held, and each lock fills composer, so it is not
        // empty here.
        composer->Compose(filter, job.C, job.colour, mode);
    }
    release();
}

}  // namespace Pyxa
