#pragma once
// Plain, additive and anti-aliased lines on 32-bit ARGB pixels.  Pixels that
// fall outside the target are not written.  Lines whose end points lie more
// than kMaxLineCoordinate away from the origin draw nothing.

#include "framework/base/rgba.h"
#include "framework/graphics/pixel_view.h"

namespace Pyxa {

inline constexpr double kMaxLineCoordinate = 1048576.0;

// Horizontal and vertical lines become fills of the covered pixels (with the
// fill's modes).  Other lines: mode 0 draws the plain line, mode 2 the
// additive line, any other mode nothing.
void DrawLinePixels(const PixelTarget& target, double x1, double y1, double x2, double y2, const Rgba& colour,
                    int mode);

// Horizontal and vertical lines as DrawLinePixels; other lines are drawn
// smoothed (coverage-weighted over-blend) in mode 0 only.
void DrawLineAAPixels(const PixelTarget& target, double x1, double y1, double x2, double y2, const Rgba& colour,
                      int mode);

}  // namespace Pyxa
