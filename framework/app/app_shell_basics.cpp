// Start-up, display initialisation, mode switches, system boxes and shutdown
// in the plain forms the loop and the main window rely on.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "framework/app/pyxa_app_base.h"
#include "framework/base/string_helpers.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/memory_image.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace Pyxa {

int PyxaAppBase::Init() {
    mainThreadId = std::this_thread::get_id();
    if (shutDown) return 0;
    platform::WindowSystem& windows = platform::Windows();
    if (!windows.Start()) {
        // No desktop to show a window on: say so and end with a failure.
        const std::wstring text = GetString("APP_REQUIRES_DIRECTX",
                                            L"This application requires DirectX to run.  You can get DirectX at " +
                                                NarrowToWide(runtimeDownloadAddress));
        ShowSystemMessageBox(text + L"\n\n" + NarrowToWide(windows.LastError()),
                             GetString("YOU_NEED_DIRECTX", L"You need DirectX"), platform::MB_ICONERROR);
        ExitNow(1);
    }
    OnInitStarting();
    LoadRegistrySettings();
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
    CreateMainWindow();
    if (screenSaverMode) SetCursor(11);
    OnInitialized();
    initDone = true;
    return 1;
}

void PyxaAppBase::Shutdown() {
    if (shutDown) return;
    shutDown = true;
    OnShutdown();
    if (settingsLoaded) SaveRegistrySettings();
}

void PyxaAppBase::ShowErrorPopup(const std::wstring& text) {
    ShowSystemMessageBox(text, GetString("FATAL_ERROR", L"FATAL ERROR"), platform::MB_ICONERROR);
}

int PyxaAppBase::ShowSystemMessageBox(const std::wstring& text, const std::wstring& caption, std::uint32_t type) {
    return ShowSystemMessageBox(WideToUtf8(text), WideToUtf8(caption), type);
}

int PyxaAppBase::ShowSystemMessageBox(const std::string& text, const std::string& caption, std::uint32_t type) {
    systemPopupShowing = true;
    const int answer = platform::MessageBox(text.c_str(), caption.c_str(), type);
    systemPopupShowing = false;
    ResetFrameTimer();
    return answer;
}

void PyxaAppBase::ExitNow(int code) {
    std::fflush(nullptr);
    std::exit(code);
}

const std::vector<std::uint32_t>& PyxaAppBase::ProgramIcon() {
    // A green glorp lit from the top left, on a transparent background.
    static const std::vector<std::uint32_t> icon = [] {
        std::vector<std::uint32_t> pixels(kIconSize * kIconSize, 0);
        for (int y = 0; y < kIconSize; ++y) {
            for (int x = 0; x < kIconSize; ++x) {
                const double dx = (x - 15.5) / 14.0, dy = (y - 19.0) / 13.0;
                const double r = dx * dx + dy * dy;
                if (r > 1.0 || y > 28) continue;
                const double light = std::clamp(1.1 - 0.6 * std::sqrt(r) - 0.3 * dy - 0.2 * dx, 0.3, 1.2);
                const auto channel = [light](double c) {
                    return static_cast<std::uint32_t>(std::clamp(c * light, 0.0, 255.0));
                };
                std::uint32_t colour = 0xFF000000u | channel(60) << 16 | channel(200) << 8 | channel(60);
                const double sx = x - 10.5, sy = y - 12.5;
                if (sx * sx + sy * sy < 5.0) colour = 0xFFF0FFF0u;  // the shine
                if (r > 0.85) colour = 0xFF1E5A1Eu;                 // the rim
                pixels[static_cast<size_t>(y * kIconSize + x)] = colour;
            }
        }
        return pixels;
    }();
    return icon;
}

}  // namespace Pyxa
