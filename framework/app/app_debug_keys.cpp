// The developer keys, the frame-rate overlay and the idle suspension.

#include <algorithm>

#include "framework/base/format_string.h"
#include "framework/app/perf_timer.h"
#include "framework/app/pyxa_app_base.h"
#include "framework/app/widget_manager.h"
#include "framework/assets/sys_font.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace Pyxa {

using namespace platform;

namespace {

constexpr int kF2 = 113;
constexpr int kF3 = 114;
constexpr int kF8 = 119;
constexpr int kF10 = 121;
constexpr int kF11 = 122;
constexpr int kOverlayWidth = 50;

}  // namespace

// Both cases of R are tested because the character depends on Shift and Caps Lock.
bool PyxaAppBase::SwallowsSysChar(wchar_t c) { return c == L'\r' || c == L'r' || c == L'R'; }

// The result does not say whether the key did something: R, F2 and F3 act and still return false,
// while F10 and F11 return true even when the modifiers leave them nothing to do.
bool PyxaAppBase::HandleDebugKey(int key) {
    const bool shift = widgetManager->IsKeyDown(VK_SHIFT);
    const bool ctrl = widgetManager->IsKeyDown(VK_CONTROL);
    switch (key) {
        case 'R':
            if (widgetManager->IsKeyDown(VK_MENU)) HandleReparseKey(*this);
            return false;
        case kF2: ToggleProfiling(*this); return false;
        case kF3:
            if (shift) {
                showFrameRate = true;
                // With Shift the overlay is always shown, and the mode flips between 0, the frame
                // rate, and 1, the last mouse position.
                frameRateMode = (frameRateMode + 1) % 2;
            } else {
                showFrameRate = !showFrameRate;
            }
            // Needed when switching off as well, so that the area under the overlay is painted
            // over.
            widgetManager->DirtyEverything();
            if (showFrameRate) {
                FrameRateTimer().Start();
                frameCount = 0;
                shownFrameRate = 0;
                // Makes the next refresh draw "FPS: 0" at once instead of leaving the old picture
                // until a second of frames has been counted.
                frameRateRestart = true;
            }
            return false;
        case kF8:
            if (shift) {
                Set3DMode(!IsHardware3D(), true);
                // The mode is read back after the switch, so the box reports what took effect and
                // not what was requested.
                ShowSystemMessageBox(FormatString("3D-Mode: %s", IsHardware3D() ? "ON" : "OFF"),
                                     std::string("Mode Switch"), MB_OK);
            } else {
                ShowVideoStats();
            }
            return true;
        case kF10:
            if (ctrl) {
                // Comparing for equality works because 0.25 is exact in binary. Any other speed
                // goes to 0.25 first, and the next press returns to 1.0.
                speedMultiplier = speedMultiplier == 0.25 ? 1.0 : 0.25;
            } else if (shift) {
                ResetFrameTimer();
            }
            return true;
        case kF11:
            if (!shift) SaveScreenshot();
            return true;
        default: return false;
    }
}

void PyxaAppBase::ClearHeldKeys() {
    // Only the flags are cleared; no key-up is sent to a widget.
    std::fill(std::begin(widgetManager->keyDown), std::end(widgetManager->keyDown), false);
}

void PyxaAppBase::DrawFrameRateOverlay(bool onScreen) {
    if (!showFrameRate) return;  // and no touch of the screen's first pixel
    // A call with false updates the overlay's own image and, in mode 0, counts one frame. A call
    // with true only copies that image to the screen, 10 pixels from the right and bottom edges.
    if (!onScreen) {
        RefreshFrameRateImage();
        return;
    }
    Image* screen = widgetManager->screenImage;
    if (screen == nullptr || !frameRateImage) return;
    Graphics g(screen);
    g.DrawImage(frameRateImage.get(), width - frameRateImage->GetWidth() - 10,
                height - frameRateImage->GetHeight() - 10);
}

void PyxaAppBase::RefreshFrameRateImage() {
    if (!display) return;
    if (!frameRateImage) {
        if (!frameRateFont) frameRateFont = std::make_unique<SysFont>("Tahoma", nullptr, 8, SysFont::kAnsiCharSet);
        frameRateImage = std::make_unique<DDImage>(display.get());
        const int fontHeight = frameRateFont ? frameRateFont->GetHeight() : 10;
        frameRateImage->Create(kOverlayWidth, fontHeight + 4);
    }
    std::wstring text;
    if (frameRateMode == 0) {
        ++frameCount;
        PerfTimer& timer = FrameRateTimer();
        const double elapsed = timer.GetDuration();
        // Until a full second has passed the image keeps its last text, so the rate is an average
        // over at least 1000 ms. The restart flag skips the wait.
        if (!(elapsed >= 1000.0) && !frameRateRestart) return;
        timer.Stop();
        // Rounded to the nearest whole number: 61 frames in 1016 ms give 60.04, shown as 60. After
        // a restart the elapsed time may be close to zero, so no rate is computed.
        shownFrameRate = frameRateRestart ? 0 : static_cast<int>(frameCount * 1000.0 / elapsed + 0.5);
        frameRateRestart = false;
        timer.Start();
        frameCount = 0;
        text = FormatString(L"FPS: %d", shownFrameRate);
    } else {
        text = FormatString(L"%d,%d", widgetManager->lastMouseX, widgetManager->lastMouseY);
    }
    Graphics g(frameRateImage.get());
    // The black fill erases the previous text, which would otherwise show through the new one.
    g.SetColor(Rgba(0, 0, 0, 255));
    g.FillRect(0, 0, frameRateImage->GetWidth(), frameRateImage->GetHeight());
    if (frameRateFont) {
        g.SetFont(frameRateFont.get());
        g.SetColor(Rgba(255, 255, 255, 255));
        g.DrawString(text, 2, frameRateFont->GetAscent());
    }
}

void PyxaAppBase::RunIdleCheck(std::uint32_t now) {
    if (!physicallyWindowed || screenSaverMode) return;
    int timeout = 0;
    bool isActive = false, isRunning = false;
    // The settings are queried on the first call and then only after more than 10 seconds. The
    // unsigned difference stays right when the tick count wraps.
    if (!screenSaverRead || now - lastScreenSaverRead > 10000) {
        screenSaverRead = true;
        QueryScreenSaver(&timeout, &isActive, &isRunning);
        // Suspension is due two seconds before the screen saver, but never in under one second: a
        // timeout of 60 gives 58000 ms, a timeout of 1 gives 1000 ms.
        idleLimit = static_cast<std::uint32_t>(std::max(timeout - 2, 1)) * 1000u;
        screenSaverActive = isActive;
        lastScreenSaverRead = now;
        if (!isActive) idleSuspended = false;
    }
    const std::uint32_t systemInput = Windows().LastInputTime();
    // An input time later than now would wrap the unsigned subtraction below into a huge idle
    // time, so now is used instead. Zero leaves the stored time alone.
    if (systemInput != 0) lastInputTime = platform::TickNotBefore(now, systemInput) ? systemInput : now;
    if (!screenSaverActive) return;
    const std::uint32_t idle = now - lastInputTime;
    if (idleSuspended) {
        QueryScreenSaver(&timeout, &isActive, &isRunning);
        // Recent input alone does not end the suspension while the screen saver is still running.
        // An idle time exactly at the limit changes neither state.
        if (!isRunning && idle < idleLimit) {
            idleSuspended = false;
            widgetManager->DirtyEverything();
        }
    } else if (idle > idleLimit) {
        idleSuspended = true;
    }
}

}  // namespace Pyxa
