/*
 * Checks the application object in two groups. The AppObjectTest cases build a TestApp directly on
 * a fake window system and call its methods without Init: defaults, text lookup, dialog button ids
 * and window placement. The InitTest cases take the app, fake windows, message boxes and clock
 * from a fixture, run Init with altered settings or scripted display results, and then read what
 * the fakes recorded. A program exit shows up as a thrown ExitCalled, so its code can be checked
 * and the test can go on.
 */
#include "framework/app/pyxa_app_base.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/app/testing/test_app.h"

namespace Pyxa::testing {
namespace {

using namespace platform;

TEST(AppObjectTest, DefaultsAndTheTextTable) {
    // Declared before the app so that it is destroyed after it: the app's constructor and
    // destructor both run with the fake in place.
    platform::testing::ScopedFakeWindowSystem windows;
    TestApp app;
    EXPECT_EQ(PyxaAppBase::Instance(), &app);
    EXPECT_EQ(app.productName, "Product");
    EXPECT_EQ(app.windowTitle, L"PyxaApp");
    EXPECT_TRUE(app.registryKey.empty());
    EXPECT_EQ(app.width, 640);
    EXPECT_EQ(app.height, 480);
    EXPECT_EQ(app.colorDepth, 16);
    EXPECT_EQ(app.updateInterval, 10);
    EXPECT_EQ(app.speedMultiplier, 1.0);
    EXPECT_EQ(app.preferredX, -1);
    EXPECT_TRUE(app.windowed && app.softVSyncWait && app.pageFlip && app.startLoadingThread);
    EXPECT_FALSE(app.workingDirectory.empty());
    EXPECT_EQ(app.workingDirectory.back(), '/');
    EXPECT_NE(app.widgetManager, nullptr);

    // The first two texts differ from the fallback x, so they must come from the table. A text
    // stored with SetString likewise wins over the fallback.
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK", L"x"), L"OK");
    EXPECT_EQ(app.GetString("NEW_VERSION_TITLE", L"x"), L"New Version");
    EXPECT_EQ(app.GetString("FATAL_ERROR", L"FATAL ERROR"), L"FATAL ERROR");
    EXPECT_EQ(app.GetString("NO_SUCH_KEY", L""), L"");
    app.SetString("FATAL_ERROR", L"Schwerer Fehler");
    EXPECT_EQ(app.GetString("FATAL_ERROR", L"FATAL ERROR"), L"Schwerer Fehler");
}

// The inner block ends the app's life before the check, while the fake window system still exists.
TEST(AppObjectTest, TheInstancePointerIsClearedByTheDestructor) {
    platform::testing::ScopedFakeWindowSystem windows;
    { TestApp app; }
    EXPECT_EQ(PyxaAppBase::Instance(), nullptr);
}

// Button 1000 becomes 2000 plus the dialog id and button 1001 becomes 3000 plus it, so dialog 7
// gives 2007 and 3007. Buttons 1002 and 5 leave no event. Releases are recorded negated, which
// tells them from presses in the one list.
TEST(AppObjectTest, DialogButtonsBecomeApplicationButtons) {
    struct Recorder : TestApp {
        using TestApp::OnButtonPressed;
        // Overriding this form alone would hide the click-count overload, which the using
        // declaration keeps callable.
        void OnButtonPressed(int id) override { events.push_back(id); }
        void OnButtonReleased(int id) override { events.push_back(-id); }
        std::vector<int> events;
    };
    platform::testing::ScopedFakeWindowSystem windows;
    Recorder app;
    app.OnDialogButtonPressed(7, 1000);
    app.OnDialogButtonReleased(7, 1000);
    app.OnDialogButtonPressed(7, 1001);
    app.OnDialogButtonReleased(7, 1001);
    app.OnDialogButtonPressed(7, 1002);
    app.OnDialogButtonReleased(7, 5);
    app.OnButtonPressed(44, 2);  // the click-count form forwards
    EXPECT_EQ(app.events, (std::vector<int>{2007, -2007, 3007, -3007, 44}));
}

TEST(AppObjectTest, FramedWindowPlacement) {
    platform::testing::ScopedFakeWindowSystem windows;
    TestApp app;
    const RECT work{0, 0, 1024, 768};
    const RECT size{0, 0, 646, 505};
    struct Case {
        int preferredX, preferredY;
        RECT expected;
    };
    // Centring gives (1024 - 646) / 2 = 189. The 4 pixel margin puts the furthest left at 1024 -
    // 646 - 4 = 374 and the furthest top at 768 - 505 - 4 = 259.
    const Case cases[] = {
        // Centred across, 38.2 % of the spare 263 pixels above; y is ignored.
        {-1, 500, {189, 100, 835, 605}},
        {300, 200, {300, 200, 946, 705}},
        {0, 0, {4, 4, 650, 509}},              // kept off the edges
        {900, 700, {374, 259, 1020, 764}},     // pulled back inside
    };
    for (const Case& c : cases) {
        app.preferredX = c.preferredX;
        app.preferredY = c.preferredY;
        const RECT r = app.PlaceFramedWindow(size, work);
        EXPECT_EQ(r.left, c.expected.left) << c.preferredX;
        EXPECT_EQ(r.top, c.expected.top) << c.preferredX;
        EXPECT_EQ(r.right, c.expected.right) << c.preferredX;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.preferredX;
    }
}

class InitTest : public AppFixture {};

TEST_F(InitTest, InitCreatesTheWindowsTheDisplayAndTheStepTimer) {
    app.width = 320;
    app.height = 200;
    app.windowTitle = L"Tuzzles \u00e9";
    EXPECT_EQ(app.Init(), 1);
    EXPECT_TRUE(app.initDone);
    ASSERT_NE(app.mainWindow, 0u);
    ASSERT_NE(app.invisibleWindow, 0u);
    const auto& window = windows->windows[app.mainWindow];
    // The wide title reaches the window system as UTF-8, where U+00E9 takes the two bytes C3 A9.
    EXPECT_EQ(window.title, "Tuzzles \xC3\xA9");
    EXPECT_FALSE(window.style.fullScreen);
    // The outer width includes the frame: 320 for the picture plus 6.
    EXPECT_EQ(window.outer.right - window.outer.left, 326);
    EXPECT_EQ(window.icon.size(), 32u * 32u);
    EXPECT_TRUE(windows->windows[app.invisibleWindow].style.invisible);
    ASSERT_NE(app.widgetManager->screenImage, nullptr);
    EXPECT_EQ(app.widgetManager->screenImage->GetWidth(), 320);
    ASSERT_EQ(windows->timers.size(), 1u);
    EXPECT_EQ(windows->timers[0].id, PyxaAppBase::kStepTimerId);
    EXPECT_EQ(windows->timers[0].period, 10u);
    EXPECT_TRUE(app.physicallyWindowed);
    EXPECT_TRUE(app.active);
}

// The test never touches windowed, so the false value read afterwards comes from Init's own switch
// to full screen.
TEST_F(InitTest, AWindowAsLargeAsTheDesktopStartsFullScreen) {
    app.width = 1024;
    app.height = 600;
    app.Init();
    EXPECT_TRUE(app.forcedFullScreen);
    EXPECT_FALSE(app.windowed);
    EXPECT_TRUE(windows->windows[app.mainWindow].style.fullScreen);
    EXPECT_FALSE(app.physicallyWindowed);
}

TEST_F(InitTest, WithoutADisplayDriverTheProgramSaysSoAndEndsWithAFailure) {
    windows->startSucceeds = false;
    try {
        app.Init();
        // Reached only if Init returns; the expected path leaves through ExitCalled, after the
        // message box has been recorded.
        FAIL() << "Init went on";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "You need DirectX");
    EXPECT_NE(boxes.Shown()[0].text.find("no video driver"), std::string::npos);
}

TEST_F(InitTest, ADisplayThatRefusesEveryModeEndsWithTheMessageAndAFailure) {
    // Windowed: the desktop depth is unusable; full screen: the mode is
    // refused; windowed again (forced): give up.
    app.pendingInitResults = {DDInterface::RESULT_INVALID_COLORDEPTH, DDInterface::RESULT_DISPCHANGE_FAIL,
                              DDInterface::RESULT_INVALID_COLORDEPTH};
    try {
        app.Init();
        FAIL() << "Init went on";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    // Both flags end up set: the first failure forced full screen and the second forced a window,
    // so the third has no other mode left to try.
    EXPECT_TRUE(app.forcedFullScreen);
    EXPECT_TRUE(app.forcedWindowed);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "FATAL ERROR");
    EXPECT_EQ(boxes.Shown()[0].text, "Please set your desktop color depth to 16 bit.");
}

TEST_F(InitTest, AFullScreenModeRefusedFallsBackToAWindow) {
    app.windowed = false;
    // One failure is scripted, for the full-screen attempt; the screen image checked at the end
    // shows that the retry in a window succeeded.
    app.pendingInitResults = {DDInterface::RESULT_EXCLUSIVE_FAIL};
    app.Init();
    EXPECT_TRUE(app.forcedWindowed);
    EXPECT_TRUE(app.windowed);
    EXPECT_TRUE(app.physicallyWindowed);
    EXPECT_NE(app.widgetManager->screenImage, nullptr);
}

TEST_F(InitTest, AnyOtherDisplayFailureNamesTheResult) {
    app.pendingInitResults = {DDInterface::RESULT_SURFACE_FAIL};
    EXPECT_THROW(app.Init(), ExitCalled);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check
    // that leaves the text after the result name open.
    EXPECT_EQ(boxes.Shown()[0].text.rfind("Failed to initialize DirectDraw: RESULT_SURFACE_FAIL", 0), 0u)
        << boxes.Shown()[0].text;
}

TEST_F(InitTest, ASecondCopyTellsTheFirstAndExitsWithZero) {
    app.Init();
    app.PumpMessages();  // the first look for a notice finds none
    TestApp second;
    // The copies find each other through this shared folder.
    second.instanceFolder = app.instanceFolder;
    try {
        second.ClaimSingleInstance();
        FAIL() << "the second copy went on";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    // Minimised and inactive first, so that the effect of the notice, restoring and activating the
    // window, can be seen.
    windows->windows[app.mainWindow].minimised = true;
    windows->activeWindow = 0;
    // The notice is looked for every 100 ms, not on every pass.
    clock->Advance(99);
    app.PumpMessages();
    EXPECT_TRUE(windows->windows[app.mainWindow].minimised);
    // 99 + 1 reaches 100 ms since the last look, so this pass picks up the notice left by the
    // second copy.
    clock->Advance(1);
    app.PumpMessages();
    EXPECT_FALSE(windows->windows[app.mainWindow].minimised);
    EXPECT_EQ(windows->activeWindow, app.mainWindow);

    // Without notification the second copy goes on.
    TestApp third;
    third.instanceFolder = app.instanceFolder;
    third.notifyRunningInstance = false;
    EXPECT_NO_THROW(third.ClaimSingleInstance());
}

}  // namespace
}  // namespace Pyxa::testing
