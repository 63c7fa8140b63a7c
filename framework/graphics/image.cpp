/*
 * Gives the base image its default behaviour: most drawing operations accept their arguments and
 * do nothing, while outlines, spans and sprite batches are broken down into simpler virtual calls.
 * Those calls dispatch to the concrete image, so a subclass that overrides only the rectangle fill
 * and the two stretching blits gets working versions of the composite operations too. One shared
 * plain image is also created here, on first request.
 */
#include "framework/graphics/image.h"

#include "framework/graphics/sprite_batch.h"

namespace Pyxa {

Image::~Image() = default;

// The source must not be null. Copying an image onto itself returns early; otherwise its animation
// object would be replaced by a fresh copy and pointers to the old one would dangle.
void Image::CopyAttributes(const Image* source) {
    if (source == this) return;
    numRows = source->numRows;
    numCols = source->numCols;
    animation = source->animation ? std::make_unique<ImageAnimation>(*source->animation) : nullptr;
}

bool Image::FillPoly3D(const PolyPoint* points, int count, const Rect& clip, const Rgba& colour, int mode,
                       int offsetX, int offsetY, int extra) {
    return false;
}

void Image::FillRect(const Rect& rect, const Rgba& colour, int mode) {}

// The side strips skip the top and bottom rows, so each corner is filled once and a translucent
// colour does not blend twice there. For x 10, y 20, width 4, height 3, the rows at y 20 and 23
// cover x 10 to 14, and the columns at x 10 and 14 cover y 21 to 22.
void Image::DrawRect(const Rect& rect, const Rgba& colour, int mode) {
    const int x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    FillRect(Rect(x, y, w + 1, 1), colour, mode);
    FillRect(Rect(x, y + h, w + 1, 1), colour, mode);
    FillRect(Rect(x, y + 1, 1, h - 1), colour, mode);
    FillRect(Rect(x + w, y + 1, 1, h - 1), colour, mode);
}

void Image::ClearRect(const Rect& rect) {}

void Image::DrawLine(double startX, double startY, double endX, double endY, const Rgba& colour, int mode) {}

void Image::DrawLineAA(double startX, double startY, double endX, double endY, const Rgba& colour, int mode) {}

// Spans are neither merged nor sorted, so pixels shared by overlapping spans are filled again. A
// count of zero makes no calls.
void Image::FillSpans(const Span* spans, int count, const Rgba& colour, int mode) {
    for (int i = 0; i < count; ++i) FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), colour, mode);
}

// Unlike FillSpans, this has no fallback to FillRect: an image that does not override it draws
// nothing.
void Image::FillSpansWithCoverage(const Span* spans, int count, const Rgba& colour, int mode, const uint8_t* coverage,
                                  int coverageX, int coverageY, int coverageRowLength, int coverageHeight) {}

void Image::Blt(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode) {}

void Image::BltSubpixel(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                        int mode) {}

void Image::BltRotated(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                       int mode, double angle, float centreX, float centreY) {}

void Image::BltStretchedRotated(Image* source, float x, float y, const Rect& src, float w, float h, const Rect& clip,
                                const Rgba& colour, int mode, double angle, int centreX, int centreY) {}

void Image::BltMirrorRotated(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                             int mode, double angle, int centreX, int centreY) {}

void Image::BltMirrorStretchedRotated(Image* source, float x, float y, const Rect& src, float w, float h,
                                      const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                                      int centreY) {}

void Image::StretchBlt(Image* source, const Rect& dest, const Rect& src, const Rect& clip, const Rgba& colour,
                       int mode, bool fast) {}

void Image::BltTransformed(Image* source, float x, float y, const Matrix3& transform, const Rect& clip,
                           const Rgba& colour, int mode, const Rect& src, bool blend) {}

void Image::BltTexturedTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                                 const Rgba& colour, int mode, float offsetX, float offsetY, bool blend) {}

void Image::BltMirror(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode) {}

void Image::StretchBltMirror(Image* source, const Rect& dest, const Rect& src, const Rect& clip, const Rgba& colour,
                             int mode, bool fast) {}

// Later sprites land on top of earlier ones, so an override that batches them must keep the array
// order.
void Image::BltSprites(Image* source, const Sprite* sprites, int count, const Rect& clip, int mode, bool fast) {
    for (int i = 0; i < count; ++i) {
        const Sprite& s = sprites[i];
        // The comparison is exact: a tiny angle or a full turn still takes the rotating path.
        if (s.angle == 0) {
            StretchBlt(source, s.box, s.src, clip, s.colour, mode, fast);
        } else {
            // The position is the box's centre, not its corner, because the pivot lands there. A
            // 40 x 20 box at (10, 20) with a 16 x 8 source puts source point (8, 4) on (30, 30).
            BltStretchedRotated(source, static_cast<float>(s.box.x + s.box.width / 2),
                                static_cast<float>(s.box.y + s.box.height / 2), s.src,
                                static_cast<float>(s.box.width), static_cast<float>(s.box.height), clip, s.colour,
                                mode, s.angle, s.src.width / 2, s.src.height / 2);
        }
    }
}

// Callers share this one object and must not delete it; a change to its public fields is seen by
// every other user.
Image* GetDummyImage() {
    // Built on first use and kept to the end of the run, so contexts made
    // while other static objects are destroyed still have a destination.
    static Image* dummy = new Image();
    return dummy;
}

}  // namespace Pyxa
