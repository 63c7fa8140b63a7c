#pragma once
// Conversion of ARGB pixels to and from a display's native layout.  The
// native word keeps the alpha in its top 8 bits whatever the display depth;
// the colour is premultiplied by (alpha + 1) / 256 and placed by the
// display's masks, bit counts and shifts.

#include <cstdint>

#include "framework/graphics/native_display.h"

namespace Pyxa {

uint32_t ToDisplayFormat(uint32_t argb, const NativeDisplay& display);

// ToDisplayFormat of n pixels (a quicker loop for the usual 32-bit display).
void ToDisplayFormatRow(const uint32_t* in, uint32_t* out, int n, const NativeDisplay& display);

// Undoes ToDisplayFormat up to rounding.
uint32_t FromDisplayFormat(uint32_t native, const NativeDisplay& display);

// A 32-bit display with red, green and blue in 0xFF0000, 0xFF00 and 0xFF.
const NativeDisplay& DefaultDisplayFormat();

}  // namespace Pyxa
