#pragma once
// The framework's application object.  A program has exactly one; its own
// application class derives from it, configures it (identity, screen size,
// update interval) and then calls Init and Start.
//
// It owns the main window and the invisible message window, the display, the
// widget manager and the images alive on the display, the table of the
// framework's user-visible texts, and all state of the fixed-step main loop:
// input messages are queued by the window procedure and replayed between
// updates; updates run at a fixed interval and catch up after stalls within
// limits; drawing happens only when something changed; the loop sleeps the
// rest of the time.  A loading thread can run the application's loading
// procedure at start-up, and modal dialogs run nested copies of the loop.
//
// Time comes from platform/clock.h and windows from platform/window.h, so
// tests drive the loop on a manual clock, a fake window system and a display
// of their own (CreateDisplay).
//
// Main thread only, except the loading thread's counters and flags and
// RequestShutdown, which another thread may set.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "framework/base/aspect_ratio.h"
#include "framework/app/button_listener.h"
#include "framework/app/mod_val.h"
#include "framework/app/profiler.h"
#include "framework/base/rect.h"
#include "framework/app/widget_host.h"
#include "framework/assets/font_data.h"
#include "framework/assets/resource_manager.h"
#include "framework/graphics/display_host.h"
#include "framework/graphics/image_host.h"
#include "framework/graphics/shared_image.h"
#include "platform/clock.h"
#include "platform/dialog.h"
#include "platform/instance_lock.h"
#include "platform/window.h"

namespace Pyxa {

class DDImage;
class DDInterface;
class Dialog;
class Font;
class Image;
class MemoryImage;
class Widget;
class WidgetManager;

class PyxaAppBase : public ButtonListener,
                    public DialogListener,
                    public WidgetHost,
                    public DisplayHost,
                    public ImageHost,
                    public ProfilerKeyHost,
                    public ModValKeyHost,
                    public FontHost,
                    public ResourceHost,
                    public platform::WindowProcedure {
public:
    // Cursor numbers: 0 arrow, 1 pointing hand, 2 open hand, 3 text beam,
    // 4 no, 5 move, 6 to 9 the four sizing arrows, 10 wait, 11 and 12 none.
    static constexpr int kCursorCount = 13;
    // The id of the window timer that drives pointer tracking and link outcomes.
    static constexpr std::uint64_t kStepTimerId = 100;
    // At most this much time is owed to updates after a stall (ms).
    static constexpr double kMaxOwedTime = 200.0;

    PyxaAppBase();
    ~PyxaAppBase() override;
    PyxaAppBase(const PyxaAppBase&) = delete;
    PyxaAppBase& operator=(const PyxaAppBase&) = delete;

    // ---- Button and dialog events.
    // Button 1000 of dialog d becomes button 2000 + d, button 1001 becomes
    // 3000 + d; other buttons of dialogs are dropped.
    void OnDialogButtonPressed(int dialogId, int buttonId) override;
    void OnDialogButtonReleased(int dialogId, int buttonId) override;

    // ---- The main loop.
    // Runs the program until it shuts down; called once after Init.
    virtual void Start();
    // The loop body; with a dialog id (not -1) it returns once that dialog
    // has a result or is no longer registered under the id, and at once
    // when there is no such dialog.
    void RunMainLoop(int dialogId = -1);
    // One pass; false only when it wanted to sleep and sleeping was not allowed.
    virtual bool Process(bool allowSleep = true);
    // Counts the update and, unless minimised, updates the widget tree.
    virtual void UpdateWidgets();
    // Acknowledges a finished loading thread, then UpdateWidgets; false while
    // updates are suspended for an idle user.
    virtual bool RunUpdateStep();
    // The fractional update of display-timed pacing.
    virtual void UpdateWidgetsFraction(float fraction);
    // Paints the changed widgets and presents the frame; true when it did.
    virtual bool DrawChangedWidgets();
    // Presents the screen image, recovering the display when that fails.
    virtual void Redraw(const Rect* rect = nullptr);
    // Adds the time passed since the last call to the owed time (capped).
    void UpdateTimeAccumulator();
    // Forgets owed time; after anything that stalls the loop.
    void ResetFrameTimer() override;
    // The widget is deleted after the current update, never inside it.
    virtual void DeferWidgetDelete(Widget* widget);
    void FlushDeferredDeletes();
    // Nested loops of modal screens: RunModalLoop returns once EndModalLoop
    // was called as often as loops were started inside it, plus one.
    void RunModalLoop();
    void EndModalLoop();
    static int ModalNestingLevel();

    // ---- The loading thread.
    void LaunchLoader();
    void JoinLoader();
    virtual double GetLoadingProgress();
    // The application's loading procedure, run on the loading thread.  It
    // fills loadingTotal and loadingDone, and stops early when closedByUser
    // is set (then calling RequestShutdown).
    virtual void RunLoadingTasks() {}
    virtual void OnLoaderFinished() {}
    // Asks the main thread to shut down at its next pass (any thread).
    void RequestShutdown() { shutdownRequested = true; }

    // ---- The main window and its messages.
    // Creates (or recreates) the window, the display and the screen.
    virtual void CreateMainWindow();
    platform::LRESULT WindowProc(platform::WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                 std::int64_t lParam) override;
    // Hands the queued input to the widgets; called by every message pump.
    void ReplayQueuedMessages();
    void UpdateActiveState();
    void ClearKeyState();
    // Pumps every waiting window message (and the second copy's notice).
    void PumpMessages();
    // The program's icon: kIconSize x kIconSize pixels, 0xAARRGGBB.
    static constexpr int kIconSize = 32;
    static const std::vector<std::uint32_t>& ProgramIcon();
    // Where the framed window goes on the desktop: its outer rectangle.
    RECT PlaceFramedWindow(const RECT& outerSize, const RECT& workArea) const;

    // ---- Cursors.
    void SetCursor(int number) override;
    void SetCustomCursors(bool on);
    virtual void ApplyCursor();

    // ---- Hooks an application overrides.
    virtual void ScreenModeChanged() {}
    virtual void OnInitialized() {}
    virtual void OnShutdown() {}
    virtual void OnMainLoopEnded() {}
    virtual void BeforeScreenSetup() {}
    virtual void BeforeDisplayInit() {}
    virtual void AfterDisplayInit() {}
    virtual void OnInitStarting() {}
    virtual bool OnChangeDirectory(const std::string& path) {
        (void)path;
        return false;
    }
    virtual void OnModalDialogOpened() {}
    virtual void OnModalDialogClosed() {}
    virtual void OnFocusGained() {}
    virtual void OnFocusLost() {}
    // The window manager asks to close the window; false refuses.
    virtual bool OnCloseRequested() { return true; }
    virtual void OnMinimizedChanged() {}
    // True for system characters that must not reach the default handling
    // (the characters of Alt+Enter and Alt+R).
    virtual bool SwallowsSysChar(wchar_t c);
    // The developer keys (after Ctrl+Alt+D); true when the key is consumed.
    virtual bool HandleDebugKey(int virtualKey);
    // Every key press before it is queued; true keeps it from the widgets.
    virtual bool OnRawKeyDown(int virtualKey, bool ctrl, bool alt) {
        (void)virtualKey;
        (void)ctrl;
        (void)alt;
        return false;
    }
    virtual void OnCloseMessage() {}
    virtual void On3DTestResult() {}
    virtual bool CanRestoreWindow() { return !windowDisabled; }
    // The second copy of the program was started (wParam 0): restore and raise.
    virtual void OnInstanceNotify(std::uint64_t wParam, std::int64_t lParam);
    virtual bool UserQuery(int a, int b) {
        (void)a;
        (void)b;
        return false;
    }

    // ---- Settings, start-up, screen modes, popups and shutdown, in the
    // plain forms the loop and the window rely on.
    virtual int Init();

    // ---- The per-user registry, under "SOFTWARE\" + the registry key.  A
    // value name holding a backslash names a sub-key: "Test3D\RuntimeError"
    // is "RuntimeError" in the sub-key "Test3D".  With an empty registry key
    // nothing is read or written.  Failures are silent: a failed read leaves
    // the target unchanged.
    virtual void LoadRegistrySettings();
    virtual void SaveRegistrySettings();
    // The end of the session when the window system ended under the main
    // loop: Shutdown's steps that need no display (marked shut down,
    // OnShutdown, the settings saved) and a finished loading thread joined,
    // run on another thread while the main thread waits in the window
    // system's call that found its end.
    void EndWithoutDisplay();
    bool WriteRegistryValue(const std::string& name, std::uint32_t type, const void* data, std::uint32_t size);
    bool WriteRegistryString(const std::string& name, const std::string& text);
    bool WriteRegistryInt(const std::string& name, int value);
    bool WriteRegistryBool(const std::string& name, bool value);
    // True only when the value exists; size is in/out.
    bool ReadRegistryValue(const std::string& name, std::uint32_t* type, void* data, std::uint32_t* size);
    // True only for a 4-byte DWORD; a boolean is any value but 0.
    bool ReadRegistryInt(const std::string& name, int* value);
    virtual bool ReadRegistryBool(const std::string& name, bool* value);
    virtual void EraseRegistryValue(const std::wstring& name);
    // The key path and value name a value name stands for.
    std::string RegistryKeyPath(const std::string& name, std::string* valueName) const;

    // ---- The command line: name=value pairs and the switches "-crash",
    // "-screensaver" and "-changedir".  Any other switch ends the program.
    // The process's command line, quoted as one text (executable first).
    std::string processCommandLine;
    void ReadCommandLine();
    void ParseCommandLine(const std::string& arguments);
    virtual void ApplyCommandLineSwitch(const std::string& name, const std::string& value);

    // The desktop resolution the program may have changed is put back (a
    // change this desktop never makes; the flag is cleared).
    void RestoreDesktopResolution();
    // The folder of data shared by the program's users, with a separator at
    // the end: the per-user data folder + group + product name.
    std::string SharedDataFolder() const;
    // ---- Screen modes (app_screen_modes.cpp).
    // The display initialisation around the hooks; a display result code.
    // On success the screen rectangle centres the display's picture in the
    // logical screen and the widget manager maps the mouse through it.
    virtual int InitDisplay();
    // Windowed or full screen (forced full screen wins), 2D or hardware 3D.
    // A new windowed value, or force, recreates the window and the display;
    // otherwise only the 3D mode changes.
    virtual void ChangeScreenMode(bool wantWindowed, bool want3D, bool force);
    // The same with the current 3D mode and no force.
    virtual void ChangeScreenMode(bool wantWindowed);
    // Recreates the window and the display as they are (after a change of
    // colorDepth, say).
    virtual void ReapplyScreenMode();
    // Switches hardware 3D; with reinitialise the display is rebuilt at once,
    // falling back to 2D when 3D fails (a failing 2D display ends the program).
    virtual void Set3DMode(bool on, bool reinitialise);
    virtual void SetDrawToVideoMemory(bool on);

    // ---- The image set and images from files (app_image_set.cpp).
    // Passes over every live image: pending conversions (after a display
    // initialisation), extra buffers (before one), everything but the pixels.
    virtual void ApplyImageConversions();
    virtual void DropImageExtras();
    virtual void DropImageBuffers();
    // The file (with its "_" alpha file when there is one) on the display;
    // null when it does not load.  The image's filePath is the path.
    virtual std::unique_ptr<DDImage> LoadImage(const std::string& path, bool commitBits);
    // A colour file and a separately named alpha file (either may be empty);
    // texture hints come from the colour file's name.
    virtual std::unique_ptr<DDImage> LoadImageWithAlpha(const std::string& colourPath, const std::string& alphaPath);
    // "name_444..." asks for 4-4-4-4 textures, "name_888..." for 8-8-8-8.
    static void ApplyTextureHints(MemoryImage* image, const std::string& path);
    // A copy of the rectangle of image (cels and animation copied too).
    std::unique_ptr<DDImage> CopyImageRect(Image* image, const Rect& rect);
    std::unique_ptr<DDImage> DuplicateImage(Image* image);
    // The shared image of (file, variant), keys compared without letter
    // case, loaded by the first caller; a file starting with '!' is an empty
    // image to draw into.  isNew (when given) tells whether this call made
    // the record.  Any thread; a second caller waits for the first's load.
    SharedImageHandle& AcquireSharedImage(SharedImageHandle& handle, const std::string& file,
                                          const std::string& variant, bool* isNew) override;
    // FontHost: layer images of image fonts are shared images.
    std::shared_ptr<Image> AcquireImage(const std::string& path, bool* newlyLoaded) override;
    void ShowError(const std::string& text) override;
    // ResourceHost: the resource manager's images and fonts.
    std::unique_ptr<Image> LoadOwnedImage(const std::string& path) override;
    FontHost* Fonts() override { return this; }
    // Ends the program in order: the settings are saved, the display mode
    // restored and the window hidden, once.  From another thread it only
    // asks the main thread to do so at its next pass.
    virtual void Shutdown();

    // ---- System boxes.  In screensaver mode no box is shown: the text goes
    // to "ScrError.txt" in the current folder, and a box answers 1.
    virtual void BeginSystemPopup();
    virtual void EndSystemPopup();
    virtual void ShowErrorPopup(const std::wstring& text);
    virtual void ShowErrorPopup(const std::string& text);
    virtual int ShowSystemMessageBox(const std::wstring& text, const std::wstring& caption, std::uint32_t type);
    int ShowSystemMessageBox(const std::string& text, const std::string& caption, std::uint32_t type) override;
    virtual void LogScreenError(const std::string& text);

    // ---- The desktop.
    // Opens an http, https or mailto link in the desktop's handler; true
    // when it was handed over (or is still pending).  The outcome is guessed
    // on the step timer: the window losing the focus means it opened.
    virtual bool OpenUrl(const std::string& link, bool shutdownAfter = false);
    // The product version of a file: this program's own for its executable
    // (or an empty path), else empty.
    virtual std::string ReadProductVersion(const std::string& path);
    // Puts the text on the desktop's clipboard.
    void CopyTextToClipboard(const std::string& text);
    // The desktop's clipboard holds text only: the screen is saved as the
    // next screenshot and the file's path goes on the clipboard.
    virtual void CopyScreenToClipboard();

    // ---- Crashes.
    // Called by the crash catcher before its report: hides the window and
    // shows the system arrow.
    virtual void OnCrash();
    virtual std::string GetCrashReportDetails();
    virtual std::string GetCrashReportServer() { return {}; }
    // The application's diagnostics for a crash report (its video and audio
    // drivers, say); the base has none.  Gathered ahead of a crash, so it
    // must be cheap and change nothing.
    virtual std::string GetCrashDiagnostics() { return {}; }
    // Hands the crash-report details, the diagnostics (gathered afresh when
    // asked), the product name and version to the crash catcher, whose
    // signal handler cannot ask the application.  Init and the screen-mode
    // changes call it; the loop refreshes the details about once a second
    // (RefreshCrashDetails), so the time since loading stays current.
    void PublishCrashDetails(bool gatherDiagnostics = true);
    void RefreshCrashDetails();
    static constexpr std::uint32_t kCrashDetailsInterval = 1000;  // ms

    // The window the foreground record and the sound layer know this
    // program by; the same for the whole run, whatever window shows it.
    platform::HWND ForegroundIdentity() { return &foregroundIdentity_; }
    // ---- Screenshots (app_screenshot.cpp).
    // The draw surface as the next "imageN.png" in the data folder's
    // "_screenshots"; the file written, or empty (the failure is shown).
    virtual std::string SaveScreenshot();
    // The video statistics box of the debug key F8.
    virtual void ShowVideoStats();
    // The statistics text ShowVideoStats shows.
    std::string VideoStatsText();
    // The number the next screenshot among these file names gets: one above
    // the highest "image<digits>..." of the ".png" names (any letter case).
    static int NextScreenshotNumber(const std::vector<std::string>& fileNames);
    // Ends the process with the code (the display's mode is left first).
    [[noreturn]] virtual void ExitNow(int code);
    // ---- The dialog registry (app_dialogs.cpp).  The registry owns the
    // dialogs registered in it; closing one removes it and, unless told
    // otherwise, deletes it after the current update.
    // A new dialog with these arguments, not yet registered (the caller owns it).
    virtual Dialog* CreateDialog(int id, bool isModal, const std::wstring& header, const std::wstring& lines,
                                 const std::wstring& footer, int buttonMode);
    // Closes a dialog with the id, then creates and registers a new one.
    virtual Dialog* ShowDialog(int id, bool isModal, const std::wstring& header, const std::wstring& lines,
                               const std::wstring& footer, int buttonMode);
    virtual Dialog* FindDialog(int id);
    // Registers the dialog under its own id.
    virtual void AddDialog(Dialog* dialog);
    // Registers the dialog under the id, closing any other dialog the id
    // has; a dialog without a width gets half the screen's width, its
    // measured height, and is centred across at a fifth of the height down.
    // A modal dialog becomes the widget manager's base modal widget.
    virtual void AddDialog(int id, Dialog* dialog);
    virtual bool CloseDialog(Dialog* dialog);
    virtual bool CloseDialog(int id);
    // False when no dialog has the id.  A dialog without a result gets 0.
    // With removeWidget or deleteDialog it leaves the widget manager; with
    // deleteDialog it is deleted after the current update, else the caller
    // owns it again.
    virtual bool CloseDialog(int id, bool removeWidget, bool deleteDialog);
    virtual int GetDialogCount();
    // Whether a dialog has the id; the number of its result, -1 while it has
    // none (or there is no such dialog).
    bool HasDialog(int id);
    int DialogResult(int id);
    // The destructor's: every registered dialog leaves the widget manager
    // and is deleted.
    void DeleteRegisteredDialogs();

    // ---- The end of a run (app_hardware_questions.cpp).  After 3D was
    // switched on during the run without being recommended or stored, the
    // player is asked whether to keep it; after a device operation that
    // never came back, whether to keep it still.  The answer goes to "Is3D".
    void AskHardwareAccelerationQuestions();
    // A Yes/No box with the text-table entry; true for Yes.
    bool AskKeepHardwareAcceleration(const std::string& textKey);
    // Single instance: claims the program's mark; in a second copy, tells
    // the running one and exits with 0 (unless notifyRunningInstance is off).
    void ClaimSingleInstance();
    virtual void NotifyRunningInstanceAndExit();
    // The folder the mark is taken on: instanceFolder, else the per-user data
    // folder (made when missing).
    std::string InstanceFolder() const;

    // ---- Texts.
    std::wstring GetString(const std::string& key, const std::wstring& defaultText) const;
    void SetString(const std::string& key, const std::wstring& text);

    bool IsScreenSaverMode() const { return screenSaverMode; }
    bool Is3DSupported() const;
    bool Is3DRecommended() const;
    // The display the window gets; tests return a double.
    virtual std::unique_ptr<DDInterface> CreateDisplay();
    // The process's application object, or null.
    static PyxaAppBase* Instance();

    // ---- WidgetHost, DisplayHost, ImageHost, ModValKeyHost.
    bool IsHardware3D() const override;
    int AppWidth() const override { return width; }
    int AppHeight() const override { return height; }
    int AppBitDepth() const override { return colorDepth; }
    bool WaitForVSync() const override { return waitForVSync; }
    bool SoftVSync() const override { return softVSyncWait; }
    bool PageFlip() const override { return pageFlip; }
    bool NoFlipOverride() const override { return systemPopupShowing; }
    bool WidescreenCorrection() const override { return widescreenCorrection; }
    bool StretchToFit() const override { return stretch; }
    bool WindowedAspectCorrection() const override { return windowedAspectCorrection; }
    AspectRatio WindowedTargetAspect() const override { return targetAspect; }
    bool Test3DRequested() const override { return test3DRequest; }
    bool Automatic3D() const override { return automatic3D; }
    int MinVideoMemoryFor3D() const override { return minVideoMemory; }
    int RecommendedVideoMemoryFor3D() const override { return recommendedVideoMemory; }
    void OnFresh3DTestResult() override { On3DTestResult(); }
    std::string RegistryKey() const override { return registryKey; }
    bool IsMinimised() const override { return minimised; }
    void SetVSyncTimingDisabled() override { vsyncTimingDisabled = true; }
    void ClientOrigin(DDWindow window, int* x, int* y) const override;
    void PlaceClientArea(DDWindow window, const RECT& client) override;
    ImageHost* Images() override { return this; }
    void RegisterImage(MemoryImage* image) override;
    void UnregisterImage(MemoryImage* image) override;
    void ReleaseTextures(MemoryImage* image) override;
    const NativeDisplay* GetDisplay() const override;
    bool IsHardware3DOn() const override { return IsHardware3D(); }
    bool ReadBitsFromTextures(MemoryImage* image) override;
    bool TextureHoldsPixels(const MemoryImage* image) const override;
    void Beep() override;
    void ClearHeldKeys() override;

    // ---- Identity (set by the application before Init).
    std::string productName = "Product";
    std::string productVersion;
    std::wstring windowTitle = L"PyxaApp";
    std::string registryKey;
    std::string dataFolderGroup;
    std::string captionPrefix;
    std::string workingDirectory;
    // Where the message about a missing display driver points the user.
    std::string runtimeDownloadAddress;

    // ---- Screen and timing configuration.
    int width = 640;
    int height = 480;
    int colorDepth = 16;
    bool windowed = true;
    bool physicallyWindowed = true;
    bool maximiseBox = false;
    int updateInterval = 10;  // ms
    double speedMultiplier = 1.0;
    bool paused = false;
    bool vsyncTimedUpdates = false;
    int vsyncRefreshRate = 100;  // Hz
    bool vsyncTimingDisabled = false;
    bool waitForVSync = false;
    bool softVSyncWait = true;
    int catchUpSuppressionTime = 0;  // ms
    // Draws at least this far apart (ms; 0: a draw after every update).  A
    // screen at rest that still animates a little (the title) sets it, so it
    // does not draw and present every update.
    int minDrawInterval = 0;
    int preferredX = -1;
    int preferredY = -1;
    bool customCursors = false;
    bool debugKeys = false;
    bool startLoadingThread = true;
    bool automatic3D = false;
    bool test3DRequest = false;
    bool switched3DThisRun = false;
    int minVideoMemory = 6;           // MB
    int recommendedVideoMemory = 14;  // MB
    bool widescreenCorrection = true;
    bool stretch = false;
    bool windowedAspectCorrection = false;
    AspectRatio targetAspect{4, 3};
    bool tablet = false;
    bool allowMonitorPowerOff = true;
    bool pageFlip = true;
    bool drawToVideoMemory = false;

    // ---- Windows, display and widgets.
    platform::WindowHandle mainWindow = 0;
    platform::WindowHandle invisibleWindow = 0;
    std::unique_ptr<DDInterface> display;
    std::unique_ptr<WidgetManager> widgetManager;
    // The catalogue of resource documents (empty unless the program reads one).
    std::unique_ptr<ResourceManager> resourceManager;
    std::thread::id mainThreadId;
    std::uint32_t mainThreadNumber = 0;  // the system's id of the main thread
    // Every moment the application keeps starts as this reading of the
    // clock (platform/clock.h): the count may stand anywhere, also past
    // half its range, when the program starts.
    std::uint32_t constructionTick = platform::GetTickCount();

    // ---- Life cycle.
    bool initDone = false;
    bool mainLoopRunning = false;
    bool shutDown = false;
    bool crashed = false;
    std::atomic<bool> closedByUser{false};       // read by the loading procedure
    std::atomic<bool> loadingCancelled{false};   // a close request ended the loading early
    std::atomic<bool> shutdownRequested{false};  // set from another thread
    bool forcedFullScreen = false;
    bool forcedWindowed = false;
    bool desktopResolutionChanged = false;

    // ---- Activation.
    bool hasFocus = true;
    bool minimised = false;
    bool minimisedBySize = false;
    bool active = false;
    bool mouseInWindow = false;
    bool windowDisabled = false;
    bool systemPopupShowing = false;
    bool screenSaverMode = false;
    bool commandLineParsed = false;
    bool settingsLoaded = false;
    bool notifyRunningInstance = true;
    std::uint32_t notifyMessage = 0;
    // The data folder the single-instance mark is taken on; empty: the
    // per-user data folder (GetAppDataFolder, made when missing).
    std::string instanceFolder;

    // ---- Links opened on the desktop, and the step timer.
    bool urlOpenPending = false;
    bool shutdownAfterOpen = false;
    std::string url;
    std::uint32_t urlOpenTime = constructionTick;
    std::uint32_t timerTick = constructionTick;
    std::uint32_t resumeTick = constructionTick;
    std::uint32_t lastInputTime = constructionTick;

    // ---- The loading thread.
    bool loaderStarted = false;
    std::atomic<bool> loaderFinished{false};
    bool loaderAcknowledged = false;
    bool yieldToLoader = false;
    std::atomic<int> loadingTotal{0};
    std::atomic<int> loadingDone{0};

    // ---- Pacing.
    double owedTime = 0.0;            // ms
    std::uint32_t owedTimeStamp = constructionTick;
    bool owedTimeStamped = false;  // false: the first pass only takes the time
    double fractionalAccumulator = 0.0;
    int updatesInARow = 0;
    bool updatedSinceLastDraw = true;
    bool lastPassDrewNothing = false;
    int fastSecondCount = 0;
    std::uint32_t lastFastCheckTime = constructionTick;
    bool fastCheckStarted = false;
    int updatesSinceFastCheck = 0;
    std::uint32_t lastDrawTime = constructionTick;
    std::uint32_t nextDrawTime = constructionTick;  // no draw before it
    bool painting = false;
    bool redrawForced = false;
    std::uint32_t lastIdleCheck = constructionTick;
    std::uint32_t lastRecoveryAttempt = constructionTick;

    // ---- Statistics.
    int sleepCount = 0;
    int updateCount = 0;
    int drawCount = 0;
    int redrawCount = 0;
    int paintTime = 0;        // ms spent painting widgets
    int lastPresentTime = 0;  // ms of the last presentation

    // ---- Debug overlay.
    bool showFrameRate = false;
    int frameRateMode = 0;  // 0 frames per second, 1 the pointer position
    int frameCount = 0;
    int shownFrameRate = 0;
    bool frameRateRestart = false;
    std::unique_ptr<DDImage> frameRateImage;
    std::unique_ptr<Font> frameRateFont;  // the system font "Tahoma" at size 8

    // ---- Input.
    bool ctrlDown = false;
    bool altDown = false;
    std::deque<platform::WindowMessage> queuedMessages;
    std::vector<Widget*> deferredDeletes;

    // ---- Cursors.
    int cursorNumber = 0;
    Image* cursorImages[kCursorCount] = {};  // not owned
    platform::CursorHandle builtInCursors[2] = {};
    bool systemCursorVisible = true;

    // ---- Idle suspension (the user is away long enough for the screen saver).
    static std::atomic<bool> idleSuspended;
    static std::atomic<bool> redrawFailing;
    std::uint32_t idleLimit = 60000;  // ms
    bool screenSaverActive = true;
    std::uint32_t lastScreenSaverRead = constructionTick;
    bool screenSaverRead = false;  // the first idle check reads it
    // The desktop's screen saver: time-out in seconds, whether it is on,
    // whether it shows now.  This desktop reports it as off.
    virtual void QueryScreenSaver(int* timeoutSeconds, bool* isActive, bool* isRunning);

    // ---- Images.
    std::set<MemoryImage*> imageSet;
    Rect screenRect;
    // The shared images by (upper-cased file, upper-cased variant); the
    // records live until the destructor.
    struct SharedImageEntry;
    std::map<std::pair<std::string, std::string>, std::unique_ptr<SharedImageEntry>> sharedImages;

    // ---- The dialog registry: by id, and in order of registration.
    std::map<int, Dialog*> dialogMap;
    std::vector<Dialog*> dialogList;

protected:
    // Tests and the idle check read the last input time from here.
    void RunIdleCheck(std::uint32_t now);
    void DrawFrameRateOverlay(bool onScreen);
    void RefreshFrameRateImage();
    void HandleTimerMessage();
    void HandleMouseMessage(const platform::WindowMessage& msg);
    void HandleKeyDownMessage(const platform::WindowMessage& msg);
    platform::LRESULT QueueMessage(platform::WindowHandle window, std::uint32_t message, std::uint64_t wParam,
                                   std::int64_t lParam);
    platform::LRESULT HandleSysCommand(platform::WindowHandle window, std::uint64_t wParam, std::int64_t lParam);
    // Called by the step timer when a link opened on the desktop seems to
    // have been shown, or not.
    virtual void OnOpenUrlSucceeded(const std::string& link);
    virtual void OnOpenUrlFailed(const std::string& link);
    template <typename Change>
    void ChangeImageSet(Change change);
    void CreateBuiltInCursors();
    void DestroyBuiltInCursors();
    // The display result of CreateMainWindow; true when the window goes on
    // with its set-up, false when a mode change took over or nothing is left.
    bool HandleDisplayResult(int result);

    std::map<std::string, std::wstring> textTable_;
    std::string crashDiagnostics_;
    std::uint32_t crashDetailsTick_ = constructionTick;
    bool crashDetailsPublished_ = false;
    std::thread loader_;
    std::uint32_t loopStartTime_ = constructionTick;
    platform::InstanceNoticeListener instanceNotice_;
    std::string instanceMark_;  // the folder this copy's mark is on; given up by the destructor
    // When the listener was last asked (GetTickCount); it is asked at most
    // every 100 ms, each ask being a call into the system.
    std::uint32_t lastNoticePoll_ = constructionTick;
    bool noticePolled_ = false;
    platform::Window foregroundIdentity_;
};

// One shared image: the record handles count, filled once by the first caller.
struct PyxaAppBase::SharedImageEntry {
    SharedImageRecord record;
    std::once_flag filled;
};

}  // namespace Pyxa
