#pragma once
// Where a window's pictures are drawn.  Usually that is the window's own
// surface.  On a display whose pixels SDL's window surface cannot take (a
// deep-colour display of 10 bits a channel, for one) it is a canvas of
// 32-bit pixels that an SDL renderer shows in the window, converting them to
// what the display takes.  A window surface of more than 8 bits a channel
// (an SDL that gives one on a deep-colour display) is drawn through a canvas
// of 32-bit pixels too, whose rows are converted here, each 8-bit channel
// widened by repeating its top bits: SDL's own conversion may take such a
// surface for another colour space and wash the picture out.

#include <SDL.h>

#include <cstdint>

namespace platform {

// The surface to draw the window's next picture into; null when nothing can
// draw in this window at all (SDL_GetError says why).
SDL_Surface* WindowCanvas(SDL_Window* window);

// Shows the rows drawn into the canvas since the last call (all of them
// when rows is null).
void ShowWindowCanvas(SDL_Window* window, const SDL_Rect* rows);

// Lets go of what the canvas holds; called before the window is destroyed.
void ForgetWindowCanvas(SDL_Window* window);

// Whether a surface's pixels have a channel of more than 8 bits.
bool HasDeepChannels(const SDL_PixelFormat& format);
// Rows of 32-bit pixels (XRGB8888) into rows of a packed 32-bit format of
// any channel widths, by its masks: each channel keeps its value, scaled by
// repeating its top bits; the alpha bits, if any, are set.
void ConvertToPacked(const std::uint32_t* from, int fromPitch, std::uint32_t* to, int toPitch, int width,
                     int height, const SDL_PixelFormat& format);

}  // namespace platform
