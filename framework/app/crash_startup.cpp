// The crash catcher's start-up object, in a file of its own so that only
// programs that ask for the catcher (EnsureCrashCatcher) get it.

#include "framework/app/crash_catcher.h"
#include "framework/app/crash_window.h"

namespace Pyxa {
namespace {

// Built before the program's own objects (after the foundation's).
struct CrashCatcherStartup {
    CrashCatcherStartup() {
        SetCrashWindowRunner(&RunFatalErrorWindow);
        RunCrashReportCopyIfAsked();
        InstallCrashCatcher();
    }
    // A normal exit puts the previous handlers back.
    ~CrashCatcherStartup() { RemoveCrashCatcher(); }
};
__attribute__((init_priority(102))) CrashCatcherStartup g_crash_catcher_startup;

}  // namespace

void EnsureCrashCatcher() {}

}  // namespace Pyxa
