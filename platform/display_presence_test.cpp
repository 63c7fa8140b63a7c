#include "platform/display_presence.h"

#include <gtest/gtest.h>

#include "platform/testing/scoped_env.h"

namespace {

using kr_testing::ScopedEnv;

TEST(DisplayPresenceTest, HeadlessVideoDriversHideTheDisplay) {
    ScopedEnv display("DISPLAY", ":0");
    for (const char* driver : {"dummy", "offscreen"}) {
        ScopedEnv video("SDL_VIDEODRIVER", driver);
        EXPECT_FALSE(platform::HasRealDisplay()) << driver;
    }
}

TEST(DisplayPresenceTest, NeedsANamedDisplay) {
    ScopedEnv video("SDL_VIDEODRIVER", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    {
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

}  // namespace
