// System boxes over the game's screen, and the screensaver's error log.

#include <atomic>
#include <cstdio>
#include <ctime>

#include "framework/app/pyxa_app_base.h"
#include "framework/app/widget_manager.h"
#include "framework/base/string_helpers.h"
#include "framework/graphics/dd_interface.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_box.h"

namespace Pyxa {

namespace {

// Whether "ScrError.txt" was opened in this process: the first open starts
// it afresh, later ones append.
std::atomic<bool> g_screenErrorLogOpened{false};

}  // namespace

// Prepares a real full screen for a system box. In a window, or without a DirectDraw object,
// nothing is needed and the flag stays as it was.
void PyxaAppBase::BeginSystemPopup() {
    if (physicallyWindowed || !display || display->GetDirectDraw() == nullptr) return;
    // Brings the surface that GDI draws on to the front; a system box could otherwise stay hidden
    // behind the flipped one.
    display->GetDirectDraw()->FlipToGDISurface();
    systemPopupShowing = true;
}

// The timer is reset so that the time the box stood open is not owed as updates. Keys and mouse
// buttons may have been released over the box, so their held state is dropped.
void PyxaAppBase::EndSystemPopup() {
    if (!physicallyWindowed) systemPopupShowing = false;
    ResetFrameTimer();
    ClearKeyState();
    if (widgetManager->downMask != 0) {
        widgetManager->ReleaseMouseCapture();
        platform::Windows().ReleaseCapture();
    }
}

// In screensaver mode no box appears: the text goes to the log and the answer is 1.
int PyxaAppBase::ShowSystemMessageBox(const std::wstring& text, const std::wstring& caption, std::uint32_t type) {
    if (screenSaverMode) {
        LogScreenError(WideToNarrow(text));
        return 1;
    }
    return ShowSystemMessageBox(WideToUtf8(text), WideToUtf8(caption), type);
}

int PyxaAppBase::ShowSystemMessageBox(const std::string& text, const std::string& caption, std::uint32_t type) {
    if (screenSaverMode) {
        LogScreenError(text);
        return 1;
    }
    BeginSystemPopup();
    const int answer = platform::MessageBox(text.c_str(), caption.c_str(), type);
    EndSystemPopup();
    return answer;
}

void PyxaAppBase::ShowErrorPopup(const std::wstring& text) {
    if (screenSaverMode) {
        LogScreenError(WideToNarrow(text));
        return;
    }
    BeginSystemPopup();
    // After a shutdown no box is shown, yet the begin and end steps still run as a pair.
    if (!shutDown) {
        platform::MessageBox(WideToUtf8(text).c_str(), WideToUtf8(GetString("FATAL_ERROR", L"FATAL ERROR")).c_str(),
                             platform::MB_ICONERROR);
    }
    EndSystemPopup();
}

void PyxaAppBase::ShowErrorPopup(const std::string& text) {
    if (screenSaverMode) {
        LogScreenError(text);
        return;
    }
    BeginSystemPopup();
    if (!shutDown) {
        platform::MessageBox(text.c_str(), WideToNarrow(GetString("FATAL_ERROR", L"FATAL ERROR")).c_str(),
                             platform::MB_ICONERROR);
    }
    EndSystemPopup();
}

void PyxaAppBase::LogScreenError(const std::string& text) {
    // The exchange returns the former value, so one call gets "w" and later ones append, even if
    // that first open failed.
    const bool append = g_screenErrorLogOpened.exchange(true);
    std::FILE* file = platform::OpenStream("ScrError.txt", append ? "a+" : "w");
    if (file == nullptr) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Stays as the time if localtime_r fails.
    char clock[16] = "00:00:00";
    if (localtime_r(&now, &local) != nullptr) std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    std::fprintf(file, "%s %s %u\n", text.c_str(), clock, static_cast<unsigned>(platform::GetTickCount()));
    std::fclose(file);
}

}  // namespace Pyxa
