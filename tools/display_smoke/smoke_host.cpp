/*
 * Translates between client area and screen for the display, using the host's own window and not
 * the handle passed in.
 */
#include "tools/display_smoke/smoke_host.h"

#include "platform/window.h"

namespace smoke {

void SmokeHost::ClientOrigin(DDWindow, int* x, int* y) const {
    *x = 0;
    *y = 0;
    platform::Windows().ClientToScreen(window, x, y);
}

void SmokeHost::PlaceClientArea(DDWindow, const RECT& client) {
    RECT outer = platform::Windows().AdjustWindowRect(client, platform::WindowStyle{});
    // The frame around a client area at (0, 0) starts at negative coordinates; shifting the whole
    // rectangle brings it on screen without changing its size.
    if (outer.left < 0) OffsetRect(&outer, -outer.left, 0);
    if (outer.top < 0) OffsetRect(&outer, 0, -outer.top);
    platform::Windows().MoveWindow(window, outer);
}

}  // namespace smoke
