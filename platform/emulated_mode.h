#pragma once
// The emulated full-screen mode of a window: the program draws a picture of
// the mode's size, and presentation scales it into the whole window with its
// aspect kept, centred.  Mouse positions reported in window pixels are mapped
// back into the mode's pixels here.  Internal to the platform layer.

#include <SDL.h>

namespace platform {

struct ModePoint {
    int x = 0;
    int y = 0;
};

// A point of a windowW x windowH window in the pixels of a modeW x modeH
// picture scaled into it (aspect kept, centred), clamped to the picture.
// The point is unchanged when any size is not positive.
ModePoint MapWindowPointToMode(int windowW, int windowH, int modeW, int modeH, int x, int y);

// Records or forgets the emulated mode of a native window.
void SetEmulatedMode(SDL_Window* window, int modeW, int modeH);
void ClearEmulatedMode(SDL_Window* window);

// Maps a point of the window with this SDL id into its emulated mode; leaves
// it unchanged when the window has none.
void MapToEmulatedMode(Uint32 sdlWindowId, int* x, int* y);

}  // namespace platform
