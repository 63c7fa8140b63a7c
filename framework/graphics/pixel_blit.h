#pragma once
// Normal and additive blits between 32-bit ARGB pixel arrays.  The source
// rectangle is copied to (x, y) pixel for pixel; the part that lies outside
// either image is left out.

#include <cstdint>

#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/graphics/pixel_view.h"

namespace Pyxa {

// Narrows a blit of srcRect to (x, y) so that both the source rectangle and
// its destination lie inside their images; false when nothing is left.
bool ClipBlit(const Rect& destBounds, const Rect& sourceBounds, int* x, int* y, Rect* srcRect);

// The normal blit, first matching case:
//  1. destinationOpaque and a white colour: driven by the source's alpha run
//     table (one byte per source pixel, as MemoryImage builds it): opaque
//     runs copied, transparent runs skipped, translucent pixels mixed by
//     their alpha into an opaque result;
//  2. a white colour: each source pixel with alpha over-blended;
//  3./4. any other colour: the source alpha scaled by the colour's alpha and
//     the colour channels scaled by the colour's channels, then over-blended.
// alphaRuns may be null only when case 1 cannot apply.
void BlitNormal(const PixelTarget& dest, int x, int y, const PixelSource& source, const Rect& srcRect,
                const Rgba& colour, bool destinationOpaque, const uint8_t* alphaRuns);

// The additive blit: each channel becomes min(d + t, 255) and the destination
// keeps its alpha.  sourceTranslucent selects whether the source alpha
// weights t (it is ignored for sources without translucent pixels).
void BlitAdditive(const PixelTarget& dest, int x, int y, const PixelSource& source, const Rect& srcRect,
                  const Rgba& colour, bool sourceTranslucent);

}  // namespace Pyxa
