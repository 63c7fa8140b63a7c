// Replaying the queued window messages into the widget tree, between updates.

#include "framework/base/debug_output.h"
#include "framework/app/pyxa_app_base.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/dd_interface.h"
#include "platform/clock.h"
#include "platform/input_time.h"

namespace Pyxa {

using namespace platform;

namespace {

// Bits of the widget manager's down mask: left, right, middle.
constexpr int kLeftBit = 1;
constexpr int kRightBit = 2;
constexpr int kMiddleBit = 4;

}  // namespace

// Empties the queue in order of arrival. The loop tests the queue afresh on each pass, so messages
// that a handler adds are replayed in the same call.
void PyxaAppBase::ReplayQueuedMessages() {
    if (windowed && !hasFocus && queuedMessages.empty()) {
        Sleep(5);  // a background window idles
        return;
    }
    while (!queuedMessages.empty()) {
        // Copied and removed before it is handled, so a handler may change the queue without
        // disturbing the message in hand.
        const WindowMessage msg = queuedMessages.front();
        queuedMessages.pop_front();
        // Lives for one pass of the loop, so it also spans the WM_CLOSE handling after the switch.
        const ScopedInputTime inputTime(msg.inputTime);
        switch (msg.message) {
            case WM_MOVE:
                if (msg.window == mainWindow && windowed) {
                    int show = 0;
                    RECT normal;
                    // The position is taken only while the window is shown normally; a minimised
                    // or maximised state must not replace the place to which the window returns.
                    // SaveRegistrySettings later stores these two numbers.
                    if (Windows().GetWindowPlacement(mainWindow, &show, &normal) &&
                        (show == SW_SHOWNORMAL || show == SW_SHOW)) {
                        preferredX = normal.left;
                        preferredY = normal.top;
                    }
                }
                break;
            case WM_SIZE: {
                const bool nowMinimised = msg.wParam == SIZE_MINIMIZED;
                // Acts on a change of state only, so resizing a window that stays open does not
                // redraw everything or repeat the notice.
                if (msg.window == mainWindow && !shutDown && nowMinimised != minimised) {
                    minimised = nowMinimised;
                    if (!minimised) widgetManager->DirtyEverything();
                    OnMinimizedChanged();
                }
                UpdateActiveState();
                // Maximising the window is taken as a request for full screen.
                if (msg.wParam == SIZE_MAXIMIZED) ChangeScreenMode(false);
                break;
            }
            case WM_SYSCOLORCHANGE:
            case WM_DISPLAYCHANGE:
                widgetManager->SystemColorsChangedTree();
                widgetManager->DirtyEverything();
                break;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN: HandleKeyDownMessage(msg); break;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                // Input is stamped with the tick of the last timer message, not with a fresh
                // reading of the clock.
                lastInputTime = timerTick;
                widgetManager->KeyUp(static_cast<int>(msg.wParam));
                break;
            case WM_CHAR:
                lastInputTime = timerTick;
                widgetManager->KeyChar(static_cast<wchar_t>(msg.wParam));
                break;
            case WM_TIMER:
                if (!crashed && mainLoopRunning) HandleTimerMessage();
                break;
            case WM_MOUSEWHEEL: {
                // The turn is the signed high word of wParam, in units of 120 per notch. A high
                // word of 0xFF88 becomes -120 and so -1 notch; without the 16-bit cast it would
                // read as 65416. A turn of less than 120 gives 0.
                const int turn = static_cast<std::int16_t>(static_cast<std::uint16_t>((msg.wParam >> 16) & 0xFFFF));
                widgetManager->MouseWheel(static_cast<std::int8_t>(turn / 120));
                break;
            }
            default:
                if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONUP && !crashed) HandleMouseMessage(msg);
                break;
        }
        // WM_CLOSE matches no case above and lies outside the mouse range, so it reaches this
        // point unhandled. While a modal state is open the close is refused with a beep.
        if (msg.message == WM_CLOSE && (msg.window == mainWindow || msg.window == invisibleWindow)) {
            if (ModalNestingLevel() > 0) {
                OutputDebugText("Attempt to shut down from inside modal state!\r\n");
                Windows().MessageBeep(MB_BEEP_OK);
            } else {
                closedByUser = true;
                // Set before Shutdown, so the cancellation is already in place when the shutdown
                // begins.
                if (loaderStarted && !loaderFinished) loadingCancelled = true;
                Shutdown();
            }
        }
    }
}

void PyxaAppBase::HandleKeyDownMessage(const WindowMessage& msg) {
    lastInputTime = timerTick;
    const int key = static_cast<int>(msg.wParam);
    // Enter arrives as WM_SYSKEYDOWN when Alt is held. A forced mode of either kind disables the
    // switch, and the key then goes on to the widgets.
    if (key == VK_RETURN && msg.message == WM_SYSKEYDOWN && !forcedFullScreen && !forcedWindowed) {
        ChangeScreenMode(!windowed);  // Alt+Enter
        ClearKeyState();
        return;
    }
    if (key == 'D' && widgetManager->IsKeyDown(VK_CONTROL) && widgetManager->IsKeyDown(VK_MENU)) {
        Windows().MessageBeep(MB_BEEP_EXCLAMATION);
        debugKeys = !debugKeys;
    }
    // A key that the debug handler takes never reaches the widgets.
    if (debugKeys && HandleDebugKey(key)) return;
    widgetManager->KeyDown(key);
}

void PyxaAppBase::HandleMouseMessage(const WindowMessage& msg) {
    int x = PointX(msg.lParam);
    int y = PointY(msg.lParam);
    widgetManager->MapWindowToApp(x, y);
    lastInputTime = timerTick;
    // The move goes first, so the widget manager knows the pointer's position before it gets a
    // press or release.
    widgetManager->MouseMove(x, y);
    if (!mouseInWindow) {
        mouseInWindow = true;
        ApplyCursor();
    }
    // Presses capture the mouse; a release lets it go when no other button
    // stays down.
    struct Button {
        std::uint32_t message;
        int clickCode;
        bool press;
        int bit;
    };
    // The sign of a click code tells right from left, and a size of 2 marks a double click; the
    // middle button has 3.
    static constexpr Button kButtons[] = {
        {WM_LBUTTONDOWN, 1, true, kLeftBit},    {WM_RBUTTONDOWN, -1, true, kRightBit},
        {WM_MBUTTONDOWN, 3, true, kMiddleBit},  {WM_LBUTTONDBLCLK, 2, true, kLeftBit},
        {WM_RBUTTONDBLCLK, -2, true, kRightBit}, {WM_LBUTTONUP, 1, false, kLeftBit},
        {WM_RBUTTONUP, -1, false, kRightBit},   {WM_MBUTTONUP, 3, false, kMiddleBit},
    };
    for (const Button& button : kButtons) {
        if (button.message != msg.message) continue;
        if (button.press) {
            Windows().SetCapture(mainWindow);
            widgetManager->MouseDown(x, y, button.clickCode);
        } else {
            // The released button's bit is masked out because the mask is read before MouseUp.
            // With left and right down the mask is 3: releasing left leaves 2 and keeps the
            // capture, then releasing right leaves 0 and ends it.
            if ((widgetManager->downMask & ~button.bit) == 0) Windows().ReleaseCapture();
            widgetManager->MouseUp(x, y, button.clickCode);
        }
        return;
    }
}

void PyxaAppBase::HandleTimerMessage() {
    const std::uint32_t now = GetTickCount();
    // A gap of over 500 ms between timer messages counts as a stall and restarts the wait below.
    // With timerTick 1000 and now 1600, resumeTick becomes 1600 and no verdict on the URL can fall
    // until after 6600.
    if (now - timerTick > 500) resumeTick = now;
    timerTick = now;

    if (urlOpenPending && now - resumeTick > 5000) {
        // The outcome is judged by focus: lost after more than 8 seconds means that the URL
        // opened, still held after more than 12 means that it failed. Until one of these holds,
        // the request stays undecided.
        if (now - urlOpenTime > 8000 && !hasFocus) {
            OnOpenUrlSucceeded(url);
        } else if (now - urlOpenTime > 12000 && hasFocus) {
            OnOpenUrlFailed(url);
        }
    }

    // Is the pointer over the picture?
    WindowSystem& windows = Windows();
    int originX = 0, originY = 0;
    windows.ClientToScreen(mainWindow, &originX, &originY);
    const int shownWidth = display ? display->GetWidth() : width;
    const int shownHeight = display ? display->GetHeight() : height;
    int cursorX = 0, cursorY = 0;
    bool inside = false;
    if (windows.GetCursorPos(&cursorX, &cursorY)) {
        // The rectangle alone is not enough, since another window may cover the picture at that
        // point.
        inside = windows.WindowFromPoint(cursorX, cursorY) == mainWindow && cursorX >= originX &&
                 cursorY >= originY && cursorX < originX + shownWidth && cursorY < originY + shownHeight;
    }
    if (inside == mouseInWindow) return;
    if (!inside) {
        int x = cursorX - originX;
        int y = cursorY - originY;
        widgetManager->MapWindowToApp(x, y);
        widgetManager->MouseExit();
    }
    mouseInWindow = inside;
    ApplyCursor();
}

}  // namespace Pyxa
