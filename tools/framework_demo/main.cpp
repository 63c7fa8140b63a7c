// The framework demonstration: the application shell and widgets on their own.
//
//   framework_demo [--exit-code N] [--wait-for-stdin] [--updates N] [--seconds N]
//                  [--check] [--exit-on-notify] [--foundation-instance-check]
//                  [--mode-switches] [--video-driver NAME]
//
// --check acts as a user would (focus, a click on the button, a key) through
// the desktop's event queue and checks that the widgets saw it and that the
// frame read back changed as the glorp moved; the exit status says whether
// all held.  A second copy started while one runs tells the first and ends
// with 0; --exit-on-notify makes the first end then (3 if nobody came before
// its updates or seconds ran out).  --mode-switches goes from a window to
// full screen (by Alt+Enter), to 16 bits, back to 32 and to a window again,
// reads the frame back after each switch and saves a screenshot that must
// load as the picture drawn; the exit status says whether all held.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "framework/app/crash_catcher.h"
#include "tools/framework_demo/demo_app.h"

int main(int argc, char** argv) {
    Pyxa::EnsureCrashCatcher();
    demo::Options options;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--exit-code") == 0 && hasValue) {
            options.exitCode = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--updates") == 0 && hasValue) {
            options.updates = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            options.seconds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--video-driver") == 0 && hasValue) {
            setenv("SDL_VIDEODRIVER", argv[++i], 1);
        } else if (std::strcmp(argv[i], "--wait-for-stdin") == 0) {
            options.waitForStdin = true;
        } else if (std::strcmp(argv[i], "--check") == 0) {
            options.check = true;
        } else if (std::strcmp(argv[i], "--exit-on-notify") == 0) {
            options.exitOnNotify = true;
        } else if (std::strcmp(argv[i], "--foundation-instance-check") == 0) {
            options.foundationInstanceCheck = true;
        } else if (std::strcmp(argv[i], "--mode-switches") == 0) {
            options.modeSwitches = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--exit-code N] [--wait-for-stdin] [--updates N] [--seconds N] [--check]\n"
                         "       [--exit-on-notify] [--foundation-instance-check] [--mode-switches] [--video-driver NAME]\n",
                         argv[0]);
            return 2;
        }
    }
    return Kr::RunKrWinApp([&] { return std::make_unique<demo::DemoApp>(options); });
}
