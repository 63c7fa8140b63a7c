#pragma once
// Which samples of a turned draw can change a pixel.  The filter weighs each
// of a sample's four texels by ((bilinear weight) * alpha) >> 16, the weight
// below 65535, so a texel of alpha 1 always weighs 0, and a faded draw
// weighs less still: a sample whose four texels all weigh 0 leaves its pixel
// as it was.  A picture's faint rim (a soft puff of mist or steam) is such
// texels, often most of its rectangle; the draws pass over the samples that
// read only those, at the ends of each row, without weighing them.

#include <cstdint>
#include <vector>

#include "framework/base/rect.h"
#include "framework/graphics/pixel_view.h"

namespace Pyxa {

// The least texel alpha that can weigh anything: fade is the draw's alpha
// (0 to 255) when it fades each texel's weight by (fade * weight) >> 8, or
// negative when it does not.  256 when no texel can.
uint32_t LeastWeighingAlpha(int fade);

// Narrows the columns [*first, *last] of a row whose column k samples at
// f + k * step (16.16) to those whose whole pixel (f + k * step) >> 16 lies
// in [lo, hi]; false when none does.
bool NarrowToPixels(int64_t f, int64_t step, int64_t lo, int64_t hi, int64_t* first, int64_t* last);

class WeighingTexels {
public:
    // Finds the texels of rect (its columns counted from the right when
    // mirrored) whose alpha is at least least.
    void Scan(const PixelSource& pixels, const Rect& rect, bool mirrored, uint32_t least);
    // Narrows the columns [*first, *last] of one row, whose column k samples
    // the rectangle at (fx + k * cs, fy + k * sn) (16.16, from its top-left
    // corner, reading texels (i, j) to (i + 1, j + 1)), to the first and the
    // last column that may read a weighing texel; false when none may.  A
    // row with a sample that reads outside the rectangle is kept whole.
    // inRange: the caller knows every sample of the row reads inside the
    // rectangle.  Without ends, the row is only narrowed to the box of the
    // weighing texels, not sample by sample at its ends (for a kernel that
    // passes over faint samples as fast as this would).
    bool Narrow(int64_t fx, int64_t fy, int64_t cs, int64_t sn, bool inRange, int64_t* first, int64_t* last,
                bool ends = true) const;
    // Sample positions (in pixels, from the rectangle's top-left corner)
    // outside of which no sample reads a weighing texel: columns [*x0, *x1),
    // rows [*y0, *y1); false when no texel weighs.
    bool SampleBounds(double* x0, double* y0, double* x1, double* y1) const;

private:
    int W_ = 0, H_ = 0;
    // For each sample row j, the sample columns outside of which all four
    // texels weigh nothing (empty when from > to).
    std::vector<int> keepFrom_, keepTo_;
    // The samples of every row together.
    int colLo_ = 0, colHi_ = -1, rowLo_ = 0, rowHi_ = -1;
};

}  // namespace Pyxa
