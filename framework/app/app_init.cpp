// Start-up: settings, the shared data folder, the command line, the single
// instance, the windows and the display.

#include <cstdio>
#include <cstdlib>

#include "framework/app/app_data_folder.h"
#include "framework/app/pyxa_app_base.h"
#include "framework/app/widget_manager.h"
#include "framework/base/string_helpers.h"
#include "platform/display_presence.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/message_box.h"
#include "platform/user_folders.h"

namespace Pyxa {

namespace {

// Runs of separators become one "/" (an empty group would double one).
std::string CollapseSeparators(const std::string& path) {
    std::string out;
    for (char c : path) {
        const bool separator = c == '/' || c == '\\';
        if (separator && !out.empty() && out.back() == '/') continue;
        out += separator ? '/' : c;
    }
    return out;
}

}  // namespace

std::string PyxaAppBase::SharedDataFolder() const {
    const std::string home = platform::DataHome();
    if (home.empty()) return {};
    return CollapseSeparators(home + "/" + dataFolderGroup + "/" + productName + "/");
}

void PyxaAppBase::RestoreDesktopResolution() {
    // This desktop's resolution is never changed by the program, and the
    // other windows stay where they are: only the mark is cleared.
    desktopResolutionChanged = false;
}

int PyxaAppBase::Init() {
    mainThreadId = std::this_thread::get_id();
    mainThreadNumber = platform::GetCurrentThreadId();
    if (shutDown) return 0;
    platform::WindowSystem& windows = platform::Windows();
    if (!windows.Start()) {
        // No display at all: nobody would see a box, so one line says which.
        if (const std::string missing = platform::MissingDisplay(); !missing.empty()) {
            std::fprintf(stderr, "%s: %s\n", productName.c_str(), missing.c_str());
            ExitNow(1);
        }
        // No display to draw on: say so (without an owner) and end with a failure.
        const std::wstring text = GetString("APP_REQUIRES_DIRECTX",
                                            L"This application requires DirectX to run.  You can get DirectX at " +
                                                NarrowToWide(runtimeDownloadAddress));
        platform::MessageBox(WideToUtf8(text + L"\n\n" + NarrowToWide(windows.LastError())).c_str(),
                             WideToUtf8(GetString("YOU_NEED_DIRECTX", L"You need DirectX")).c_str(),
                             platform::MB_ICONERROR);
        ExitNow(1);
    }
    OnInitStarting();
    LoadRegistrySettings();
    const std::string shared = SharedDataFolder();
    if (!shared.empty()) SetAppDataFolder(shared);
    if (!commandLineParsed) ReadCommandLine();
    if (screenSaverMode) notifyRunningInstance = false;
    if (!OnChangeDirectory(workingDirectory) && !workingDirectory.empty()) {
        if (!platform::SetCurrentFolder(workingDirectory)) std::perror(workingDirectory.c_str());
    }
    ClaimSingleInstance();
    platform::WindowStyle invisible;
    invisible.invisible = true;
    invisibleWindow = windows.CreateWindow(WideToUtf8(windowTitle), invisible, RECT{}, this);
    CreateBuiltInCursors();
    BeforeScreenSetup();
    widgetManager->SetMouseRects(Rect(0, 0, width, height), Rect(0, 0, width, height));
    if (windowed && !desktopResolutionChanged) {
        int fullWidth = 0, fullHeight = 0;
        windows.FullScreenClientSize(&fullWidth, &fullHeight);
        if (width >= fullWidth || height >= fullHeight) {
            windowed = false;
            forcedFullScreen = true;
        }
    }
    if (desktopResolutionChanged) {
        // A change of the desktop's resolution is refused here, so the
        // program takes the full screen its own way.
        desktopResolutionChanged = false;
        windowed = false;
    }
    CreateMainWindow();
    if (screenSaverMode) SetCursor(11);
    OnInitialized();
    initDone = true;
    PublishCrashDetails();
    return 1;
}

}  // namespace Pyxa
