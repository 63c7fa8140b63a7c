// Screen-mode switches and the display initialisation, on a fake display
// whose initialisation results a test scripts.

#include <gtest/gtest.h>

#include "framework/app/testing/test_app.h"
#include "framework/graphics/dd_interface.h"

namespace Pyxa::testing {
namespace {

using platform::testing::FakeWindowSystem;

// Starts from an initialised application in windowed 2D mode and remembers its first window, so a
// test can tell whether a switch made a new one.
class ScreenModeTest : public AppFixture {
protected:
    ScreenModeTest() {
        InitApp();
        window = app.mainWindow;
    }
    FakeWindowSystem& Windows() { return *windows; }
    bool WindowRecreated() const { return app.mainWindow != window; }

    platform::WindowHandle window = 0;
};

TEST_F(ScreenModeTest, ForcedFullScreenWinsOverAWindowedRequest) {
    app.ChangeScreenMode(false);
    ASSERT_FALSE(app.windowed);
    app.forcedFullScreen = true;
    const int inits = app.Display().inits;
    // The forced mode turns the request into full screen, which is already set, and 3D is off as
    // asked. Both steps therefore end early and the count of initialisations stays the same.
    app.ChangeScreenMode(true, false, false);
    EXPECT_FALSE(app.windowed);
    EXPECT_FALSE(app.physicallyWindowed);
    EXPECT_EQ(app.Display().inits, inits);  // nothing changed, nothing rebuilt
}

TEST_F(ScreenModeTest, TheSameWindowedValueOnlySwitches3D) {
    const int inits = app.Display().inits;
    app.ChangeScreenMode(true, true, false);
    EXPECT_FALSE(WindowRecreated());
    EXPECT_TRUE(app.IsHardware3DOn());
    EXPECT_TRUE(app.switched3DThisRun);
    // The display was set up once more in the same window, as only a change of the windowed value
    // or a forced call makes a new one.
    EXPECT_EQ(app.Display().inits, inits + 1);
    EXPECT_EQ(app.widgetManager->screenImage, app.display->GetScreenImage());
}

TEST_F(ScreenModeTest, ANewWindowedValueRecreatesTheWindowAndBringsItForward) {
    struct Case {
        bool urlPending;
        int show;
        bool raised;
    };
    // The first pass goes to full screen and the second returns to a window. While a URL is being
    // opened, the new window must not take the foreground from it.
    for (const Case& c : {Case{false, platform::SW_SHOWNORMAL, true}, Case{true, platform::SW_SHOWNOACTIVATE, false}}) {
        SCOPED_TRACE(c.urlPending);
        app.urlOpenPending = c.urlPending;
        Windows().showCalls.clear();
        Windows().foregroundCalls.clear();
        const platform::WindowHandle before = app.mainWindow;
        app.ChangeScreenMode(!app.windowed);
        EXPECT_NE(app.mainWindow, before);
        EXPECT_EQ(app.physicallyWindowed, app.windowed);
        ASSERT_FALSE(Windows().showCalls.empty());
        EXPECT_EQ(Windows().showCalls.back(), std::make_pair(app.mainWindow, c.show));
        EXPECT_EQ(!Windows().foregroundCalls.empty(), c.raised);
    }
}

TEST_F(ScreenModeTest, ReapplyRebuildsTheWindowWithTheCurrentSettings) {
    app.ChangeScreenMode(false);
    const platform::WindowHandle before = app.mainWindow;
    // Asks for the mode already in force, so a new window can come only from the force flag.
    app.ReapplyScreenMode();
    EXPECT_NE(app.mainWindow, before);
    EXPECT_FALSE(app.windowed);
}

TEST_F(ScreenModeTest, A3DModeThatFailsFallsBackToA2DDisplay) {
    app.modes3D.clear();
    // Scripts a single failure: the 3D attempt takes it, and the 2D attempt that follows succeeds.
    app.Display().initResults = {DDInterface::RESULT_3D_FAIL};
    app.Set3DMode(true, true);
    EXPECT_FALSE(app.IsHardware3DOn());
    // The display was asked for 3D once and then for 2D, with no second try at 3D.
    EXPECT_EQ(app.modes3D, (std::vector<bool>{true, false}));
    EXPECT_TRUE(app.display->IsInitialised());
    EXPECT_NE(app.widgetManager->screenImage, nullptr);
    EXPECT_TRUE(boxes.Shown().empty());
}

// A window whose 3D display fails is set up in full on the 2D display:
// without its step timer the loop's messages would stop.
class ModeNoticeApp : public TestApp {
public:
    void ScreenModeChanged() override { ++notices; }
    int notices = 0;
};

TEST(ScreenModeWindowTest, A3DFailureWhileMakingTheWindowStillStartsTheStepTimer) {
    platform::ScopedManualClock clock{1000};
    platform::testing::ScopedFakeWindowSystem windows;
    platform::ScopedMessageBoxScript boxes;
    // Both failure codes must lead to the same fallback.
    for (const int result : {DDInterface::RESULT_3D_FAIL, DDInterface::RESULT_SURFACE_FAIL}) {
        SCOPED_TRACE(result);
        kr_testing::TempDir dir;  // a single-instance folder of its own
        ModeNoticeApp app;
        app.instanceFolder = dir.Path();
        app.Init();
        // Makes the application inactive beforehand; otherwise the check for active at the end
        // would hold without any activation.
        app.hasFocus = false;  // so that the activation shows
        app.UpdateActiveState();
        ASSERT_FALSE(app.active);
        // Switches the display directly, without initialising it. ChangeScreenMode then finds 3D
        // already on, so the scripted failure strikes while the new window is being made and not
        // in Set3DMode.
        app.display->Set3D(true);
        app.Display().initResults = {result};
        // Cleared so that the single timer found below must belong to the new window.
        windows->timers.clear();
        const int notices = app.notices;
        app.ChangeScreenMode(!app.windowed);
        EXPECT_FALSE(app.IsHardware3DOn());
        EXPECT_TRUE(app.display->IsInitialised());
        ASSERT_EQ(windows->timers.size(), 1u);
        EXPECT_EQ(windows->timers[0].window, app.mainWindow);
        EXPECT_EQ(windows->timers[0].id, PyxaAppBase::kStepTimerId);
        EXPECT_TRUE(app.active);
        EXPECT_GT(app.notices, notices);
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

TEST_F(ScreenModeTest, A2DDisplayThatFailsAfterASwitchEndsTheProgram) {
    // 3D has to be on first, since Set3DMode returns at once when the display is already in the
    // requested mode.
    app.Set3DMode(true, true);
    // A failure in 2D has no simpler mode to fall back to, so it ends in the error box and exit
    // code 1.
    app.Display().initResults = {DDInterface::RESULT_SURFACE_FAIL};
    DDInterfaceProbe(*app.display).SetErrorText("CreateSurface: DDERR_OUTOFMEMORY");
    // The test application turns the exit into an exception, which lets the test see the code and
    // go on to check the box.
    try {
        app.Set3DMode(false, true);
        FAIL() << "the program went on";
    } catch (const ExitCalled& e) {
        EXPECT_EQ(e.code, 1);
    }
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "Failed to initialize DirectDraw: RESULT_SURFACE_FAIL CreateSurface: DDERR_OUTOFMEMORY");
}

TEST_F(ScreenModeTest, Set3DModeToTheCurrentValueDoesNothing) {
    const int inits = app.Display().inits;
    app.Set3DMode(false, true);
    EXPECT_EQ(app.Display().inits, inits);
    EXPECT_FALSE(app.switched3DThisRun);
}

TEST_F(ScreenModeTest, TheScreenRectangleCentresASmallerDisplay) {
    // The logical screen is 640 by 480, so a width of 600 leaves (640 - 600) / 2 = 20 on the left.
    app.Display().drawWidth = 600;
    app.Display().drawHeight = 451;
    ASSERT_EQ(app.InitDisplay(), DDInterface::RESULT_OK);
    EXPECT_EQ(app.screenRect, Rect(20, 14, 600, 451));  // (480 - 451) / 2 truncates
    EXPECT_EQ(app.widgetManager->appRect, Rect(20, 14, 600, 451));
    // The window rectangle starts at 0 because it is measured in the display's own picture, while
    // the application rectangle carries the offset.
    EXPECT_EQ(app.widgetManager->windowRect, Rect(0, 0, 600, 451));
}

TEST_F(ScreenModeTest, AFailedInitialisationKeepsTheScreenRectangle) {
    const Rect before = app.screenRect;
    // If the rectangle were updated despite the failure, this width would move its left edge to
    // (640 - 100) / 2 = 270 and the comparison would notice.
    app.Display().drawWidth = 100;
    app.Display().initResults = {DDInterface::RESULT_FAIL};
    EXPECT_EQ(app.InitDisplay(), DDInterface::RESULT_FAIL);
    EXPECT_EQ(app.screenRect, before);
}

}  // namespace
}  // namespace Pyxa::testing
