#pragma once
// The turned draws' samples composed onto 32-bit surface words (red, green
// and blue in bytes 2, 1 and 0) eight at a time with AVX2, from plain pixels
// read left to right, rounded exactly as the one-sample form rounds them.

#include <cstddef>
#include <cstdint>

namespace Pyxa {

// How the samples compose: added, over the surface untinted, or over it
// tinted and faded.
enum class TurnedComposition { kAdditive, kOver, kTinted };

struct TurnedEights {
    TurnedComposition how = TurnedComposition::kOver;
    uint32_t fade = 255;                   // the draw's alpha, 0 to 255
    uint32_t red = 255, green = 255, blue = 255;  // the tint's channels
    uint32_t add[3] = {255, 255, 255};     // added: each channel times the alpha, / 255
    uint32_t least = 2;                    // the faintest texel alpha that weighs (LeastWeighingAlpha)
};

// Whether this processor runs ComposeTurnedEights.
bool TurnedEightsAvailable();

// Composes the samples of columns *column to last of one row, eight at a
// time (the last group may be shorter), and moves *column, *fx and *fy on
// past them.  out is the row's word 0; a sample at (fx, fy) (16.16) reads
// base[j * stride + i] and the word after it, and the same two of the next
// row; cs and sn are the steps per column.
void ComposeTurnedEights(const TurnedEights& e, uint32_t* out, const uint32_t* base, size_t stride,
                         int64_t* column, int64_t last, int64_t* fx, int64_t* fy, int64_t cs, int64_t sn);

}  // namespace Pyxa
