/*
 * Converts pixels between ARGB and a display's native word, premultiplying colour on the way out
 * and dividing it back on the way in. The row form picks a folded loop when the display matches
 * the layout of DefaultDisplayFormat, and otherwise calls the single-pixel form; both must give
 * identical results.
 */
#include "framework/graphics/display_format.h"

namespace Pyxa {
namespace {

// Shifts that stay defined whatever a display record holds.
inline uint32_t ShiftRight(uint32_t v, int n) { return n <= 0 ? v : (n >= 32 ? 0 : v >> n); }
inline uint32_t ShiftLeft(uint32_t v, int n) { return n <= 0 ? v : (n >= 32 ? 0 : v << n); }

NativeDisplay MakeDefaultDisplay() {
    NativeDisplay d;
    d.bitsPerPixel = 32;
    d.redMask = 0xFF0000, d.greenMask = 0xFF00, d.blueMask = 0xFF;
    d.redBits = d.greenBits = d.blueBits = 8;
    d.redShift = 16, d.greenShift = 8, d.blueShift = 0;
    return d;
}

}  // namespace

uint32_t ToDisplayFormat(uint32_t argb, const NativeDisplay& d) {
    const uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // With a + 1, alpha 255 multiplies by 256 and leaves the channel exact, while alpha 0 brings
    // every channel to 0.
    const uint32_t a1 = a + 1;
    const uint32_t blue = static_cast<uint32_t>(d.blueMask) &
                          ShiftLeft(ShiftRight((b * a1) >> 8, 8 - d.blueBits), d.blueShift);
    const uint32_t green = static_cast<uint32_t>(d.greenMask) &
                           ShiftLeft(ShiftRight(((g << 8) * a1) >> 8, 16 - d.greenBits), d.greenShift);
    // Red is scaled in place at bits 16 to 23, hence 24 - redBits. In a 5-bit field at shift 11,
    // red 255 with alpha 127 gives 0x7F8000, then 15, then 0x7800.
    const uint32_t red = static_cast<uint32_t>(d.redMask) &
                         ShiftLeft(ShiftRight(((r << 16) * a1) >> 8, 24 - d.redBits), d.redShift);
    return (a << 24) | red | green | blue;
}

void ToDisplayFormatRow(const uint32_t* in, uint32_t* out, int n, const NativeDisplay& d) {
    const bool standard = d.redMask == 0xFF0000 && d.greenMask == 0xFF00 && d.blueMask == 0xFF && d.redBits == 8 &&
                          d.greenBits == 8 && d.blueBits == 8 && d.redShift == 16 && d.greenShift == 8 &&
                          d.blueShift == 0;
    if (!standard) {
        for (int i = 0; i < n; ++i) out[i] = ToDisplayFormat(in[i], d);
        return;
    }
    // The same arithmetic with the shifts folded: each channel c becomes
    // (c (a + 1)) >> 8 in its own place.
    for (int i = 0; i < n; ++i) {
        const uint32_t p = in[i], a = p >> 24, a1 = a + 1;
        const uint32_t r = ((p >> 16) & 0xFF) * a1 >> 8, g = ((p >> 8) & 0xFF) * a1 >> 8, b = (p & 0xFF) * a1 >> 8;
        out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

// Rounding loses a little: on the default display, red 255 at alpha 127 is stored as 127 and
// returns as 254.
uint32_t FromDisplayFormat(uint32_t p, const NativeDisplay& d) {
    const uint32_t a = p >> 24;
    const auto channel = [&](int mask, int shift, int bits) {
        const uint32_t m = static_cast<uint32_t>(mask);
        // The divisor is at least 1. The inner mask drops quotient bits outside the channel, and
        // the last shift scales to 8 bits, so a full 5-bit channel at alpha 255 returns 248.
        return ShiftRight(((((p & m) << 8) / (a + 1)) & m) << 8, shift + bits) & 0xFF;
    };
    return (a << 24) | (channel(d.redMask, d.redShift, d.redBits) << 16) |
           (channel(d.greenMask, d.greenShift, d.greenBits) << 8) | channel(d.blueMask, d.blueShift, d.blueBits);
}

const NativeDisplay& DefaultDisplayFormat() {
    static const NativeDisplay display = MakeDefaultDisplay();
    return display;
}

}  // namespace Pyxa
