// Xlib's names stay in this file (it is built on its own, outside the
// module's combined sources).

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>

#include "platform/session_end.h"

namespace platform {

namespace {

// Xlib ends the process when this returns: it never does.
int OnDisplayEnded(Display*) { EndSessionWithoutDisplay(); }

}  // namespace

void EndSessionWhenDisplayEnds() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    // For every connection of the process: SDL's, and the monitors' own.
    XSetIOErrorHandler(&OnDisplayEnded);
}

}  // namespace platform
