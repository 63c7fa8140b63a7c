#include "framework/graphics/surface_pixels.h"

#include "framework/graphics/dd_interface.h"

namespace Pyxa {

bool SurfaceChannels(const SurfacePixels& surface, const DDInterface& display, SurfaceChannel out[3]) {
    if (!display.redClamp || !display.greenClamp || !display.blueClamp) return false;
    out[0] = SurfaceChannel{surface.redMask, display.redShift, display.redBits, display.redClamp.get()};
    out[1] = SurfaceChannel{surface.greenMask, display.greenShift, display.greenBits, display.greenClamp.get()};
    out[2] = SurfaceChannel{surface.blueMask, display.blueShift, display.blueBits, display.blueClamp.get()};
    return true;
}

}  // namespace Pyxa
