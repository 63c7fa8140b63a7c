/*
 * Carries the engine application from start to exit. The constructor makes the object the host
 * that overlays and widgets ask, InitKrApp sets up video and sound, and the framework's loop then
 * reaches RunEngineFrame through the engine widgets until ShutdownKrApp releases what is left.
 * loaderFinished gates much of this: before it is set, no engine frame runs, focus changes are not
 * passed to the sound handles, and a close request only cancels the loading. The current widget is
 * borrowed, and each change of it also updates the desktop's text input.
 */
#include "engine/app/orvex_app.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "engine/overlays/kr_overlay.h"
#include "engine/sprites/sprite.h"
#include "foundation/time/engine_update_counter.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/dd_interface.h"
#include "platform/foreground.h"
#include "platform/last_error.h"
#include "platform/window.h"
#include "sound/sound_handle.h"

namespace {

KrOrvexApp* g_engine_app = nullptr;
// Engine applications initialised so far in this process.
std::uint32_t g_engine_apps_initialised = 0;

}  // namespace

// Cancellation wins over a crash. A crash with last error 5 returns 5, and one with last error 0
// returns 31, so a crash never looks like a normal end.
int ExitCodeAfterRun(std::uint32_t lastError, bool crashed, bool loadingCancelled) {
    if (loadingCancelled) return static_cast<int>(platform::ERROR_CANCELLED);
    if (crashed) return lastError != 0 ? static_cast<int>(lastError) : static_cast<int>(platform::ERROR_GEN_FAILURE);
    return 0;
}

// The number is padded to eight columns, so 42 gets six spaces before it; a longer number widens
// the line.
std::string FormatTraceLine(int ms, const std::string& text) {
    char number[16];
    std::snprintf(number, sizeof number, "%8d", ms);
    return std::string(number) + "-" + text;
}

KrOrvexApp::KrOrvexApp(const char* title)
    : KrSoundEnabledApp(title),
      joystickDirectionKeys{0x250000, 0x270000, 0x260000, 0x280000} {
    g_engine_app = this;
    SetEngineHost(this);
    SetWidgetHost(this);
}

KrOrvexApp::~KrOrvexApp() {
    suspendedButtonSets.clear();
    registeredButtons.clear();
    pressedButton = nullptr;
    if (urlProcess != nullptr) {
        platform::CloseHandle(urlProcess);
        urlProcess = nullptr;
    }
    // Must come before defaultWidget_ is reset, because the current widget may be the default one
    // and the manager would keep a dangling pointer.
    if (currentWidget_ != nullptr && widgetManager) widgetManager->RemoveWidget(currentWidget_);
    currentWidget_ = nullptr;
    defaultWidget_.reset();
    SetEngineHost(nullptr);
    if (GetWidgetHost() == this) SetWidgetHost(nullptr);
    if (g_engine_app == this) g_engine_app = nullptr;
}

KrOrvexApp* KrOrvexApp::Instance() { return g_engine_app; }

std::uint32_t KrOrvexApp::ApplicationsInitialised() { return g_engine_apps_initialised; }

// ---- Start, run and shutdown.

int KrOrvexApp::InitKrApp() {
    // The first application gets 0x8000 and the second 0x8001. The count goes up even when the
    // video setup below fails.
    privateMessage = kPrivateMessageBase + g_engine_apps_initialised++;
    if (!VideoSetup()) return 0;
    EnumerateAudioDrivers();
    CreateSoundDeviceOnMainWindow();  // without a device the game runs silent
    // Has to follow VideoSetup: until the display is initialised the size reads as 640 by 480.
    gameArea_ = KrRect{0, 0, ScreenWidth(), ScreenHeight()};
    return 1;
}

int KrOrvexApp::Run() {
    PyxaAppBase::Start();
    return ExitCode();
}

// Reads the last-error value at the moment of the call, so other system calls made after the run
// can change the result of a crashed one.
int KrOrvexApp::ExitCode() const {
    // Only a close during loading cancels; an ordinary close also sets
    // closedByUser, and ends the run normally.
    return ExitCodeAfterRun(platform::GetLastError(), crashed, loadingCancelled.load());
}

void KrOrvexApp::ShutdownKrApp() {
    if (urlProcess != nullptr) {
        platform::CloseHandle(urlProcess);
        // Cleared so that the destructor does not close the same handle again.
        urlProcess = nullptr;
    }
    // Going through SetCurrentWidget also switches the desktop's text input off.
    if (currentWidget_ != nullptr) SetCurrentWidget(nullptr);
    KrSoundEnabledApp::Shutdown();
    ReleaseJoystick();
    KrOverlay::DropAllImages();
}

// ---- Screen and areas.

bool KrOrvexApp::IsDisplayInitialised() const { return display != nullptr && display->IsInitialised(); }

int KrOrvexApp::ScreenWidth() const { return IsDisplayInitialised() ? AppWidth() : 640; }

int KrOrvexApp::ScreenHeight() const { return IsDisplayInitialised() ? AppHeight() : 480; }

KrRect KrOrvexApp::GameArea() const { return IsDisplayInitialised() ? gameArea_ : KrRect{0, 0, 640, 480}; }

KrRect KrOrvexApp::VisibleArea() const { return IsDisplayInitialised() ? visibleArea_ : KrRect{0, 0, 640, 480}; }

// With a game area of {0, 0, 640, 480}, {-10, 20, 700, 400} is stored as {0, 20, 640, 400}. An
// area wholly outside is stored inverted: left 700 and right 800 become left 700 and right 640.
void KrOrvexApp::SetVisibleArea(const KrRect& area) {
    const KrRect game = gameArea_;
    visibleArea_ = KrRect{std::max(area.left, game.left), std::max(area.top, game.top),
                          std::min(area.right, game.right), std::min(area.bottom, game.bottom)};
}

std::string KrOrvexApp::RootDir() const { return std::string(const_cast<KrOrvexApp*>(this)->GetRootDir()); }

// ---- Widgets.

bool KrOrvexApp::SetCurrentWidget(Pyxa::Widget* widget) {
    if (currentWidget_ != nullptr) widgetManager->RemoveWidget(currentWidget_);
    currentWidget_ = widget;
    if (widget != nullptr) {
        widgetManager->AddWidget(widget);
        widgetManager->SetFocus(widget);
    }
    FollowTextField();
    return true;
}

void KrOrvexApp::FollowTextField() {
    KrRect field;
    // Null for a widget that is not an engine widget, which then counts as having no text field.
    const auto* current = dynamic_cast<const KrOrvexWidget*>(currentWidget_);
    const bool on = mainWindow != 0 && current != nullptr && current->TextField(&field);
    platform::WindowSystem& windows = platform::Windows();
    if (!on) {
        // Switched off at the window it was switched on for, as mainWindow may already be 0 or
        // another window.
        if (textWindow_ != 0) windows.SetTextInput(textWindow_, nullptr);
        textWindow_ = 0;
        return;
    }
    // The game's coordinates into the window's client area, which shows
    // the game's picture in windowRect.
    const Pyxa::Rect& game = widgetManager->appRect;
    const Pyxa::Rect& client = widgetManager->windowRect;
    // For a game 640 wide shown 1280 wide from x = 10, 100 maps to 100 * 1280 / 640 + 10 = 210.
    // The product is formed in long long so that it cannot overflow an int.
    const auto map = [](int value, int gameOrigin, int gameSize, int clientOrigin, int clientSize) {
        if (gameSize <= 0) return value;
        return static_cast<int>(static_cast<long long>(value - gameOrigin) * clientSize / gameSize) + clientOrigin;
    };
    const KrRect mapped{map(field.left, game.x, game.width, client.x, client.width),
                        map(field.top, game.y, game.height, client.y, client.height),
                        map(field.right, game.x, game.width, client.x, client.width),
                        map(field.bottom, game.y, game.height, client.y, client.height)};
    // This runs in every engine frame, so the window system is called only when the window or the
    // mapped field changed.
    if (textWindow_ == mainWindow && textField_ == mapped) return;
    if (textWindow_ != 0 && textWindow_ != mainWindow) windows.SetTextInput(textWindow_, nullptr);
    textWindow_ = mainWindow;
    textField_ = mapped;
    windows.SetTextInput(mainWindow, &mapped);
}

KrOrvexWidget* KrOrvexApp::GetDefaultWidget() {
    if (!defaultWidget_) {
        defaultWidget_ = std::make_unique<KrOrvexWidget>();
        // Sized only here, on creation; a later change of the screen size does not reach the
        // widget through this call.
        defaultWidget_->Resize(0, 0, ScreenWidth(), ScreenHeight());
    }
    return defaultWidget_.get();
}

// ---- The engine frame.

void KrOrvexApp::RunEngineFrame(KrOrvexWidget& widget) {
    if (!loaderFinished) return;
    // The counter starts at 0, so the first frame polls at once and then every 125th does, about
    // once a second at 125 updates per second.
    if (foregroundPollCounter_ == 0) ForegroundPoll();
    if (++foregroundPollCounter_ >= kForegroundPollPeriod) foregroundPollCounter_ = 0;
    // The engine goes first, so the widget's Tick and OnUpdate see this update's counter and
    // sprites. The text field is followed after both, since either may move it.
    EngineTick();
    widget.Tick();
    OnUpdate();
    FollowTextField();
    if (!widget.PictureStill()) widget.DirtySelf();
}

// Catches activation changes that no focus event reported. As foregroundState starts at -1, the
// first poll acts in either case unless a focus event has already set it.
void KrOrvexApp::ForegroundPoll() {
    const int now = mainWindow != 0 && platform::Windows().ActiveWindow() == mainWindow ? 1 : 0;
    if (now == foregroundState) return;
    foregroundState = now;
    if (now == 1) {
        // Resets the sound layer into the foreground state and reports
        // leaving, then entering, the foreground.
        OnFocusLost();
        OnFocusGained();
    } else {
        OnForegroundChanged(false);
    }
}

void KrOrvexApp::EngineTick() {
    if (!tickGapTimer_) {
        tickGapTimer_.emplace();
        // Ten update periods: 10000 / 125 = 80 ms. The maximum keeps a rate of 0 from dividing by
        // zero, and the value is fixed on the first tick.
        tickGapThreshold_ = 10000 / std::max<std::uint32_t>(updateRate, 1);
    } else if (tickGapTimer_->Elapsed() >= tickGapThreshold_) {
        // A stall is not made up by a burst of catch-up updates.
        ResetFrameTimer();
    }
    tickGapTimer_->Restart();
    // Key 0 matches no mapping, so this call serves only to post new presses and its result is
    // ignored.
    PollJoystick(0);
    EngineUpdateCounter.fetch_add(1);
    KrSprite::TickAll();
    KrSprite::UpdateAttached();
}

void KrOrvexApp::RunEngineFraction(KrOrvexWidget& widget, float fraction) {
    KrSprite::StepFractional(fraction);
    widget.TickFraction(fraction);
}

void KrOrvexApp::DrawEngineOverlays(Pyxa::Graphics& g) {
    KrOverlay::StepScreenShake();
    KrOverlay::DrawAll(g);
}

// ---- Focus, loading, screen modes and closing.

void KrOrvexApp::SetSoundForeground(bool foreground) {
    platform::SetForegroundWindow(foreground ? GetMainWindow() : nullptr);
}

void KrOrvexApp::OnFocusGained() {
    // The foreground identity is set before the sound handles are told, because the sound layer's
    // own foreground test looks at it.
    SetSoundForeground(true);
    if (loaderFinished) SoundHandle::OnFocusChange(true);
    foregroundState = 1;
    OnForegroundChanged(true);
}

void KrOrvexApp::OnFocusLost() {
    SetSoundForeground(false);
    if (loaderFinished) SoundHandle::OnFocusChange(false);
    foregroundState = 0;
    OnForegroundChanged(false);
}

void KrOrvexApp::OnLoaderFinished() {
    // Makes up for a focus gain during loading, which OnFocusGained did not pass on to the sound
    // handles.
    if (mainWindow != 0 && platform::Windows().ActiveWindow() == mainWindow) {
        SetSoundForeground(true);
        SoundHandle::OnFocusChange(true);
    }
    OnLoadingThreadCompleted();
    // A close turned down while loading goes ahead once the loading has
    // ended, also when it came after the last step, too late to cut the
    // list short.
    if (loadingCancelled.load()) RequestShutdown();
}

bool KrOrvexApp::OpenFrameworkKey(KrReg& key) { return KrReg::OpenSub(kFrameworkSubKey, GetWriteKey(), key); }

// Stores 0 for windowed and 1 for full screen. The frame timer is reset even when the key cannot
// be opened.
void KrOrvexApp::ScreenModeChanged() {
    KrReg key;
    if (OpenFrameworkKey(key)) key.WriteDword(windowed ? 0u : 1u, "ScreenMode");
    ResetFrameTimer();
}

// Only posts the request, so the caller returns before the close policy is asked.
void KrOrvexApp::Quit() {
    if (mainWindow != 0) platform::Windows().PostMessage(mainWindow, platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
}

bool KrOrvexApp::OnCloseRequested() {
    if (loaderStarted && !loaderFinished) {
        // Loading ends early, then the program (OnLoaderFinished, or the
        // loading procedure itself); the run reports the cancellation.
        closedByUser = true;
        loadingCancelled = true;
        return false;
    }
    // Asked before anything is silenced, so a refused close leaves the sound playing.
    if (!CanClose()) return false;
    SilenceAll();
    OnQuit();
    return true;
}

// ---- Diagnostics and trace.

// What the report tells is known beforehand: nothing is asked of the window
// system, which may be what failed (a call into it could fault again and
// take the first error's report with it).
void KrOrvexApp::AppendDiagnostics(std::string& text) { text += GetCrashDiagnostics(); }

void KrOrvexApp::BeforeFatalReportBox() {
    // The box must be usable: the pointer the picture hid shows again.
    platform::WindowSystem& windows = platform::Windows();
    windows.SetCursor(windows.LoadCursor(platform::IDC_ARROW));
    systemCursorVisible = true;
}

std::string KrOrvexApp::GetCrashDiagnostics() {
    std::string text = "Video driver: " + DisplayDeviceDescription() + "\n";
    KrSoundEnabledApp::AppendDiagnostics(text);
    return text;
}

void KrOrvexApp::DebugTrace(const char* format, ...) {
    if (TraceFlag().load() == 0) return;
    va_list args;
    va_start(args, format);
    std::string text;
    KrString::FormatV(text, format, args);
    va_end(args);
    int ms = 0;
    {
        // The timer is shared by all tracing threads, so the gap is measured and restarted under
        // one lock. The first line reports 0 because there is no earlier one to measure from.
        std::lock_guard<std::mutex> guard(traceLock_);
        if (!traceTimer_) {
            traceTimer_.emplace(true);
        } else {
            ms = traceTimer_->IsPaused() ? 0 : static_cast<int>(traceTimer_->Elapsed());
        }
        traceTimer_->Restart();
    }
    // Passed through "%s" so that percent signs in the finished text are not read as format
    // directives.
    KrWinApp::DebugTrace("%s", FormatTraceLine(ms, text).c_str());
}
