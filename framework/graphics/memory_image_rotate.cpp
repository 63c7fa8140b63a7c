// Resampling draws into a memory image: rotated and sub-pixel blits, and the
// point-sampled and filtered stretches.

#include <cmath>

#include "framework/graphics/memory_image.h"
#include "framework/graphics/rotated_blit.h"
#include "framework/graphics/stretch_blit.h"

namespace Pyxa {
namespace {

// The box a turned draw's rows lie in, a pixel wider all round; empty when
// it draws nothing.
Rect TouchedBox(const PixelTarget& target, const Rect& clip, float x, float y, double angle, float centreX,
                float centreY, double scaleX, double scaleY, const Rect& src) {
    DRect box;
    // These tests come before any rounding, so a non-finite angle or an unusable scale never
    // reaches the casts to int below.
    if (!std::isfinite(angle) || !ScalesUsable(scaleX, scaleY) ||
        !TransformedBounds(Rect::Intersection(clip, target.Bounds()), x, y, angle, centreX, centreY,
                           static_cast<float>(scaleX), static_cast<float>(scaleY), src, &box))
        return Rect();
    // The far edge adds 2 because left and top already lie one pixel out. A box from 3.2, 4.5
    // wide, gives left 2 and width 8 + 2 - 2 = 8, so columns 2 to 9.
    const int left = static_cast<int>(std::floor(box.x)) - 1, top = static_cast<int>(std::floor(box.y)) - 1;
    return Rect(left, top, static_cast<int>(std::ceil(box.x + box.width)) + 2 - left,
                static_cast<int>(std::ceil(box.y + box.height)) + 2 - top);
}

}  // namespace

// A turn by angle 0 about the origin, so sub-pixel draws share the sampling and edge rules of
// BltRotated.
void MemoryImage::BltSubpixel(Image* source, float x, float y, const Rect& src, const Rect& clip,
                              const Rgba& colour, int mode) {
    BltRotated(source, x, y, src, clip, colour, mode, 0.0, 0.0f, 0.0f);
}

// A source that is not a MemoryImage draws nothing, but the target is still marked, with an empty
// area.
void MemoryImage::BltRotated(Image* source, float x, float y, const Rect& src, const Rect& clip,
                             const Rgba& colour, int mode, double angle, float centreX, float centreY) {
    Rect changed;
    if (auto* from = dynamic_cast<MemoryImage*>(source)) {
        const PixelSource pixels = from->SourcePixels();
        const PixelTarget target = DrawTarget();
        RotatePixels(target, pixels, x, y, src, clip, colour, mode, angle, centreX, centreY);
        // The box the rows were drawn in, a pixel wider all round.
        DRect box;
        if (std::isfinite(angle) &&
            RotatedBounds(Rect::Intersection(clip, target.Bounds()), x, y, angle, centreX, centreY, src, &box)) {
            const int left = static_cast<int>(std::floor(box.x)) - 1, top = static_cast<int>(std::floor(box.y)) - 1;
            changed = Rect(left, top, static_cast<int>(std::ceil(box.x + box.width)) + 2 - left,
                           static_cast<int>(std::ceil(box.y + box.height)) + 2 - top);
        }
    }
    MarkBitsChangedKeepingOpacity(changed);
}

void MemoryImage::TransformInMemory(MemoryImage& source, float x, float y, const Rect& src, const Rect& clip,
                                    const Rgba& colour, int mode, double angle, float centreX, float centreY,
                                    double scaleX, double scaleY, bool mirrored) {
    source.RescanTransparency();
    const PixelTarget target = DrawTarget();
    TransformPixels(target, source.SourcePixels(), x, y, src, clip, colour, mode, angle, centreX, centreY, scaleX,
                    scaleY, mirrored);
    // The turned draws leave opaque pixels opaque, so a target already scanned as opaque needs no
    // new scan.
    MarkBitsChangedKeepingOpacity(TouchedBox(target, clip, x, y, angle, centreX, centreY, scaleX, scaleY, src));
}

bool MemoryImage::StretchRotateSize(Image* source, const Rect& src, float w, float h, int* wide, int* high) {
    auto* from = dynamic_cast<MemoryImage*>(source);
    const double roundedW = std::isfinite(w) ? std::round(w) : 0.0;
    const double roundedH = std::isfinite(h) ? std::round(h) : 0.0;
    // The limit is tested on the doubles, before the casts, so a huge size cannot overflow an int.
    // The last condition holds only when src lies wholly inside the source; a partly outside
    // rectangle is refused, not clipped.
    if (from == nullptr || src.width <= 0 || src.height <= 0 || roundedW < 1 || roundedH < 1 ||
        roundedW > kMaxStretchRotateSide || roundedH > kMaxStretchRotateSide ||
        Rect::Intersection(src, Rect(0, 0, from->width, from->height)) != src)
        return false;
    *wide = static_cast<int>(roundedW);
    *high = static_cast<int>(roundedH);
    return true;
}

// The centre is given in source pixels and must be scaled with the picture. For a 10 wide src
// drawn 20 wide with centreX 5, the pivot is 5 * 20 / 10 = 10, and x = 30 puts the unturned left
// edge at 20.
void MemoryImage::BltStretchedRotated(Image* source, float x, float y, const Rect& src, float w, float h,
                                      const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                                      int centreY) {
    int wide = 0, high = 0;
    if (!StretchRotateSize(source, src, w, h, &wide, &high)) return;
    // The pivot in the scaled rectangle lands on (x, y).
    const float pivotX = static_cast<float>(centreX) * static_cast<float>(wide) / static_cast<float>(src.width);
    const float pivotY = static_cast<float>(centreY) * static_cast<float>(high) / static_cast<float>(src.height);
    // The static_cast relies on StretchRotateSize, which returns true only when the source is a
    // MemoryImage.
    StretchRotateInMemory(*static_cast<MemoryImage*>(source), x - pivotX, y - pivotY, src, wide, high, clip, colour,
                          mode, angle, pivotX, pivotY);
}

// Unlike BltStretchedRotated, this keeps the exact size: 20.5 over a 10 wide src is a scale of
// 2.05, not a rounded 21 pixels. The scale goes along with the draw, so the pivot stays in source
// pixels.
void MemoryImage::BltMirrorStretchedRotated(Image* source, float x, float y, const Rect& src, float w, float h,
                                            const Rect& clip, const Rgba& colour, int mode, double angle,
                                            int centreX, int centreY) {
    auto* from = dynamic_cast<MemoryImage*>(source);
    if (from == nullptr || src.width <= 0 || src.height <= 0 || !std::isfinite(w) || !std::isfinite(h) ||
        Rect::Intersection(src, Rect(0, 0, from->width, from->height)) != src)
        return;
    const double scaleX = static_cast<double>(w) / src.width, scaleY = static_cast<double>(h) / src.height;
    if (!ScalesUsable(scaleX, scaleY)) return;
    const float cx = static_cast<float>(centreX), cy = static_cast<float>(centreY);
    TransformInMemory(*from, x - cx, y - cy, src, clip, colour, mode, angle, cx, cy, scaleX, scaleY, true);
}

// Position and pivot are in pixels of the scaled rectangle, and the result equals turning a
// point-sampled copy of that size. Missing alpha runs are built only for sources of up to 262144
// pixels, such as 512 x 512; above that, runs is null unless they exist already.
void MemoryImage::StretchRotateInMemory(MemoryImage& source, float x, float y, const Rect& src, int wide, int high,
                                        const Rect& clip, const Rgba& colour, int mode, double angle, float centreX,
                                        float centreY) {
    const PixelTarget target = DrawTarget();
    // The alpha runs let the clear ends of the rows go unsampled.  They are
    // kept with the pixels; a large picture without them (one that changes
    // between draws) is drawn without, rather than scanned whole each time.
    // The runs first: building them may bring the pixels into another form.
    const uint8_t* runs =
        source.alphaRuns ? source.alphaRuns.get() : source.PixelCount() <= (1 << 18) ? source.GetAlphaRuns() : nullptr;
    StretchRotatePixels(target, source.SourcePixels(), x, y, src, wide, high, clip, colour, mode, angle, centreX,
                        centreY, runs);
    // The scale is 1 here because the rectangle passed is already the scaled one; passing src with
    // a scale would misplace the pivot.
    MarkBitsChangedKeepingOpacity(
        TouchedBox(target, clip, x, y, angle, centreX, centreY, 1.0, 1.0, Rect(0, 0, wide, high)));
}

void MemoryImage::StretchBlt(Image* source, const Rect& dest, const Rect& src, const Rect& clip,
                             const Rgba& colour, int mode, bool fast) {
    auto* from = dynamic_cast<MemoryImage*>(source);
    Rect clipped;
    DRect region;
    // The clip is first cut to this image, so the stretch cannot write outside the pixels.
    // ClipStretch then narrows the source region to match what is left of dest.
    if (from && ClipStretch(dest, Rect::Intersection(clip, Rect(0, 0, width, height)), src, &clipped, &region)) {
        const PixelSource pixels = from->SourcePixels();
        if (fast)
            StretchPixelsFast(DrawTarget(), pixels, clipped, region, colour);
        else
            StretchPixelsSmooth(DrawTarget(), pixels, clipped, region);
    }
    // This marking, unlike the one after the turned draws, leaves the area to be scanned again for
    // transparency.
    MarkBitsChangedIn(clipped);
}

}  // namespace Pyxa
