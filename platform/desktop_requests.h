#pragma once
// What the window system over SDL asks of the desktop's window manager or
// compositor for one window, and what it reads back from it, where SDL
// does not say or does it in a way that does not suit the program.
// Internal to the platform layer.

#include <SDL.h>

namespace platform {

// Whether the windows are a Wayland compositor's own (no X server between).
bool OnWayland();

// Where the window's client area stands on the screen as the X server has
// it now (SDL answers with the place last asked for until the manager has
// moved the window).  found is false where there is no X server; viewable
// false while the window is not shown on the screen.
struct ServerPlace {
    bool found = false;
    bool viewable = false;
    int x = 0;
    int y = 0;
};
ServerPlace PlaceOnServer(SDL_Window* window);

// Asks for the window to be full screen as desktop programs ask for it, so
// that the window manager or compositor puts it above its panels: under X
// the manager's full-screen state (set before the window is first shown,
// asked for after), or, under a manager that knows none, a window the
// manager leaves alone; on Wayland the compositor's full screen.
void AskFullScreen(SDL_Window* window);

// Shows the window without waiting long for the window manager to map it:
// a manager may map a new window only much later (a tiling one, while
// another window is full screen), and SDL would hold the whole program
// until then.
void ShowWithoutWaiting(SDL_Window* window);

}  // namespace platform
