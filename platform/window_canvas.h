#pragma once
// Where a window's pictures are drawn.  Usually that is the window's own
// surface.  On a display whose pixels SDL's window surface cannot take (a
// deep-colour display of 10 bits a channel, for one) it is a canvas of
// 32-bit pixels that an SDL renderer shows in the window, converting them to
// what the display takes.

#include <SDL.h>

namespace platform {

// The surface to draw the window's next picture into; null when nothing can
// draw in this window at all (SDL_GetError says why).
SDL_Surface* WindowCanvas(SDL_Window* window);

// Shows the rows drawn into the canvas since the last call (all of them
// when rows is null).
void ShowWindowCanvas(SDL_Window* window, const SDL_Rect* rows);

// Lets go of what the canvas holds; called before the window is destroyed.
void ForgetWindowCanvas(SDL_Window* window);

}  // namespace platform
