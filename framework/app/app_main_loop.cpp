// The fixed-step main loop: pacing, updates, drawing and presentation.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "foundation/app/write_moments.h"
#include "framework/base/debug_output.h"
#include "framework/base/format_string.h"
#include "framework/app/dialog.h"
#include "framework/app/pyxa_app_base.h"
#include "framework/app/widget.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/d3d_operation_marker.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "platform/clock.h"
#include "platform/session_end.h"

namespace Pyxa {

namespace {

// The number of nested modal loops that still want to run. RunModalLoop raises it, EndModalLoop
// lowers it, and a loop ends once the value falls below the level that loop took for itself.
int g_modalLevel = 0;  // main thread only

}  // namespace

int PyxaAppBase::ModalNestingLevel() { return g_modalLevel; }

// Does nothing after a shutdown. Otherwise it blocks until the run is over. Widgets still waiting
// to be deleted go first, then the loading thread is joined, and the statistics, OnMainLoopEnded
// and the saving of the settings come last.
void PyxaAppBase::Start() {
    if (shutDown) return;
    // While the loop runs, the end of the window system ends the run here
    // (session_end.h): the settings are saved as Shutdown saves them.
    struct EndStep {
        int id;
        // The registered step captures this, so it is taken back on leaving Start, by whichever
        // way.
        ~EndStep() { platform::RemoveSessionEndStep(id); }
    } const endStep{platform::AddSessionEndStep([this] { EndWithoutDisplay(); })};
    // The process is not pinned to one processor here: that would pin the
    // audio and streaming threads with it.
    if (startLoadingThread) LaunchLoader();
    platform::Windows().ShowWindow(mainWindow, platform::SW_SHOW);
    platform::Windows().SetForegroundWindow(mainWindow);
    // The platform's sleep has a resolution of 1 ms.
    OutputDebugText("timeGetDevCaps returned: wPeriodMin=1, wPeriodMax=1000000\r\n");

    const std::uint32_t now = platform::GetTickCount();
    lastInputTime = now;
    timerTick = now;
    loopStartTime_ = now;
    mainLoopRunning = true;
    // With -1 no dialog is watched, so only a shutdown ends the loop.
    RunMainLoop(-1);
    FlushDeferredDeletes();
    mainLoopRunning = false;
    // The thread works on this object, and a std::thread destroyed while still joinable terminates
    // the process.
    JoinLoader();

    const std::uint32_t seconds = platform::GetTickCount() - loopStartTime_;
    OutputDebugText(FormatString("Seconds       = %g\r\n", seconds / 1000.0));
    OutputDebugText(FormatString("Sleep Count   = %d\r\n", sleepCount));
    OutputDebugText(FormatString("Update Count  = %d\r\n", updateCount));
    OutputDebugText(FormatString("Draw Count    = %d\r\n", drawCount));
    OutputDebugText(FormatString("Draw Time     = %d\r\n", paintTime));
    OutputDebugText(FormatString("Screen Blt    = %d\r\n", lastPresentTime));
    if (paintTime + lastPresentTime > 0) {
        OutputDebugText(FormatString("Avg FPS       = %d\r\n", drawCount * 1000 / (paintTime + lastPresentTime)));
    }
    OnMainLoopEnded();
    SaveRegistrySettings();
}

// The flag is set before OnShutdown, so a second call skips OnShutdown and only saves the
// settings, provided they were loaded.
void PyxaAppBase::EndWithoutDisplay() {
    if (!shutDown) {
        shutDown = true;
        OnShutdown();
    }
    if (settingsLoaded) SaveRegistrySettings();
    // A loading thread that is done is ended as the run's end ends it; one
    // still loading ends with the process.
    if (loaderFinished && loader_.joinable()) loader_.join();
}

// Runs passes until shutdown or, for an id other than -1, until that dialog has a result or is no
// longer the one registered under the id. An unknown id returns at once.
void PyxaAppBase::RunMainLoop(int dialogId) {
    const Dialog* dialog = dialogId != -1 ? FindDialog(dialogId) : nullptr;
    if (dialogId != -1 && dialog == nullptr) return;
    while (!shutDown) {
        // A pass is a moment: what it changed is written as it ends.
        const Kr::WriteMoment moment;
        PumpMessages();
        ReplayQueuedMessages();
        // Ends also when the dialog was closed (and maybe deleted) or
        // replaced under its id: then nothing of it is read.
        if (dialog != nullptr && (FindDialog(dialogId) != dialog || dialog->result != Dialog::kNoResult)) break;
        // The messages handled above may have shut the application down; without this check one
        // more pass would still run.
        if (shutDown) break;
        Process(true);
    }
}

// Turns the time since the last stamp into owedTime, which Process spends in steps. The first call
// only sets the stamp, as there is nothing yet to measure from.
void PyxaAppBase::UpdateTimeAccumulator() {
    const std::uint32_t now = platform::GetTickCount();
    if (!owedTimeStamped) {
        owedTimeStamped = true;
        owedTimeStamp = now;
        return;
    }
    // Unsigned subtraction survives the wrap of the tick counter: a stamp of 4294967291 and a
    // reading of 5 give 10 ms.
    const int elapsed = static_cast<std::int32_t>(now - owedTimeStamp);
    // The cap limits how many updates a long stall can bring on afterwards.
    owedTime = std::min(owedTime + elapsed, kMaxOwedTime);
    owedTimeStamp = now;
    if (catchUpSuppressionTime > 0) catchUpSuppressionTime = std::max(0, catchUpSuppressionTime - elapsed);
}

// Forgets the owed time and measures from now on, so that a wait such as an open system box is not
// caught up with updates.
void PyxaAppBase::ResetFrameTimer() {
    owedTime = 0.0;
    owedTimeStamp = platform::GetTickCount();
    owedTimeStamped = true;
}

// One pass either updates, draws or waits. It returns false only when it would have to sleep and
// allowSleep forbids it; the deferred deletes then stay listed for a later pass.
bool PyxaAppBase::Process(bool allowSleep) {
    // The exchange takes and clears the request in one atomic step, so a request from another
    // thread is acted on once.
    if (shutdownRequested.exchange(false) && !shutDown) Shutdown();
    RefreshCrashDetails();
    // Written as a negation so that a NaN multiplier stops the loop as well as zero or a negative
    // one.
    if (paused || !(speedMultiplier > 0.0)) {
        FlushDeferredDeletes();
        return true;
    }
    const int interval = std::max(updateInterval, 1);
    double step;
    float frameRatio = 1.0f;
    if (vsyncTimedUpdates) {
        const int refresh = std::max(vsyncRefreshRate, 1);
        step = 1000.0 / refresh / speedMultiplier;
        // Updates due per displayed frame: an interval of 8 ms at 100 Hz gives 1000 / 800 = 1.25.
        frameRatio = static_cast<float>(1000.0 / (static_cast<double>(interval) * refresh));
    } else {
        step = interval / speedMultiplier;
    }

    const std::uint32_t start = platform::GetTickCount();
    int slept = 0;
    // Here the wait for the display sets the pace instead of the clock. A pass that drew nothing
    // did not wait for the display, so the next one goes back to the clock.
    const bool pacedByVSync = vsyncTimedUpdates && !lastPassDrewNothing && !vsyncTimingDisabled &&
                              (!physicallyWindowed || (waitForVSync && !softVSyncWait));
    if (!pacedByVSync) UpdateTimeAccumulator();

    ++updatesInARow;
    // At normal speed the limit is 10, which lets nine updates through before a pass must draw; at
    // quarter speed ceil(2.5) = 3 lets two through.
    const int burstLimit = static_cast<int>(std::ceil(10.0 * speedMultiplier));
    const bool withinBurst = updatesInARow < burstLimit || !loaderAcknowledged;
    // Paced by the display, one update follows each draw, and another comes early once about three
    // quarters of a step is owed.
    const bool owed = pacedByVSync ? (!updatedSinceLastDraw || owedTime >= static_cast<int>(0.75 * step))
                                   : owedTime >= step;
    if (withinBurst && owed) {
        // The quotient is 1000 / interval rounded up, a second's worth of updates: 100 for 10 ms,
        // 125 for 8 ms.
        if (speedMultiplier == 1.0 && ++updatesSinceFastCheck >= (interval + 999) / interval) {
            // A second's worth of updates in 750 ms or less: the display's
            // refresh is not holding the loop back.
            if (!fastCheckStarted || start - lastFastCheckTime > 750) {
                fastCheckStarted = true;  // the first check only starts the count
                fastSecondCount = 0;
            } else if (++fastSecondCount >= 3) {
                vsyncTimingDisabled = true;
            }
            lastFastCheckTime = start;
            updatesSinceFastCheck = 0;
        }
        if (RunUpdateStep()) {
            // Collects the part of an update beyond the one just run. At a ratio of 1.25 each
            // frame adds 0.25, so every fourth frame runs one more update below.
            fractionalAccumulator += frameRatio - 1.0;
            FlushDeferredDeletes();
            while (fractionalAccumulator >= 1.0) {
                if (!RunUpdateStep()) break;
                FlushDeferredDeletes();
                fractionalAccumulator -= 1.0;
            }
            UpdateWidgetsFraction(frameRatio);
            FlushDeferredDeletes();
        }
        // Subtracting the step, not clearing the total, carries the remainder into the next
        // update.
        owedTime -= step;
        // Updates paced by the display may run with less than a step owed, so the total is kept
        // from going negative.
        if (pacedByVSync) owedTime = std::max(owedTime - 0.2, 0.0);
        if (catchUpSuppressionTime > 0) owedTime = 0.0;
        // Set even when RunUpdateStep refused because of idleness: the draw pass that follows runs
        // the idle check, which can end the suspension.
        updatedSinceLastDraw = true;
    } else {
        updatesInARow = 0;
        if (updatedSinceLastDraw) {
            DrawChangedWidgets();
        } else {
            // With a 10 ms step and 3 ms owed the wait is 7 ms. Less than a whole millisecond is
            // not slept; the next pass looks again.
            const int wait = static_cast<int>(step - owedTime);
            if (wait >= 1) {
                if (!allowSleep) return false;
                ++sleepCount;
                platform::Sleep(static_cast<std::uint32_t>(wait));
                slept = wait;
            }
        }
    }

    if (yieldToLoader) {
        // Leave the processor to the loading thread for about twice the time
        // this pass worked.
        const int worked = static_cast<std::int32_t>(platform::GetTickCount() - start) - slept;
        // Sleep already taken counts towards the share: 30 ms of work without sleep gives 60,
        // while 2 ms of work after a 7 ms sleep gives nothing.
        const int extra = std::min(2 * worked - slept, 250);
        if (extra > 0) {
            if (!allowSleep) return false;
            platform::Sleep(static_cast<std::uint32_t>(extra));
        }
    }
    FlushDeferredDeletes();
    return true;
}

bool PyxaAppBase::RunUpdateStep() {
    if (idleSuspended) return false;
    if (loaderFinished && !loaderAcknowledged) {
        // Set before the callback, so that a pass run from inside OnLoaderFinished does not call
        // it again.
        loaderAcknowledged = true;
        yieldToLoader = false;
        OnLoaderFinished();
    }
    UpdateWidgets();
    return true;
}

void PyxaAppBase::UpdateWidgets() {
    ++updateCount;
    if (!minimised) widgetManager->UpdateStep();
}

void PyxaAppBase::UpdateWidgetsFraction(float fraction) {
    if (vsyncTimedUpdates && !minimised) widgetManager->UpdateStepFraction(fraction);
}

// Returns true only when it presented. On the other ways out drewNothing clears
// updatedSinceLastDraw, so the next pass does not try to draw again before an update.
bool PyxaAppBase::DrawChangedWidgets() {
    const auto drewNothing = [this] {
        updatedSinceLastDraw = false;
        lastPassDrewNothing = true;
        return false;
    };
    // While presentation fails nothing is painted; the draw pass only gives Redraw another chance
    // to recover the display.
    if (redrawFailing) {
        Redraw();
        return drewNothing();
    }
    DrawFrameRateOverlay(false);
    const std::uint32_t now = platform::GetTickCount();
    if (now - lastIdleCheck > 1000) {
        lastIdleCheck = now;
        RunIdleCheck(now);
    }
    if (idleSuspended) return drewNothing();
    // Too soon after the last draw: the changes wait for a later pass.
    if (minDrawInterval > 0 && !redrawForced && now - lastDrawTime < static_cast<std::uint32_t>(minDrawInterval))
        return drewNothing();

    // Makes Redraw return at once if painting leads back to it.
    painting = true;
    const bool drew = widgetManager->screenImage != nullptr && widgetManager->PaintScreen();
    painting = false;
    // An unchanged screen is still presented about once a second.
    const bool wanted = drew || now - lastDrawTime >= 1000 || redrawForced;
    if (!wanted || !platform::TickNotBefore(now, nextDrawTime)) return drewNothing();

    ++drawCount;
    lastPassDrewNothing = false;
    paintTime += static_cast<int>(platform::GetTickCount() - now);
    if (showFrameRate) DrawFrameRateOverlay(true);
    if (waitForVSync && physicallyWindowed && softVSyncWait && display) {
        // Sleeps out the rest of the refresh period: 5 ms after the last draw with a period of 16,
        // it waits 11.
        const std::uint32_t since = platform::GetTickCount() - lastDrawTime;
        const std::uint32_t period = static_cast<std::uint32_t>(std::max(display->GetRefreshPeriod(), 0));
        if (since < period) platform::Sleep(period - since);
    }
    lastDrawTime = platform::GetTickCount();
    Redraw();
    // In passes paced by the display Process leaves the clock alone, so the owed time grows here.
    UpdateTimeAccumulator();
    lastPresentTime = static_cast<int>(platform::GetTickCount() - lastDrawTime);
    if (loaderStarted && !loaderFinished) {
        // Space the draws while loading, leaving time to the loading thread.
        const std::uint32_t whole = platform::GetTickCount() - now;
        // A draw of up to 15 ms moves the next one on by 50 ms, a draw of 40 ms by 75. If the
        // schedule has fallen behind, it restarts from now.
        nextDrawTime += std::max<std::uint32_t>(whole, 15) + 35;
        if (platform::TickNotBefore(now, nextDrawTime)) nextDrawTime = now;
    } else {
        nextDrawTime = now;
    }
    updatedSinceLastDraw = false;
    redrawForced = false;
    return true;
}

// Presents the screen and, if that fails, tries to set the display up again. redrawFailing stays
// set even after a good InitDisplay; only a later successful presentation clears it.
void PyxaAppBase::Redraw(const Rect* rect) {
    if (painting || shutDown || idleSuspended || !display) return;
    if (display->Redraw(rect)) {
        redrawFailing = false;
        ++redrawCount;
        return;
    }
    Interrupted3DOperationMarker() = false;
    redrawFailing = true;
    int show = platform::SW_SHOWNORMAL;
    RECT normal;
    platform::Windows().GetWindowPlacement(mainWindow, &show, &normal);
    const std::uint32_t tick = platform::GetTickCount();
    if (show == platform::SW_SHOWMINIMIZED || minimised) return;
    // An unfocused full-screen window waits until it has the focus again.
    if (!hasFocus && !(physicallyWindowed && tick - lastRecoveryAttempt > 1000)) return;
    lastRecoveryAttempt = tick;
    // Dropped before InitDisplay, so that a failed attempt leaves null, which DrawChangedWidgets
    // checks before painting.
    widgetManager->screenImage = nullptr;

    if (windowed) {
        int fullWidth = 0, fullHeight = 0;
        platform::Windows().FullScreenClientSize(&fullWidth, &fullHeight);
        if (width >= fullWidth || height >= fullHeight) {
            if (forcedWindowed) {
                ShowErrorPopup(GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
                Shutdown();
            } else {
                forcedFullScreen = true;
                ChangeScreenMode(false);
            }
            return;
        }
    }
    const int result = InitDisplay();
    if (windowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
        if (hasFocus) {
            ChangeScreenMode(false);
            forcedFullScreen = true;
        }
        return;
    }
    if (result == DDInterface::RESULT_3D_FAIL) {
        Set3DMode(false, true);
        return;
    }
    if (result != DDInterface::RESULT_OK) return;  // the next pass tries again
    ApplyImageConversions();
    widgetManager->screenImage = display->GetScreenImage();
    widgetManager->DirtyEverything();
    ++redrawCount;
}

// Takes over the widget, which lives until the next flush, so a widget may be handed in while its
// own code is running.
void PyxaAppBase::DeferWidgetDelete(Widget* widget) {
    if (widget == nullptr) return;
    // A widget listed twice would be deleted twice.
    if (std::find(deferredDeletes.begin(), deferredDeletes.end(), widget) != deferredDeletes.end()) return;
    deferredDeletes.push_back(widget);
}

void PyxaAppBase::FlushDeferredDeletes() {
    // A destructor may defer further deletes: they wait for the next flush.
    if (deferredDeletes.empty()) return;
    std::vector<Widget*> doomed;
    // Swapping first keeps the loop's list unchanged when a destructor calls DeferWidgetDelete.
    doomed.swap(deferredDeletes);
    for (Widget* widget : doomed) delete widget;
}

// Runs passes until EndModalLoop has taken the level below this loop's own. After a shutdown it
// returns with the level still raised, which leaves the caller's EndModalLoop to lower it.
void PyxaAppBase::RunModalLoop() {
    const int level = ++g_modalLevel;
    if (shutDown) return;
    while (g_modalLevel >= level) {
        PumpMessages();
        ReplayQueuedMessages();
        if (shutDown) break;
        if (g_modalLevel >= level) Process(true);
        if (shutDown) break;
    }
}

// Ends the innermost loop, which notices once its current pass or message handling returns. Calls
// without a loop leave the level at 0.
void PyxaAppBase::EndModalLoop() {
    if (g_modalLevel > 0) --g_modalLevel;
}

}  // namespace Pyxa
