#pragma once
// Whether windows and boxes can be shown to a person at all.

namespace platform {

// True when a desktop display is reachable (an X11 or Wayland display is
// named) and the video driver is not one of SDL's headless ones (dummy,
// offscreen).
bool HasRealDisplay();

}  // namespace platform
