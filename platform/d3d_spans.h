#pragma once
// Internal to the software 3D device: the row kernels behind the rasteriser's
// commonest spans (bilinear sampling of A8R8G8B8 textures, modulation by a
// constant diffuse colour, and over and additive blending into a 32-bit
// target), in one table per instruction set: plain C++ (the reference),
// SSE2 (every x86-64 processor) and AVX2 (chosen at run time where the
// processor has it).  Every form gives the same pixels, bit for bit.
//
// Pixels are 0xAARRGGBB words; rows may be unaligned; source and destination
// must not overlap.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/simd_dispatch.h"

namespace platform::d3d {

using SpanLevel = SimdLevel;

// An A8R8G8B8 texture's memory.  Vector forms need pitch to be a multiple of
// 4 and height x pitch below 2^31.
struct Texture8888 {
    const std::uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
};

// A row of n pixels textured by one walk, or by two side by side (the two
// triangles of a quad meeting on the row): pixels [0, split) walk walks[0],
// which starts at pixel 0, and pixels [split, n) walk walks[1], which starts
// at pixel split.  Positions are texel units in fixed 16.16, as for
// sampleLinear8888, and each walk must stay within its range over its own
// pixels (SpanFitsInt32 with its own count).
struct TexelRow {
    struct Walk {
        std::int32_t u = 0, v = 0, du = 0, dv = 0;
    };
    Walk walks[2];
    int split = 0, n = 0;
};

// The rows of one shape, all walked with one step a pixel: row r draws
// rows[r].n pixels from rows[r].dst, its walk starting at (u, v) (texel
// units in fixed 16.16, each walk within SpanFitsInt32 over its own pixels).
// Rows must not overlap.
struct TexelRows {
    struct Row {
        std::uint32_t* dst = nullptr;
        std::int32_t u = 0, v = 0;
        int n = 0;
    };
    const Row* rows = nullptr;
    int count = 0;
    std::int32_t du = 0, dv = 0;
};

struct SpanKernels {
    // n bilinear samples: pixel i samples at (u + i du, v + i dv), texel
    // units in fixed 16.16, texel centres at k + 0.5, addresses clamped to
    // the texture.  Each channel is lerped as (a (256 - f) + b f) >> 8 with
    // f the 8 bits below the texel position, first along u, then along v.
    // Every position u + i du and v + i dv for i up to n + 8 must lie within
    // +-2^30 (SpanFitsInt32).
    void (*sampleLinear8888)(const Texture8888& t, std::int32_t u, std::int32_t v, std::int32_t du,
                             std::int32_t dv, int n, std::uint32_t* out);
    // Each channel c of each pixel becomes round(c m / 255), m the matching
    // channel of multipliers (0xAARRGGBB); 255 keeps the channel.
    void (*modulate)(std::uint32_t* pixels, int n, std::uint32_t multipliers);
    // Red, green and blue of src (scaled by its alpha, rounded, when byAlpha)
    // added to dst's, saturated at 255; dst keeps its alpha byte.
    void (*addRow)(const std::uint32_t* src, std::uint32_t* dst, int n, bool byAlpha);
    // Red, green and blue of src over dst by src's alpha a:
    // round((s a + d (255 - a)) / 255); dst keeps its alpha byte.
    void (*overRow)(const std::uint32_t* src, std::uint32_t* dst, int n);
    // The row sampled bilinearly, modulated by multipliers and added to dst,
    // in one pass: the pixels sampleLinear8888, modulate and addRow leave.
    void (*sampleAddRow8888)(const Texture8888& t, const TexelRow& row, std::uint32_t multipliers, bool byAlpha,
                             std::uint32_t* dst);
    // The same with overRow's blend.
    void (*sampleOverRow8888)(const Texture8888& t, const TexelRow& row, std::uint32_t multipliers,
                              std::uint32_t* dst);
    // Every row of a shape as sampleAddRow8888 and sampleOverRow8888 draw
    // each (a one-walk row), with what stays the same along the shape
    // settled once.
    void (*sampleAddRows8888)(const Texture8888& t, const TexelRows& rows, std::uint32_t multipliers, bool byAlpha);
    void (*sampleOverRows8888)(const Texture8888& t, const TexelRows& rows, std::uint32_t multipliers);
};

// True when a walk of n samples from p by step stays within the range the
// sampling kernels need.
inline bool SpanFitsInt32(std::int64_t p, std::int64_t step, int n) {
    constexpr std::int64_t kLimit = std::int64_t{1} << 30;
    if (step <= -kLimit || step >= kLimit) return false;
    const std::int64_t last = p + step * (static_cast<std::int64_t>(n) + 8);
    return p > -kLimit && p < kLimit && last > -kLimit && last < kLimit;
}

// The kernels of one level, or null when this build or this processor lacks it.
const SpanKernels* SpanKernelsAt(SpanLevel level);
// The widest level this processor runs.
SpanLevel BestSpanLevel();
// The kernels in use: those of BestSpanLevel unless UseSpanLevel chose others.
const SpanKernels& Spans();
// Makes the device use the given level (when available); returns the level
// used before.  For tests and measurements.
SpanLevel UseSpanLevel(SpanLevel level);

// The tables of the vector levels, defined by their own files; null where the
// build has no such level.
const SpanKernels* Sse2Spans();
const SpanKernels* Avx2Spans();

// The plain forms of single pixels, shared by every level for row ends.
namespace span_pixel {

// round(x / 255) for 0 <= x <= 2 x 255 x 255.
inline std::uint32_t Div255(std::uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// a + (b - a) x f / 256 on all four channels, f in 0..256.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t rb = ((((a & 0xFF00FF) * (256 - f)) + ((b & 0xFF00FF) * f)) >> 8) & 0xFF00FF;
    const std::uint32_t ag = ((((a >> 8) & 0xFF00FF) * (256 - f)) + (((b >> 8) & 0xFF00FF) * f)) & 0xFF00FF00;
    return rb | ag;
}

inline std::uint32_t Modulate(std::uint32_t c, std::uint32_t m) {
    std::uint32_t out = 0;
    for (int shift = 24; shift >= 0; shift -= 8)
        out |= Div255(((c >> shift) & 0xFF) * ((m >> shift) & 0xFF)) << shift;
    return out;
}

// Red, green and blue scaled by a / 255, rounded.
inline std::uint32_t Scaled(std::uint32_t c, std::uint32_t a) {
    std::uint32_t rb = (c & 0xFF00FF) * a + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    std::uint32_t g = (c & 0xFF00) * a + 0x8000;
    g = ((g + ((g >> 8) & 0xFF00)) >> 8) & 0xFF00;
    return rb | g;
}

// Channel-wise d + s, saturated at 255 (0x00RRGGBB).
inline std::uint32_t AddSaturated(std::uint32_t d, std::uint32_t s) {
    std::uint32_t rb = (d & 0xFF00FF) + (s & 0xFF00FF);
    const std::uint32_t carry = rb & 0x01000100;
    rb = (rb | (carry - (carry >> 8))) & 0xFF00FF;
    const std::uint32_t g = (d & 0xFF00) + (s & 0xFF00);
    return rb | (g > 0xFF00 ? 0xFF00 : g);
}

inline std::uint32_t Add(std::uint32_t src, std::uint32_t dst, bool byAlpha) {
    return (dst & 0xFF000000u) | AddSaturated(dst, byAlpha ? Scaled(src, src >> 24) : src);
}

inline std::uint32_t Over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t a = src >> 24, ia = 255 - a;
    std::uint32_t rb = (src & 0xFF00FF) * a + (dst & 0xFF00FF) * ia + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    std::uint32_t g = (src & 0xFF00) * a + (dst & 0xFF00) * ia + 0x8000;
    g = ((g + ((g >> 8) & 0xFF00)) >> 8) & 0xFF00;
    return (dst & 0xFF000000u) | rb | g;
}

inline int ClampTexel(std::int64_t v, int high) { return v < 0 ? 0 : (v > high ? high : static_cast<int>(v)); }

inline std::uint32_t LinearSample(const Texture8888& t, std::int64_t u, std::int64_t v) {
    const int maxX = t.width - 1, maxY = t.height - 1;
    const std::int64_t uu = u - 0x8000, vv = v - 0x8000;
    const std::int64_t tx = uu >> 16, ty = vv >> 16;
    const auto fx = static_cast<std::uint32_t>((uu >> 8) & 0xFF);
    const auto fy = static_cast<std::uint32_t>((vv >> 8) & 0xFF);
    const int x0 = ClampTexel(tx, maxX), x1 = ClampTexel(tx + 1, maxX);
    const auto* row0 = t.pixels +
                       static_cast<std::ptrdiff_t>(ClampTexel(ty, maxY)) * t.pitch;
    const auto* row1 = t.pixels +
                       static_cast<std::ptrdiff_t>(ClampTexel(ty + 1, maxY)) * t.pitch;
    const auto at = [](const std::uint8_t* row, int x) {
        std::uint32_t value;
        std::memcpy(&value, row + 4 * x, 4);
        return value;
    };
    const std::uint32_t top = Lerp(at(row0, x0), at(row0, x1), fx);
    const std::uint32_t bottom = Lerp(at(row1, x0), at(row1, x1), fx);
    return Lerp(top, bottom, fy);
}

}  // namespace span_pixel
}  // namespace platform::d3d
