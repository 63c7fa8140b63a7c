#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/testing/scoped_env.h"
#include "platform/window.h"

namespace {

// A window's frames go through the system's own window surface, not a
// streaming texture of a (maybe software) OpenGL renderer; the environment
// variable the program was started with still chooses when it is set.  SDL
// may read the environment once, as it starts (SDL3 keeps a copy): each
// case is a program of its own, started with that environment.
TEST(WindowSdlTest, WindowSurfacesAreTheSystemsOwnUnlessTheEnvironmentSaysOtherwise) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* environment : {static_cast<const char*>(nullptr), "1"}) {
        SCOPED_TRACE(environment == nullptr ? "unset" : environment);
        kr_testing::ScopedEnv accel("SDL_FRAMEBUFFER_ACCELERATION", environment);
        const std::string expected = environment == nullptr ? "0" : environment;
        EXPECT_EXIT(
            {
                if (!platform::Windows().Start()) {
                    std::fprintf(stderr, "no start: %s\n", platform::Windows().LastError().c_str());
                    std::_Exit(2);
                }
                const char* hint = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
                std::fprintf(stderr, "hint: %s\n", hint != nullptr ? hint : "(none)");
                std::_Exit(hint != nullptr && expected == hint ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
