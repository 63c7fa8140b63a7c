#pragma once
// Per-pixel arithmetic shared by the software drawing of memory images.
// Pixels are 0xAARRGGBB words; channels are 0..255 and "/" divides exactly.

#include <cstdint>

#include "framework/graphics/blend_rows.h"

namespace Pyxa {

inline constexpr uint32_t ArgbAlpha(uint32_t p) { return p >> 24; }
inline constexpr uint32_t ArgbRed(uint32_t p) { return (p >> 16) & 0xFF; }
inline constexpr uint32_t ArgbGreen(uint32_t p) { return (p >> 8) & 0xFF; }
inline constexpr uint32_t ArgbBlue(uint32_t p) { return p & 0xFF; }
inline constexpr uint32_t MakeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Exact n / d for n up to 65535 and d from 1 to 255, by a multiply with
// ceil(2^24 / d) and a shift (the error stays below one for such n).
struct ReciprocalTable {
    uint32_t value[256];
    constexpr ReciprocalTable() : value{} {
        for (uint32_t d = 1; d < 256; ++d) value[d] = ((1u << 24) + d - 1) / d;
    }
};
inline constexpr ReciprocalTable kReciprocal{};

inline uint32_t DivideSmall(uint32_t n, uint32_t d) {
    return static_cast<uint32_t>((static_cast<uint64_t>(n) * kReciprocal.value[d]) >> 24);
}

// The additive saturation: min(i, 255) for a sum of two channels (0..510).
inline constexpr uint32_t Saturate(uint32_t sum) { return sum > 255 ? 255 : sum; }

// Over-blend of a colour (r, g, b) with effective alpha a (0..255) onto one
// destination pixel, every channel from its full sum.  A pixel whose new
// alpha would be 0 is returned unchanged.
inline uint32_t OverBlend(uint32_t dst, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    const uint32_t da = ArgbAlpha(dst);
    const uint32_t na = da + DivideSmall((255 - da) * a, 255);
    if (na == 0) return dst;
    const uint32_t f = DivideSmall(a * 255, na);
    const uint32_t inv = 256 - f;
    return MakeArgb(na, (r * f + ArgbRed(dst) * inv) >> 8, (g * f + ArgbGreen(dst) * inv) >> 8,
                    (b * f + ArgbBlue(dst) * inv) >> 8);
}

// Mixes src over dst with weight f (0..256) the way the blits do: red and
// blue together in one word, so blue is the sum of the two products each
// shifted right by 8; green from its full sum.  Alpha bits are left 0.
inline uint32_t MixBlitColour(uint32_t src, uint32_t dst, uint32_t f) {
    const uint32_t inv = 256 - f;
    const uint32_t rb = ((((src & 0xFF00FF) * f) >> 8) + (((dst & 0xFF00FF) * inv) >> 8)) & 0xFF00FF;
    const uint32_t g = ((ArgbGreen(src) * f + ArgbGreen(dst) * inv) >> 8) << 8;
    return rb | g;
}

// Over-blend of a source pixel's colour with effective alpha a (1..255), the
// blit rounding (blue rounded per product).
inline uint32_t OverBlendBlit(uint32_t dst, uint32_t src, uint32_t a) {
    const uint32_t da = ArgbAlpha(dst);
    const uint32_t na = da + DivideSmall((255 - da) * a, 255);
    if (na == 0) return dst;
    const uint32_t f = DivideSmall(a * 255, na);
    return (na << 24) | MixBlitColour(src, dst, f);
}

// Over-blend of a tinted source pixel: red and blue are first scaled by their
// colour channel (s * k) >> 8 and mixed with the blit rounding; green is
// ((s * f * k) >> 8 + d * (256 - f)) >> 8.  a is the effective alpha (1..255).
inline uint32_t OverBlendTinted(uint32_t dst, uint32_t src, uint32_t a, uint32_t kr, uint32_t kg, uint32_t kb) {
    const uint32_t da = ArgbAlpha(dst);
    const uint32_t na = da + DivideSmall((255 - da) * a, 255);
    if (na == 0) return dst;
    const uint32_t f = DivideSmall(a * 255, na);
    const uint32_t inv = 256 - f;
    const uint32_t scaled = ((ArgbRed(src) * kr) >> 8) << 16 | ((ArgbBlue(src) * kb) >> 8);
    const uint32_t rb = ((((scaled & 0xFF00FF) * f) >> 8) + (((dst & 0xFF00FF) * inv) >> 8)) & 0xFF00FF;
    const uint32_t g = ((((ArgbGreen(src) * f * kg) >> 8) + ArgbGreen(dst) * inv) >> 8) & 0xFF;
    return (na << 24) | rb | (g << 8);
}

// A source pixel over an opaque destination (the blit's run-driven case):
// alpha 255 copies, alpha 0 keeps the destination, others mix into an
// opaque pixel.
inline uint32_t MixOntoOpaque(uint32_t src, uint32_t dst) {
    const uint32_t sa = ArgbAlpha(src);
    if (sa == 255) return src;
    if (sa == 0) return dst;
    return 0xFF000000u | MixBlitColour(src, dst, sa);
}

// A tinted source pixel over any destination: the tint's alpha scales the
// source alpha, m = sa * ca / 255; m = 0 leaves the pixel alone.
inline uint32_t OverBlendTintedPixel(uint32_t dst, uint32_t src, const BlendTint& tint) {
    const uint32_t m = DivideSmall(ArgbAlpha(src) * tint.alpha, 255);
    return m == 0 ? dst : OverBlendTinted(dst, src, m, tint.red, tint.green, tint.blue);
}

// The additive blit of one pixel: each channel min(d + t, 255) for the
// weighted source t, the destination's alpha kept.  k holds the premultiplied
// tint channels for the tinted weights.
inline uint32_t AddPixel(uint32_t src, uint32_t dst, AddWeight weight, const BlendTint& k) {
    const uint32_t sa = ArgbAlpha(src);
    uint32_t tr = ArgbRed(src), tg = ArgbGreen(src), tb = ArgbBlue(src);
    switch (weight) {
        case AddWeight::kPlain:
            break;
        case AddWeight::kByAlpha:
            tr = (tr * sa) >> 8;
            tg = (tg * sa) >> 8;
            tb = (tb * sa) >> 8;
            break;
        case AddWeight::kTinted:
            tr = (tr * k.red) >> 8;
            tg = (tg * k.green) >> 8;
            tb = (tb * k.blue) >> 8;
            break;
        case AddWeight::kTintedByAlpha:
            tr = (tr * k.red * sa) >> 16;
            tg = (((tg * k.green) >> 8) * sa) >> 8;
            tb = (((tb * k.blue) >> 8) * sa) >> 8;
            break;
    }
    return (dst & 0xFF000000u) |
           MakeArgb(0, Saturate(ArgbRed(dst) + tr), Saturate(ArgbGreen(dst) + tg), Saturate(ArgbBlue(dst) + tb));
}

// A premultiplied display-format pixel over a 32-bit surface pixel (white
// colour): opaque copies, clear keeps, others blend into the source's alpha.
inline uint32_t SurfaceOver(uint32_t src, uint32_t dst) {
    if (src >= 0xFF000000u) return src;
    if (src < 0x1000000u) return dst;
    const uint32_t inv = 256 - (src >> 24);
    return ((((dst & 0xFF00FF) * inv) >> 8) & 0xFF00FF) + src + ((((dst & 0xFF00) * inv) >> 8) & 0xFF00);
}

// Saturating addition onto a 32-bit surface pixel with 8-bit channels; the
// alpha byte becomes 0.  A source without colour keeps the destination.
inline uint32_t SurfaceAdd(uint32_t src, uint32_t dst) {
    if ((src & 0xFFFFFF) == 0) return dst;
    return MakeArgb(0, Saturate(ArgbRed(dst) + ArgbRed(src)), Saturate(ArgbGreen(dst) + ArgbGreen(src)),
                    Saturate(ArgbBlue(dst) + ArgbBlue(src)));
}

}  // namespace Pyxa
