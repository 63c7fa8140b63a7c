/*
 * Drives the engine application through start-up, frames, focus changes, close requests, links and
 * diagnostics, with a clock and a window system the tests control. Most tests take the app from
 * the fixture, call StartApp when they need a display, and then push it along by hand: a widget's
 * Update runs a frame, while Quit followed by PumpMessages delivers a close. Results are read from
 * counters and recorded lists, which tests often clear after start-up so that only their own steps
 * count. The free functions for exit codes, trace lines and addresses are checked by tables
 * without an app.
 */
#include "engine/app/orvex_app.h"

#include <gtest/gtest.h>

#include "engine/sprites/sprite.h"
#include "engine/app/testing/engine_app_fixture.h"
#include "platform/last_error.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "sound/sound_device.h"
#include "sound/sound_state.h"

namespace engine_testing {
namespace {

using EngineAppTest = EngineAppFixture;

TEST_F(EngineAppTest, StartsTheWayTheGameAsksAndAnswersForTheOverlays) {
    EXPECT_EQ(app->ScreenWidth(), 640);  // no display yet
    EXPECT_EQ(app->GameArea(), (KrRect{0, 0, 640, 480}));
    // The private message number is the base plus this count, so the count is read before StartApp
    // rather than taken to be 0; other tests in the same process may have started applications
    // already.
    const std::uint32_t before = KrOrvexApp::ApplicationsInitialised();  // 0 in a program's only one
    StartApp();
    EXPECT_EQ(app->privateMessage, KrOrvexApp::kPrivateMessageBase + before);
    EXPECT_EQ(app->ScreenWidth(), 800);
    EXPECT_EQ(app->ScreenHeight(), 600);
    EXPECT_EQ(app->GameArea(), (KrRect{0, 0, 800, 600}));
    EXPECT_EQ(app->VisibleArea(), (KrRect{0, 0, 800, 600}));
    EXPECT_EQ(&GetEngineHost(), app.get());
    EXPECT_EQ(app->updateInterval, 8);
    // The request is clipped to the screen. Horizontally it spans -10 to 890 and is cut to 0 to
    // 800; vertically it spans 100 to 300, lies inside the 600 lines and keeps its height of 200.
    app->SetVisibleArea(KrRect{-10, 100, 900, 200});
    EXPECT_EQ(app->VisibleArea(), (KrRect{0, 100, 800, 200}));
}

TEST_F(EngineAppTest, TheFrameWaitsForTheLoadingThread) {
    StartApp(/*loadingOver=*/false);
    RecordingWidget widget;
    app->SetCurrentWidget(&widget);
    // Cleared by hand so that the check below can tell whether the held-back frame marked the
    // widget for drawing.
    widget.dirty = false;
    widget.Update();
    EXPECT_EQ(widget.ticks, 0);
    EXPECT_EQ(app->updates, 0);
    EXPECT_FALSE(widget.dirty);
    EXPECT_EQ(EngineUpdateCounter.load(), 0u);

    // Setting this flag is all it takes to let the next Update run a whole frame: the widget
    // ticks, both counters move and the widget is marked for drawing.
    app->loaderFinished = true;
    widget.Update();
    EXPECT_EQ(widget.ticks, 1);
    EXPECT_EQ(app->updates, 1);
    EXPECT_TRUE(widget.dirty);
    EXPECT_EQ(EngineUpdateCounter.load(), 1u);

    // A screen whose picture stands still runs its frame but is not marked
    // for drawing; once it moves again, it is.
    widget.still = true;
    widget.dirty = false;
    widget.Update();
    EXPECT_EQ(widget.ticks, 2);
    EXPECT_FALSE(widget.dirty);
    widget.still = false;
    widget.Update();
    EXPECT_TRUE(widget.dirty);
    // The widget is a local, so the app has to let go of it before it goes out of scope.
    app->SetCurrentWidget(nullptr);
}

// A sprite that counts its updates.
class CountingSprite : public KrSprite {
public:
    CountingSprite() : KrSprite(10) {}
    // Counts first and then runs the normal update, so the sprite still behaves like any other.
    void Update() override {
        ++updates;
        KrSprite::Update();
    }
    int updates = 0;
};

TEST_F(EngineAppTest, TheFrameUpdatesTheSprites) {
    // The manager switch holds for the whole process, so a test that ran earlier can have turned
    // it off. The sprite would then get no updates, and the test is skipped instead of failing.
    if (!KrSprite::IsManagerOn()) GTEST_SKIP() << "an earlier test switched the sprite manager off for the run";
    StartApp();
    CountingSprite sprite;
    sprite.CreateImage(4, 4);
    sprite.Show();
    RecordingWidget widget;
    widget.Update();
    widget.Update();
    // The sprite was only shown, not handed to the widget; each of the two frames still reached it
    // once.
    EXPECT_EQ(sprite.updates, 2);
    sprite.Hide();
}

TEST_F(EngineAppTest, TheForegroundIsPolledOnEvery125thUpdate) {
    StartApp();
    RecordingWidget widget;
    SetFocus(true);
    app->foregroundChanges.clear();
    // The value -1 is neither of the two real states, 0 and 1, so the first poll has to settle the
    // state afresh.
    app->foregroundState = -1;
    widget.Update();  // update 0 polls
    EXPECT_EQ(app->foregroundChanges, (std::vector<bool>{false, true}));
    EXPECT_EQ(app->foregroundState, 1);

    // Away and back between two polls: nothing from the poll.
    SetFocus(false);
    // Update 0 has run, so this loop makes updates 1 to 59 and the next one 60 to 124. The single
    // call after them is number 125, the next to poll. Focus is back by then, so the loss in
    // between goes unseen.
    for (int i = 1; i < 60; ++i) widget.Update();
    SetFocus(true);
    for (int i = 60; i < 125; ++i) widget.Update();
    widget.Update();  // update 125 polls
    EXPECT_EQ(app->foregroundChanges.size(), 2u);

    SetFocus(false);
    // Updates 126 to 249 do not poll, so the list keeps its two entries although focus is already
    // gone. The loss is recorded only at number 250.
    for (int i = 126; i < 250; ++i) widget.Update();
    EXPECT_EQ(app->foregroundChanges.size(), 2u);
    widget.Update();  // update 250
    EXPECT_EQ(app->foregroundChanges, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(app->foregroundState, 0);
}

TEST_F(EngineAppTest, AStallOf80msResetsTheFrameTimerOnce) {
    StartApp();
    RecordingWidget widget;
    widget.Update();  // the first tick starts the gap timer
    // The limit is inclusive: 79 ms passes and 80 ms resets. The 8 ms that follow show that each
    // gap is measured from the previous tick, so a stall is not counted again on the next frame.
    const struct {
        std::uint32_t gap;
        int resets;
    } cases[] = {{79, 0}, {80, 1}, {8, 0}, {500, 1}, {0, 0}};
    for (const auto& c : cases) {
        // Zeroed each round, so the expected number is for this gap alone and not a running total.
        app->frameTimerResets = 0;
        clock->Advance(c.gap);
        widget.Update();
        EXPECT_EQ(app->frameTimerResets, c.resets) << c.gap << " ms";
    }
}

TEST_F(EngineAppTest, FocusEventsMoveSoundAndForeground) {
    StartApp();
    // Drops whatever start-up recorded, leaving only the loss and the gain made below.
    app->foregroundChanges.clear();
    app->OnFocusLost();
    EXPECT_EQ(app->foregroundState, 0);
    // Losing focus must also give up the foreground identity, since the sound layer uses it to
    // tell whether the program is in the background.
    EXPECT_NE(platform::GetForegroundWindow(), app->GetMainWindow());
    app->OnFocusGained();
    EXPECT_EQ(app->foregroundState, 1);
    EXPECT_EQ(platform::GetForegroundWindow(), app->GetMainWindow());
    EXPECT_EQ(app->foregroundChanges, (std::vector<bool>{false, true}));
}

TEST_F(EngineAppTest, TheSoundLayerKnowsTheProgramByTheWindowsFocus) {
    StartApp();
    EXPECT_EQ(app->GetMainWindow(), app->ForegroundIdentity());
    // The window messages are sent straight into the window procedure, which shows that they alone
    // switch the sound layer to the background and back.
    app->WindowProc(app->mainWindow, platform::WM_KILLFOCUS, 0, 0);
    EXPECT_TRUE(IsSoundInBackground());
    app->WindowProc(app->mainWindow, platform::WM_SETFOCUS, 0, 0);
    EXPECT_EQ(platform::GetForegroundWindow(), app->GetMainWindow());
    EXPECT_FALSE(IsSoundInBackground());
    // The engine's own focus handling records the same identity.
    app->OnFocusLost();
    EXPECT_TRUE(IsSoundInBackground());
    app->OnFocusGained();
    EXPECT_FALSE(IsSoundInBackground());
}

TEST_F(EngineAppTest, PicturePaths) {
    app->WriteString("RootDir", "/games/tuzzles/");
    // Relative names get the root and the "Pictures\" folder in front. Names with a leading slash
    // or backslash, or a drive followed by one, stay as they are, and so does the empty name.
    // "C:x.png" has no separator after the colon and is treated as relative.
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"States/INTRO/popup.png", "/games/tuzzles/Pictures\\States/INTRO/popup.png"},
        {"C:\\x.png", "C:\\x.png"},
        {"C:/x.png", "C:/x.png"},
        {"\\x.png", "\\x.png"},
        {"/x.png", "/x.png"},
        {"", ""},
        {"C:x.png", "/games/tuzzles/Pictures\\C:x.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(app->GetPicturePath(c.name), c.path) << c.name;
}

TEST_F(EngineAppTest, CloseRequests) {
    StartApp();
    // A loader that has started but not finished makes the app turn the close down, yet
    // closedByUser remembers it. No quit is counted at this point.
    app->loaderStarted = true;
    app->loaderFinished = false;
    EXPECT_FALSE(app->OnCloseRequested());
    EXPECT_TRUE(app->closedByUser.load());
    EXPECT_EQ(app->quits, 0);

    // The remembered close is cleared so that the second half tests only the policy: first a
    // refusal through allowClose, then an accepted close that counts one quit.
    app->closedByUser = false;
    app->loaderFinished = true;
    app->allowClose = false;
    EXPECT_FALSE(app->OnCloseRequested());
    EXPECT_EQ(app->quits, 0);
    app->allowClose = true;
    EXPECT_TRUE(app->OnCloseRequested());
    EXPECT_EQ(app->quits, 1);
}

TEST_F(EngineAppTest, WithoutASoundDeviceTheEngineStartsSilent) {
    // Makes device creation fail before start-up. The app must then come up with a null sound
    // device and its normal 800-pixel width.
    platform::SetAudioDeviceCreateFails(true);
    StartApp();
    EXPECT_EQ(GetSoundDevice(), nullptr);
    EXPECT_EQ(app->ScreenWidth(), 800);
}

TEST_F(EngineAppTest, OnlyACloseDuringLoadingEndsTheRunAsCancelled) {
    kr_testing::TempDir folders[2];  // a single-instance folder for each run
    for (const bool loadingOver : {true, false}) {
        SCOPED_TRACE(loadingOver);
        // The old app is destroyed before the new one is built. Assignment alone would construct
        // the second while the first still exists.
        app.reset();
        app = std::make_unique<TestEngineApp>();
        app->instanceFolder = folders[loadingOver ? 0 : 1].Path();
        StartApp(loadingOver);
        app->loaderStarted = true;
        // Clears an error left by earlier work, so that it cannot bear on the exit code checked
        // below.
        platform::SetLastError(0);
        // The close as the desktop sends it: the system command, then the
        // close message once the policy accepts.
        app->Quit();
        app->PumpMessages();
        app->ReplayQueuedMessages();
        if (loadingOver) {
            EXPECT_EQ(app->quits, 1);
            EXPECT_TRUE(app->shutDown);
            EXPECT_EQ(app->ExitCode(), 0);
        } else {
            // During loading the close is turned down, so no quit is counted, but the exit code
            // already reports the run as cancelled.
            EXPECT_EQ(app->quits, 0);
            EXPECT_EQ(app->ExitCode(), 1223);
        }
    }
}

// A close turned down while loading goes ahead once the main thread learns
// that the loading thread has ended, also when the close came too late for
// the loading procedure to see it; without a close the run goes on.
TEST_F(EngineAppTest, ACloseTurnedDownWhileLoadingEndsTheRunWhenTheLoadingEnds) {
    kr_testing::TempDir folders[2];  // a single-instance folder for each run
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed);
        app.reset();
        app = std::make_unique<TestEngineApp>();
        app->instanceFolder = folders[closed ? 0 : 1].Path();
        StartApp(/*loadingOver=*/false);
        app->loaderStarted = true;
        if (closed) {
            app->Quit();
            app->PumpMessages();
            app->ReplayQueuedMessages();
        }
        // The refused close is already on record in the first round, but the run must not end
        // while the loading thread is still working.
        app->Process(false);
        ASSERT_FALSE(app->shutDown);  // loading still runs

        // The flag by itself does not end the run. RunUpdateStep has to notice it first, and the
        // following Process call then acts on the remembered close.
        app->loaderFinished = true;
        app->RunUpdateStep();  // the main thread learns of the end
        app->Process(false);
        EXPECT_EQ(app->shutDown, closed);
        // The count stays at 0 in both rounds: the delayed close ends the run without going
        // through the path that counts quits.
        EXPECT_EQ(app->quits, 0);
        EXPECT_EQ(app->ExitCode(), closed ? 1223 : 0);
    }
}

TEST_F(EngineAppTest, QuitGoesThroughTheClosePolicy) {
    StartApp();
    EXPECT_EQ(app->GetScreenRect(), (KrRect{0, 0, 800, 600}));
    // The first Quit is refused and must leave nothing behind. If it did, the second one, made
    // after the policy allows closing, would not end with a count of exactly 1.
    app->allowClose = false;
    app->Quit();
    app->PumpMessages();
    EXPECT_EQ(app->quits, 0);
    app->allowClose = true;
    app->Quit();
    app->PumpMessages();
    EXPECT_EQ(app->quits, 1);
}

TEST(EngineExitCodeTest, NeverZeroAfterAFailure) {
    // A crash reports the last error, here 5, and falls back to 31 when that is 0. In the last row
    // both flags are set, and the cancelled code 1223 is chosen over the crash fallback.
    const struct {
        std::uint32_t lastError;
        bool crashed;
        bool cancelled;
        int code;
    } cases[] = {
        {0, false, false, 0},   {2, false, false, 0},  // a stale value after a normal run says nothing
        {0, true, false, 31},   {5, true, false, 5},   {0, false, true, 1223},
        {0, true, true, 1223},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExitCodeAfterRun(c.lastError, c.crashed, c.cancelled), c.code)
            << c.lastError << " " << c.crashed << " " << c.cancelled;
    }
}

TEST(EngineTraceTest, TheLineCarriesTheMillisecondsRightAligned) {
    // The number is padded to eight places, so 5 gets seven spaces in front. Nine digits overflow
    // the field and are printed in full, not cut.
    EXPECT_EQ(FormatTraceLine(5, "text"), "       5-text");
    EXPECT_EQ(FormatTraceLine(123456789, "x"), "123456789-x");
}

TEST(EngineUrlTest, SourceAndVersionDecoration) {
    // The title used below ends in a space, which is why the first result has "%20" both inside
    // the name and after it. The "https:" address and the document path come back unchanged.
    const struct {
        const char* url;
        const char* decorated;
    } cases[] = {
        {"http://example.org/games", "http://example.org/games?src=Tuzzles%20Deluxe%20&ver=1.2"},
        {"http://example.org/a?id=3", "http://example.org/a?id=3&ver=1.2"},
        {"http://example.org/a?", "http://example.org/a"},
        {"??http://example.org/a", "??http://example.org/a&ver=1.2"},  // text follows the first "?"
        {"?", ""},
        {"https://example.org/a", "https://example.org/a"},
        {"Docs\\Instructions.html", "Docs\\Instructions.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecorateUrl(c.url, "Tuzzles Deluxe ", "1.2"), c.decorated) << c.url;
}

TEST_F(EngineAppTest, LinksOpenOnlyOverTheWebAndDocumentsByTheirPath) {
    // The root ends in a slash because ShellOpenUrl puts the document's name directly behind it.
    const std::string root = dir.Path() + "root/";
    const std::string page = dir.Write("root/Docs/Instructions.html", "<html></html>");
    app->WriteString("RootDir", root);
    platform::ScopedLinkRecorder recorder;
    EXPECT_FALSE(app->ShellOpenUrl(""));
    EXPECT_TRUE(app->ShellOpenUrl("http://example.org", false, false));
    // Asks for decoration but gets none, since the address does not contain "http:". The scheme is
    // compared in lower case, while the recorder receives the address in its original spelling.
    EXPECT_TRUE(app->ShellOpenUrl("HTTPS://example.org/x", false, true));
    EXPECT_FALSE(app->ShellOpenUrl("file:///etc/passwd"));
    EXPECT_FALSE(app->ShellOpenUrl("javascript:alert(1)"));
    EXPECT_FALSE(app->ShellOpenUrl("mailto:a@example.org"));
    // A name without a scheme is looked up below RootDir, and the backslash still leads to the
    // page written above. The missing document fails and leaves no entry in the recorder.
    EXPECT_TRUE(app->ShellOpenUrl("Docs\\Instructions.html"));
    EXPECT_FALSE(app->ShellOpenUrl("Docs\\Missing.html"));
    EXPECT_EQ(recorder.Opened(), (std::vector<std::string>{"http://example.org", "HTTPS://example.org/x", page}));
}

TEST_F(EngineAppTest, AWaitedLinkIsRefusedOnlyWhileItsOpenerRuns) {
    platform::ScopedLinkRecorder recorder;  // its openers have ended at once
    EXPECT_TRUE(app->ShellOpenUrl("http://example.org/1", true, false));
    EXPECT_NE(app->urlProcess, nullptr);
    // The first opener has ended, so the call closes its handle and keeps the new one. The third
    // call does not wait and therefore leaves urlProcess null.
    EXPECT_TRUE(app->ShellOpenUrl("http://example.org/2", true, false));
    EXPECT_TRUE(app->ShellOpenUrl("http://example.org/3", false, false));
    EXPECT_EQ(app->urlProcess, nullptr);
    EXPECT_EQ(recorder.Opened().size(), 3u);
}

TEST_F(EngineAppTest, AFullScreenGameIsMinimisedBeforeALinkOpens) {
    // Written before StartApp, so that start-up finds the full-screen setting when it picks the
    // mode.
    WriteFrameworkValue("ScreenMode", 1);
    StartApp();
    platform::ScopedLinkRecorder recorder;
    // Start-up may show the window too; clearing the list leaves only the minimise call to
    // compare.
    Windows().showCalls.clear();
    EXPECT_TRUE(app->ShellOpenUrl("http://example.org", false, false));
    EXPECT_EQ(Windows().showCalls,
              (std::vector<std::pair<platform::WindowHandle, int>>{{app->mainWindow, platform::SW_SHOWMINIMIZED}}));
}

TEST_F(EngineAppTest, AScreenModeChangeIsStored) {
    StartApp();
    app->frameTimerResets = 0;
    app->ScreenModeChanged();
    KrReg key;
    ASSERT_TRUE(KrReg::OpenSub(KrOrvexApp::kFrameworkSubKey, app->GetWriteKey(), key));
    // The 7 is neither of the stored values 0 and 1, so a read that did not fill in the variable
    // would fail the comparison.
    std::uint32_t mode = 7;
    ASSERT_TRUE(key.ReadDword("ScreenMode", mode));
    EXPECT_EQ(mode, app->windowed ? 0u : 1u);
    EXPECT_EQ(app->frameTimerResets, 1);
}

TEST_F(EngineAppTest, TheDefaultWidgetCoversTheScreenAndBecomesCurrent) {
    StartApp();
    KrOrvexWidget* widget = app->GetDefaultWidget();
    // Asking twice gives the same widget, so the default one is made once and then reused.
    EXPECT_EQ(widget, app->GetDefaultWidget());
    EXPECT_EQ(widget->width, 800);
    EXPECT_EQ(widget->height, 600);
    app->SetCurrentWidget(widget);
    EXPECT_EQ(app->widgetManager->focusWidget, widget);
    RecordingWidget other;
    app->SetCurrentWidget(&other);
    // Making another widget current takes the previous one out of the manager. The final null does
    // the same for the local widget before it goes out of scope.
    EXPECT_FALSE(app->widgetManager->HasWidget(widget));
    EXPECT_EQ(app->widgetManager->focusWidget, &other);
    app->SetCurrentWidget(nullptr);
    EXPECT_FALSE(app->widgetManager->HasWidget(&other));
}

// A window system that counts every call made to it and answers none.
class CountedWindowSystem : public platform::WindowSystem {
public:
    int calls = 0;
    bool Start() override { return Count(false); }
    std::string LastError() const override { return Count(std::string()); }
    platform::WindowHandle CreateWindow(const std::string&, const platform::WindowStyle&, const RECT&,
                                        platform::WindowProcedure*) override {
        return Count(platform::WindowHandle{0});
    }
    void DestroyWindow(platform::WindowHandle) override { Count(0); }
    SDL_Window* NativeWindow(platform::WindowHandle) const override { return Count(nullptr); }
    void SetIcon(platform::WindowHandle, const std::uint32_t*, int, int) override { Count(0); }
    // Hands the client rectangle back unchanged, so a caller would see a window without borders.
    RECT AdjustWindowRect(const RECT& client, const platform::WindowStyle&) const override {
        return Count(client);
    }
    RECT WorkArea() const override { return Count(RECT{}); }
    void FullScreenClientSize(int*, int*) const override { Count(0); }
    void MoveWindow(platform::WindowHandle, const RECT&) override { Count(0); }
    bool GetWindowPlacement(platform::WindowHandle, int*, RECT*) const override { return Count(false); }
    void ShowWindow(platform::WindowHandle, int) override { Count(0); }
    void SetForegroundWindow(platform::WindowHandle) override { Count(0); }
    bool IsMinimised(platform::WindowHandle) const override { return Count(false); }
    platform::WindowHandle ActiveWindow() const override { return Count(platform::WindowHandle{0}); }
    void ClientToScreen(platform::WindowHandle, int*, int*) const override { Count(0); }
    bool GetCursorPos(int*, int*) const override { return Count(false); }
    void SetCursorPos(int, int) override { Count(0); }
    platform::WindowHandle WindowFromPoint(int, int) const override { return Count(platform::WindowHandle{0}); }
    void SetCapture(platform::WindowHandle) override { Count(0); }
    void ReleaseCapture() override { Count(0); }
    platform::WindowHandle GetCapture() const override { return Count(platform::WindowHandle{0}); }
    bool PeekMessage(platform::WindowMessage*) override { return Count(false); }
    void PostMessage(platform::WindowHandle, std::uint32_t, std::uint64_t, std::int64_t) override { Count(0); }
    platform::LRESULT DispatchMessage(const platform::WindowMessage&) override { return Count(platform::LRESULT{0}); }
    platform::LRESULT DefWindowProc(platform::WindowHandle, std::uint32_t, std::uint64_t, std::int64_t) override {
        return Count(platform::LRESULT{0});
    }
    void SetTimer(platform::WindowHandle, std::uint64_t, std::uint32_t) override { Count(0); }
    void KillTimer(platform::WindowHandle, std::uint64_t) override { Count(0); }
    std::uint32_t RegisterWindowMessage(const std::string&) override { return Count(0u); }
    platform::CursorHandle LoadCursor(int) override { return Count(platform::CursorHandle{0}); }
    platform::CursorHandle CreateCursor(int, int, int, int, const std::uint8_t*, const std::uint8_t*) override {
        return Count(platform::CursorHandle{0});
    }
    void DestroyCursor(platform::CursorHandle) override { Count(0); }
    void SetCursor(platform::CursorHandle) override { Count(0); }
    void SetTextInput(platform::WindowHandle, const RECT*) override { Count(0); }
    void MessageBeep(std::uint32_t) override { Count(0); }
    std::uint32_t LastInputTime() const override { return Count(0u); }

private:
    // Every override passes through here, so none can be called uncounted. The argument only fixes
    // the returned value and its type; the void overrides pass 0 and drop the result.
    template <typename T>
    T Count(T answer) const {
        // The const queries must count as well, hence the cast. It is allowed because the object
        // itself is not declared const.
        ++const_cast<CountedWindowSystem*>(this)->calls;
        return answer;
    }
};

TEST_F(EngineAppTest, DiagnosticsNameTheVideoDriverAndAskTheWindowSystemNothing) {
    // The window system may be what failed: the report is gathered whole
    // without a call into it.
    CountedWindowSystem counted;
    // The counting system replaces the fixture's one only while the two reports are gathered. It
    // is a local, so the fixture's system has to be put back before this test ends.
    platform::SetWindowSystem(&counted);
    std::string text;
    app->AppendDiagnostics(text);
    const std::string crash = app->GetCrashDiagnostics();
    platform::SetWindowSystem(&Windows());
    EXPECT_EQ(counted.calls, 0);
    // Searching backwards from position 0 can only match at the start, so the video driver must be
    // the first line of the report.
    EXPECT_EQ(text.rfind("Video driver: Software Rasterizer\n", 0), 0u) << text;
    // The crash report gets the same lines ahead of a crash.
    EXPECT_EQ(crash, text);
    // The box this process shows then has the system's pointer again.
    Windows().cursors.clear();
    app->BeforeFatalReportBox();
    EXPECT_EQ(Windows().cursors, std::vector<platform::CursorHandle>{Windows().LoadCursor(platform::IDC_ARROW)});
}

}  // namespace
}  // namespace engine_testing
