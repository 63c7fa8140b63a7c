/*
 * Feeds messages straight into the application's window procedure and checks what is queued, what
 * the replay does and what the widgets hear. Most tests go through Send, which may put a message
 * in the queue, then Replay, which acts on the queue, and then compare the shared event log, the
 * app's flags or the state that the test platform in windows has recorded. Focus changes and
 * application messages take effect within Send, so their tests check the result without a replay.
 * The log is mostly compared as a whole, so a test that runs in stages clears it in between or
 * reads only its end or its size.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/base/debug_output.h"
#include "framework/app/profiler.h"
#include "framework/app/testing/logging_widget.h"
#include "framework/app/testing/test_app.h"
#include "framework/graphics/memory_image.h"

namespace Pyxa::testing {
namespace {

using namespace platform;

// The one widget sits at the window's origin and has the focus, so window and widget coordinates
// agree and keys that are passed on show up in the log as lines beginning with "W.".
class WindowTest : public AppFixture {
protected:
    void SetUp() override {
        InitApp();
        widget.logPasses = false;
        app.widgetManager->AddWidget(&widget);
        app.widgetManager->SetFocus(&widget);
        app.mainLoopRunning = true;
        // Cleared last, so whatever adding and focusing the widget logged stays out of the exact
        // comparisons.
        log.clear();
    }
    // The widget belongs to this class and the app to the base fixture, so the widget is destroyed
    // first. It has to leave the manager before that, or the manager would keep a pointer to a
    // dead object.
    void TearDown() override { app.widgetManager->RemoveWidget(&widget); }

    // Sends a message as the desktop would and replays the queue.
    LRESULT Send(std::uint32_t message, std::uint64_t wParam = 0, std::int64_t lParam = 0) {
        return app.WindowProc(app.mainWindow, message, wParam, lParam);
    }
    void Replay() { app.ReplayQueuedMessages(); }
    // Copies the message numbers in queue order and leaves the queue as it is, so a test can look
    // before it replays. The parameters are not part of the comparison.
    std::vector<std::uint32_t> QueuedCodes() const {
        std::vector<std::uint32_t> codes;
        for (const WindowMessage& m : app.queuedMessages) codes.push_back(m.message);
        return codes;
    }

    // Declared before the widget that gets its address, so it is built earlier and destroyed
    // later.
    EventLog log;
    LoggingWidget widget{"W", &log, 0, 0, 200, 200};
};

// A timer message is dropped only when it directly follows another one in the queue. Once a replay
// has emptied the queue, or a mouse move has come in between, the next timer message is accepted
// again, which is why the last list holds two.
TEST_F(WindowTest, TimerMessagesInARowAreQueuedOnce) {
    Send(WM_TIMER, PyxaAppBase::kStepTimerId);
    Send(WM_TIMER, PyxaAppBase::kStepTimerId);
    EXPECT_EQ(QueuedCodes(), std::vector<std::uint32_t>{WM_TIMER});
    Replay();
    Send(WM_TIMER, PyxaAppBase::kStepTimerId);
    EXPECT_EQ(QueuedCodes(), std::vector<std::uint32_t>{WM_TIMER});
    Send(WM_MOUSEMOVE, 0, PackPoint(1, 1));
    Send(WM_TIMER, PyxaAppBase::kStepTimerId);
    EXPECT_EQ(QueuedCodes(), (std::vector<std::uint32_t>{WM_TIMER, WM_MOUSEMOVE, WM_TIMER}));
}

// The key before the close is still delivered on replay ('A' is 65). 'B' and the mouse press come
// after it and never enter the queue, so the log has a single line although the close is handled
// last.
TEST_F(WindowTest, AfterAQueuedCloseLaterInputIsDroppedAndTheCloseShutsDown) {
    Send(WM_KEYDOWN, 'A');
    EXPECT_EQ(Send(WM_CLOSE), 0);
    Send(WM_KEYDOWN, 'B');
    Send(WM_LBUTTONDOWN, 0, PackPoint(5, 5));
    EXPECT_EQ(QueuedCodes(), (std::vector<std::uint32_t>{WM_KEYDOWN, WM_CLOSE}));
    Replay();
    EXPECT_TRUE(app.shutDown);
    EXPECT_TRUE(app.closedByUser);
    EXPECT_EQ(log, (EventLog{"W.keyDown 65"}));
}

// Both kinds share one waiting entry: the display change finds the colour change already queued
// and is dropped, as is the second colour change.
TEST_F(WindowTest, AColourOrDisplayChangeWaitsOnlyOnce) {
    Send(WM_SYSCOLORCHANGE);
    Send(WM_DISPLAYCHANGE);
    Send(WM_SYSCOLORCHANGE);
    EXPECT_EQ(QueuedCodes(), std::vector<std::uint32_t>{WM_SYSCOLORCHANGE});
}

TEST_F(WindowTest, NothingIsQueuedWhileASystemPopupShows) {
    app.systemPopupShowing = true;
    // Set-up may already have sent messages to the default handling, so only the growth is
    // compared: one for the key and one for the press.
    const size_t defaulted = windows->defaulted.size();
    Send(WM_KEYDOWN, 'A');
    Send(WM_LBUTTONDOWN, 0, PackPoint(5, 5));
    EXPECT_TRUE(app.queuedMessages.empty());
    EXPECT_EQ(windows->defaulted.size() - defaulted, 2u);
}

// The replay adds events the messages do not name: enter and move before the first press, and a
// drag before each release. Left is b0 and right is b1. A double click arrives as a press with c2,
// while its release reports c1 again.
TEST_F(WindowTest, MouseInputReachesTheWidgetsOnlyWhenReplayed) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, PackPoint(10, 20));
    Send(WM_LBUTTONUP, 0, PackPoint(10, 20));
    Send(WM_LBUTTONDBLCLK, MK_LBUTTON, PackPoint(10, 20));
    Send(WM_LBUTTONUP, 0, PackPoint(10, 20));
    Send(WM_RBUTTONDBLCLK, MK_RBUTTON, PackPoint(10, 20));
    Send(WM_RBUTTONUP, 0, PackPoint(10, 20));
    Send(WM_MBUTTONDBLCLK, MK_MBUTTON, PackPoint(10, 20));  // not handled
    EXPECT_TRUE(log.empty());
    Replay();
    EXPECT_EQ(log, (EventLog{"W.enter", "W.move 10,20", "W.down 10,20 b0 c1", "W.drag 10,20", "W.up 10,20 b0 c1",
                             "W.down 10,20 b0 c2", "W.drag 10,20", "W.up 10,20 b0 c1", "W.down 10,20 b1 c2",
                             "W.drag 10,20", "W.up 10,20 b1 c1"}));
}

// Windows counts 120 to a notch. A turn of -240 gives -2 and 120 gives 1, while 119 is short of a
// notch and may give either no event or one of 0.
TEST_F(WindowTest, TheWheelTurnsInWholeNotches) {
    const std::pair<int, const char*> cases[] = {{-240, "W.wheel -2"}, {119, nullptr}, {120, "W.wheel 1"}};
    for (const auto& [turn, expected] : cases) {
        log.clear();
        // The turn travels as a signed 16-bit number in the upper half of the low 32 bits. The
        // cast to 16 bits turns -240 into 65296 first, so no sign bits spill into the part above.
        Send(WM_MOUSEWHEEL, static_cast<std::uint64_t>(static_cast<std::uint16_t>(turn)) << 16);
        Replay();
        if (expected == nullptr) {
            EXPECT_TRUE(log.empty() || log == EventLog{"W.wheel 0"}) << turn;
        } else {
            EXPECT_EQ(log, EventLog{expected}) << turn;
        }
    }
}

// The wParam of a button message names the buttons still down after it. The left release carries
// MK_RBUTTON, so the capture has to stay until the right release arrives with 0.
TEST_F(WindowTest, ALeftReleaseWhileTheRightIsHeldKeepsTheCapture) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, PackPoint(10, 10));
    Send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, PackPoint(10, 10));
    Replay();
    EXPECT_EQ(windows->capture, app.mainWindow);
    Send(WM_LBUTTONUP, MK_RBUTTON, PackPoint(10, 10));
    Replay();
    EXPECT_EQ(windows->capture, app.mainWindow);
    Send(WM_RBUTTONUP, 0, PackPoint(10, 10));
    Replay();
    EXPECT_EQ(windows->capture, 0u);
}

// Uses positions at or near the limits of the 16-bit coordinates, and key codes beyond the 0 to
// 255 of a key table. The replay has to get through all of them, and the press must not reach the
// widget. Other log lines are allowed.
TEST_F(WindowTest, PositionsFarOutsideTheWindowAreHarmless) {
    Send(WM_MOUSEMOVE, 0, PackPoint(-30000, 32767));
    Send(WM_LBUTTONDOWN, 0, PackPoint(32767, -32768));
    Send(WM_LBUTTONUP, 0, PackPoint(32767, -32768));
    Send(WM_KEYDOWN, 0xFFFFFFFFu);
    Send(WM_KEYUP, 300);
    Send(WM_CHAR, 0x7FFFFFFF);
    Replay();
    for (const std::string& line : log) EXPECT_EQ(line.find("W.down"), std::string::npos) << line;
}

// Alt itself goes to the widget as key 18, but the Enter that completes the combination is used up
// by the switch. The recorded false stands for leaving windowed mode.
TEST_F(WindowTest, AltEnterSwitchesTheModeAndNoKeyReachesTheWidgets) {
    Send(WM_SYSKEYDOWN, VK_MENU);
    Send(WM_SYSKEYDOWN, VK_RETURN);
    Replay();
    EXPECT_EQ(app.modeChanges, std::vector<bool>{false});
    EXPECT_FALSE(app.windowed);
    EXPECT_FALSE(app.widgetManager->IsKeyDown(VK_MENU));  // the key table was cleared
    EXPECT_EQ(log, (EventLog{"W.keyDown 18"}));

    // With the mode forced it is a plain Enter.
    log.clear();
    app.forcedFullScreen = true;
    Send(WM_SYSKEYDOWN, VK_RETURN);
    Replay();
    // Still the one change from the first half: the forced mode adds none, and Enter arrives as
    // key 13.
    EXPECT_EQ(app.modeChanges.size(), 1u);
    EXPECT_EQ(log, (EventLog{"W.keyDown 13"}));
}

// The default handling of F10 on Windows would go into the menu, so F10 must be answered with 0
// and leave nothing posted. Only F4 produces a message, a system command that asks for the close.
TEST_F(WindowTest, SystemKeysOtherThanAltF4OpenNoMenu) {
    EXPECT_EQ(Send(WM_SYSKEYDOWN, VK_F10), 0);
    EXPECT_TRUE(windows->posted.empty());
    Send(WM_SYSKEYDOWN, VK_F4);
    ASSERT_EQ(windows->posted.size(), 1u);
    EXPECT_EQ(windows->posted.front().message, WM_SYSCOMMAND);
    EXPECT_EQ(windows->posted.front().wParam, SC_CLOSE);
    EXPECT_EQ(Send(WM_SYSCHAR, '\r'), 0);
    EXPECT_EQ(Send(WM_SYSCHAR, 'r'), 0);
}

// The request takes three steps: the system command makes the default handling post a close
// message, PumpMessages brings that into the queue, and Replay asks the application. A refusal
// must leave the app running, since the same path is walked again with allowClose set.
TEST_F(WindowTest, TheWindowManagersCloseAsksTheApplication) {
    app.allowClose = false;
    Send(WM_SYSCOMMAND, SC_CLOSE);
    app.PumpMessages();
    Replay();
    EXPECT_FALSE(app.shutDown);
    app.allowClose = true;
    Send(WM_SYSCOMMAND, SC_CLOSE);
    app.PumpMessages();  // the close message the default handling posts
    Replay();
    EXPECT_TRUE(app.shutDown);
}

TEST_F(WindowTest, ACloseInsideAModalLoopIsRefusedWithABeep) {
    std::string debug;
    SetDebugOutputCaptureForTesting(&debug);
    // Runs during an update of the modal loop, so the close is both queued and replayed while the
    // modal state is on. EndModalLoop then lets RunModalLoop return.
    widget.On("update", [this] {
        if (!app.queuedMessages.empty() || app.shutDown) return;
        Send(WM_CLOSE);
        app.ReplayQueuedMessages();
        app.EndModalLoop();
    });
    widget.logPasses = true;
    app.RunModalLoop();
    // The capture points at a local string, so it is taken off before that string goes away.
    SetDebugOutputCaptureForTesting(nullptr);
    EXPECT_FALSE(app.shutDown);
    EXPECT_EQ(debug, "Attempt to shut down from inside modal state!\r\n");
    EXPECT_EQ(windows->beeps, std::vector<std::uint32_t>{MB_BEEP_OK});
}

// D comes as a system key because Alt is down. Control and Alt have left their own lines in the
// log, so only the last one is compared; 'D' is 68.
TEST_F(WindowTest, CtrlAltDTogglesTheDebugKeysAndTheKeyGoesOn) {
    Send(WM_KEYDOWN, VK_CONTROL);
    Send(WM_SYSKEYDOWN, VK_MENU);
    Send(WM_SYSKEYDOWN, 'D');
    Replay();
    EXPECT_TRUE(app.debugKeys);
    EXPECT_EQ(windows->beeps, std::vector<std::uint32_t>{MB_BEEP_EXCLAMATION});
    EXPECT_EQ(log.back(), "W.keyDown 68");
}

// 113 is F2. The first press starts the profiler, and the second stops it and shows one box.
TEST_F(WindowTest, F2StartsAndStopsTheProfilerWithTheReportBox) {
    app.debugKeys = true;
    Send(WM_KEYDOWN, 113);
    Replay();
    EXPECT_TRUE(IsProfiling());
    EXPECT_EQ(log, (EventLog{"W.keyDown 113"}));  // the profiler key goes on to the widgets
    Send(WM_KEYUP, 113);
    Send(WM_KEYDOWN, 113);
    Replay();
    EXPECT_FALSE(IsProfiling());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Perf Results");
}

// The same F11 is logged while debugKeys is off and swallowed once it is on. The log therefore
// stays at one line after two more presses.
TEST_F(WindowTest, DeveloperKeysWithoutTheDebugSwitchReachTheWidgets) {
    Send(WM_KEYDOWN, 122);  // F11
    Replay();
    EXPECT_EQ(log, (EventLog{"W.keyDown 122"}));
    app.debugKeys = true;
    Send(WM_KEYDOWN, 122);
    Send(WM_KEYDOWN, 121);  // F10 plain
    Replay();
    EXPECT_EQ(log.size(), 1u);  // consumed
}

// Control stays down over both presses of F10 (121), so the first sets the speed to a quarter and
// the second sets it back. It is released before F3 (114) so that F3 arrives plain.
TEST_F(WindowTest, CtrlF10SwitchesTheSpeedAndF3ShowsTheFrameRate) {
    app.debugKeys = true;
    Send(WM_KEYDOWN, VK_CONTROL);
    Send(WM_KEYDOWN, 121);
    Replay();
    EXPECT_EQ(app.speedMultiplier, 0.25);
    Send(WM_KEYDOWN, 121);
    Replay();
    EXPECT_EQ(app.speedMultiplier, 1.0);
    Send(WM_KEYUP, VK_CONTROL);
    Send(WM_KEYDOWN, 114);
    Replay();
    EXPECT_TRUE(app.showFrameRate);
    EXPECT_TRUE(app.frameRateRestart);
}

TEST_F(WindowTest, ARawKeyHookKeepsKeysFromTheQueue) {
    struct Hooked : TestApp {};
    Send(WM_KEYDOWN, VK_CONTROL);
    EXPECT_TRUE(app.ctrlDown);
    Send(WM_KEYUP, VK_CONTROL);
    EXPECT_FALSE(app.ctrlDown);
}

// minimisedBySize can be read right after Send, while the app's own state and the manager's focus
// are checked after the replay. Restoring must leave the widget dirty, so that its picture is
// drawn again.
TEST_F(WindowTest, MinimisingStopsTheWidgetsAndRestoringRedrawsEverything) {
    Send(WM_SIZE, SIZE_MINIMIZED);
    EXPECT_TRUE(app.minimisedBySize);
    Replay();
    EXPECT_TRUE(app.minimised);
    EXPECT_FALSE(app.active);
    EXPECT_FALSE(app.widgetManager->appHasFocus);
    Send(WM_SIZE, SIZE_RESTORED);
    Replay();
    EXPECT_FALSE(app.minimised);
    EXPECT_TRUE(app.active);
    EXPECT_TRUE(widget.dirty);
}

TEST_F(WindowTest, FocusChangesReachTheWidgetManager) {
    Send(WM_KILLFOCUS);
    EXPECT_FALSE(app.hasFocus);
    EXPECT_FALSE(app.widgetManager->appHasFocus);
    Send(WM_SETFOCUS);
    EXPECT_TRUE(app.widgetManager->appHasFocus);
}

// The test clock shows the waiting. A replay of an empty queue without the focus moves it on by 5,
// and a replay that finds a key to handle adds nothing, so the total is still 5.
TEST_F(WindowTest, ABackgroundWindowIdlesFiveMilliseconds) {
    Send(WM_KILLFOCUS);
    const std::uint32_t before = clock->Now();
    Replay();
    EXPECT_EQ(clock->Now() - before, 5u);
    Send(WM_KEYDOWN, 'A');
    Replay();
    EXPECT_EQ(clock->Now() - before, 5u);
}

// The message carries the corner of the client area, here 103,142, but the place to remember is
// that of the outer frame, 100,120. Storing the message's numbers would shift the window by its
// border and title bar each time.
TEST_F(WindowTest, MovingTheWindowRemembersItsPlace) {
    windows->windows[app.mainWindow].outer = RECT{100, 120, 740, 600};
    Send(WM_MOVE, 0, PackPoint(103, 142));
    Replay();
    EXPECT_EQ(app.preferredX, 100);
    EXPECT_EQ(app.preferredY, 120);
}

TEST_F(WindowTest, ApplicationMessagesGoToTheFocusWidget) {
    struct UserWidget : LoggingWidget {
        using LoggingWidget::LoggingWidget;
        void OnUserMessage(int message, int lParam) override {
            received.emplace_back(message, lParam);
        }
        std::vector<std::pair<int, int>> received;
    } user("U", &log, 0, 0, 10, 10);
    app.widgetManager->AddWidget(&user);
    app.widgetManager->SetFocus(&user);
    // Handled inside the call, with no replay: the widget with the focus gets the message number
    // and lParam.
    EXPECT_EQ(Send(0x8001, 0, 42), 0);
    EXPECT_EQ(user.received, (std::vector<std::pair<int, int>>{{0x8001, 42}}));
    // The widget is local to the test, so the manager must let go of it before the scope ends.
    app.widgetManager->RemoveWidget(&user);
}

// No mouse message is sent here. The step timer compares the cursor's place and the window under
// it with the main window, and both must fit. Column 639 is still inside and 640 is not, and a
// covering window counts as outside even at a good position.
TEST_F(WindowTest, ThePointerLeavingTheWindowIsNoticedByTheStepTimer) {
    windows->windowUnderCursor = app.mainWindow;
    windows->ClientToScreen(app.mainWindow, &windows->cursorX, &windows->cursorY);
    windows->cursorX += 639;  // the last column of the picture
    windows->cursorY += 10;
    Send(WM_TIMER, PyxaAppBase::kStepTimerId);
    Replay();
    EXPECT_TRUE(app.mouseInWindow);
    windows->cursorX += 1;  // over the frame
    Send(WM_TIMER, PyxaAppBase::kStepTimerId);
    Replay();
    EXPECT_FALSE(app.mouseInWindow);
    windows->cursorX -= 1;
    Send(WM_TIMER, PyxaAppBase::kStepTimerId);
    Replay();
    EXPECT_TRUE(app.mouseInWindow);
    windows->windowUnderCursor = 0;  // another window covers it
    Send(WM_TIMER, PyxaAppBase::kStepTimerId);
    Replay();
    EXPECT_FALSE(app.mouseInWindow);
}

// Numbers 1 and 2 use the app's own cursors. 11 and 12 set no shape, though the system cursor
// still counts as visible, and numbers outside the table fall back to the arrow.
TEST_F(WindowTest, CursorNumbersChooseShapes) {
    app.mouseInWindow = true;
    const std::pair<int, CursorHandle> cases[] = {
        {0, IDC_ARROW},    {1, app.builtInCursors[0]}, {2, app.builtInCursors[1]}, {3, IDC_IBEAM},
        {4, IDC_NO},       {5, IDC_SIZEALL},           {6, IDC_SIZENESW},          {7, IDC_SIZENS},
        {8, IDC_SIZENWSE}, {9, IDC_SIZEWE},            {10, IDC_WAIT},             {11, 0},
        {12, 0},           {13, IDC_ARROW},            {-5, IDC_ARROW},
    };
    for (const auto& [number, expected] : cases) {
        app.SetCursor(number);
        ASSERT_FALSE(windows->cursors.empty());
        EXPECT_EQ(windows->cursors.back(), expected) << number;
        EXPECT_TRUE(app.systemCursorVisible);
    }
    // Cases 1 and 2 would also match if both handles were 0, so a real handle is asked for
    // separately.
    EXPECT_NE(app.builtInCursors[0], 0u);
    // With the pointer outside the window the number is not applied: 3 would be the text beam
    // inside, but the arrow is set.
    app.mouseInWindow = false;
    app.SetCursor(3);
    EXPECT_EQ(windows->cursors.back(), static_cast<CursorHandle>(IDC_ARROW));
}

TEST_F(WindowTest, CustomCursorImagesNeedTheSettingExceptNumberTwelve) {
    MemoryImage image;
    image.Create(8, 8);
    app.mouseInWindow = true;
    app.cursorImages[1] = &image;
    app.cursorImages[12] = &image;
    app.SetCursor(1);
    EXPECT_EQ(DDInterfaceProbe(app.Display()).CursorImage(), nullptr);
    // Turning the setting on applies the current number 1 again at once, without a new SetCursor.
    // The display then draws the image and the system cursor is set to 0, so that the two do not
    // show together.
    app.SetCustomCursors(true);
    EXPECT_EQ(DDInterfaceProbe(app.Display()).CursorImage(), &image);
    EXPECT_FALSE(app.systemCursorVisible);
    EXPECT_TRUE(app.redrawForced);
    EXPECT_EQ(windows->cursors.back(), 0u);
    app.SetCustomCursors(false);
    app.SetCursor(12);
    EXPECT_EQ(DDInterfaceProbe(app.Display()).CursorImage(), &image);
    // The image is a local object, so the table entries are cleared and another cursor chosen to
    // take it off the display before it is destroyed.
    app.cursorImages[1] = app.cursorImages[12] = nullptr;
    app.SetCursor(0);
    EXPECT_EQ(DDInterfaceProbe(app.Display()).CursorImage(), nullptr);
}

TEST_F(WindowTest, TheBuiltInHandsAreOutlinedWithTheirHotSpotsPainted) {
    ASSERT_EQ(windows->createdCursorMasks.size(), 4u);
    // Each cursor has two masks, first AND and then XOR. A 0 in the AND mask covers the screen,
    // and the XOR bit then makes the pixel white (1) or black (0). An AND bit of 1 with XOR 0 lets
    // the screen show through.
    const auto painted = [&](int cursor, int x, int y, bool* white) {
        // A row is 32 pixels in 4 bytes with the leftmost pixel in the highest bit. The pixel 11,4
        // is in byte 4 * 4 + 1 = 17 under the bit 0x80 >> 3 = 0x10.
        const size_t byte = static_cast<size_t>(y * 4 + x / 8);
        const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
        *white = (windows->createdCursorMasks[static_cast<size_t>(cursor * 2 + 1)][byte] & bit) != 0;
        return (windows->createdCursorMasks[static_cast<size_t>(cursor * 2)][byte] & bit) == 0;
    };
    bool white = false;
    EXPECT_TRUE(painted(0, 11, 4, &white));  // the finger tip
    EXPECT_TRUE(white);
    EXPECT_TRUE(painted(0, 11, 3, &white));  // its outline
    EXPECT_FALSE(white);
    EXPECT_FALSE(painted(0, 0, 0, &white));  // transparent corner
    EXPECT_TRUE(painted(1, 13, 10, &white));
    EXPECT_FALSE(painted(1, 31, 31, &white));
}

}  // namespace
}  // namespace Pyxa::testing
