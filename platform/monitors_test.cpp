/*
 * Checks the choice of monitor for a window, first on layouts made by hand and then on the
 * displays SDL reports. The second test notes a window place, asks for the program's monitor and
 * compares the full-screen bounds with it, with and without a configured desktop size. It needs
 * SDL's video running throughout, and the place it notes stays set for the process.
 */
#include "platform/monitors.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/ddraw_config.h"

namespace platform {
namespace {

// Takes a size where RECT takes edges; no room is set aside for panels, so work equals bounds.
Monitor At(int x, int y, int w, int h, bool primary = false) {
    Monitor m;
    m.bounds = m.work = RECT{x, y, x + w, y + h};
    m.primary = primary;
    return m;
}

struct OfCase {
    const char* what;
    std::vector<Monitor> monitors;
    RECT window;
    int want;  // index into monitors
};

TEST(MonitorsTest, AWindowIsOnTheMonitorItOverlapsMostElseTheNearest) {
    const std::vector<Monitor> side = {At(0, 0, 1280, 800, true), At(1280, 0, 1280, 800)};
    // The primary is listed first although it stands on the right, the order CurrentMonitors
    // gives.
    const std::vector<Monitor> primaryRight = {At(1280, 0, 1280, 800, true), At(0, 0, 1280, 800)};
    const std::vector<Monitor> leftAndAbove = {At(0, 0, 1280, 800, true), At(-1024, -200, 1024, 768),
                                               At(0, -1200, 1600, 1200)};
    // The window from 600 to 1400 has 680 columns on the first monitor and 120 on the second. The
    // one below has its centre at 500, 1200: 401 rows under the first, and 780 columns off the
    // second besides.
    const OfCase cases[] = {
        {"on the first", side, RECT{240, 100, 1040, 700}, 0},
        {"on the second", side, RECT{1480, 100, 2280, 700}, 1},
        {"straddling, mostly on the second", side, RECT{980, 100, 1780, 700}, 1},
        {"straddling, mostly on the first", side, RECT{600, 100, 1400, 700}, 0},
        {"the primary on the right", primaryRight, RECT{1500, 100, 2300, 700}, 0},
        {"left of the origin", leftAndAbove, RECT{-900, 0, -100, 600}, 1},
        {"above the origin", leftAndAbove, RECT{100, -900, 900, -300}, 2},
        {"off every monitor, nearest the second", side, RECT{2700, 100, 3500, 700}, 1},
        {"off every monitor, below the first", side, RECT{100, 900, 900, 1500}, 0},
        {"no place yet: the primary", primaryRight, RECT{}, 0},
    };
    for (const OfCase& c : cases) {
        // Compares addresses, so the result must be the very element of the case's list and not an
        // equal copy.
        EXPECT_EQ(&MonitorOf(c.monitors, c.window), &c.monitors[static_cast<size_t>(c.want)]) << c.what;
    }
}

// The layout SDL's displays give (its dummy driver here): the primary first,
// the program's monitor the one its window was last noted on, and the
// full screen over it.
TEST(MonitorsTest, TheProgramsMonitorIsWhereItsWindowWasLastNoted) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    const std::vector<Monitor> monitors = CurrentMonitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_TRUE(monitors.front().primary);
    const RECT first = monitors.front().bounds;
    // An 80 x 60 place wholly inside the first monitor.
    NoteProgramWindowPlace(RECT{first.left + 10, first.top + 10, first.left + 90, first.top + 70});
    const Monitor program = ProgramMonitor();
    EXPECT_EQ(program.bounds.left, first.left);
    EXPECT_EQ(program.bounds.right, first.right);
    {
        ddraw::ScopedDDrawConfig config;
        // Taken before a desktop size is set, so the monitor's full width is expected; afterwards
        // 320 x 240 at its left edge.
        const RECT whole = ddraw::FullScreenBounds();
        EXPECT_EQ(whole.right - whole.left, first.right - first.left);
        config->desktopWidth = 320;
        config->desktopHeight = 240;
        const RECT given = ddraw::FullScreenBounds();
        EXPECT_EQ(given.left, first.left);
        EXPECT_EQ(given.right - given.left, 320);
        EXPECT_EQ(given.bottom - given.top, 240);
    }
    // Its result is ignored: this call only sets the record the next one compares with.
    MonitorsChanged();
    EXPECT_FALSE(MonitorsChanged());  // nothing changed since
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
}  // namespace platform
