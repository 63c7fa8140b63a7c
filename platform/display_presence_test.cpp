/*
 * Checks how SDL_VIDEODRIVER, DISPLAY and WAYLAND_DISPLAY decide whether a display counts as
 * present, and which reason is given when none does. The variables must be in place before the
 * call, as the functions read the environment afresh each time. The reason kept by
 * NoteMissingDisplay is the one state that outlasts a call, so a test that sets it has to empty it
 * again.
 */
#include "platform/display_presence.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/scoped_env.h"

namespace {

using kr_testing::ScopedEnv;

TEST(DisplayPresenceTest, HeadlessVideoDriversHideTheDisplay) {
    // With a display named, the false answer has to come from the driver name.
    ScopedEnv display("DISPLAY", ":0");
    for (const char* driver : {"dummy", "offscreen"}) {
        ScopedEnv video("SDL_VIDEODRIVER", driver);
        EXPECT_FALSE(platform::HasRealDisplay()) << driver;
    }
}

TEST(DisplayPresenceTest, NeedsANamedDisplay) {
    // Cleared so that a headless driver in the surrounding environment cannot end HasRealDisplay
    // early.
    ScopedEnv video("SDL_VIDEODRIVER", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    {
        // An empty value counts as unset, because Named turns it into null.
        ScopedEnv display("DISPLAY", "");
        EXPECT_FALSE(platform::HasRealDisplay());
    }
    {
        ScopedEnv display("DISPLAY", ":0");
        EXPECT_TRUE(platform::HasRealDisplay());
    }
    {
        ScopedEnv display("DISPLAY", nullptr);
        ScopedEnv named("WAYLAND_DISPLAY", "wayland-0");
        EXPECT_TRUE(platform::HasRealDisplay());
    }
}

TEST(DisplayPresenceTest, AHeadlessFallbackMeansTheDisplayNamedCouldNotBeOpened) {
    // A null or empty asked lets the driver in use be judged; a name in asked gives "" before
    // inUse is looked at. In the row with ":99", "wayland-9" and dummy both displays are named, so
    // Unopened puts the X11 one first and adds the Wayland one.
    const struct {
        const char* asked;    // SDL_VIDEODRIVER
        const char* x11;      // DISPLAY
        const char* wayland;  // WAYLAND_DISPLAY
        const char* inUse;    // the driver SDL settled on
        const char* reason;   // "" for a display to show on
    } cases[] = {
        {nullptr, ":0", nullptr, "x11", ""},
        {nullptr, nullptr, "wayland-0", "wayland", ""},
        {nullptr, ":99", nullptr, "offscreen", "cannot open the display \":99\""},
        {nullptr, nullptr, "wayland-9", "offscreen", "cannot open the display \"wayland-9\""},
        {nullptr, ":99", "wayland-9", "dummy", "cannot open the display \":99\" nor the display \"wayland-9\""},
        {nullptr, nullptr, nullptr, "offscreen", "no display to show the game on (DISPLAY is not set)"},
        {"", "", nullptr, "offscreen", "no display to show the game on (DISPLAY is not set)"},
        {"dummy", nullptr, nullptr, "dummy", ""},      // taken as asked, as the tests ask
        {"offscreen", ":99", nullptr, "offscreen", ""},
    };
    for (const auto& c : cases) {
        // x11 and wayland may be null, which std::string must not be built from; inUse is set in
        // every row.
        SCOPED_TRACE(std::string(c.inUse) + " " + (c.x11 ? c.x11 : "-") + " " + (c.wayland ? c.wayland : "-"));
        ScopedEnv video("SDL_VIDEODRIVER", c.asked);
        ScopedEnv display("DISPLAY", c.x11);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(platform::NoDisplayReason(c.inUse), c.reason);
    }
}

// The video system failing to start with a display driver asked for by name
// names the display, as when SDL chose the driver; and so does one that
// failed with none asked (an SDL that falls back to no headless driver
// tried every desktop one); SDL's words for another driver.
TEST(DisplayPresenceTest, ADriverAskedForByNameThatFailsNamesTheDisplay) {
    // Only the displays of drivers found in asked are named: x11 with both variables set gives
    // just ":99", while "x11,wayland" matches both searches and gives both. kmsdrm matches
    // neither, so the error passed in comes back unchanged.
    const struct {
        const char* asked;
        const char* x11;
        const char* wayland;
        const char* reason;
    } cases[] = {
        {"x11", ":99", "wayland-9", "cannot open the display \":99\""},
        {"x11", nullptr, "wayland-9", "no display to show the game on (DISPLAY is not set)"},
        {"wayland", ":99", "wayland-9", "cannot open the display \"wayland-9\""},
        {"wayland", ":99", nullptr, "no display to show the game on (WAYLAND_DISPLAY is not set)"},
        {"x11,wayland", ":99", "wayland-9", "cannot open the display \":99\" nor the display \"wayland-9\""},
        {"kmsdrm", ":99", nullptr, "SDL's own words"},
        {nullptr, ":99", nullptr, "cannot open the display \":99\""},
        {nullptr, nullptr, nullptr, "no display to show the game on (DISPLAY is not set)"},
        {nullptr, ":99", "wayland-9", "cannot open the display \":99\" nor the display \"wayland-9\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.asked ? c.asked : "-") + " " + (c.x11 ? c.x11 : "-") + " " + (c.wayland ? c.wayland : "-"));
        ScopedEnv video("SDL_VIDEODRIVER", c.asked);
        ScopedEnv display("DISPLAY", c.x11);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(platform::FailedStartReason("SDL's own words"), c.reason);
    }
}

TEST(DisplayPresenceTest, ADisplayFoundMissingIsNoDisplay) {
    ScopedEnv video("SDL_VIDEODRIVER", nullptr);
    ScopedEnv display("DISPLAY", ":99");
    platform::NoteMissingDisplay("cannot open the display \":99\"");
    EXPECT_FALSE(platform::HasRealDisplay());
    // Emptied to show that the display counts again, and because the reason is process-wide and
    // would make later HasRealDisplay calls answer false.
    platform::NoteMissingDisplay("");
    EXPECT_TRUE(platform::HasRealDisplay());
}

}  // namespace
