#pragma once
// The draw modes the drawing context passes to every image operation.  They
// stay plain integers: stored values and callers may carry any number, and
// every operation treats a mode other than normal as additive unless it says
// otherwise.

namespace Pyxa {

// Source alpha over inverse source alpha.
inline constexpr int kDrawModeNormal = 0;
// Colour only, alpha kept: understood by the memory image's rectangle fill alone.
inline constexpr int kDrawModeColourOnly = 1;
// The source added to the destination.
inline constexpr int kDrawModeAdditive = 2;

}  // namespace Pyxa
