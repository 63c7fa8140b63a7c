#pragma once
// KrOrvexApp: the engine application.  One exists per process; the game's
// application derives from it.  It joins the framework's application object
// (window, main loop, loading thread, widget manager) with the sound
// application, and adds what the engine needs on top:
//   - the update rate (125 updates per second) and the engine frame every
//     engine widget runs once per update: foreground polling, the stall
//     guard, the joystick, the frame counter, the sprites;
//   - the video setup at start-up and the video setters (video_settings.cpp);
//   - focus handling that pauses and resumes sound, the close policy and the
//     process's exit code;
//   - the current widget and a default engine widget;
//   - opening links and the local help document, crash-report
//     diagnostics, the debug-trace line;
//   - key state, the mouse, posted keys and the engine button registry
//     (orvex_app_input.cpp) and the joystick (orvex_app_joystick.cpp).
// It also answers the overlays' questions (EngineHost) once it exists.
//
// Everything runs on the main thread.  Input goes through the framework's
// seams (the window system, the widget manager's key table and mouse
// position), so the engine runs headless under a fake window system.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/overlays/engine_host.h"
#include "engine/app/joystick_input.h"
#include "engine/app/orvex_widget.h"
#include "engine/app/widget_host.h"
#include "foundation/math/kr_rect.h"
#include "foundation/time/tick_count.h"
#include "framework/app/pyxa_app_base.h"
#include "platform/dialog.h"
#include "platform/kernel.h"
#include "sound/sound_enabled_app.h"

class EngineButton;

class KrOrvexApp : public Pyxa::PyxaAppBase, public KrSoundEnabledApp, public EngineHost, public EngineWidgetHost {
public:
    using Widget = KrOrvexWidget;

    static constexpr const char* kEngineVersion = "3.207.8.2";
    static constexpr std::uint32_t kPrivateMessageBase = 0x8000;
    // The foreground is polled on every 125th update.
    static constexpr int kForegroundPollPeriod = 125;
    // The framework's sub key under the application key.
    static constexpr const char* kFrameworkSubKey = "Quaxel";

    explicit KrOrvexApp(const char* title);
    ~KrOrvexApp() override;

    // The engine application, or null.
    static KrOrvexApp* Instance();
    // Engine applications initialised so far in this process; the next
    // one's private message is kPrivateMessageBase plus this count.
    static std::uint32_t ApplicationsInitialised();
    static const char* EngineVersion() { return kEngineVersion; }

    // ---- Operations the game overrides (the bases do nothing / allow).
    // Asked when the user closes the window.
    virtual bool CanClose() { return true; }
    // First look at every character key code; true consumes it.
    virtual bool KeyFilter(int keyCode) {
        (void)keyCode;
        return false;
    }
    // Once the close request was accepted.
    virtual void OnQuit() {}
    virtual void OnForegroundChanged(bool foreground) { (void)foreground; }
    // Every mouse event of the current engine widget, before its own handler.
    virtual void OnMouse(int x, int y, bool leftHeld, bool rightHeld) {
        (void)x;
        (void)y;
        (void)leftHeld;
        (void)rightHeld;
    }
    // After the current engine widget's Tick, in every update.
    virtual void OnUpdate() {}
    // On the main thread, once the loading thread has finished.
    virtual void OnLoadingThreadCompleted() {}
    // Ctrl+Shift+C: the screen put where the player can take it (a
    // screenshot file: the desktop's clipboard holds no pictures here).
    virtual void CopyScreenToClipboard() { SaveScreenshot(); }

    // ---- The framework's hooks.
    void ScreenModeChanged() override;
    void OnLoaderFinished() override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    bool OnCloseRequested() override;

    // ---- The foundation's side.
    int InitKrApp() override;
    void ShutdownKrApp() override;
    // The framework's main loop; then the exit code (ExitCodeAfterRun).
    int Run() override;
    // The exit code of the run that ended (ExitCodeAfterRun).
    int ExitCode() const;
    void AppendDiagnostics(std::string& text) override;
    void BeforeFatalReportBox() override;
    // The video and audio drivers and the system, for a crash report.
    std::string GetCrashDiagnostics() override;
    bool AllowMultipleInstances() override { return false; }
    bool UsesCOM() override { return true; }
    // The framework's foreground identity: the window the program's own
    // dialogs belong to and the one the sound layer's foreground test looks
    // for, the same one the framework's window records on gaining the focus.
    platform::HWND GetMainWindow() override { return ForegroundIdentity(); }
    // "%8d-%s": the milliseconds since the previous trace line, then the text.
    void DebugTrace(const char* format, ...) override KR_PRINTF_FORMAT(2, 3);

    // ---- Screen and areas (also what the overlays ask, EngineHost).
    bool IsDisplayInitialised() const;
    int ScreenWidth() const override;
    int ScreenHeight() const override;
    KrRect GameArea() const override;
    KrRect VisibleArea() const override;
    // Stores the part of the rectangle inside the game area.
    void SetVisibleArea(const KrRect& area);
    std::string RootDir() const override;
    Pyxa::DDInterface* Display() const override { return display.get(); }
    bool IsHardware3DOn() const override { return IsHardware3D(); }

    // The whole screen; {0, 0, 640, 480} before the display exists.
    KrRect GetScreenRect() const { return KrRect{0, 0, ScreenWidth(), ScreenHeight()}; }
    // Asks to close the main window as the window manager would: the close
    // policy (OnCloseRequested) decides.
    void Quit();

    // ---- Widgets.
    // Takes the previous current widget out of the widget manager; adds the
    // new one (unless null) and gives it the keyboard focus.
    bool SetCurrentWidget(Pyxa::Widget* widget);
    // The desktop's text input follows the current widget's text field
    // (KrOrvexWidget::TextField): on at the field while it has one, off
    // otherwise.  Runs with every change of the current widget and every
    // engine frame.
    void FollowTextField();
    Pyxa::Widget* CurrentWidget() const { return currentWidget_; }
    // Created on the first call, then sized to the screen.
    KrOrvexWidget* GetDefaultWidget();

    // ---- Links.
    // Opens a web address (http or https only) in the browser or a local
    // document (relative paths under the root folder) with its handler;
    // with addSourceAndVersion the address is decorated (DecorateUrl).  With
    // wait, the process is kept and a second waited-for link is refused
    // while it still runs.  True when the opener started.
    bool ShellOpenUrl(const std::string& url, bool wait = false, bool addSourceAndVersion = true);

    // ---- Engine frame (engine widgets call these).
    void RunEngineFrame(KrOrvexWidget& widget);
    void RunEngineFraction(KrOrvexWidget& widget, float fraction);
    void DrawEngineOverlays(Pyxa::Graphics& g);

    // ---- Input (orvex_app_input.cpp).
    // Without the keyboard focus (unless input without focus) false; then the
    // joystick's mapped keys, then the keyboard's key table.
    bool IsKeyDown(int keyCode);
    // The widget manager's last mouse position, within 0..width and
    // 0..height (ends included); false without display, focus or output.
    bool GetMousePos(int* x, int* y) const override;
    // Moves the system pointer to the game position.
    void SetMousePos(int x, int y);
    // Posts the code to the main window as a typed character (below
    // 0x10000) or a key press and release (code >> 16).
    void PostKey(int keyCode);
    // Posts the engine's private message naming the button; the current
    // widget receives OnButtonReleased only if the button is still alive
    // and registered then.
    void PostButtonRelease(EngineButton* button);
    void RegisterButton(EngineButton* button);
    void SetButtonRegistered(EngineButton* button, bool registered);
    // false suspends every accepting button (a new set on the stack); true
    // resumes the last set.
    void SuspendButtons(bool resume);
    // A button's look for whether the mouse is over it.
    void HoverUpdate(EngineButton& button, bool over);
    // The registered button with this serial, or null.
    EngineButton* FindRegisteredButton(std::uint32_t serial) const;
    bool IsRegistered(const EngineButton* button) const;
    // Drops every reference to a button that is going away.
    void ForgetButton(EngineButton* button) override;
    const std::vector<EngineButton*>& RegisteredButtons() const override { return registeredButtons; }
    EngineButton* PressedButton() const override { return pressedButton; }
    void SetPressedButton(EngineButton* button) override { pressedButton = button; }
    std::uint32_t ButtonReleaseMessage() const override { return privateMessage; }
    bool HasKeyboardFocus() const;

    // ---- Joystick (orvex_app_joystick.cpp).
    void CreateJoystick();
    void ReleaseJoystick();
    // Reads the joystick, posts the keys of newly active directions and
    // mapped buttons; true when the key is held through the joystick.
    bool PollJoystick(int keyCode);
    EngineJoystick& Joystick() { return joystick_; }

    // ---- Video settings (video_settings.cpp).
    bool VideoSetup();
    void SetFullscreenOptions(int depth, bool correction);
    void Enable3D(bool windowed);
    bool IsDisplayWider() const;
    std::string DisplayDeviceDescription() const;

    // ---- Engine-wide values.
    static inline std::uint32_t updateRate = 125;
    // The video-mode index (VideoModeFor) and the 3D preference, set before InitKrApp.
    std::int32_t videoMode = 0;
    bool prefer3D = false;

    // ---- Members.
    platform::Handle urlProcess = nullptr;
    std::int32_t foregroundState = -1;  // -1 unknown, 1 foreground, 0 background
    std::int32_t joystickDirectionKeys[4];  // X-, X+, Y-, Y+
    std::int32_t joystickButtonKeys[32] = {};
    bool joystickEnabled = true;
    std::vector<EngineButton*> registeredButtons;
    std::vector<std::vector<EngineButton*>> suspendedButtonSets;
    EngineButton* pressedButton = nullptr;
    std::uint32_t privateMessage = 0;
    bool inputWithoutFocus = false;

protected:
    // The framework's sub key, for writing (created when missing) or reading.
    bool OpenFrameworkKey(KrReg& key);

private:
    void ForegroundPoll();
    void EngineTick();
    void SetSoundForeground(bool foreground);

    Pyxa::Widget* currentWidget_ = nullptr;
    std::unique_ptr<KrOrvexWidget> defaultWidget_;
    KrRect gameArea_{0, 0, 640, 480};
    KrRect visibleArea_{0, 0, -1, -1};
    int foregroundPollCounter_ = 0;
    // The text field last given to the window system, in client
    // coordinates, and its window (0: text input off).
    platform::WindowHandle textWindow_ = 0;
    KrRect textField_;
    std::optional<KrTickCount> tickGapTimer_;
    std::uint32_t tickGapThreshold_ = 0;
    std::mutex traceLock_;
    std::optional<KrTickCount> traceTimer_;
    EngineJoystick joystick_;
};

// The exit code of a finished run: the thread's last-error value after a
// crash (31, general failure, when none is set), 1223 (cancelled) when a
// close request ended the loading early, 0 for a run that ended normally.
int ExitCodeAfterRun(std::uint32_t lastError, bool crashed, bool loadingCancelled);

// The address as ShellOpenUrl opens it with source and version added.
std::string DecorateUrl(const std::string& url, const std::string& title, const std::string& version);

// The trace line for a text written ms after the previous one.
std::string FormatTraceLine(int ms, const std::string& text);
