#pragma once
// Whether windows and boxes can be shown to a person at all.

#include <string>

namespace platform {

// True when a desktop display is reachable (an X11 or Wayland display is
// named, and the window system's start did not find it missing) and the
// video driver is not one of SDL's headless ones (dummy, offscreen).
bool HasRealDisplay();

// Why no display can show the program's windows, given the video driver SDL
// settled on when it started: empty when there is one.  A driver chosen by
// name (SDL_VIDEODRIVER) is taken as asked; otherwise SDL falling back to a
// headless driver means the display named (DISPLAY, WAYLAND_DISPLAY) could
// not be opened, or none is named.  The window system's start asks this and
// fails with the reason, which MissingDisplay then holds.
std::string NoDisplayReason(const char* driverInUse);

// Why the video system could not start at all, given SDL's error: a driver
// asked for by name (SDL_VIDEODRIVER=x11 or wayland), or SDL's own choice
// among the desktop's drivers (SDL3 falls back to no headless driver), found
// no display, which is named as when SDL chose a headless driver; a failure
// of another driver asked for by name is SDL's error.
std::string FailedStartReason(const std::string& error);

// The reason the window system's start last found (empty: a display, or no
// start yet).
std::string MissingDisplay();
void NoteMissingDisplay(const std::string& reason);

}  // namespace platform
