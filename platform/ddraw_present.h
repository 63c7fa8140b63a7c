#pragma once
// Presentation: what a write to the primary surface shows in the window, and
// read-back of the last frame shown (for tests and screenshots of the stand-in).
//
// Windowed, the window's client area is cut out of the desktop-sized primary.
// In an emulated full-screen mode the primary (of the mode's size) is scaled
// into the desktop-sized borderless window, keeping its aspect between black
// bars.  Every presented frame is also kept as 0xAARRGGBB pixels.

#include <cstdint>
#include <vector>

class IDirectDrawSurface;

namespace platform::ddraw {

struct PresentedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // row by row, alpha 255
};

// The last frame presented by any display of the process (empty before the first).
PresentedFrame LastPresentedFrame();
// How many frames were presented since the process started.
int PresentedFrameCount();
// Any surface's pixels as a frame, each channel's low bits zero (empty while
// it is locked).
PresentedFrame ReadSurface(IDirectDrawSurface* surface);

}  // namespace platform::ddraw
