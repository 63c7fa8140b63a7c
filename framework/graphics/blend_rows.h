#pragma once
// The per-row blending kernels of the software drawing, in one table per
// instruction set: plain C++ (the reference, and the only form on processors
// other than x86), SSE2 (every x86-64 processor) and AVX2 (chosen at run time
// where the processor has it).  Every form gives the same pixels, bit for bit:
// the vector forms compute the exact divisions by 255 and by the new alpha
// without rounding differences.
//
// Pixels are 0xAARRGGBB words.  Each kernel treats n pixels of a row; source
// and destination may be unaligned but must not overlap.

#include <cstddef>
#include <cstdint>

#include "platform/simd_dispatch.h"

namespace Pyxa {

using SimdLevel = platform::SimdLevel;

// The colour of a tinted or coloured additive blit, channels 0..255.
struct BlendTint {
    uint32_t alpha = 255;
    uint32_t red = 255, green = 255, blue = 255;
};

// How an additive blit weights its source (see AddRow).
enum class AddWeight {
    kPlain,         // t = s
    kByAlpha,       // t = (s * sa) >> 8
    kTinted,        // t = (s * k) >> 8, k = tint alpha * channel / 255
    kTintedByAlpha  // t = (((s * k) >> 8) * sa) >> 8, red rounded once: (s * k * sa) >> 16
};

// A rectangle of a blit: height rows of width pixels, source rows srcStride
// words apart and destination rows dstStride words apart.  Sources and
// destinations must not overlap.
struct BlendBlock {
    const uint32_t* src = nullptr;
    size_t srcStride = 0;
    uint32_t* dst = nullptr;
    size_t dstStride = 0;
    int width = 0, height = 0;
};

struct BlendRowKernels {
    // Source over an opaque destination: alpha 255 copies the source, alpha
    // 0 keeps the destination, other alphas mix each channel
    // (s * sa + d * (256 - sa)) >> 8 (blue from the two products each
    // shifted right by 8) into an opaque pixel.
    void (*mixOntoOpaque)(const uint32_t* src, uint32_t* dst, int n);
    // Source over any destination by the source's alpha (OverBlendBlit).
    void (*overBlit)(const uint32_t* src, uint32_t* dst, int n);
    // Tinted source over any destination: alpha m = sa * tint alpha / 255,
    // channels scaled by the tint (OverBlendTinted); m = 0 keeps the pixel.
    void (*overBlitTinted)(const uint32_t* src, uint32_t* dst, int n, const BlendTint& tint);
    // Saturating addition of the weighted source; the destination keeps its
    // alpha.  k holds the premultiplied tint channels for the tinted weights.
    void (*addRow)(const uint32_t* src, uint32_t* dst, int n, AddWeight weight, const BlendTint& k);
    // A colour (r, g, b) with alpha a (1..254) over any destination, every
    // channel from its full sum (OverBlend).
    void (*fillOver)(uint32_t* dst, int n, const BlendTint& colour);

    // On a 32-bit surface, from display-format (premultiplied) sources:
    // Over with a white colour: alpha 255 copies, alpha 0 keeps the
    // destination, others ((D AND 0xFF00FF) * (256 - sa) >> 8 AND 0xFF00FF)
    // + S + ((D AND 0xFF00) * (256 - sa) >> 8 AND 0xFF00).
    void (*surfaceOver)(const uint32_t* src, uint32_t* dst, int n);
    // Saturating addition of red, green and blue (8 bits each), alpha byte
    // 0; a source without colour keeps the destination.
    void (*surfaceAdd)(const uint32_t* src, uint32_t* dst, int n);

    // The blit kernels above over a whole rectangle at once: the same pixels
    // as one row call per row, with the constants built once and the
    // destination's next rows asked for ahead (sprites are many short rows).
    void (*mixOntoOpaqueBlock)(const BlendBlock& block);
    void (*overBlitBlock)(const BlendBlock& block);
    void (*overBlitTintedBlock)(const BlendBlock& block, const BlendTint& tint);
    void (*addBlock)(const BlendBlock& block, AddWeight weight, const BlendTint& k);
};

// The kernels of one level, or null when this build or this processor lacks it.
const BlendRowKernels* BlendRowsAt(SimdLevel level);
// The widest level this processor runs.
SimdLevel BestSimdLevel();
// The kernels in use: those of BestSimdLevel unless UseSimdLevel chose others.
const BlendRowKernels& BlendRows();
// Makes the drawing use the given level (when available); returns the level
// used before.  For tests and measurements.
SimdLevel UseSimdLevel(SimdLevel level);

// The plain table (the vector kernels hand it the ends of their rows), and
// the tables of the vector levels, defined by their own files; null where the
// build has no such level.
const BlendRowKernels& ScalarBlendRows();
const BlendRowKernels* Sse2BlendRows();
const BlendRowKernels* Avx2BlendRows();

}  // namespace Pyxa
