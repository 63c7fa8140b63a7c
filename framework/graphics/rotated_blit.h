#pragma once
// Bilinear rotated blits of 32-bit ARGB pixels in 16.16 fixed point, and the
// rotated bounding box shared with the display image.

#include <cstdint>

#include "framework/base/rect.h"
#include "framework/base/rgba.h"
#include "framework/graphics/pixel_view.h"

namespace Pyxa {

// A rectangle in doubles.  Intersection follows the integer Rect rule: the
// larger origins, the smaller far edges, all zeros when an extent would be
// negative.
struct DRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static DRect Intersection(const DRect& a, const DRect& b);
    friend bool operator==(const DRect&, const DRect&) = default;
};

// The box, inside clip, that the source rectangle covers when it is placed
// with its top-left corner at (x, y) and turned by angle (radians; positive
// turns counter-clockwise on screen) about (centreX, centreY), relative to
// that corner.  Computed in single precision.  False when the box is empty.
bool RotatedBounds(const Rect& clip, float x, float y, double angle, float centreX, float centreY,
                   const Rect& sourceRect, DRect* box);

// The columns [*first, *last] of one row whose samples keep their whole
// 2 x 2 neighbourhood inside an extent of n pixels (sample positions 0 to
// n - 1, exclusive), for a start position f and a step per column (16.16);
// false when the row draws nothing.  The general transformed draw narrows
// with this, which loses only the half pixel at each edge the filter cannot
// reach, however far the picture is magnified.
bool NarrowSampleSpan(int64_t f, int64_t step, int64_t n, int64_t* first, int64_t* last);

// The per-sample kernel of the turned draws on this thread: the fastest the
// processor has (four samples at a time with SSE2, eight with AVX2 onto a
// 32-bit surface), the four-at-a-time one alone, or the plain one they match
// pixel for pixel.  Tests compare them.
enum class TurnKernel { kFast, kReference, kFourWide };
void SetTurnKernel(TurnKernel kernel);
TurnKernel CurrentTurnKernel();

// Draws sourceRect of source rotated as RotatedBounds describes, bilinear
// filtered; mode 0 composes normally, any other mode adds.  Samples whose
// 2 x 2 neighbourhood would leave the source rectangle are not drawn.  The
// clip is first limited to the target; a source rectangle that does not lie
// inside the source draws nothing.
void RotatePixels(const PixelTarget& dest, const PixelSource& source, float x, float y, const Rect& sourceRect,
                  const Rect& clip, const Rgba& colour, int mode, double angle, float centreX, float centreY);

// The turned draw with the source rectangle also scaled by (scaleX, scaleY)
// about the centre and, mirrored, read right to left (column i from column
// width - 1 - i) before it is turned: each destination pixel is mapped back
// through the whole transform and sampled as RotatePixels samples, so the
// centre lands on (x + centreX, y + centreY).  Scales outside
// [kMinTransformScale, kMaxTransformScale] (or not finite) draw nothing.
inline constexpr double kMinTransformScale = 1.0 / 1024;
inline constexpr double kMaxTransformScale = 1024;
bool ScalesUsable(double scaleX, double scaleY);
bool TransformedBounds(const Rect& clip, float x, float y, double angle, float centreX, float centreY, float scaleX,
                       float scaleY, const Rect& sourceRect, DRect* box);
void TransformPixels(const PixelTarget& dest, const PixelSource& source, float x, float y, const Rect& sourceRect,
                     const Rect& clip, const Rgba& colour, int mode, double angle, float centreX, float centreY,
                     double scaleX, double scaleY, bool mirrored);

// RotatePixels of sourceRect first scaled to wide x high, each pixel of the
// scaled rectangle the source pixel under its centre, read in place (no
// scaled copy is made): (x, y), the centre and the rotated box are those of
// the scaled rectangle.  Sizes outside [1, kMaxStretchRotateSide] draw
// nothing.  alphaRuns, when given, are the source's alpha runs (as
// MemoryImage::GetAlphaRuns: per pixel the length of the run of its class,
// 0 clear, 1 opaque, 2 translucent, that starts there within its row): the
// clear ends of each row are then passed over without sampling them.
inline constexpr int kMaxStretchRotateSide = 4096;
void StretchRotatePixels(const PixelTarget& dest, const PixelSource& source, float x, float y, const Rect& sourceRect,
                         int wide, int high, const Rect& clip, const Rgba& colour, int mode, double angle,
                         float centreX, float centreY, const uint8_t* alphaRuns = nullptr);

}  // namespace Pyxa
