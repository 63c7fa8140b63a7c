#pragma once
// Rectangle fills, clearing and coverage-masked spans on 32-bit ARGB pixels.
// Every kernel limits itself to the target's bounds.

#include <cstdint>

#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/graphics/draw_mode.h"
#include "framework/graphics/pixel_view.h"

namespace Pyxa {

// Mode 1: every pixel keeps its alpha and takes the colour's red, green and
// blue.  Any other mode: an opaque colour replaces the pixels, a translucent
// one is over-blended with the colour's alpha.
void FillPixels(const PixelTarget& target, const Rect& rect, const Rgba& colour, int mode);

// Every pixel of the rectangle becomes 0 (transparent black).
void ClearPixels(const PixelTarget& target, const Rect& rect);

// Over-blends width pixels of row y from column x with the colour, each
// pixel's alpha being (colour alpha * (c + 1)) >> 8 for its coverage byte
// c = coverage[(y - originY) * rowLength + (x - originX)].  Pixels whose
// coverage byte lies outside the rowLength x height mask are left alone.
void BlendCoverageSpan(const PixelTarget& target, int y, int x, int width, const Rgba& colour,
                       const uint8_t* coverage, int originX, int originY, int rowLength, int height);

// A channel value limited to 0..255.
inline uint32_t ClampChannel(int v) { return v < 0 ? 0u : (v > 255 ? 255u : static_cast<uint32_t>(v)); }

}  // namespace Pyxa
