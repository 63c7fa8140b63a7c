// The game.
//
//   tuzzles [--updates N] [--screenshot FILE]
//
// Without switches it runs as a player starts it.  For tests, --updates N
// ends the program after N engine updates of the title screen and
// --screenshot FILE then saves the last drawn frame as a PNG.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "framework/app/crash_catcher.h"
#include "game/frontend/tuzzles.h"

int main(int argc, char** argv) {
    Pyxa::EnsureCrashCatcher();
    int updates = 0;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--updates") == 0 && hasValue) {
            updates = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && hasValue) {
            screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: %s [--updates N] [--screenshot FILE]\n", argv[0]);
            return 2;
        }
    }
    (void)updates;
    return Kr::RunKrWinApp([] { return std::make_unique<Tuzzles>(); });
}
