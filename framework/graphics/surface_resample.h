#pragma once
// Resampling draws of the display image onto its locked 16-bit or 32-bit
// surface: the bilinear rotated blit, the point-sampled (fast) stretch and
// the filtered (smooth) stretch.  Each leaves the destination's pixels on its
// surface only when it drew there; when no surface can be locked nothing is
// drawn and the memory copies stay.

#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/graphics/rotated_blit.h"
#include "framework/graphics/weighing_texels.h"

namespace Pyxa {

class DDImage;
class MemoryImage;

// What a surface routine did.
enum class SurfaceDrawResult {
    kNothingToDraw,  // empty box or region, or an unusable source
    kNoLock,         // the destination's surface could not be locked
    kDrawn,          // drawn (or, at an unsupported depth, skipped) on the surface
};

// Draws src of source turned by angle about (centreX, centreY) (relative to
// src's top-left corner), placed at (x, y), clipped to clip, bilinear and
// alpha-weighted.  mode 0 composes normally, any other mode adds.
SurfaceDrawResult SurfaceRotatedBlt(DDImage& dest, MemoryImage& source, float x, float y, const Rect& src,
                                    const Rect& clip, const Rgba& colour, int mode, double angle, float centreX,
                                    float centreY);

// SurfaceRotatedBlt of src in pixels that no image holds.  weighing, when
// given, is the scan of src (unmirrored) at a least alpha no greater than
// the draw's (LeastWeighingAlpha), kept from before; otherwise src is
// scanned for the draw.
SurfaceDrawResult SurfaceRotatedPixels(DDImage& dest, const PixelSource& source, float x, float y, const Rect& src,
                                       const Rect& clip, const Rgba& colour, int mode, double angle, float centreX,
                                       float centreY, const WeighingTexels* weighing = nullptr);

// The same draw with src also scaled by (scaleX, scaleY) about the centre
// and, mirrored, read right to left before it is turned (the rotated blit is
// this with scale 1, unmirrored): every destination pixel of the covered box
// is mapped back through the whole transform and sampled as above.
SurfaceDrawResult SurfaceTransformedBlt(DDImage& dest, MemoryImage& source, float x, float y, const Rect& src,
                                        const Rect& clip, const Rgba& colour, int mode, double angle, float centreX,
                                        float centreY, double scaleX, double scaleY, bool mirrored);

// Nearest-neighbour stretch of the source region onto C (already clipped);
// mirrored writes the first source column into C's rightmost column.
SurfaceDrawResult SurfaceFastStretch(DDImage& dest, MemoryImage& source, const Rect& C, const DRect& region,
                                     const Rgba& colour, int mode, bool mirrored);

// The filtered stretch of the source region onto C (already clipped), with
// the colour and mode, giving the pixels of SurfaceSmoothStretchThroughImage.
// Normal and additive draws onto a surface that can be locked are drawn
// straight onto it; anything else goes through the temporary image.
void SurfaceSmoothStretch(DDImage& dest, MemoryImage& source, const Rect& C, const DRect& region,
                          const Rgba& colour, int mode);

// The memory image's filtered stretch into a temporary image of C's size,
// then the destination's own Blt of it at C with the colour and mode.
void SurfaceSmoothStretchThroughImage(DDImage& dest, MemoryImage& source, const Rect& C, const DRect& region,
                          const Rgba& colour, int mode);

// One filtered stretch of a batch: the source region onto C (already
// clipped) with the colour.
struct SmoothStretchJob {
    Rect C;
    DRect region;
    Rgba colour;
};

// The jobs in order, each with the pixels SurfaceSmoothStretch gives it, the
// surface locked once for every run of jobs drawn straight onto it.
void SurfaceSmoothStretchBatch(DDImage& dest, MemoryImage& source, const SmoothStretchJob* jobs, int count,
                               int mode);

}  // namespace Pyxa
