// The window procedure: what is answered at once and what is queued for the loop.

#include <algorithm>
#include <optional>

#include "framework/base/debug_output.h"
#include "framework/base/format_string.h"
#include "framework/app/pyxa_app_base.h"
#include "framework/app/widget.h"
#include "framework/app/widget_manager.h"
#include "platform/foreground.h"
#include "platform/input_time.h"

namespace Pyxa {

using namespace platform;

namespace {

// The range in the default branch takes mouse moves and the left, right and middle buttons with
// their double clicks. The wheel lies outside it and has its own case.
bool IsQueuedMessage(std::uint32_t message) {
    switch (message) {
        case WM_MOVE:
        case WM_SIZE:
        case WM_CLOSE:
        case WM_SYSCOLORCHANGE:
        case WM_DISPLAYCHANGE:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_TIMER:
        case WM_MOUSEWHEEL: return true;
        default: return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
    }
}

// The two messages count as one kind, so a waiting message of either sort stands for both.
bool IsColourOrDisplayChange(std::uint32_t message) {
    return message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE;
}

}  // namespace

// Queued messages leave before the switch, so its cases are the ones answered at once. A case that
// breaks still gets the default handling; one that returns does not.
LRESULT PyxaAppBase::WindowProc(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                std::int64_t lParam) {
    WindowSystem& windows = Windows();
    // mainWindow is 0 while a window is being replaced, so messages sent during destruction and
    // creation also end here.
    if (window == 0 || (window != mainWindow && window != invisibleWindow)) {
        return windows.DefWindowProc(window, message, wParam, lParam);
    }
    if (message >= WM_APP && message <= 0xBFFE) {
        // Answered even when no widget has the focus. The widget gets the message number and
        // lParam; wParam is not passed on.
        if (widgetManager->focusWidget != nullptr) {
            widgetManager->focusWidget->OnUserMessage(static_cast<int>(message), static_cast<int>(lParam));
        }
        return 0;
    }
    if (IsQueuedMessage(message)) return QueueMessage(window, message, wParam, lParam);
    switch (message) {
        case WM_DESTROY:
            OutputDebugText(FormatString("DESTROYED HWND: %d\r\n", static_cast<int>(window)));
            break;
        case WM_SETFOCUS:
            // The sound layer holds sounds back while another window is in front.
            platform::SetForegroundWindow(ForegroundIdentity());
            // After a crash or shutdown the focus state stays as it was and no hooks run, though
            // the sound layer is still told.
            if (!crashed && !shutDown) {
                hasFocus = true;
                UpdateActiveState();
            }
            break;
        case WM_KILLFOCUS:
            platform::SetForegroundWindow(nullptr);
            if (!crashed && !shutDown) {
                hasFocus = false;
                UpdateActiveState();
                if (!physicallyWindowed) widgetManager->DirtyEverything();
            }
            break;
        case WM_ENABLE: windowDisabled = wParam == 0; break;
        case WM_QUERYOPEN:
            // Answering 0 refuses to restore the minimised window.
            if (!CanRestoreWindow()) return 0;
            break;
        case WM_PAINT:
            if (initDone && !crashed) {
                // Between the end of initialisation and the start of the loop the message is
                // answered without drawing.
                if (mainLoopRunning) Redraw();
                return 0;
            }
            break;
        // Claims the background is erased, so the system does not fill it before the picture is
        // drawn.
        case WM_ERASEBKGND: return 1;
        case WM_ENDSESSION: Shutdown(); break;
        case WM_SETCURSOR:
            if (!crashed) ApplyCursor();
            // A nonzero answer stops the system from setting a cursor of its own.
            return 1;
        case WM_NCLBUTTONDOWN: {
            // The default handling can keep control while the title bar is held or dragged, so the
            // frame timer is reset only after it returns.
            const LRESULT result = windows.DefWindowProc(window, message, wParam, lParam);
            ResetFrameTimer();
            return result;
        }
        case WM_SYSCHAR:
            if (SwallowsSysChar(static_cast<wchar_t>(wParam))) return 0;
            break;
        case WM_SYSCOMMAND: return HandleSysCommand(window, wParam, lParam);
        default:
            // The number is registered at run time and cannot be a case label; 0 means that none
            // is registered.
            if (notifyMessage != 0 && message == notifyMessage && window == mainWindow) {
                OnInstanceNotify(wParam, lParam);
                return 0;
            }
            break;
    }
    return windows.DefWindowProc(window, message, wParam, lParam);
}

LRESULT PyxaAppBase::HandleSysCommand(WindowHandle window, std::uint64_t wParam, std::int64_t lParam) {
    // The system uses the low four bits for itself: a double click on the title bar sends 0xF032,
    // which the mask turns into SC_MAXIMIZE, 0xF030.
    switch (wParam & 0xFFF0) {
        case SC_MAXIMIZE:
            // Maximising switches between framed and full screen. The command is swallowed even
            // when a forced mode forbids the switch, so the window is not enlarged.
            if (!forcedFullScreen && !forcedWindowed) ChangeScreenMode(!windowed);
            return 0;
        case SC_CLOSE:
            // When the hook agrees, the default handling sends WM_CLOSE, which then goes through
            // the queue.
            if (!OnCloseRequested()) return 0;
            break;
        case SC_MONITORPOWER:
            if (!allowMonitorPowerOff || !loaderAcknowledged) return 0;
            break;
        case SC_SCREENSAVE:
            // Returning 0 keeps the screen saver from starting during loading or in full screen.
            if (!loaderAcknowledged || !physicallyWindowed) return 0;
            break;
        default: break;
    }
    return Windows().DefWindowProc(window, WM_SYSCOMMAND, wParam, lParam);
}

LRESULT PyxaAppBase::QueueMessage(WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                  std::int64_t lParam) {
    WindowSystem& windows = Windows();
    if (systemPopupShowing) return windows.DefWindowProc(window, message, wParam, lParam);

    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (keyDown || message == WM_KEYUP || message == WM_SYSKEYUP) {
        // Updated before the raw key hook, so the hook sees Ctrl as held on the press of Ctrl
        // itself. This happens even for keys that are not queued afterwards.
        if (wParam == static_cast<std::uint64_t>(VK_CONTROL)) ctrlDown = keyDown;
        if (wParam == static_cast<std::uint64_t>(VK_MENU)) altDown = keyDown;
        // A key the hook takes is neither queued nor given to the system.
        if (keyDown && OnRawKeyDown(static_cast<int>(wParam), ctrlDown, altDown)) return 0;
    }

    bool append = true;
    // Looking at the last entry is enough: nothing is added behind a WM_CLOSE, so it stays last
    // until the queue is worked off.
    if (!queuedMessages.empty() && queuedMessages.back().message == WM_CLOSE) {
        append = false;  // the program is closing: later input is dropped
    } else if (message == WM_TIMER && !queuedMessages.empty() && queuedMessages.back().message == WM_TIMER) {
        // Only neighbouring timer messages merge: two in a row leave one, but a mouse move between
        // them keeps both. This stops slow passes from piling up steps.
        return windows.DefWindowProc(window, message, wParam, lParam);
    } else if (IsColourOrDisplayChange(message) &&
               std::any_of(queuedMessages.begin(), queuedMessages.end(),
                           [](const WindowMessage& m) { return IsColourOrDisplayChange(m.message); })) {
        // Here the whole queue is searched, so one such change waits at a time, whatever came
        // after it.
        append = false;
    }
    if (append) {
        queuedMessages.push_back(WindowMessage{window, message, wParam, lParam});
        queuedMessages.back().inputTime = InputTime();  // handled later: keeps when it happened
    }

    switch (message) {
        case WM_SIZE:
            // Noted at once, even if the message itself was dropped behind a WM_CLOSE.
            minimisedBySize = wParam == SIZE_MINIMIZED;
            break;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes; Alt and F10 open no system menu.
            if (wParam != static_cast<std::uint64_t>(VK_F4)) return 0;
            break;
        // The default handling would destroy the window at once; returning 0 leaves the closing to
        // the queued entry.
        case WM_CLOSE: OnCloseMessage(); return 0;
        default: break;
    }
    return windows.DefWindowProc(window, message, wParam, lParam);
}

}  // namespace Pyxa
