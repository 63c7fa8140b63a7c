#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/scoped_env.h"
#include "platform/window.h"

namespace {

// A window's frames go through the system's own window surface, not a
// streaming texture of a (maybe software) OpenGL renderer; the environment
// variable still chooses when it is set.
TEST(WindowSdlTest, WindowSurfacesAreTheSystemsOwnUnlessTheEnvironmentSaysOtherwise) {
    for (const char* environment : {static_cast<const char*>(nullptr), "1"}) {
        kr_testing::ScopedEnv accel("SDL_FRAMEBUFFER_ACCELERATION", environment);
        ASSERT_TRUE(platform::Windows().Start()) << platform::Windows().LastError();
        const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(std::string(hint), environment == nullptr ? "0" : environment);
    }
}

}  // namespace
