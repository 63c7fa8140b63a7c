// Screen modes: windowed and full screen, 2D and hardware 3D, and the display
// (re)initialisation that follows each switch.

#include "framework/app/pyxa_app_base.h"
#include "framework/app/widget_manager.h"
#include "framework/base/string_helpers.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"

namespace Pyxa {

int PyxaAppBase::InitDisplay() {
    BeforeDisplayInit();
    DropImageExtras();
    const int result = display->Init(platform::Windows().NativeWindow(mainWindow), physicallyWindowed);
    if (result == DDInterface::RESULT_OK) {
        // Where the display's picture lies inside the logical screen.
        screenRect = Rect((width - display->GetWidth()) / 2, (height - display->GetHeight()) / 2, display->GetWidth(),
                          display->GetHeight());
        widgetManager->SetMouseRects(display->GetPresentRect(), screenRect);
        AfterDisplayInit();
    }
    return result;
}

void PyxaAppBase::ChangeScreenMode(bool wantWindowed, bool want3D, bool force) {
    // Forced full screen wins, unless full screen failed too (forced
    // windowed): then the window is the last mode left to try.
    if (forcedFullScreen && !forcedWindowed) wantWindowed = false;
    if (mainWindow == 0) {
        // Before Init: the window it makes takes these settings.
        windowed = wantWindowed;
        if (display) display->Set3D(want3D);
        return;
    }
    if (wantWindowed != windowed || force) {
        Set3DMode(want3D, false);
        windowed = wantWindowed;
        CreateMainWindow();
        platform::WindowSystem& windows = platform::Windows();
        if (mainWindow != 0) {
            if (urlOpenPending) {
                windows.ShowWindow(mainWindow, platform::SW_SHOWNOACTIVATE);
            } else {
                windows.ShowWindow(mainWindow, platform::SW_SHOWNORMAL);
                windows.SetForegroundWindow(mainWindow);
            }
        }
    } else {
        Set3DMode(want3D, true);
    }
    ResetFrameTimer();  // the switch stalled the loop
    if (initDone) PublishCrashDetails();
}

void PyxaAppBase::ChangeScreenMode(bool wantWindowed) { ChangeScreenMode(wantWindowed, IsHardware3D(), false); }

void PyxaAppBase::ReapplyScreenMode() { ChangeScreenMode(windowed, IsHardware3D(), true); }

void PyxaAppBase::Set3DMode(bool on, bool reinitialise) {
    if (!display || display->Is3D() == on) return;
    switched3DThisRun = true;
    display->Set3D(on);
    if (!reinitialise || mainWindow == 0) return;

    widgetManager->screenImage = nullptr;  // the old one goes with the display's surfaces
    const int result = InitDisplay();
    if (result != DDInterface::RESULT_OK) {
        if (on) {
            Set3DMode(false, true);  // back to 2D
            return;
        }
        ShowErrorPopup(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") +
                       NarrowToWide(DDInterface::ResultToString(result) + " " + display->GetErrorText()));
        ExitNow(1);
    }
    ApplyImageConversions();
    widgetManager->screenImage = display->GetScreenImage();
    widgetManager->DirtyEverything();
}

void PyxaAppBase::SetDrawToVideoMemory(bool on) {
    if (on == drawToVideoMemory) return;
    drawToVideoMemory = on;
    if (!display) return;
    display->SetDrawToVideoMemory(on);
    widgetManager->screenImage = display->GetScreenImage();
    widgetManager->DirtyEverything();
}

}  // namespace Pyxa
