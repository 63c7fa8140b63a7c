#pragma once
// The report copy's windows, drawn with the framework's own widgets: the
// "Fatal Error!" window (the message, the report and "Close Now", with
// "Send Report" when a report address is set), the "Error Details" window
// that asks for the user's comment, and the "Submitting Report" progress
// window of the upload.  They are the three faces of one small application
// window of the copy; closing it, or "Close Now", ends the copy.

#include <string>

#include "framework/app/crash_catcher.h"
#include "framework/base/rect.h"

namespace Pyxa {

// Where the "Fatal Error!" window's parts go (client coordinates of its
// 400 x 300 client area).
struct FatalErrorLayout {
    Rect message;
    Rect report;
    bool hasSendButton = false;
    bool sendEnabled = false;
    Rect sendButton;
    Rect closeButton;
};
FatalErrorLayout LayoutFatalErrorWindow(bool hasReportAddress, bool hasApplication);

// The window's line under its message saying where the report was saved
// (or that it could not be).
std::string CrashReportPlaceText(const CrashReportOutcome& outcome);

// Button ids.
inline constexpr int kCrashSendButton = 1;
inline constexpr int kCrashCloseButton = 2;
inline constexpr int kCrashContinueButton = 3;
inline constexpr int kCrashAbortButton = 4;

// Shows the windows for the report and returns once they are closed.
// KR_CRASH_WINDOW_SCRIPT=close (a test seam) presses "Close Now" through
// the desktop's own event queue as soon as the first frame is shown, after
// printing "Fatal Error! window shown" on standard output.
void RunFatalErrorWindow(const CrashReportOutcome& outcome);

}  // namespace Pyxa
