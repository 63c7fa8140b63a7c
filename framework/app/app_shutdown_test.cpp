/*
 * Checks how the program ends, and what it hands to the system: message boxes, links and clipboard
 * text. The fixtures put a manual clock, a fake window system, scripted boxes and a temporary
 * folder in place of the real ones, so results can be read back and times are exact. Small
 * subclasses of the test app count or record the calls made to its hooks. The link tests move the
 * clock by hand and send timer messages through the window procedure, then replay the queue, as
 * the outcome is reached only over many timer steps.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "framework/app/testing/test_app.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/testing/temp_registry.h"

namespace Pyxa::testing {
namespace {

using namespace platform;

// SaveRegistrySettings is replaced, not extended, so a save is counted and nothing is written.
struct CountingApp : TestApp {
    void OnShutdown() override { ++shutdowns; }
    void SaveRegistrySettings() override { ++saves; }
    int shutdowns = 0;
    int saves = 0;
};

// The fakes are declared before the app, so they exist when it is built and outlive it. The
// instance folder is set so that Init claims its single-instance mark in the temporary directory
// and not in the user's data folder.
class ShutdownTest : public ::testing::Test {
protected:
    ShutdownTest() { app.instanceFolder = dir.Path(); }

    platform::ScopedManualClock clock{1000};
    platform::testing::ScopedFakeWindowSystem windows;
    platform::ScopedMessageBoxScript boxes;
    kr_testing::TempDir dir;
    CountingApp app;
};

TEST_F(ShutdownTest, RunsItsStepsOnceAndHidesTheWindow) {
    app.Init();
    // A waiting key press shows that the queue is emptied and not replayed.
    app.queuedMessages.push_back(WindowMessage{app.mainWindow, WM_KEYDOWN, 65, 0});
    app.Shutdown();
    // The second call stops at the shutDown flag, before the hook and the save.
    app.Shutdown();
    EXPECT_EQ(app.shutdowns, 1);
    EXPECT_EQ(app.saves, 1);  // the settings were loaded by Init
    EXPECT_TRUE(app.shutDown);
    EXPECT_TRUE(app.queuedMessages.empty());
    ASSERT_FALSE(windows->showCalls.empty());
    EXPECT_EQ(windows->showCalls.back(), std::make_pair(app.mainWindow, SW_HIDE));
}

TEST_F(ShutdownTest, FromAnotherThreadItOnlyAsksTheMainThread) {
    app.Init();
    app.queuedMessages.push_back(WindowMessage{app.mainWindow, WM_KEYDOWN, 65, 0});
    // Init has to come first: while no main thread is recorded, Shutdown runs in full on whichever
    // thread calls it.
    std::thread other([this] { app.Shutdown(); });
    other.join();
    EXPECT_EQ(app.shutdowns, 0);
    EXPECT_FALSE(app.shutDown);
    EXPECT_EQ(app.queuedMessages.size(), 1u);  // the main thread's queue is left alone
    EXPECT_TRUE(app.shutdownRequested);
    // The request is only a flag; the main thread's next pass carries it out.
    app.Process(false);
    EXPECT_EQ(app.shutdowns, 1);
    EXPECT_TRUE(app.shutDown);
}

// Without Init there is no window to hide and settingsLoaded is still false, so the hook runs but
// the save does not.
TEST_F(ShutdownTest, WithoutLoadedSettingsNothingIsSaved) {
    app.Shutdown();
    EXPECT_EQ(app.shutdowns, 1);
    EXPECT_EQ(app.saves, 0);
}

TEST_F(ShutdownTest, CrashDetails) {
    app.productName = "Tuzzles";
    app.productVersion = "1.0.3";
    app.Init();
    // 3,723,000 ms is 3723 s: 3723 / 3600 is 1, 3723 / 60 % 60 is 2 and 3723 % 60 is 3.
    clock->Advance(((1 * 60 + 2) * 60 + 3) * 1000);
    // Changed only after Init, as the report reads just this flag and no full-screen window is
    // needed.
    app.windowed = false;
    const std::string details = app.GetCrashReportDetails();
    const std::string expectedStart =
        "Product: Tuzzles\r\nVersion: 1.0.3\r\nTime Loaded: 01:02:03\r\nFullscreen: Yes\r\nPrimary ThreadId: ";
    // rfind from position 0 tests the start of the text. The thread number differs from run to
    // run, so after it only the closing line break is checked.
    EXPECT_EQ(details.rfind(expectedStart, 0), 0u) << details;
    EXPECT_EQ(details.substr(details.size() - 2), "\r\n");
    EXPECT_EQ(app.GetCrashReportServer(), "");

    app.OnCrash();
    EXPECT_TRUE(app.crashed);
    EXPECT_EQ(windows->showCalls.back(), std::make_pair(app.mainWindow, SW_HIDE));
}

// An empty name and the program's own path both mean this program; another file gives an empty
// version.
TEST_F(ShutdownTest, TheProductVersionIsKnownForThisProgramOnly) {
    app.productVersion = "2.5";
    EXPECT_EQ(app.ReadProductVersion(""), "2.5");
    EXPECT_EQ(app.ReadProductVersion(platform::ExecutablePath()), "2.5");
    EXPECT_EQ(app.ReadProductVersion("/bin/sh"), "");
}

class PopupTest : public AppFixture {};

TEST_F(PopupTest, ErrorPopupsAndBoxes) {
    app.Init();
    app.ShowErrorPopup(std::string("Broken"));
    app.ShowErrorPopup(std::wstring(L"Wide \u00e9"));
    // Queued after the two error popups, right before the question that is to receive it.
    boxes.AddAnswer(IDNO);
    EXPECT_EQ(app.ShowSystemMessageBox("Sure?", "Ask", MB_YESNO), IDNO);
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[0].caption, "FATAL ERROR");
    EXPECT_EQ(boxes.Shown()[0].icon, MessageBoxRequest::Icon::kError);
    // The wide text arrives as UTF-8: U+00E9 becomes the bytes C3 A9.
    EXPECT_EQ(boxes.Shown()[1].text, "Wide \xC3\xA9");
    EXPECT_EQ(boxes.Shown()[2].caption, "Ask");

    // Once shut down an error shows no box.
    app.Shutdown();
    app.ShowErrorPopup(std::string("Late"));
    EXPECT_EQ(boxes.Shown().size(), 3u);
}

TEST_F(PopupTest, AFullScreenPopupHoldsInputAndReleasesHeldButtons) {
    app.windowed = false;
    app.Init();
    ASSERT_FALSE(app.physicallyWindowed);
    app.BeginSystemPopup();
    // The popup state is expected only if a DirectDraw object exists, so the test holds with or
    // without one.
    EXPECT_EQ(app.systemPopupShowing, app.display->GetDirectDraw() != nullptr);
    // Stand for keys and buttons held as the popup opens. Messages that arrive meanwhile bypass
    // the queue, so a release would go unnoticed; ending the popup has to clear them.
    app.widgetManager->downMask = 1;
    app.ctrlDown = true;
    app.EndSystemPopup();
    EXPECT_FALSE(app.systemPopupShowing);
    EXPECT_FALSE(app.ctrlDown);
    EXPECT_EQ(app.widgetManager->downMask, 0);
}

TEST_F(PopupTest, InScreensaverModeTextsGoToTheErrorLog) {
    const std::string before = platform::CurrentDirectory();
    // The log is written to the current folder, so the test moves to the temporary one and back.
    ASSERT_TRUE(platform::SetCurrentFolder(dir.Path()));
    app.screenSaverMode = true;
    // No box is shown and the answer is 1, though yes and no were the choices asked for.
    EXPECT_EQ(app.ShowSystemMessageBox(std::wstring(L"first"), L"c", MB_YESNO), 1);
    app.ShowErrorPopup(std::string("second"));
    EXPECT_TRUE(boxes.Shown().empty());
    std::ifstream in(dir / "ScrError.txt");
    std::stringstream text;
    text << in.rdbuf();
    platform::SetCurrentFolder(before);
    std::string line1, line2;
    std::getline(text, line1);
    std::getline(text, line2);
    // "text HH:MM:SS tick"; an earlier test of this process may have started
    // the file, so the first line here may be appended.
    EXPECT_EQ(line2.rfind("second ", 0), 0u) << line2;
    EXPECT_EQ(line2.substr(line2.size() - 5), " 1000");
    // "second " fills positions 0 to 6 and the hours 7 and 8, so the first colon is at 9.
    EXPECT_EQ(line2[9], ':');
    EXPECT_EQ(line1.rfind("first ", 0), 0u) << line1;
}

TEST_F(PopupTest, OpeningALinkAndGuessingTheOutcome) {
    platform::ScopedLinkRecorder links;
    app.Init();
    EXPECT_TRUE(app.OpenUrl("https://example.org/a", true));
    EXPECT_TRUE(app.OpenUrl("https://example.org/a"));  // pending: not opened again
    EXPECT_EQ(links.Opened(), std::vector<std::string>{"https://example.org/a"});
    EXPECT_TRUE(app.urlOpenPending);

    // Only web and mail links are handed over.
    EXPECT_FALSE(app.OpenUrl("file:///etc/passwd"));
    // The refused link also ends the waiting for the earlier one.
    EXPECT_FALSE(app.urlOpenPending);
    EXPECT_EQ(links.Opened().size(), 1u);
}

// Notes each outcome, then calls the base, so the app's own reaction to it still takes place.
struct LinkApp : TestApp {
    void OnOpenUrlSucceeded(const std::string& link) override {
        outcomes.push_back("opened");
        TestApp::OnOpenUrlSucceeded(link);
    }
    void OnOpenUrlFailed(const std::string& link) override {
        outcomes.push_back("failed");
        TestApp::OnOpenUrlFailed(link);
    }
    std::vector<std::string> outcomes;
};

// Steps of 400 ms on the window timer (a gap above 500 ms restarts the
// guess's wait); the tick of the first outcome, or 0.
std::uint32_t RunStepTimer(LinkApp& app, platform::ScopedManualClock& clock, int steps, int gapAtStep) {
    for (int i = 0; i < steps; ++i) {
        // A gapAtStep of -1 matches no step and keeps the ticking steady.
        clock->Advance(i == gapAtStep ? 600 : 400);
        // The window procedure only queues the timer message; the replay on the next line is what
        // handles it.
        app.WindowProc(app.mainWindow, WM_TIMER, PyxaAppBase::kStepTimerId, 0);
        app.ReplayQueuedMessages();
        if (!app.outcomes.empty()) return platform::GetTickCount();
    }
    return 0;
}

TEST(LinkOutcomeTest, TheStepTimerGuessesTheOutcome) {
    // The times are whole steps: 8400 ms is 21 steps of 400 and 12400 is 31. In the last row 25
    // steps, one gap of 600 and 13 more steps give 10000 + 600 + 5200 = 15800.
    const struct {
        bool focus;
        bool shutdownAfter;
        int gapAtStep;
        const char* outcome;
        std::uint32_t afterMs;  // since the link was opened
    } cases[] = {
        {false, false, -1, "opened", 8400},  // the browser took the focus
        {false, true, -1, "opened", 8400},   // ... and the program ends
        {true, false, -1, "failed", 12400},  // nothing came to the front
        {true, false, 25, "failed", 15800},  // a stall at 10.2 s: 5 s more of steady ticking first
    };
    for (const auto& c : cases) {
        platform::ScopedManualClock clock{1000};
        platform::testing::ScopedFakeWindowSystem windows;
        platform::ScopedMessageBoxScript boxes;
        platform::ScopedLinkRecorder links;
        kr_testing::TempDir dir;
        LinkApp app;
        app.instanceFolder = dir.Path();
        app.Init();
        // Set by hand because the test does not enter the main loop.
        app.mainLoopRunning = true;
        // The timer has been ticking for a while already.
        RunStepTimer(app, clock, 20, -1);
        const std::uint32_t opened = platform::GetTickCount();
        ASSERT_TRUE(app.OpenUrl("http://example.org", c.shutdownAfter));
        // Set directly, without a focus message, to choose which outcome is guessed.
        app.hasFocus = c.focus;
        // Sixty steps cover 24 s, well past the longest expected wait. If no outcome came the
        // result would be 0, and the size check below stops the test first.
        const std::uint32_t at = RunStepTimer(app, clock, 60, c.gapAtStep);
        ASSERT_EQ(app.outcomes.size(), 1u);
        EXPECT_EQ(app.outcomes[0], c.outcome);
        EXPECT_EQ(at - opened, c.afterMs) << c.outcome;
        EXPECT_FALSE(app.urlOpenPending);
        EXPECT_EQ(app.shutDown, c.shutdownAfter);
    }
}

TEST_F(PopupTest, TextGoesToTheClipboard) {
    platform::ScopedClipboardRecorder clipboard;
    app.CopyTextToClipboard("plain");
    // A lone E9 byte is not valid UTF-8, so it is taken as a single character and converted; the
    // valid pair in the next call passes unchanged.
    app.CopyTextToClipboard("caf\xE9");             // one byte per character
    app.CopyTextToClipboard("caf\xC3\xA9");         // already UTF-8
    EXPECT_EQ(clipboard.Texts(), (std::vector<std::string>{"plain", "caf\xC3\xA9", "caf\xC3\xA9"}));
}

}  // namespace
}  // namespace Pyxa::testing
