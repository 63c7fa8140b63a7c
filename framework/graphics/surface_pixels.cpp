/*
 * Pairs the locked surface's channel masks with the display's shifts, bit counts and clamp tables
 * for the drawing kernels; when one of the three tables is null it returns false and leaves out
 * untouched.
 */
#include "framework/graphics/surface_pixels.h"

#include "framework/graphics/dd_interface.h"

namespace Pyxa {

bool SurfaceChannels(const SurfacePixels& surface, const DDInterface& display, SurfaceChannel out[3]) {
    if (!display.GetRedClamp() || !display.GetGreenClamp() || !display.GetBlueClamp()) return false;
    out[0] = SurfaceChannel{surface.redMask, display.redShift, display.redBits, display.GetRedClamp()};
    out[1] = SurfaceChannel{surface.greenMask, display.greenShift, display.greenBits, display.GetGreenClamp()};
    out[2] = SurfaceChannel{surface.blueMask, display.blueShift, display.blueBits, display.GetBlueClamp()};
    return true;
}

}  // namespace Pyxa
