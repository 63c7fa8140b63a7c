/*
 * Runs the main loop pass by pass on a manual clock that moves when a test advances it or the loop
 * sleeps, and checks what each pass did. Tests set the application's fields directly to bring
 * about a state, then read its counters, those of the display, or a trace of letters. The widget
 * counts its updates and runs an action stored under an update's number, which lets a test act in
 * the middle of a pass. Many cases begin with one extra Process, because the first reading of the
 * clock only stamps it. The modal level, redrawFailing and idleSuspended belong to the class
 * rather than to one application object, so a test has to mind what it leaves in them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/base/debug_output.h"
#include "framework/app/testing/step_widget.h"
#include "framework/app/testing/test_app.h"

namespace Pyxa::testing {
namespace {

// Sets mainLoopRunning by hand, since most tests call Process without Start. The widget is a
// member of the fixture, so TearDown takes it out of the manager before it is destroyed.
class MainLoopTest : public AppFixture {
protected:
    void SetUp() override {
        InitApp();
        app.widgetManager->AddWidget(&widget);
        app.mainLoopRunning = true;
    }
    void TearDown() override { app.widgetManager->RemoveWidget(&widget); }

    // Runs passes and writes 'u' for a pass that updated, 'd' for one that
    // presented, 's' for one that slept, '.' for one that did nothing.
    std::string Passes(int count, bool allowSleep = true) {
        std::string trace;
        for (int i = 0; i < count; ++i) {
            const int updates = app.updateCount, presents = app.Display().presents, sleeps = app.sleepCount;
            app.Process(allowSleep);
            // The first match wins, so a pass that updates and then yields to the loader shows as
            // 'u'. That yielding sleep does not raise sleepCount either.
            trace += app.updateCount != updates            ? 'u'
                     : app.Display().presents != presents ? 'd'
                     : app.sleepCount != sleeps           ? 's'
                                                          : '.';
        }
        return trace;
    }

    StepWidget widget;
};

TEST_F(MainLoopTest, AStallOwesAtMost200MsAndABurstEndsBeforeTheTenthPass) {
    app.Process();  // starts the owed-time clock
    // The cap turns this second into 200 ms, which is 20 steps of 10 ms. The trace below spends
    // them as 9 + 9 + 2.
    clock->Advance(1000);
    app.UpdateTimeAccumulator();
    EXPECT_DOUBLE_EQ(app.owedTime, 200.0);
    // 20 updates are owed; a burst ends when the count of updates in a row
    // reaches ten, counting the pass that draws.
    EXPECT_EQ(Passes(22), "uuuuuuuuuduuuuuuuuuduu");
}

TEST_F(MainLoopTest, AQuarterSpeedBurstEndsBeforeTheThirdPass) {
    app.speedMultiplier = 0.25;  // 40 ms steps
    app.Process();
    // 200 ms are five steps of 40 ms, run as 2 + 2 + 1, since the burst limit is ceil(10 x 0.25) =
    // 3.
    clock->Advance(200);
    EXPECT_EQ(Passes(7), "uuduudu");
}

TEST_F(MainLoopTest, WithoutOwedTimeThePassSleepsUntilTheNextUpdate) {
    app.Process();
    EXPECT_EQ(Passes(5), "sudsu");  // the manual clock moves by the sleep
    app.owedTime = 3.0;
    // Without this the pass would draw instead of waiting. With 3 of the 10 ms owed it sleeps the
    // other 7.
    app.updatedSinceLastDraw = false;
    const std::uint32_t before = clock->Now();
    app.Process();
    EXPECT_EQ(clock->Now() - before, 7u);
}

TEST_F(MainLoopTest, AMinimumDrawIntervalSpacesTheDrawsNotTheUpdates) {
    // At 20 ms every second update is drawn, which makes 50 draws. At 30 ms it is every third, the
    // 1st, 4th and so on up to the 100th, which makes 34.
    struct Case {
        int interval;  // ms; the updates are 10 ms apart
        int draws;     // in 100 updates
    } cases[] = {{0, 100}, {10, 100}, {20, 50}, {30, 34}};
    for (const Case& c : cases) {
        app.minDrawInterval = c.interval;
        app.Process();
        std::string trace;
        while (std::count(trace.begin(), trace.end(), 'u') < 100) trace += Passes(1);
        trace += Passes(2);  // the last update's draw, when it is due
        const std::string fromFirstUpdate = trace.substr(trace.find('u'));  // not the last case's draw
        EXPECT_EQ(std::count(fromFirstUpdate.begin(), fromFirstUpdate.end(), 'd'), c.draws)
            << c.interval << " ms: " << trace;
    }
    app.minDrawInterval = 0;
}

TEST_F(MainLoopTest, APassThatMaySleepNotReturnsFalseAndKeepsTheDeferredDeletes) {
    app.Process();
    Passes(3);
    // Nothing to draw and no time owed leave sleeping as the only choice. Where that is forbidden,
    // the pass returns before its closing flush, so the widget is still listed.
    app.updatedSinceLastDraw = false;
    auto* doomed = new StepWidget();
    app.DeferWidgetDelete(doomed);
    EXPECT_FALSE(app.Process(false));
    ASSERT_EQ(app.deferredDeletes.size(), 1u);
    EXPECT_TRUE(app.Process(true));
    EXPECT_TRUE(app.deferredDeletes.empty());
}

TEST_F(MainLoopTest, PausedOrStoppedTheLoopDoesNothing) {
    for (double multiplier : {1.0, 0.0, -1.0}) {
        // The multiplier 1.0 stands for the paused case; 0.0 and -1.0 stop the loop by speed
        // alone.
        app.paused = multiplier == 1.0;
        app.speedMultiplier = multiplier;
        const std::uint32_t before = clock->Now();
        EXPECT_EQ(Passes(5, false), ".....");
        EXPECT_EQ(clock->Now(), before);
        EXPECT_EQ(widget.updates, 0);
    }
}

TEST_F(MainLoopTest, CatchUpSuppressionDropsOwedTimeAfterEachUpdate) {
    app.Process();
    app.catchUpSuppressionTime = 500;
    // These 150 ms would be 15 updates, but the first one drops the rest, so the second pass
    // draws. The suppression falls from 500 to 350, and the later 400 ms take it to 0, not below.
    clock->Advance(150);
    EXPECT_EQ(Passes(2), "ud");
    EXPECT_EQ(app.owedTime, 0.0);
    EXPECT_EQ(app.catchUpSuppressionTime, 350);
    clock->Advance(400);
    Passes(1);
    EXPECT_EQ(app.catchUpSuppressionTime, 0);
}

TEST_F(MainLoopTest, WhileLoadingBurstsAreNotCutAndTheLoopYieldsTwiceItsWork) {
    app.loaderAcknowledged = false;
    app.loaderStarted = true;
    app.yieldToLoader = true;
    app.Process();
    clock->Advance(1000);
    // 20 updates in a row: the burst limit does not apply.
    EXPECT_EQ(Passes(20), std::string(20, 'u'));
    // A pass that worked 30 ms (a slow update) then sleeps 60 ms.
    widget.actions[widget.updates + 1] = [this] { clock->Advance(30); };
    // Exactly one step, so that the next pass updates and runs the slow action.
    app.owedTime = 10;
    const std::uint32_t before = clock->Now();
    Passes(1);
    // 30 ms of work and 60 ms of yielding.
    EXPECT_EQ(clock->Now() - before, 90u);
    // Never more than 250 ms.
    widget.actions[widget.updates + 1] = [this] { clock->Advance(400); };
    app.owedTime = 10;
    const std::uint32_t again = clock->Now();
    Passes(1);
    // 400 ms of work would ask for 800 ms, which is cut to 250.
    EXPECT_EQ(clock->Now() - again, 650u);
}

TEST_F(MainLoopTest, DrawsWhileLoadingAreSpacedByFiftyMilliseconds) {
    app.loaderStarted = true;
    app.Process();
    std::vector<std::uint32_t> presentTimes;
    int presents = app.Display().presents;
    for (int i = 0; i < 200; ++i) {
        app.Process();
        if (app.Display().presents != presents) presentTimes.push_back(clock->Now());
        presents = app.Display().presents;
    }
    // Each draw moves the earliest next one on by 50 ms from the previous
    // earliest, so after the first two the draws are 50 ms apart.
    ASSERT_GE(presentTimes.size(), 5u);
    for (size_t i = 3; i < presentTimes.size(); ++i) EXPECT_GE(presentTimes[i] - presentTimes[i - 1], 50u);
}

TEST_F(MainLoopTest, UnchangedScreensArePresentedOnlyOnceASecond) {
    // With a widget that does not change, only the once-a-second rule in DrawChangedWidgets is
    // left to cause a presentation.
    widget.moving = false;
    app.Process();
    Passes(20);
    const int presents = app.Display().presents;
    const std::uint32_t start = clock->Now();
    while (clock->Now() - start < 1500) app.Process();
    EXPECT_EQ(app.Display().presents - presents, 1);
}

TEST_F(MainLoopTest, ThreeFastSecondsDisableVsyncPacingForGood) {
    app.updateInterval = 8;
    // With the limit in force every tenth pass would draw, and a round of 125 passes would hold
    // fewer than 125 updates.
    app.loaderAcknowledged = false;  // no burst limit
    app.Process();
    // 125 updates in about 500 ms: a fast second.  The first check only
    // starts the count.
    for (int second = 0; second < 4; ++second) {
        EXPECT_FALSE(app.vsyncTimingDisabled) << second;
        for (int i = 0; i < 125; ++i) {
            // Owing a full step makes each pass an update. At 4 ms a pass, 125 updates take 500
            // ms, below the 750 ms limit, so rounds two to four raise the count to three.
            app.owedTime = 8;
            clock->Advance(4);
            app.Process();
        }
    }
    EXPECT_TRUE(app.vsyncTimingDisabled);
}

TEST_F(MainLoopTest, SecondsAtRealSpeedKeepVsyncPacing) {
    app.updateInterval = 8;
    app.Process();
    // Here the loop's own sleeps move the clock about 8 ms for each update, so 125 updates take
    // about a second and each such check sets the fast count back to 0.
    for (int i = 0; i < 1000; ++i) app.Process();
    EXPECT_GT(widget.updates, 300);
    EXPECT_FALSE(app.vsyncTimingDisabled);
}

TEST_F(MainLoopTest, VsyncPacedUpdatesFollowTheRefreshAndAddFractionalUpdates) {
    app.vsyncTimedUpdates = true;
    app.physicallyWindowed = false;
    app.updateInterval = 8;  // 125 updates a second
    app.vsyncRefreshRate = 100;
    // Paced by the refresh: an update after each draw, and every fourth
    // frame one more to make up 125 a second.
    app.Process();
    for (int i = 0; i < 100; ++i) app.Process();
    EXPECT_EQ(widget.updates, app.updateCount);
    // 1000 / (8 x 100) = 1.25 updates a frame. The tolerance leaves room for the first passes and
    // for a fraction still being collected at the end.
    EXPECT_NEAR(static_cast<double>(app.updateCount) / app.drawCount, 1.25, 0.05);
}

TEST_F(MainLoopTest, AFailedPresentationRecoversTheDisplay) {
    app.Process();
    app.Display().redrawSucceeds = false;
    app.Display().initResults = {DDInterface::RESULT_OK};
    const int inits = app.Display().inits;
    // Three passes sleep, update and draw, so they hold one attempt to present and therefore one
    // new set-up of the display.
    Passes(3);
    // Still set although InitDisplay succeeded: the flag waits for a presentation that works,
    // which the next three passes bring.
    EXPECT_TRUE(PyxaAppBase::redrawFailing);
    EXPECT_EQ(app.Display().inits, inits + 1);
    EXPECT_NE(app.widgetManager->screenImage, nullptr);
    app.Display().redrawSucceeds = true;
    Passes(3);
    EXPECT_FALSE(PyxaAppBase::redrawFailing);
}

TEST_F(MainLoopTest, RecoveryRules) {
    // One call of Redraw is one attempt at recovery. reinitialised tells whether it should reach
    // InitDisplay, and modes3D lists the expected calls of Set3DMode, where false means 3D was
    // switched off.
    struct Case {
        const char* name;
        bool hasFocus;
        bool windowed;
        int result;
        bool reinitialised;
        std::vector<bool> modes3D;
    };
    const Case cases[] = {
        {"focused window", true, true, DDInterface::RESULT_OK, true, {}},
        {"3D failed", true, true, DDInterface::RESULT_3D_FAIL, true, {false}},
        {"unfocused window, a second later", false, true, DDInterface::RESULT_OK, true, {}},
        {"unfocused full screen waits", false, false, DDInterface::RESULT_OK, false, {}},
    };
    for (const Case& c : cases) {
        PyxaAppBase::redrawFailing = false;
        app.hasFocus = c.hasFocus;
        app.physicallyWindowed = c.windowed;
        app.windowed = c.windowed;
        app.modes3D.clear();
        // More than the 1000 ms an unfocused window has to wait between two attempts.
        clock->Advance(2000);
        app.Display().redrawSucceeds = false;
        app.Display().initResults = {c.result};
        const int inits = app.Display().inits;
        app.Redraw();
        EXPECT_EQ(app.Display().inits != inits, c.reinitialised) << c.name;
        EXPECT_EQ(app.modes3D, c.modes3D) << c.name;
    }
}

TEST_F(MainLoopTest, AWindowTooBigForTheDesktopGoesFullScreenOrGivesUpWhenForcedWindowed) {
    app.Process();
    windows->fullScreenClientWidth = 600;  // the 640 x 480 window no longer fits
    app.Display().redrawSucceeds = false;
    app.Redraw();
    EXPECT_TRUE(app.forcedFullScreen);
    ASSERT_FALSE(app.modeChanges.empty());
    EXPECT_FALSE(app.modeChanges.back());

    // The second half sets up a focused window again, now with forcedWindowed. The desktop is
    // still too small, so the same failure leads to the error box and a shutdown instead of full
    // screen.
    PyxaAppBase::redrawFailing = false;
    app.forcedFullScreen = false;
    app.windowed = true;
    app.forcedWindowed = true;
    app.hasFocus = true;
    clock->Advance(2000);
    app.Display().redrawSucceeds = false;
    app.Redraw();
    EXPECT_TRUE(app.shutDown);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text, "Please set your desktop color depth to 16 bit.");
}

TEST_F(MainLoopTest, ADestructorThatDefersAnotherDeleteIsSafe) {
    // Its destructor defers the next widget, so the list changes while a flush is deleting.
    struct Chain : Widget {
        Chain(PyxaAppBase* a, Widget* n, int* d) : app(a), next(n), deleted(d) {}
        ~Chain() override {
            ++*deleted;
            app->DeferWidgetDelete(next);
        }
        PyxaAppBase* app;
        Widget* next;
        int* deleted;
    };
    int deleted = 0;
    auto* last = new Chain(&app, nullptr, &deleted);
    auto* first = new Chain(&app, last, &deleted);
    app.DeferWidgetDelete(first);
    app.DeferWidgetDelete(first);  // twice: deleted once
    app.DeferWidgetDelete(nullptr);
    // Deletes only the first widget. The second one joins the emptied list during this flush and
    // goes with the next.
    app.FlushDeferredDeletes();
    EXPECT_EQ(deleted, 1);
    app.FlushDeferredDeletes();
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(app.deferredDeletes.empty());
}

TEST_F(MainLoopTest, ANestedModalLoopEndsAloneAndTheOuterGoesOn) {
    std::vector<std::string> events;
    // The inner loop starts inside update 2 and takes level 2. Update 5 lowers the level to 1,
    // which ends the inner loop alone; the outer one goes on until update 8 lowers it to 0.
    widget.actions[2] = [&] {
        events.push_back("inner start");
        app.RunModalLoop();
        events.push_back("inner end");
    };
    widget.actions[5] = [&] { app.EndModalLoop(); };
    widget.actions[8] = [&] { app.EndModalLoop(); };
    app.RunModalLoop();
    events.push_back("outer end");
    EXPECT_EQ(events, (std::vector<std::string>{"inner start", "inner end", "outer end"}));
    EXPECT_EQ(widget.updates, 8);
    EXPECT_EQ(PyxaAppBase::ModalNestingLevel(), 0);
}

TEST_F(MainLoopTest, AModalLoopAfterShutdownReturnsAtOnce) {
    app.Shutdown();
    app.RunModalLoop();
    EXPECT_EQ(PyxaAppBase::ModalNestingLevel(), 1);  // as asked: the level stays raised
    // The level outlives this test's application, so leaving it raised would carry over into later
    // tests.
    app.EndModalLoop();
    EXPECT_EQ(widget.updates, 0);
}

TEST_F(MainLoopTest, AShutdownAskedForByAnotherThreadHappensOnTheNextPass) {
    std::thread other([this] { app.RequestShutdown(); });
    other.join();
    // The request alone changes nothing here; the next pass on the main thread carries it out.
    EXPECT_FALSE(app.shutDown);
    app.Process();
    EXPECT_TRUE(app.shutDown);
}

TEST_F(MainLoopTest, TheLoadingThreadIsAcknowledgedOnceOnTheMainThread) {
    app.loaderAcknowledged = false;
    app.loadingTask = [this] {
        app.loadingTotal = 4;
        app.loadingDone = 4;
    };
    app.LaunchLoader();
    app.LaunchLoader();  // once only
    EXPECT_TRUE(app.yieldToLoader);
    app.JoinLoader();
    EXPECT_TRUE(app.loaderFinished);
    EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), 1.0);
    // The thread has ended, but the callback belongs to RunUpdateStep, which has not run yet. Of
    // the two steps below only the first makes the call.
    EXPECT_EQ(app.loaderFinishedCalls, 0);
    app.RunUpdateStep();
    app.RunUpdateStep();
    EXPECT_EQ(app.loaderFinishedCalls, 1);
    EXPECT_FALSE(app.yieldToLoader);
    EXPECT_TRUE(app.loaderAcknowledged);
}

TEST_F(MainLoopTest, LoadingProgress) {
    app.loaderAcknowledged = false;
    EXPECT_EQ(app.GetLoadingProgress(), 0.0);  // not started
    app.loaderStarted = true;
    struct Case {
        int total, done;
        double progress;
    };
    // A total of zero or less gives 0, which also avoids the division by zero, and 9 of 4 is cut
    // to 1.
    for (const Case& c : {Case{0, 0, 0.0}, Case{0, 5, 0.0}, Case{4, 1, 0.25}, Case{4, 9, 1.0}, Case{-3, 1, 0.0}}) {
        app.loadingTotal = c.total;
        app.loadingDone = c.done;
        EXPECT_DOUBLE_EQ(app.GetLoadingProgress(), c.progress) << c.total << " " << c.done;
    }
    // The total is still -3 from the last case: an acknowledged loader counts as complete whatever
    // the numbers say.
    app.loaderAcknowledged = true;
    EXPECT_EQ(app.GetLoadingProgress(), 1.0);
}

TEST_F(MainLoopTest, MinimisedUpdatesAreCountedButWidgetsDoNotMove) {
    app.minimised = true;
    app.Process();
    // Five steps of 10 ms, few enough for a single burst.
    clock->Advance(50);
    Passes(5);
    EXPECT_EQ(app.updateCount, 5);
    EXPECT_EQ(widget.updates, 0);
}

TEST_F(MainLoopTest, AnIdleUserSuspendsUpdatesAndDrawingWhileTheScreenSaverRuns) {
    app.screenSaverOn = true;
    app.screenSaverTimeout = 5;  // 3 s of idleness
    app.lastInputTime = clock->Now();
    app.Process();
    clock->Advance(11000);  // the screen saver's settings are read every 10 s
    // The idle check runs at most about once a second and from a draw pass, so it takes a number
    // of passes. The bound ends the loop if the suspension does not come.
    for (int i = 0; i < 200 && !PyxaAppBase::idleSuspended; ++i) app.Process();
    ASSERT_TRUE(PyxaAppBase::idleSuspended);
    const int updates = widget.updates, presents = app.Display().presents;
    for (int i = 0; i < 100; ++i) app.Process();
    EXPECT_EQ(widget.updates, updates);
    EXPECT_EQ(app.Display().presents, presents);
    // Input ends it.
    windows->lastInputTime = clock->Now();
    // Dates the last check two seconds back, so that the draw below makes a new one at once.
    app.lastIdleCheck = clock->Now() - 2000;
    app.DrawChangedWidgets();
    EXPECT_FALSE(PyxaAppBase::idleSuspended);
}

TEST_F(MainLoopTest, StartRunsUntilShutdownAndWritesItsStatistics) {
    std::string debug;
    SetDebugOutputCaptureForTesting(&debug);
    app.mainLoopRunning = false;
    app.startLoadingThread = true;
    app.loaderAcknowledged = false;
    // The shutdown comes from inside an update, so Start returns after that pass and the count
    // stays at 30.
    widget.actions[30] = [this] { app.Shutdown(); };
    app.Start();
    // Ends the capture before the local string it writes to goes out of scope.
    SetDebugOutputCaptureForTesting(nullptr);
    EXPECT_EQ(widget.updates, 30);
    EXPECT_EQ(app.loaderFinishedCalls, 1);
    EXPECT_FALSE(app.mainLoopRunning);
    EXPECT_NE(debug.find("Update Count  = 30\r\n"), std::string::npos) << debug;
    EXPECT_NE(debug.find("Resource Loading Time: "), std::string::npos);
    ASSERT_FALSE(windows->showCalls.empty());
    EXPECT_EQ(windows->showCalls.front().second, platform::SW_SHOW);
}

}  // namespace
}  // namespace Pyxa::testing
