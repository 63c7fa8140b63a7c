#pragma once
// The monitors of the desktop as they stand now, and the one the program's
// window is on.  Under X the layout is read from the server each time it is
// asked for (SDL keeps the one it saw at start-up), so a resolution changed
// while the program runs is seen; elsewhere SDL's displays are taken.
// Internal to the platform layer.

#include <vector>

#include "platform/win_rect.h"

namespace platform {

struct Monitor {
    RECT bounds{};  // in the desktop's coordinates
    RECT work{};    // bounds less the panels' room
    bool primary = false;
};

// The monitors now, the primary first; never empty once a display is open
// (a 1024 x 768 monitor at the origin stands for none).
std::vector<Monitor> CurrentMonitors();

// Whether the monitors' layout or modes may have changed since the last call.
bool MonitorsChanged();

// The monitor a window's rectangle is on: the one it overlaps most, else the
// nearest to its centre; the primary (the first) for an empty rectangle.
// monitors must not be empty.
const Monitor& MonitorOf(const std::vector<Monitor>& monitors, const RECT& window);

// Where the program's framed window stood last (its client area), so that
// full screen goes to that monitor and a window made again comes back there.
void NoteProgramWindowPlace(const RECT& client);
// The monitor of the program's window as last noted; the primary before any.
Monitor ProgramMonitor();

}  // namespace platform
