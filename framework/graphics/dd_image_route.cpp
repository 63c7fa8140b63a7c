// DDImage: the image drawing operations.  Each chooses, per call, the
// Direct3D path (the image is the display's 3D draw surface), the software
// kernels on the locked surface, or the memory image's own drawing.

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/draw_mode.h"
#include "framework/graphics/float_convert.h"
#include "framework/graphics/pixel_blit.h"
#include "framework/graphics/scaled_copies.h"
#include "framework/graphics/stretch_blit.h"
#include "framework/graphics/surface_pixels.h"
#include "framework/graphics/surface_resample.h"
#include "framework/graphics/triangle_rasterizer.h"

namespace Pyxa {
namespace {

// Narrows a mirrored blit (source column i lands on x + width - 1 - i) so
// that both rectangles lie inside their images; false when nothing is left.
bool ClipMirroredBlit(const Rect& destBounds, const Rect& sourceBounds, int* x, int* y, Rect* src) {
    // Rows are cut as for a plain blit.
    int top = std::max({0, destBounds.y - *y, sourceBounds.y - src->y});
    // Each cut is the larger of what hangs over the destination and what hangs over the source, so
    // one cut satisfies both images.
    int bottom = std::max({0, (*y + src->height) - (destBounds.y + destBounds.height),
                           (src->y + src->height) - (sourceBounds.y + sourceBounds.height)});
    // A column cut on the destination's left removes source columns on the
    // right, and the other way round.
    int sourceLeft = std::max({0, (*x + src->width) - (destBounds.x + destBounds.width), sourceBounds.x - src->x});
    // For example, 10 columns drawn at x = -3: source columns 7, 8 and 9 would land on -1, -2 and
    // -3, so sourceRight is 3. Then x becomes 0 and the width 7, and column 0 still lands on 6. A
    // cut of sourceLeft shortens the blit at its right end and so leaves x alone.
    int sourceRight = std::max({0, destBounds.x - *x, (src->x + src->width) - (sourceBounds.x + sourceBounds.width)});
    const int width = src->width - sourceLeft - sourceRight;
    const int height = src->height - top - bottom;
    // The outputs are written only after this test, so a false result leaves x, y and src as they
    // were.
    if (width <= 0 || height <= 0) return false;
    *x += sourceRight;
    *y += top;
    *src = Rect(src->x + sourceLeft, src->y + top, width, height);
    return true;
}

// The pixel layout code the rasterizer knows the surface by (0: unknown).
int LayoutOf(const SurfacePixels& s) {
    if (s.depth == 32) return kLayout888;
    // A 16-bit surface is recognised only by an exact match of all three masks; every other
    // arrangement gives 0.
    if (s.redMask == 0xF800 && s.greenMask == 0x07E0 && s.blueMask == 0x001F) return kLayout565;
    if (s.redMask == 0x7C00 && s.greenMask == 0x03E0 && s.blueMask == 0x001F) return kLayout555;
    return 0;
}

// The target points into the locked memory, so it may be used only until the surface is unlocked.
RasterTarget RasterTargetOf(const DDSURFACEDESC& locked) {
    const SurfacePixels s = SurfacePixels::FromLock(locked);
    return RasterTarget{s.first, s.pitch, LayoutOf(s)};
}

// A copy of the rectangle src of source with its columns in reverse order.
void MirroredCopy(MemoryImage& source, const Rect& src, MemoryImage* out) {
    // Output column i reads source column src.x + src.width - 1 - i: with src.x = 2 and a width of
    // 4, columns 0 to 3 read 5, 4, 3 and 2. Nothing is clipped here, so the caller must make sure
    // that src is not empty and lies inside the source.
    const PixelSource pixels = source.SourcePixels();
    std::vector<uint32_t> mirrored(static_cast<size_t>(src.width) * static_cast<size_t>(src.height));
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i)
            mirrored[static_cast<size_t>(j) * static_cast<size_t>(src.width) + static_cast<size_t>(i)] =
                pixels.At(src.x + src.width - 1 - i, src.y + j);
    out->SetBits(mirrored.data(), src.width, src.height, true);
}

}  // namespace

// --- Shared steps.

bool DDImage::BeginSurfaceDraw() { return LockSurface(); }

// Ends a draw for which BeginSurfaceDraw returned true. The surface now holds newer pixels than
// any copy in memory, so those copies are dropped; otherwise a later read could return the picture
// from before the draw.
void DDImage::EndSurfaceDraw() {
    UnlockSurface();
    DropMemoryCopies();
}

// Tells whether a 2D draw has to go to the memory pixels. Translucency always does. Transparency
// does too, except that an image whose key comes from its top-left pixel may stay on the surface
// when keyCountsAsTransparency is false. The answer rests on the stored flags, so
// RescanTransparency has to run first, as the callers here do.
bool DDImage::NeedsMemoryRoad(bool keyCountsAsTransparency) const {
    if (hasTranslucency) return true;
    if (hasTransparency && (keyCountsAsTransparency || !keyFromTopLeft)) return true;
    return display != nullptr && display->Is3D();
}

// --- Blits.

void DDImage::Blt(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode) {
    // The choice of road below reads this image's transparency flags, so they are brought up to
    // date first.
    RescanTransparency();
    if (IsD3DTarget()) {
        auto* surfaceSource = dynamic_cast<DDImage*>(source);
        // The direct surface copy can neither tint, add nor blend by alpha. It is therefore kept
        // for a white, normal draw from a source that already has a surface and no translucency;
        // the rest goes through Direct3D.
        if (surfaceSource != nullptr && surfaceSource->surface != nullptr && mode == kDrawModeNormal &&
            colour.IsWhite() && !surfaceSource->hasTranslucency) {
            const RECT destRect{x, y, x + src.width, y + src.height};
            const RECT srcRect{src.x, src.y, src.x + src.width, src.y + src.height};
            DirectDrawBlt(surfaceSource->GetSurface(), surfaceSource->hasTransparency, destRect, srcRect);
        } else {
            display->GetD3D()->Blt(source, static_cast<float>(x), static_cast<float>(y), src, colour, mode, false);
        }
        return;
    }
    // In 3D mode ordinary images live in memory; the cursor areas stay on
    // their surfaces.
    const bool cursorArea = display != nullptr && display->IsCursorAreaImage(this);
    // This is the test of NeedsMemoryRoad(false) with one difference: a cursor area is not sent to
    // memory merely because the display is in 3D mode.
    const bool memory = hasTranslucency || (hasTransparency && !keyFromTopLeft) ||
                        (display != nullptr && display->Is3D() && !cursorArea);
    if (memory) {
        MemoryImage::Blt(source, x, y, src, colour, mode);
        return;
    }
    // The surface kernels exist for these two modes only, so another mode draws nothing from here
    // on.
    if (mode != kDrawModeNormal && mode != kDrawModeAdditive) return;
    auto* from = dynamic_cast<MemoryImage*>(source);
    Rect clipped = src;
    // Clipping moves x, y and the source rectangle together before the lock is taken, so an empty
    // blit costs no lock. A source that is not a MemoryImage draws nothing.
    if (from == nullptr || !ClipBlit(Rect(0, 0, width, height), Rect(0, 0, from->width, from->height), &x, &y, &clipped))
        return;
    if (!BeginSurfaceDraw()) {
        // No surface can be built: the pixels stay in memory and the draw goes there.
        if (surface == nullptr && !lockForbidden) MemoryImage::Blt(source, x, y, clipped, colour, mode);
        return;
    }
    if (mode == kDrawModeNormal)
        SurfaceBlt(source, x, y, clipped, colour);
    else
        SurfaceBltAdditive(source, x, y, clipped, colour);
    EndSurfaceDraw();
}

void DDImage::BltMirror(Image* source, int x, int y, const Rect& src, const Rgba& colour, int mode) {
    RescanTransparency();
    if (IsD3DTarget()) {
        display->GetD3D()->BltMirror(source, x, y, src, colour, mode);
        return;
    }
    if (mode != kDrawModeNormal && mode != kDrawModeAdditive) return;
    auto* from = dynamic_cast<MemoryImage*>(source);
    Rect clipped = src;
    // The plain clip would cut the wrong source columns here: a cut on the destination's left has
    // to remove columns from the source's right.
    if (from == nullptr ||
        !ClipMirroredBlit(Rect(0, 0, width, height), Rect(0, 0, from->width, from->height), &x, &y, &clipped))
        return;
    if (!BeginSurfaceDraw()) return;
    if (mode == kDrawModeNormal)
        SurfaceBltMirror(source, x, y, clipped, colour);
    else
        SurfaceBltMirrorAdditive(source, x, y, clipped, colour);
    EndSurfaceDraw();
}

void DDImage::BltSubpixel(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                          int mode) {
    if (IsD3DTarget()) {
        const DRect box{x, y, static_cast<double>(src.width), static_cast<double>(src.height)};
        const DRect inside = DRect::Intersection(
            box, DRect{static_cast<double>(clip.x), static_cast<double>(clip.y), static_cast<double>(clip.width),
                       static_cast<double>(clip.height)});
        // The intersection decides between three cases. A box 20 wide at x = 5 under a clip from 0
        // to 100 keeps its size and is drawn unclipped. Under a clip from 0 to 15 only 10 columns
        // remain, and the clipped draw is used. With no overlap nothing is drawn.
        if (inside.width == box.width && inside.height == box.height)
            display->GetD3D()->Blt(source, x, y, src, colour, mode, true);
        else if (inside.width != 0 && inside.height != 0)
            display->GetD3D()->BltClipped(source, x, y, src, clip, colour, mode);
        return;
    }
    // A turn by angle 0 about (0, 0) is just a shift, so the rotated blit handles the fractional
    // position. It also rescans the transparency flags, which is why that is not done above.
    BltRotated(source, x, y, src, clip, colour, mode, 0.0, 0.0f, 0.0f);
}

void DDImage::BltRotated(Image* source, float x, float y, const Rect& src, const Rect& clip, const Rgba& colour,
                         int mode, double angle, float centreX, float centreY) {
    // This comes before the choice of path, so an image with lockForbidden set gets nothing from
    // Direct3D either.
    if (lockForbidden) return;
    RescanTransparency();
    if (IsD3DTarget()) {
        display->GetD3D()->BltRotated(source, x, y, src, clip, colour, mode, angle, centreX, centreY);
        return;
    }
    if (NeedsMemoryRoad(false)) {
        MemoryImage::BltRotated(source, x, y, src, clip, colour, mode, angle, centreX, centreY);
        return;
    }
    auto* from = dynamic_cast<MemoryImage*>(source);
    if (from == nullptr) return;
    // No BeginSurfaceDraw is needed around this call: the routine works on the image itself and
    // reports a failed lock through its result.
    const SurfaceDrawResult result =
        SurfaceRotatedBlt(*this, *from, x, y, src, clip, colour, mode, angle, centreX, centreY);
    // The memory pixels are used only if no surface exists. After a failed lock of an existing
    // surface the draw is left out.
    if (result == SurfaceDrawResult::kNoLock && surface == nullptr)
        MemoryImage::BltRotated(source, x, y, src, clip, colour, mode, angle, centreX, centreY);
}

void DDImage::BltStretchedRotated(Image* source, float x, float y, const Rect& src, float w, float h,
                                  const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                                  int centreY) {
    RescanTransparency();
    if (IsD3DTarget()) {
        display->GetD3D()->BltStretchedRotated(source, x, y, src, w, h, clip, colour, mode, angle, centreX, centreY);
        return;
    }
    // The 2D path: src scaled to w x h (each pixel the source pixel under its
    // centre), then turned as the rotation road turns, with the pivot
    // landing on (x, y).  Sizes above kMaxStretchRotateSide draw nothing.
    int scaledWidth = 0, scaledHeight = 0;
    // Besides giving the whole-pixel size, this call has to refuse a source that is not a
    // MemoryImage and an empty src, because further down the cast is unchecked and src.width and
    // src.height are divisors.
    if (!StretchRotateSize(source, src, w, h, &scaledWidth, &scaledHeight)) return;
    if (lockForbidden) return;
    // GetSurface is asked only when the flags allow the surface road, since the first condition
    // ends the test early.
    if (NeedsMemoryRoad(false) || GetSurface() == nullptr) {
        // In memory the scaled rectangle is read in place.
        MemoryImage::BltStretchedRotated(source, x, y, src, w, h, clip, colour, mode, angle, centreX, centreY);
        return;
    }
    auto* from = static_cast<MemoryImage*>(source);
    // The pivot arrives in source pixels and must be carried over to the scaled picture. It uses
    // the whole-pixel size and not w and h: a centre of 8 in a source 16 wide that is scaled to 40
    // becomes 20.
    const float pivotX = static_cast<float>(centreX) * static_cast<float>(scaledWidth) / static_cast<float>(src.width);
    const float pivotY =
        static_cast<float>(centreY) * static_cast<float>(scaledHeight) / static_cast<float>(src.height);
    // On the surface the scaled rectangle is turned from scratch pixels, as
    // BltRotated turns a picture.
    // The scaled pixels of the usual sizes are kept with the picture for its
    // next draws at that size; a large rectangle's are freed after it.
    const Rect scaledRect(0, 0, scaledWidth, scaledHeight);
    SurfaceDrawResult result;
    // The limit counts pixels, not bytes, and a rectangle exactly at the limit is still kept.
    if (static_cast<size_t>(scaledWidth) * static_cast<size_t>(scaledHeight) <= ScaledCopies::kLargestKept) {
        // The store belongs to the source picture, not to this image, so several destinations can
        // share it. It is created at the first draw that needs it.
        if (from->scaledCopies == nullptr) from->scaledCopies = std::make_unique<ScaledCopies>();
        const ScaledCopy& copy = from->scaledCopies->Get(from->SourcePixels(), src, scaledWidth, scaledHeight);
        // Subtracting the pivot gives the top-left corner of the unturned rectangle, so that the
        // pivot itself lands on (x, y). The kept copy also hands over its weighing, which the
        // branch for large rectangles does not have.
        result = SurfaceRotatedPixels(*this, copy.Source(), x - pivotX, y - pivotY, scaledRect, clip, colour, mode,
                                      angle, pivotX, pivotY, &copy.weighing);
    } else {
        std::vector<uint32_t> scaled(static_cast<size_t>(scaledWidth) * static_cast<size_t>(scaledHeight));
        ScalePixels(from->SourcePixels(), src, scaledWidth, scaledHeight, scaled.data());
        // The PixelSource only points into the vector, so the draw has to be finished before this
        // block ends and frees it.
        result = SurfaceRotatedPixels(*this, PixelSource{scaled.data(), nullptr, nullptr, scaledWidth, scaledHeight},
                                      x - pivotX, y - pivotY, scaledRect, clip, colour, mode, angle, pivotX, pivotY);
    }
    // The fallback starts again from the original src, w, h and centre, because the memory version
    // does its own scaling.
    if (result == SurfaceDrawResult::kNoLock && surface == nullptr)
        MemoryImage::BltStretchedRotated(source, x, y, src, w, h, clip, colour, mode, angle, centreX, centreY);
}

void DDImage::BltMirrorRotated(Image* source, float x, float y, const Rect& src, const Rect& clip,
                               const Rgba& colour, int mode, double angle, int centreX, int centreY) {
    RescanTransparency();
    if (IsD3DTarget()) {
        display->GetD3D()->BltMirrorRotated(source, x, y, src, clip, colour, mode, angle, centreX, centreY);
        return;
    }
    auto* from = dynamic_cast<MemoryImage*>(source);
    // A rectangle that reaches even partly outside the source is refused, not clipped, since
    // MirroredCopy reads its pixels without a bounds check.
    if (from == nullptr || src.width <= 0 || src.height <= 0 ||
        Rect::Intersection(src, Rect(0, 0, from->width, from->height)) != src)
        return;
    // The rectangle read right to left, whatever form the source's pixels have.
    MemoryImage mirrored(app);
    MirroredCopy(*from, src, &mirrored);
    // The copy starts at (0, 0), so src shrinks to its size alone. The centre is passed on
    // unchanged and so counts columns of the mirrored picture: in a rectangle 8 wide, centreX = 2
    // is the pixel that was source column 5. BltRotated then picks the road and handles a failed
    // lock.
    BltRotated(&mirrored, x, y, Rect(0, 0, src.width, src.height), clip, colour, mode, angle,
               static_cast<float>(centreX), static_cast<float>(centreY));
}

void DDImage::BltMirrorStretchedRotated(Image* source, float x, float y, const Rect& src, float w, float h,
                                        const Rect& clip, const Rgba& colour, int mode, double angle, int centreX,
                                        int centreY) {
    if (lockForbidden) return;
    RescanTransparency();
    auto* from = dynamic_cast<MemoryImage*>(source);
    // These tests guard the divisions below against a zero width or height, and keep infinite or
    // NaN sizes out of the scales.
    if (from == nullptr || src.width <= 0 || src.height <= 0 || !std::isfinite(w) || !std::isfinite(h) ||
        Rect::Intersection(src, Rect(0, 0, from->width, from->height)) != src)
        return;
    const double scaleX = static_cast<double>(w) / src.width, scaleY = static_cast<double>(h) / src.height;
    if (!ScalesUsable(scaleX, scaleY)) return;
    if (IsD3DTarget()) {
        Matrix3 m;
        // The order of these steps matters. The centre is moved to the origin first so that
        // scaling and turning work about it; the negative x scale is the mirror, and the last step
        // carries the centre to (x, y).
        m.Translate(-static_cast<float>(centreX), -static_cast<float>(centreY));
        m.Scale(-static_cast<float>(scaleX), static_cast<float>(scaleY));
        m.Rotate(static_cast<float>(angle));
        m.Translate(x, y);
        // The two offsets are 0 because the matrix already contains the position.
        display->GetD3D()->BltTransformed(source, src, m, &clip, colour, mode, true, 0, 0, false);
        return;
    }
    // One road for the three at once: every destination pixel is mapped back
    // through the turn, the scale and the mirror and sampled as the rotated
    // blit samples, with the centre landing on (x, y).
    const float left = x - static_cast<float>(centreX), top = y - static_cast<float>(centreY);
    const float cx = static_cast<float>(centreX), cy = static_cast<float>(centreY);
    if (!NeedsMemoryRoad(false)) {
        const SurfaceDrawResult result = SurfaceTransformedBlt(*this, *from, left, top, src, clip, colour, mode, angle,
                                                               cx, cy, scaleX, scaleY, true);
        // The code goes on to the memory version only if there was no lock and there is no surface
        // at all. In the other cases the draw has either been dealt with or cannot be done in
        // memory.
        if (result != SurfaceDrawResult::kNoLock || surface != nullptr) return;
    }
    MemoryImage::BltMirrorStretchedRotated(source, x, y, src, w, h, clip, colour, mode, angle, centreX, centreY);
}

// --- Stretches.

void DDImage::StretchBlt(Image* source, const Rect& dest, const Rect& src, const Rect& clip, const Rgba& colour,
                         int mode, bool fast) {
    RescanTransparency();
    if (IsD3DTarget()) {
        display->GetD3D()->StretchBlt(source, dest, src, clip, colour, mode, fast, false);
        return;
    }
    Rect C;
    DRect region;
    // The clip is first cut to the image, so C holds only pixels that exist. The region is the
    // part of src that belongs to C and keeps its fractions, because a cut at a destination pixel
    // seldom falls on a whole source pixel.
    if (!ClipStretch(dest, Rect::Intersection(clip, Rect(0, 0, width, height)), src, &C, &region)) return;
    if (C.width <= 0 || C.height <= 0) return;
    auto* from = dynamic_cast<MemoryImage*>(source);
    if (fast) {
        auto* surfaceSource = dynamic_cast<DDImage*>(source);
        // The source's flags decide just below whether DirectDraw can do the stretch and whether
        // it must respect a key, so they have to be current.
        if (surfaceSource != nullptr) surfaceSource->RescanTransparency();
        // As in Blt, DirectDraw gets only draws without tint, adding or translucency. The two
        // surfaces are asked for last, after the cheap tests have passed.
        if (surfaceSource != nullptr && colour.IsWhite() && mode == kDrawModeNormal && !surfaceSource->hasTranslucency &&
            surfaceSource->GetSurface() != nullptr && GetSurface() != nullptr) {
            // Both edges are truncated separately, so the width is not simply the truncated width:
            // a region at 2.5 that is 4.25 wide runs from 2 to 6.
            const RECT srcRect{TruncToInt(region.x), TruncToInt(region.y), TruncToInt(region.x + region.width),
                               TruncToInt(region.y + region.height)};
            const RECT destRect{C.x, C.y, C.x + C.width, C.y + C.height};
            // A failed stretch is not tried another way. The memory copies stay, because the
            // surface was not changed.
            if (!DirectDrawBlt(surfaceSource->surface, surfaceSource->hasTransparency, destRect, srcRect)) return;
            // This road does not pass through EndSurfaceDraw, so the outdated memory copies must
            // be dropped here.
            DropMemoryCopies();
            return;
        }
        // The last argument selects the mirrored form, which StretchBltMirror asks for through the
        // same routine.
        if (from != nullptr) SurfaceFastStretch(*this, *from, C, region, colour, mode, false);
        return;
    }
    // With true, an image keyed from its top-left pixel is also stretched in memory, whereas the
    // rotated draws pass false and keep it on the surface.
    if (NeedsMemoryRoad(true)) {
        // The memory version receives the original rectangles and clip, not C and region, and does
        // its own clipping.
        MemoryImage::StretchBlt(source, dest, src, clip, colour, mode, false);
        return;
    }
    if (from != nullptr) SurfaceSmoothStretch(*this, *from, C, region, colour, mode);
}

void DDImage::StretchBltMirror(Image* source, const Rect& dest, const Rect& src, const Rect& clip,
                               const Rgba& colour, int mode, bool fast) {
    RescanTransparency();
    if (IsD3DTarget()) {
        display->GetD3D()->StretchBlt(source, dest, src, clip, colour, mode, fast, true);
        return;
    }
    Rect C;
    DRect region;
    // The clipping has its own mirrored form because a cut on one side of the destination removes
    // source pixels on the opposite side.
    if (!ClipStretchMirrored(dest, Rect::Intersection(clip, Rect(0, 0, width, height)), src, &C, &region)) return;
    if (auto* from = dynamic_cast<MemoryImage*>(source))
        SurfaceFastStretch(*this, *from, C, region, colour, mode, true);
}

// --- Geometric draws, handed to the triangle rasterizer on the surface.

void DDImage::BltTransformed(Image* source, float x, float y, const Matrix3& transform, const Rect& clip,
                             const Rgba& colour, int mode, const Rect& src, bool blend) {
    if (IsD3DTarget()) {
        display->GetD3D()->BltTransformed(source, src, transform, &clip, colour, mode, blend, x, y, true);
        return;
    }
    auto* texture = dynamic_cast<MemoryImage*>(source);
    if (!BeginSurfaceDraw()) return;
    // The lock is already held, so an unusable texture or surface format only skips the drawing
    // and still reaches EndSurfaceDraw.
    if (texture != nullptr && texture->width > 0 && texture->height > 0 &&
        SurfacePixels::FromLock(lockDescription).Drawable()) {
        // textureHasAlpha is taken from these flags further down, so they are refreshed before
        // they are read.
        texture->RescanTransparency();
        TriVertex quad[4];
        TransformedQuad(src, texture->width, texture->height, transform, x, y, quad);
        // The draw keeps only a pointer to this object, so it must live until RasterizeStrip has
        // returned.
        const RasterTexture raster = MakeRasterTexture(texture->SourcePixels());
        RasterDraw draw;
        // The rasterizer writes straight into the locked pixels, so the caller's clip is also
        // limited to the image's own area.
        draw.clip = Rect::Intersection(clip, Rect(0, 0, width, height));
        draw.colour = colour;
        draw.texture = &raster;
        draw.textureHasAlpha = texture->hasTransparency || texture->hasTranslucency;
        draw.target = RasterTargetOf(lockDescription);
        draw.blend = blend;
        // The four corners form a strip, that is two triangles sharing an edge, so their order
        // must stay as TransformedQuad wrote it.
        RasterizeStrip(draw, quad, 4);
    }
    EndSurfaceDraw();
}

void DDImage::BltTexturedTriangles(Image* texture, const TriVertex (*triangles)[3], int count, const Rect& clip,
                                   const Rgba& colour, int mode, float offsetX, float offsetY, bool blend) {
    if (IsD3DTarget()) {
        display->GetD3D()->BltTexturedTriangles(texture, triangles, count, colour, mode, offsetX, offsetY, blend);
        return;
    }
    if (!BeginSurfaceDraw()) return;
    if (SurfacePixels::FromLock(lockDescription).Drawable()) {
        auto* textureImage = dynamic_cast<MemoryImage*>(texture);
        // Declared outside the block below because draw.texture may point to it until the
        // triangles are done.
        RasterTexture raster;
        if (textureImage != nullptr) {
            textureImage->RescanTransparency();
            raster = MakeRasterTexture(textureImage->SourcePixels());
        }
        RasterDraw draw;
        draw.clip = Rect::Intersection(clip, Rect(0, 0, width, height));
        draw.colour = colour;
        // Without a usable texture the triangles are still drawn; the null pointer tells the
        // rasterizer that there is none.
        draw.texture = textureImage != nullptr ? &raster : nullptr;
        draw.textureHasAlpha =
            textureImage != nullptr && (textureImage->hasTransparency || textureImage->hasTranslucency);
        draw.target = RasterTargetOf(lockDescription);
        draw.blend = blend;
        RasterizeTriangles(draw, triangles, count, offsetX, offsetY);
    }
    EndSurfaceDraw();
}

// Hands the polygon to Direct3D and returns true. False means that nothing was drawn because this
// image is not the 3D target, so the caller has to fill the polygon another way.
bool DDImage::FillPoly3D(const PolyPoint* points, int count, const Rect& clip, const Rgba& colour, int mode,
                         int offsetX, int offsetY, int extra) {
    if (!IsD3DTarget()) return false;
    display->GetD3D()->FillPoly(points, count, colour, &clip, mode, offsetX, offsetY);
    return true;
}

// --- Coverage spans.

void DDImage::FillSpansWithCoverage(const Span* spans, int count, const Rgba& colour, int mode,
                                    const uint8_t* coverage, int coverageX, int coverageY, int coverageRowLength,
                                    int coverageHeight) {
    if (spans == nullptr || count <= 0) return;
    if (IsD3DTarget()) {
        // The spans are drawn into one image of their bounding box, which is
        // then drawn as a single quad.  The caller's spans are not changed.
        int left = spans[0].x, top = spans[0].y, right = spans[0].x + spans[0].width - 1, bottom = spans[0].y;
        for (int i = 1; i < count; ++i) {
            left = std::min(left, spans[i].x);
            top = std::min(top, spans[i].y);
            right = std::max(right, spans[i].x + spans[i].width - 1);
            bottom = std::max(bottom, spans[i].y);
        }
        std::vector<Span> moved(spans, spans + count);
        for (Span& span : moved) span.x -= left, span.y -= top;
        MemoryImage box(app);
        box.Create(right - left + 1, bottom - top + 1);
        // The coverage origin moves by the same amount as the spans, so each pixel still finds its
        // own coverage value.
        box.MemoryImage::FillSpansWithCoverage(moved.data(), count, colour, mode, coverage, coverageX - left,
                                               coverageY - top, coverageRowLength, coverageHeight);
        // The colour is already in the box's pixels, so it is drawn with white to avoid tinting
        // twice. The box is not a DDImage, so Blt sends it through Direct3D and not through the
        // direct surface copy.
        Blt(&box, left, top, Rect(0, 0, box.width, box.height), Rgba::White, mode);
        return;
    }
    if (GetSurface() == nullptr || !BeginSurfaceDraw()) return;
    const SurfacePixels s = SurfacePixels::FromLock(lockDescription);
    if (s.Drawable() && coverage != nullptr) {
        // Masks and channels must stay in the same order, since they are paired by index below.
        const uint32_t masks[3] = {s.blueMask, s.greenMask, s.redMask};
        const int channel[3] = {colour.blue, colour.green, colour.red};
        // P is the colour in the surface's own layout. Scaling by 255/256 puts a full channel one
        // step below its maximum: 255 * 0xF800 >> 8 is 0xF708, and the mask leaves 0xF000, which
        // is 30 of 31.
        uint32_t P = 0;
        for (int c = 0; c < 3; ++c)
            P |= ((static_cast<uint32_t>(std::clamp(channel[c], 0, 255)) * masks[c]) >> 8) & masks[c];
        if (s.Sixteen()) P &= 0xFFFF;
        const uint32_t alpha = static_cast<uint32_t>(std::clamp(colour.alpha, 0, 255));
        for (int n = 0; n < count; ++n) {
            const Span& span = spans[n];
            const int row = span.y - coverageY;
            // Rows outside the image or the coverage table are skipped, and columns are tested
            // pixel by pixel below, so spans may reach beyond both.
            if (span.y < 0 || span.y >= height || row < 0 || row >= coverageHeight) continue;
            const SurfaceRow out = s.Row(span.y);
            for (int k = 0; k < span.width; ++k) {
                const int X = span.x + k, column = X - coverageX;
                if (X < 0 || X >= width || column < 0 || column >= coverageRowLength) continue;
                const uint32_t c = coverage[static_cast<size_t>(row) * static_cast<size_t>(coverageRowLength) +
                                            static_cast<size_t>(column)];
                // The + 1 lets full coverage keep the whole alpha: 255 and 255 give 255, 127 and
                // 255 give 127, and coverage 0 gives 0.
                const uint32_t A = ((c + 1) * alpha) >> 8;
                const uint32_t D = out.Get(X);
                uint32_t value = 0;
                // The channels are blended in place, without shifting them down. The weights add
                // up to 256, so a sum is at most 256 * M, which fits 32 bits for masks up to
                // 0xFF0000. Over black, a red of 0xFE0000 with A = 255 gives 0xFD0000; the final
                // mask removes the fraction that spills into the channel below.
                for (uint32_t M : masks) value |= ((((D & M) * (256 - A)) + ((P & M) * A)) >> 8) & M;
                out.Set(X, value);
            }
        }
    }
    EndSurfaceDraw();
}

bool DDImage::Palettize() {
    // The conversion runs first because the surface may hold the only current pixels. The surface
    // is dropped only on success, so a failed conversion loses nothing.
    const bool done = MemoryImage::Palettize();
    if (done) DropSurface();
    return done;
}

}  // namespace Pyxa
