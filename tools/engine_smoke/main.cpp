// The engine's smoke program: an engine application on its own, run by its tests.
//
//   engine_smoke [--updates N] [--script] [--close] [--full-screen] [--video-driver NAME]
//
// It runs N engine updates (250 by default) and ends with 0.  --script acts
// as a user would through the desktop's event queue and presses the button;
// the exit status then also says whether exactly one press arrived.  --close
// ends by closing the window through the desktop's event queue instead.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/app/crash_catcher.h"
#include "tools/engine_smoke/smoke_app.h"

int main(int argc, char** argv) {
    Pyxa::EnsureCrashCatcher();
    engine_smoke::Options options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--updates") == 0 && hasValue) {
            options.updates = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--script") == 0) {
            options.script = true;
        } else if (std::strcmp(argv[i], "--close") == 0) {
            options.close = true;
        } else if (std::strcmp(argv[i], "--full-screen") == 0) {
            options.windowed = false;
        } else if (std::strcmp(argv[i], "--video-driver") == 0 && hasValue) {
            setenv("SDL_VIDEODRIVER", argv[++i], 1);
        } else {
            std::fprintf(stderr, "usage: %s [--updates N] [--script] [--close] [--full-screen] [--video-driver NAME]\n", argv[0]);
            return 2;
        }
    }
    if (options.updates < 1) options.updates = 1;
    return Kr::RunKrWinApp([&] { return std::make_unique<engine_smoke::SmokeApp>(options); });
}
