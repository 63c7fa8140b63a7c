// The orderly end of the program, the immediate one, and the application's
// part of a crash.

#include <cstdio>
#include <cstdlib>

#include "framework/app/pyxa_app_base.h"
#include "framework/base/format_string.h"
#include "framework/graphics/dd_interface.h"
#include "platform/clock.h"

namespace Pyxa {

void PyxaAppBase::Shutdown() {
    // Only the main thread owns the message queue: from any other thread
    // the request waits for the main thread's next pass.
    if (mainThreadId != std::thread::id() && std::this_thread::get_id() != mainThreadId) {
        shutdownRequested = true;
        return;
    }
    queuedMessages.clear();
    if (shutDown) return;
    shutDown = true;
    OnShutdown();
    if (!physicallyWindowed && display && display->GetDirectDraw() != nullptr) display->GetDirectDraw()->RestoreDisplayMode();
    if (mainWindow != 0) platform::Windows().ShowWindow(mainWindow, platform::SW_HIDE);
    RestoreDesktopResolution();
    if (settingsLoaded) SaveRegistrySettings();
}

void PyxaAppBase::ExitNow(int code) {
    RestoreDesktopResolution();
    std::fflush(nullptr);
    std::exit(code);
}

void PyxaAppBase::OnCrash() {
    if (mainWindow != 0) platform::Windows().ShowWindow(mainWindow, platform::SW_HIDE);
    crashed = true;
    ApplyCursor();
}

std::string PyxaAppBase::GetCrashReportDetails() {
    const std::uint32_t seconds = (platform::GetTickCount() - constructionTick) / 1000;
    std::string details;
    details += "Product: " + productName + "\r\n";
    details += "Version: " + ReadProductVersion("") + "\r\n";
    details += "Time Loaded: " + FormatString("%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                                              static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    details += std::string("\r\nFullscreen: ") + (windowed ? "No" : "Yes");
    details += "\r\nPrimary ThreadId: " + FormatString("%X", mainThreadNumber) + "\r\n";
    return details;
}

}  // namespace Pyxa
