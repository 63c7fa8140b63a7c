#pragma once
// The abstract drawable image: a size, a grid of cels, optional animation
// timing, and the drawing operations every concrete image implements.  The
// base draws nothing (except DrawRect and FillSpans, which decompose into
// FillRect), so a plain Image swallows every draw.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/base/matrix3.h"
#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/graphics/image_animation.h"

namespace Pyxa {

class MemoryImage;
struct Sprite;

// width pixels of row y from column x.
struct Span {
    int y;
    int x;
    int width;
};

// A vertex of a textured triangle: position, texture coordinates (0..1 across
// the texture image) and a packed 0xAARRGGBB colour (0: no colour).
struct TriVertex {
    float x;
    float y;
    float u;
    float v;
    uint32_t colour;
};

// A corner of a filled polygon.
struct PolyPoint {
    int x;
    int y;
};

class Image {
public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    virtual ~Image();

    // This image as a memory image, or null when it is not one: the cheap
    // form of a type cast for paths that run once per draw.
    virtual MemoryImage* AsMemoryImage() { return nullptr; }

    int GetWidth() const { return width; }
    int GetHeight() const { return height; }

    // Copies the cel grid and a deep copy of the source's animation (none when
    // the source has none).  Size and path are not copied.
    void CopyAttributes(const Image* source);

    // --- Drawing operations.  Colours multiply the source (opaque white leaves
    // it unchanged); mode is the draw mode: 0 normal, 2 additive (1, colour
    // only with the alpha kept, is understood by the memory image's fill).  Blt and BltMirror receive a position
    // and source rectangle already clipped by the caller; every operation that
    // takes a clip rectangle clips against it itself.  A blit never changes
    // the source's pixels.

    // Fills the polygon of count corners, offset by (offsetX, offsetY); false
    // when nothing was drawn (only the 3D path fills).
    virtual bool FillPoly3D(const PolyPoint* points, int count, const Rect& clip, const Rgba& colour, int mode,
                            int offsetX, int offsetY, int extra);
    virtual void FillRect(const Rect& rect, const Rgba& colour, int mode);
    // An outline covering width + 1 by height + 1 pixels; the base makes four
    // FillRect calls.
    virtual void DrawRect(const Rect& rect, const Rgba& colour, int mode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double startX, double startY, double endX, double endY, const Rgba& colour, int mode);
    virtual void DrawLineAA(double startX, double startY, double endX, double endY, const Rgba& colour, int mode);
    // The base makes one FillRect (x, y, width, 1) per span.
    virtual void FillSpans(const Span* spans, int count, const Rgba& colour, int mode);
    // Spans whose pixel (x, y) takes its alpha from
    // coverage[(y - coverageY) * coverageRowLength + (x - coverageX)].
    virtual void FillSpansWithCoverage(const Span* spans, int count, const Rgba& colour, int mode,
                                       const uint8_t* coverage, int coverageX, int coverageY, int coverageRowLength,
                                       int coverageHeight);
    virtual void Blt(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode);
    virtual void BltSubpixel(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                             int mode);
    // Rotates src by angle (radians) about (centreX, centreY), relative to the
    // source rectangle's top-left corner, placed at (x, y).
    virtual void BltRotated(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                            int mode, double angle, float centreX, float centreY);
    virtual void BltStretchedRotated(Image* source, float x, float y, const Rect& src, float width, float height,
                                     const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                                     int centreY);
    virtual void BltMirrorRotated(Image* source, float x, float y, const Rect& src, const Rect& clip,
                                  const Rgba& colour, int mode, double angle, int centreX, int centreY);
    // src mirrored (read right to left), scaled to width x height and turned
    // by angle about (centreX, centreY) (relative to src's top-left corner),
    // that centre landing on (x, y).
    virtual void BltMirrorStretchedRotated(Image* source, float x, float y, const Rect& src, float width,
                                           float height, const Rect& clip, const Rgba& colour, int mode, double angle,
                                           int centreX, int centreY);
    // fast: point sampling.
    virtual void StretchBlt(Image* source, const Rect& dest, const Rect& src, const Rect& clip, const Rgba& colour,
                            int mode, bool fast);
    virtual void BltTransformed(Image* source, float x, float y, const Matrix3& transform, const Rect& clip,
                                const Rgba& colour, int mode, const Rect& src, bool blend);
    // triangles holds count triangles of three vertices each.
    virtual void BltTexturedTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                                      const Rgba& colour, int mode, float offsetX, float offsetY, bool blend);
    // Horizontally mirrored Blt.
    virtual void BltMirror(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode);
    virtual void StretchBltMirror(Image* source, const Rect& dest, const Rect& src, const Rect& clip,
                                  const Rgba& colour, int mode, bool fast);
    // Draws the sprites in order, each as StretchBlt(source, box, src, clip,
    // colour, mode, fast) when its angle is 0, else as BltStretchedRotated
    // of src at the box's centre (box.x + box.width / 2, box.y + box.height /
    // 2) at the box's size, turned about src's centre (src.width / 2,
    // src.height / 2).  The base makes exactly those calls; images that can
    // share one draw's set-up among the sprites do so.
    virtual void BltSprites(Image* source, const Sprite* sprites, int count, const Rect& clip, int mode, bool fast);

    std::string filePath;     // file the image was loaded from
    int width = 0;
    int height = 0;
    int numRows = 1;          // the image is a grid of numRows x numCols cels
    int numCols = 1;
    std::unique_ptr<ImageAnimation> animation;
};

// The one plain 0 x 0 image of the run: the destination of drawing contexts
// made without an image.  Every draw into it does nothing.
Image* GetDummyImage();

}  // namespace Pyxa
