#pragma once
// Internal to the DirectDraw stand-in: shows a primary surface.

#include "platform/ddraw_display_state.h"
#include "platform/ddraw_pixels.h"

namespace platform::ddraw {

// Shows the pixels of a primary surface (size, pitch and codec given) in the
// display's window and records the frame.
void PresentPrimary(const DisplayState& display, const std::uint8_t* pixels, int width, int height, int pitch,
                    const PixelCodec& codec);

}  // namespace platform::ddraw
