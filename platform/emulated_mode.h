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

bool HasEmulatedMode(SDL_Window* window);

// The client size the program asked a framed window for.  A window manager
// may give it another (a tiling manager does): the picture of the asked
// size is then scaled into the window like a mode's, and points mapped back.
void SetAskedSize(SDL_Window* window, int width, int height);
void ForgetAskedSize(SDL_Window* window);

// The size of the picture the program draws for a window: its emulated
// mode's, else the size it asked for, else the window's own.
void PictureSize(SDL_Window* window, int* width, int* height);

// Maps a point of the window with this SDL id into its picture when the
// picture is scaled into the window (an emulated mode, or a window the
// manager sized otherwise); leaves it unchanged when it is not.
void MapToEmulatedMode(Uint32 sdlWindowId, int* x, int* y);

// The window's point of a picture point: the inverse of the above.
ModePoint MapModePointToWindow(int windowW, int windowH, int modeW, int modeH, int x, int y);

// Whether a window shows its picture scaled: in an emulated mode, or sized
// otherwise than asked.
bool PictureScaled(SDL_Window* window);
// Where a scaled window's picture stands in the program's desktop
// coordinates (those ClientToScreen gives): at the origin in an emulated
// mode, which is that mode's whole screen, at the window's place otherwise.
SDL_Rect PictureRect(SDL_Window* window);
// A point of the desktop over a scaled window into the program's desktop
// coordinates, and a point of those into the window's own pixels.
void DesktopToProgram(SDL_Window* window, int* x, int* y);
void ProgramToWindow(SDL_Window* window, int* x, int* y);

// Puts a window in an emulated mode over the whole of the monitor the
// program's window is on, in that monitor's present mode.
void CoverProgramMonitor(SDL_Window* window);
// After a change of the monitors, the windows in an emulated mode cover
// their monitor again as it now is.
void FollowDisplayChanges();

}  // namespace platform
