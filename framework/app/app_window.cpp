// The main window: creation and placement, activation, the second copy's notice.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/app/pyxa_app_base.h"
#include "framework/app/app_data_folder.h"
#include "framework/base/path_helpers.h"
#include "framework/base/string_helpers.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "platform/clock.h"

namespace Pyxa {

namespace {

// A second copy's notice is looked for every 100 ms, not on every pass.
constexpr std::uint32_t kNoticePollInterval = 100;

}  // namespace

// Uses only the size of outerSize and returns the place on the screen. A preferredX of -1 means no
// preference, and preferredY is then not looked at.
RECT PyxaAppBase::PlaceFramedWindow(const RECT& outerSize, const RECT& workArea) const {
    const int outerWidth = outerSize.right - outerSize.left;
    const int outerHeight = outerSize.bottom - outerSize.top;
    int x, y;
    if (preferredX != -1) {
        // Keeps 4 pixels free at the edges. In a work area 0 to 1920 wide, a window of 808 asked
        // for at 1500 would end at 2308, so it moves to 1916 - 808 = 1108. The right and bottom
        // limits are applied last, so a window too large for the area sticks out at the left or
        // top.
        x = std::max(preferredX, workArea.left + 4);
        y = std::max(preferredY, workArea.top + 4);
        if (x + outerWidth >= workArea.right - 4) x = workArea.right - 4 - outerWidth;
        if (y + outerHeight >= workArea.bottom - 4) y = workArea.bottom - 4 - outerHeight;
    } else {
        // Centred across, with 38.2 % of the spare height above the window.
        x = workArea.left + (workArea.right - workArea.left - outerWidth) / 2;
        // With 400 spare pixels, -0.382 * 400 is -152.8, cut to -152, so the window starts 152
        // below the top.
        y = workArea.top - static_cast<int>(std::trunc(-0.382 * (workArea.bottom - workArea.top - outerHeight)));
    }
    return RECT{x, y, x + outerWidth, y + outerHeight};
}

// Makes the first window and also replaces an existing one. The display object survives a
// replacement; it is cleaned up with the old window and initialised again for the new one.
void PyxaAppBase::CreateMainWindow() {
    platform::WindowSystem& windows = platform::Windows();
    if (mainWindow != 0) {
        const platform::WindowHandle old = mainWindow;
        mainWindow = 0;  // its messages now go to the default handling
        // The screen image comes from the display, so the pointer is dropped before the display is
        // cleaned up.
        widgetManager->screenImage = nullptr;
        if (display) display->Cleanup();
        windows.DestroyWindow(old);
    }

    platform::WindowStyle style;
    RECT outer;
    // A changed desktop resolution gets the full-screen style even when windowed is set. That is
    // why physicallyWindowed is kept apart from windowed: it tells what the window really is.
    if (!windowed || desktopResolutionChanged) {
        style.fullScreen = true;
        outer = RECT{0, 0, width, height};
        physicallyWindowed = false;
    } else {
        style.maximiseBox = maximiseBox;
        const RECT size = windows.AdjustWindowRect(RECT{0, 0, width, height}, style);
        // The adjusted rectangle may start at negative coordinates, as the frame lies outside the
        // client area; only its size is passed on.
        outer = PlaceFramedWindow(RECT{0, 0, size.right - size.left, size.bottom - size.top}, windows.WorkArea());
        physicallyWindowed = true;
    }
    mainWindow = windows.CreateWindow(WideToUtf8(windowTitle), style, outer, this);
    if (mainWindow == 0) {
        ShowErrorPopup(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") +
                       NarrowToWide(windows.LastError()));
        ExitNow(1);
    }
    const std::vector<std::uint32_t>& icon = ProgramIcon();
    if (!icon.empty()) windows.SetIcon(mainWindow, icon.data(), kIconSize, kIconSize);

    // Runs for the first window only, so the stored 3D choice is read once and does not undo later
    // changes.
    if (!display) {
        display = CreateDisplay();
        bool stored3D = false;
        if (ReadRegistryBool("Is3D", &stored3D)) {
            // A stored choice replaces the automatic one. The test is then requested even if the
            // stored value is false.
            if (automatic3D) {
                automatic3D = false;
                test3DRequest = true;
            }
            if (stored3D) test3DRequest = true;
            display->Set3D(stored3D);
        }
    }
    const int result = InitDisplay();
    // On false this window's set-up must not go on: either a change of screen mode has already
    // dealt with it, or the display is not initialised.
    if (!HandleDisplayResult(result)) return;

    const bool focus = windows.ActiveWindow() == mainWindow;
    minimisedBySize = false;
    hasFocus = focus;
    minimised = false;
    // Also on the first window, so that "active" starts out true.
    UpdateActiveState();

    ApplyImageConversions();
    widgetManager->screenImage = display->GetScreenImage();
    widgetManager->DirtyEverything();
    // An interval of zero or less is raised to 1 ms.
    windows.SetTimer(mainWindow, kStepTimerId, static_cast<std::uint32_t>(std::max(updateInterval, 1)));
    ScreenModeChanged();
}

// Returns true when the caller should finish setting up its window. The forced flags keep the two
// modes from handing over to each other without end: once full screen has failed and forced a
// framed window, a wrong colour depth there ends the program.
bool PyxaAppBase::HandleDisplayResult(int result) {
    if (physicallyWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        if (forcedWindowed) {
            ShowErrorPopup(GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
            ExitNow(1);
        }
        // Set before the switch, which also stops the maximise command from changing the mode
        // again.
        forcedFullScreen = true;
        ChangeScreenMode(false);
        return false;
    }
    if (!physicallyWindowed &&
        (result == DDInterface::RESULT_EXCLUSIVE_FAIL || result == DDInterface::RESULT_DISPCHANGE_FAIL)) {
        forcedWindowed = true;
        ChangeScreenMode(true);  // sets up the framed window in full
        return false;
    }
    if (result == DDInterface::RESULT_3D_FAIL || (result != DDInterface::RESULT_OK && IsHardware3D())) {
        // Back to 2D (a 2D failure there ends the program); the window's
        // set-up then goes on as for a display that worked at once.
        Set3DMode(false, true);
        // False here leaves the set-up unfinished, as there is no working display to take a screen
        // image from.
        return display->IsInitialised();
    }
    if (result != DDInterface::RESULT_OK) {
        ShowErrorPopup(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") +
                       NarrowToWide(DDInterface::ResultToString(result) + " " + display->GetErrorText()));
        ExitNow(1);
    }
    return true;
}

// Active means focused and not minimised. Returning when nothing changed lets callers call this
// freely, with the focus hooks run once per change.
void PyxaAppBase::UpdateActiveState() {
    const bool nowActive = hasFocus && !minimised;
    if (nowActive == active) return;
    active = nowActive;
    if (active) {
        widgetManager->AppGotFocus();
        OnFocusGained();
    } else {
        widgetManager->AppLostFocus();
        OnFocusLost();
        // Both captures end, the system's and the widgets', so that no drag goes on in an inactive
        // window.
        platform::Windows().ReleaseCapture();
        widgetManager->ReleaseMouseCapture();
    }
}

void PyxaAppBase::ClearKeyState() {
    std::fill(std::begin(widgetManager->keyDown), std::end(widgetManager->keyDown), false);
    // Ctrl and Alt have their own flags besides the key table, so both must be cleared together.
    ctrlDown = false;
    altDown = false;
}

void PyxaAppBase::PumpMessages() {
    platform::WindowSystem& windows = platform::Windows();
    const std::uint32_t now = platform::GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x60 is
    // 112 ms. The flag makes the first pass poll at once.
    if (!noticePolled_ || now - lastNoticePoll_ >= kNoticePollInterval) {
        noticePolled_ = true;
        lastNoticePoll_ = now;
        if (instanceNotice_.Poll() && mainWindow != 0 && notifyMessage != 0) {
            // Posted and not handled here, so it reaches OnInstanceNotify through the window
            // procedure.
            windows.PostMessage(mainWindow, notifyMessage, 0, 0);
        }
    }
    platform::WindowMessage message;
    while (!shutDown && windows.PeekMessage(&message)) windows.DispatchMessage(message);
}

void PyxaAppBase::OnInstanceNotify(std::uint64_t wParam, std::int64_t) {
    if (wParam != 0) return;
    platform::WindowSystem& windows = platform::Windows();
    // Restored first, since a minimised window brought to the front would still show nothing.
    if (windows.IsMinimised(mainWindow)) windows.ShowWindow(mainWindow, platform::SW_RESTORE);
    windows.SetForegroundWindow(mainWindow);
}

std::string PyxaAppBase::InstanceFolder() const {
    if (!instanceFolder.empty()) return instanceFolder;
    // The per-user data folder is made here when it is missing: the mark
    // needs a folder to be taken on.
    const std::string folder = GetAppDataFolder();
    if (!folder.empty()) MakeDirectories(folder);
    return folder;
}

void PyxaAppBase::ClaimSingleInstance() {
    notifyMessage = platform::Windows().RegisterWindowMessage("Notify" + productName);
    // NotifyRunningInstanceAndExit builds the same name and folder; they must stay alike for the
    // notice to reach the copy that listens.
    const std::string name = productName + "Mutex";
    const std::string folder = InstanceFolder();
    switch (platform::AcquireInstanceLock(name, folder)) {
        case platform::InstanceLockResult::kAcquired:
            instanceMark_ = folder;
            instanceNotice_.Listen(name, folder);
            break;
        // Returns if notifyRunningInstance is off; this copy then runs too, without the mark and
        // without listening.
        case platform::InstanceLockResult::kHeldElsewhere: NotifyRunningInstanceAndExit(); break;
        case platform::InstanceLockResult::kFailed: break;  // no data folder to mark: every copy runs
    }
}

void PyxaAppBase::NotifyRunningInstanceAndExit() {
    if (!notifyRunningInstance) return;
    platform::SendInstanceNotice(productName + "Mutex", InstanceFolder());
    ExitNow(0);
}

}  // namespace Pyxa
