// What a crash report says about the application.  The crash catcher's
// signal handler cannot call the application, so the application hands
// its texts over ahead of time: after Init, after each change of screen
// mode, and about once a second while the loop runs, so that the time since
// loading stays current.

#include "framework/app/crash_catcher.h"
#include "framework/app/pyxa_app_base.h"
#include "platform/clock.h"

namespace Pyxa {

void PyxaAppBase::PublishCrashDetails(bool gatherDiagnostics) {
    if (gatherDiagnostics) crashDiagnostics_ = GetCrashDiagnostics();
    crashDetailsTick_ = platform::GetTickCount();
    crashDetailsPublished_ = true;
    PublishCrashReportDetails(GetCrashReportDetails(), crashDiagnostics_, productName, ReadProductVersion(""));
}

void PyxaAppBase::RefreshCrashDetails() {
    if (!crashDetailsPublished_) return;
    if (platform::GetTickCount() - crashDetailsTick_ < kCrashDetailsInterval) return;
    PublishCrashDetails(false);
}

}  // namespace Pyxa
