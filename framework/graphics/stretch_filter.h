#pragma once
// The filtered stretch's sampling: a separable filter over integer
// accumulators (horizontal weights out of 257, vertical out of 256) from a
// source region onto a box of whole pixels.  The weights and the horizontal
// pass are worked out once per draw; the box is then read row by row as
// filtered samples, each channel min(sum >> 16, 255), which the callers
// compose onto their destination.
//
// The passes run through per-row kernels in one table per instruction set
// (plain C++, SSE2, AVX2 chosen at run time); every form gives the same
// samples, bit for bit, as integer sums do not depend on their order.

#include <cstdint>
#include <vector>

#include "framework/base/rect.h"
#include "framework/graphics/pixel_view.h"
#include "framework/graphics/rotated_blit.h"
#include "platform/simd_dispatch.h"

namespace Pyxa {

// Two horizontal taps of one output column: source columns and weights.
// packed holds both weights as 16-bit halves (first low) when they fit.
struct StretchTapPair {
    int32_t first = 0, second = 0;
    int32_t firstWeight = 0, secondWeight = 0;
    int32_t packed = 0;
};

// The premultiplied colour of an additive draw (channel * alpha / 255), or
// white, which adds the source as it is.
struct StretchTint {
    bool white = true;
    uint32_t red = 255, green = 255, blue = 255;
};

struct StretchFilterKernels {
    // One source row across n output columns: out[4 j + k] (channels blue,
    // green, red, alpha) is the sum of row[first] * firstWeight +
    // row[second] * secondWeight over the pairsPerColumn pairs of column j.
    // Uses the packed weights; the plain form serves weights that do not fit.
    void (*across)(const uint32_t* row, const StretchTapPair* pairs, int pairsPerColumn, int n, int32_t* out);
    // Down the horizontal rows: out[j] is 0xAARRGGBB with each channel k
    // min(uint32(sum over t of weights[t] * rows[t][4 j + k]) >> 16, 255).
    void (*down)(const int32_t* const* rows, const int32_t* weights, int taps, int n, uint32_t* out);
    // Filtered samples composed onto a cleared pixel, converted to the
    // 8-8-8 display format and added with saturation onto 32-bit surface
    // words (alpha byte cleared); a sample without colour keeps the word.
    void (*addOntoSurface)(const uint32_t* samples, uint32_t* dst, int n, const StretchTint& tint);
};

using StretchFilterLevel = platform::SimdLevel;

// The kernels of one level, or null when this build or processor lacks it.
const StretchFilterKernels* StretchFilterKernelsAt(StretchFilterLevel level);
// The kernels in use: the widest the processor runs unless
// UseStretchFilterLevel chose others (for tests and measurements; returns
// the level used before).
const StretchFilterKernels& StretchFilterRows();
StretchFilterLevel UseStretchFilterLevel(StretchFilterLevel level);

const StretchFilterKernels& ScalarStretchFilterKernels();
const StretchFilterKernels* Sse2StretchFilterKernels();
const StretchFilterKernels* Avx2StretchFilterKernels();

// One filtered sample composed onto a cleared pixel: alpha o, each channel
// (o * c) >> 8; 0 when o is 0.
inline uint32_t ComposeOntoClear(uint32_t sample) {
    const uint32_t o = sample >> 24;
    if (o == 0) return 0;
    return (o << 24) | (((o * ((sample >> 16) & 0xFF)) >> 8) << 16) | (((o * ((sample >> 8) & 0xFF)) >> 8) << 8) |
           ((o * (sample & 0xFF)) >> 8);
}

class StretchFilter {
public:
    // Prepares the stretch of the source region S onto a width x height box;
    // false when it samples nothing (empty source, box or region, or a
    // region wholly outside the source).
    bool Prepare(const PixelSource& source, int width, int height, const DRect& S);
    // The filtered samples of box row i (0 <= i < height): width words.
    void Row(int i, uint32_t* out);

    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    int width_ = 0, height_ = 0;
    int pairsPerColumn_ = 0;
    bool packedWeights_ = true;
    std::vector<StretchTapPair> pairs_;        // width_ x pairsPerColumn_
    std::vector<int32_t> horizontal_;          // window rows x width_ x 4
    std::vector<int> rowStart_;                // height_ + 1 entries into rowTaps_/rowWeights_
    std::vector<const int32_t*> rowTaps_;
    std::vector<int32_t> rowWeights_;
    std::vector<uint32_t> expanded_;           // a palettised source row
    std::vector<int> counts_;
    struct Contribution {
        int input, output, weight;
    };
    std::vector<Contribution> contributions_;
};

}  // namespace Pyxa
