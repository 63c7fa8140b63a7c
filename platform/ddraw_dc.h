#pragma once
// A device context on a DirectDraw surface: the surface's pixels for as long
// as the context is out (GetDC to ReleaseDC), during which the surface counts
// as locked.  System-font text is drawn into it (platform/dd_text.h).

#include <cstdint>

#include "platform/ddraw.h"

struct DDSurfaceDC {
    std::uint8_t* pixels = nullptr;  // first pixel of the first row
    int pitch = 0;                   // bytes from one row to the next
    int width = 0;
    int height = 0;
    DDPIXELFORMAT format;
};
