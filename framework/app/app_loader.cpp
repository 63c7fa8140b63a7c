// The loading thread that runs the application's loading procedure at start-up.

#include <algorithm>

#include "framework/base/debug_output.h"
#include "framework/base/format_string.h"
#include "framework/app/pyxa_app_base.h"
#include "platform/clock.h"
#include "platform/j2k.h"

namespace Pyxa {

void PyxaAppBase::LaunchLoader() {
    if (loaderStarted) return;
    yieldToLoader = true;
    loaderStarted = true;
    // The loading thread (and the workers it starts) decode the pictures:
    // the heap is set up for that before any of them exists.
    platform::J2K_PrepareDecodingThreads();
    loader_ = std::thread([this] {
        RunLoadingTasks();
        OutputDebugText(FormatString("Resource Loading Time: %d\r\n",
                                     static_cast<int>(platform::GetTickCount() - constructionTick)));
        loaderFinished = true;
    });
}

void PyxaAppBase::JoinLoader() {
    while (loaderStarted && !loaderFinished) platform::Sleep(20);
    if (loader_.joinable()) loader_.join();
}

double PyxaAppBase::GetLoadingProgress() {
    if (loaderAcknowledged) return 1.0;
    if (!loaderStarted) return 0.0;
    const int total = loadingTotal;
    if (total <= 0) return 0.0;
    return std::min(1.0, static_cast<double>(loadingDone) / total);
}

}  // namespace Pyxa
