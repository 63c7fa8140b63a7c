// Software drawing into a memory image: fills, lines, coverage spans, the
// normal and additive blits, and the geometric draws handed to the triangle
// rasterizer.

#include <algorithm>
#include <cmath>

#include "framework/graphics/draw_mode.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/pixel_blit.h"
#include "framework/graphics/pixel_fill.h"
#include "framework/graphics/pixel_lines.h"
#include "framework/graphics/triangle_rasterizer.h"

namespace Pyxa {
namespace {

// The image's pixels as the rasterizer's destination: 8-8-8-8 when alpha is
// kept, else 8-8-8.
RasterTarget RasterTargetOf(const PixelTarget& target, bool keepsAlpha) {
    // The row pitch is in bytes, 4 per pixel in both layouts, so a 16 pixel row is 64 bytes. The
    // result points at the image's own pixels and does not own them.
    return RasterTarget{reinterpret_cast<uint8_t*>(target.pixels), target.width * 4,
                        keepsAlpha ? kLayout8888 : kLayout888};
}

}  // namespace

void MemoryImage::FillRect(const Rect& rect, const Rgba& colour, int mode) {
    FillPixels(DrawTarget(), rect, colour, mode);
    MarkBitsChangedIn(rect);
}

void MemoryImage::ClearRect(const Rect& rect) {
    ClearPixels(DrawTarget(), rect);
    MarkBitsChangedIn(rect);
}

// The changed area is not worked out for lines; the image is marked as changed without a
// rectangle.
void MemoryImage::DrawLine(double startX, double startY, double endX, double endY, const Rgba& colour, int mode) {
    DrawLinePixels(DrawTarget(), startX, startY, endX, endY, colour, mode);
    MarkBitsChanged();
}

void MemoryImage::DrawLineAA(double startX, double startY, double endX, double endY, const Rgba& colour, int mode) {
    DrawLineAAPixels(DrawTarget(), startX, startY, endX, endY, colour, mode);
    MarkBitsChanged();
}

// Blends each span through the coverage mask and, in the same pass, grows one bounding box so that
// the change is marked once for the whole list.
void MemoryImage::FillSpansWithCoverage(const Span* spans, int count, const Rgba& colour, int mode,
                                        const uint8_t* coverage, int coverageX, int coverageY,
                                        int coverageRowLength, int coverageHeight) {
    const PixelTarget target = DrawTarget();
    int left = 0, top = 0, right = 0, bottom = 0;
    // A null list skips the loop whatever the count, and an empty rectangle at (0, 0) is then
    // marked.
    for (int i = 0; spans && i < count; ++i) {
        const Span& span = spans[i];
        BlendCoverageSpan(target, span.y, span.x, span.width, colour, coverage, coverageX, coverageY,
                          coverageRowLength, coverageHeight);
        // A span without width must not stretch the box, and the test on the next line relies on
        // every counted span being at least 1 wide.
        if (span.width <= 0) continue;
        // The box has zero width only until the first counted span. Spans at x 2, y 3, width 4 and
        // x 0, y 5, width 3 give left 0, right 6, top 3, bottom 6, with right and bottom
        // exclusive.
        const bool first = right == left;
        left = first ? span.x : std::min(left, span.x);
        right = first ? span.x + span.width : std::max(right, span.x + span.width);
        top = first ? span.y : std::min(top, span.y);
        bottom = first ? span.y + 1 : std::max(bottom, span.y + 1);
    }
    MarkBitsChangedIn(Rect(left, top, right - left, bottom - top));
}

void MemoryImage::Blt(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode) {
    auto* from = dynamic_cast<MemoryImage*>(source);
    // Another kind of source or any other mode draws nothing, yet the target area is still marked
    // as changed below.
    if (from && (mode == kDrawModeNormal || mode == kDrawModeAdditive)) {
        if (mode == kDrawModeNormal) {
            const bool opaque = !hasTransparency && !hasTranslucency;
            // The source's alpha runs are fetched only for an untinted blit onto an opaque image;
            // every other normal blit gets null.
            const uint8_t* runs = opaque && colour.IsWhite() ? from->GetAlphaRuns() : nullptr;
            const PixelSource pixels = from->SourcePixels();
            BlitNormal(DrawTarget(), x, y, pixels, src, colour, opaque, runs);
        } else {
            // Brings hasTranslucency up to date before it is passed on. It decides whether source
            // pixels are weighted by their alpha: 0x80646464 added to a channel of 100 gives 100 +
            // (100 * 128 >> 8) = 150.
            from->RescanTransparency();
            const PixelSource pixels = from->SourcePixels();
            BlitAdditive(DrawTarget(), x, y, pixels, src, colour, from->hasTranslucency);
        }
    }
    // Over an opaque pixel or added to it, a pixel stays opaque.
    MarkBitsChangedKeepingOpacity(Rect(x, y, src.width, src.height));
}

// Turns the source rectangle into four transformed corners and rasterizes them as a strip textured
// with the source. A source that is not a memory image draws nothing but still marks this image as
// changed.
void MemoryImage::BltTransformed(Image* source, float x, float y, const Matrix3& transform, const Rect& clip,
                                 const Rgba& colour, int mode, const Rect& src, bool blend) {
    auto* texture = dynamic_cast<MemoryImage*>(source);
    if (!texture) {
        MarkBitsChanged();
        return;
    }
    // Must come before textureHasAlpha is set, which reads the flags this scan refreshes.
    texture->RescanTransparency();
    TriVertex quad[4];
    TransformedQuad(src, texture->width, texture->height, transform, x, y, quad);
    // The draw keeps only a pointer to this local, so it has to live until RasterizeStrip returns.
    const RasterTexture raster = MakeRasterTexture(texture->SourcePixels());
    RasterDraw draw;
    draw.clip = clip;
    draw.colour = colour;
    draw.texture = &raster;
    draw.textureHasAlpha = texture->hasTransparency || texture->hasTranslucency;
    const PixelTarget target = DrawTarget();
    // Alpha is dropped only when transparency is forced and both flags are clear; in every other
    // case the target keeps it.
    draw.target = RasterTargetOf(target, !transparencyForced || hasTransparency || hasTranslucency);
    draw.blend = blend;
    RasterizeStrip(draw, quad, 4);
    MarkBitsChanged();
}

// Unlike BltTransformed, this goes on without a usable texture: a null or foreign image leaves
// draw.texture null and the triangles are still handed to the rasterizer.
void MemoryImage::BltTexturedTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                                       const Rgba& colour, int mode, float offsetX, float offsetY, bool blend) {
    auto* textureImage = dynamic_cast<MemoryImage*>(texture);
    // Declared outside the branch because draw.texture may point to it until RasterizeTriangles
    // returns.
    RasterTexture raster;
    if (textureImage) {
        textureImage->RescanTransparency();
        raster = MakeRasterTexture(textureImage->SourcePixels());
    }
    RasterDraw draw;
    draw.clip = clip;
    draw.colour = colour;
    draw.texture = textureImage ? &raster : nullptr;
    // The null test comes first, so the flags are read only when there is a texture.
    draw.textureHasAlpha = textureImage && (textureImage->hasTransparency || textureImage->hasTranslucency);
    const PixelTarget target = DrawTarget();
    draw.target = RasterTargetOf(target, !transparencyForced || hasTransparency || hasTranslucency);
    draw.blend = blend;
    RasterizeTriangles(draw, triangles, count, offsetX, offsetY);
    MarkBitsChanged();
}

}  // namespace Pyxa
