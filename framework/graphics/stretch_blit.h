#pragma once
// Stretched blits of 32-bit ARGB pixels: the clipping of a stretch and its
// mirrored form (shared with the display image), a point-sampled variant and
// a separable filtered variant.

#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/graphics/pixel_view.h"
#include "framework/graphics/rotated_blit.h"

namespace Pyxa {

// Clips a stretch of sourceRect onto destRect to the clip: *clippedDest is
// destRect ∩ clip and *clippedSource the part of the source that maps onto
// it.  False when either source extent is not positive (an empty destination
// gives false too).
bool ClipStretch(const Rect& destRect, const Rect& clip, const Rect& sourceRect, Rect* clippedDest,
                 DRect* clippedSource);

// The same for a horizontally mirrored stretch: the source x is taken from
// the other side.
bool ClipStretchMirrored(const Rect& destRect, const Rect& clip, const Rect& sourceRect, Rect* clippedDest,
                         DRect* clippedSource);

// Point-sampled stretch of the source region S onto the destination rectangle
// C, over-blending each sample by its alpha.  Draws only with opaque white;
// any other colour draws nothing.  Samples outside the source and pixels
// outside the target are left out.
void StretchPixelsFast(const PixelTarget& dest, const PixelSource& source, const Rect& C, const DRect& S,
                       const Rgba& colour);

// Filtered stretch of S onto C: a horizontal then a vertical pass over integer
// accumulators (weights 257 and 256), then each pixel composed by its
// filtered alpha.  The colour is not applied.
void StretchPixelsSmooth(const PixelTarget& dest, const PixelSource& source, const Rect& C, const DRect& S);

}  // namespace Pyxa
