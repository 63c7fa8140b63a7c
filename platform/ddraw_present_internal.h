#pragma once
// Internal to the DirectDraw stand-in: shows a primary surface.

#include "platform/ddraw_display_state.h"
#include "platform/ddraw_pixel_memory.h"
#include "platform/ddraw_pixels.h"

namespace platform::ddraw {

class Surface;

// The display's refresh period in whole milliseconds (the configured or
// desktop refresh rate, 60 Hz when unknown); vertical blanks fall on its
// multiples of the tick clock.
std::uint32_t RefreshPeriodMs();

// Shows the primary surface's pixels in the display's window.  The frame is
// not copied: it is read back from the surface only when someone asks for it
// (LastPresentedFrame), or kept just before the surface changes or goes.
void PresentPrimary(const DisplayState& display, const Surface& primary);

// Called by a primary surface before it hands its pixels out (a lock, a
// device context) and when it goes away: a frame it showed and nobody has
// read yet is kept first.
void BeforePrimaryChange(const Surface& primary);
// Called by a primary surface that goes away, with its pixel memory: a frame
// it showed and nobody has read yet keeps that memory until it is read.
void PrimaryGoing(const Surface& primary, PixelMemory&& pixels);

// Held by a blit or a flip into a primary from just before it writes until
// it has presented (PresentPrimaryHeld): readers of the last frame wait
// meanwhile, so the unread frame it replaces needs no copy.
class PrimaryWrite {
public:
    PrimaryWrite();
    ~PrimaryWrite();
    PrimaryWrite(const PrimaryWrite&) = delete;
    PrimaryWrite& operator=(const PrimaryWrite&) = delete;
};
// Whether the window holds the primary's client area as last presented, so
// that a blit need only tell which rows it changed (PrimaryWrite held).
bool WindowHoldsPrimaryHeld(const Surface& primary);

// Called by a flip (PrimaryWrite held) that swapped a primary's pixels with
// previous (its back buffer) when the window held the primary's pixels as
// they were: the window copy is taken to hold the new pixels, so that the
// flip's present names the rows that differ from previous.  Otherwise the
// window copy is dropped.
void PrimaryFlippedHeld(const Surface& primary, const Surface& previous);

// Rows [top, bottom) of a primary; empty when bottom <= top.
struct RowBand {
    int top = 0;
    int bottom = 0;
};
// changed, when given, holds every row of the primary that changed since it
// was last presented; without it every row may have.
void PresentPrimaryHeld(const DisplayState& display, const Surface& primary, const RowBand* changed = nullptr);

}  // namespace platform::ddraw
