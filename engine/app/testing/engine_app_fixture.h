/*
 * Builds an application that runs without a real display, window system, clock or sound device,
 * for tests to drive and inspect. The fixture sets up the platform fakes first and the application
 * on top of them; tests write registry values, call StartApp and read the recorded calls. Some
 * overridden hooks record and go on to the real behaviour, others only record or answer from a
 * field that the test sets. The button asks the running application for the mouse position, so its
 * hover state follows that application.
 */
#pragma once
// The engine application under test: a fake display on a fake window
// system, a manual clock, manual sound, a private registry file and a
// private single-instance folder.  The application records the hooks it was
// called through; FakeButton is an engine button over a rectangle.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/engine_button.h"
#include "engine/app/orvex_app.h"
#include "foundation/time/engine_update_counter.h"
#include "framework/app/testing/fake_app_display.h"
#include "framework/app/widget_manager.h"
#include "platform/clock.h"
#include "platform/dsound_config.h"
#include "platform/foreground.h"
#include "platform/message_box.h"
#include "platform/testing/fake_window_system.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/temp_registry.h"

namespace engine_testing {

// Carries the exit code out of ExitNow as an exception, so a test can catch it instead of losing
// the process.
struct ExitCalled : std::runtime_error {
    explicit ExitCalled(int c) : std::runtime_error("ExitNow"), code(c) {}
    int code;
};

// Overrides that call the base keep the real frame timer and mode change working; the others
// replace the base behaviour.
class TestEngineApp : public KrOrvexApp {
public:
    // The test runner's own arguments are not the program's switches.
    TestEngineApp() : KrOrvexApp("Engine Test") { commandLineParsed = true; }

    std::unique_ptr<Pyxa::DDInterface> CreateDisplay() override {
        return std::make_unique<Pyxa::testing::FakeAppDisplay>(this);
    }
    // The function may not return, so throwing is what hands control back to the test.
    [[noreturn]] void ExitNow(int code) override { throw ExitCalled(code); }
    void ResetFrameTimer() override {
        ++frameTimerResets;
        KrOrvexApp::ResetFrameTimer();
    }
    // Recorded before the base call, so the request is kept even if the change itself throws.
    void ChangeScreenMode(bool wantWindowed) override {
        modeChanges.push_back(wantWindowed);
        KrOrvexApp::ChangeScreenMode(wantWindowed);
    }
    void OnForegroundChanged(bool foreground) override { foregroundChanges.push_back(foreground); }
    void OnUpdate() override { ++updates; }
    void OnQuit() override { ++quits; }
    bool CanClose() override { return allowClose; }
    // Logs the code whether or not it is consumed; consumedKey at -1 lets ordinary key codes
    // through.
    bool KeyFilter(int code) override {
        filtered.push_back(code);
        return code == consumedKey;
    }
    void OnMouse(int x, int y, bool, bool) override { mouse.push_back({x, y}); }
    void CopyScreenToClipboard() override { ++screenCopies; }

    int frameTimerResets = 0;
    std::vector<bool> modeChanges;
    std::vector<bool> foregroundChanges;
    int updates = 0;
    int quits = 0;
    bool allowClose = true;
    std::vector<int> filtered;
    int consumedKey = -1;
    std::vector<std::pair<int, int>> mouse;
    int screenCopies = 0;
};

// An engine button over a rectangle of the screen; it records the states
// shown, and its click check answers as told.
class FakeButton : public EngineButton {
public:
    FakeButton(int left, int top, int right, int bottom, int flags = 0) : rect{left, top, right, bottom} {
        styleFlags = flags;
    }
    // Left and top edges are inside, right and bottom outside: with left 10 and right 20, x = 19
    // hits and x = 20 misses. Without an application or a mouse position the answer is false.
    bool IsMouseOverButton() override {
        int x = 0, y = 0;
        KrOrvexApp* app = KrOrvexApp::Instance();
        return app != nullptr && app->GetMousePos(&x, &y) && x >= rect.left && x < rect.right && y >= rect.top &&
               y < rect.bottom;
    }
    // Logs repeated states too, but returns true only when the state differs from the one before.
    bool SetState(int s) override {
        states.push_back(s);
        const bool changed = s != state;
        state = s;
        return changed;
    }
    // Goes through SetState, so a refresh also adds an entry to states.
    bool RefreshState() override {
        ++refreshes;
        const bool changed = SetState(HasHoverHighlight() && inputEnabled && IsMouseOverButton() ? kHover : kNormal);
        checked = 0;
        return changed;
    }
    bool ClickCheck() override {
        ++clickChecks;
        return clickPasses;
    }
    void PlayHoverSound() override { ++hoverSounds; }

    KrRect rect;
    int state = 0;
    std::vector<int> states;
    int refreshes = 0;
    int clickChecks = 0;
    bool clickPasses = true;
    int hoverSounds = 0;
};

// Records what an engine widget receives.
class RecordingWidget : public KrOrvexWidget {
public:
    void HandleKey(int code) override { keys.push_back(code); }
    void Tick() override { ++ticks; }
    bool PictureStill() override { return still; }
    void OnButtonReleased(EngineButton* button) override { released.push_back(button); }
    void LeftClick(int x, int y) override { events.push_back("click " + Point(x, y)); }
    void RightClick(int x, int y) override { events.push_back("rclick " + Point(x, y)); }
    void LeftDragStart(int x, int y) override { events.push_back("drag " + Point(x, y)); }
    void RightDragStart(int x, int y) override { events.push_back("rdrag " + Point(x, y)); }
    void OnMessage(int message, int parameter) override { messages.push_back({message, parameter}); }

    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    std::vector<int> keys;
    int ticks = 0;
    bool still = false;
    std::vector<EngineButton*> released;
    std::vector<std::string> events;
    std::vector<std::pair<int, int>> messages;
};

class EngineAppFixture : public ::testing::Test {
protected:
    // The update counter and the two framework flags outlive a test, so they are reset for each
    // one. The instance folder is set before start-up because VideoSetup fills in the data folder
    // only when it is empty.
    EngineAppFixture() {
        EngineUpdateCounter = 0;
        app = std::make_unique<TestEngineApp>();
        app->instanceFolder = dir.Path();
        Pyxa::PyxaAppBase::idleSuspended = false;
        Pyxa::PyxaAppBase::redrawFailing = false;
    }
    ~EngineAppFixture() override { app.reset(); }

    // The engine started as the game starts it: 800 x 600 x 32, windowed
    // (unless the registry says otherwise), loading over, in the foreground.
    void StartApp(bool loadingOver = true) {
        // Mode 3 is the 800 x 600 x 32 row of VideoModeFor. A failed ASSERT leaves only this
        // helper, and the calling test runs on.
        app->videoMode = 3;
        app->prefer3D = true;
        ASSERT_EQ(app->InitKrApp(), 1);
        app->loaderFinished = loadingOver;
        app->loaderAcknowledged = loadingOver;
    }
    // Writes a DWORD under the framework's sub key.
    void WriteFrameworkValue(const char* name, std::uint32_t value) {
        // VideoSetup reads ScreenMode and Is3D during start-up, so values meant for it are written
        // before StartApp.
        KrReg key;
        ASSERT_TRUE(KrReg::OpenSub(KrOrvexApp::kFrameworkSubKey, app->GetWriteKey(), key));
        ASSERT_TRUE(key.WriteDword(value, name));
    }
    platform::testing::FakeWindowSystem& Windows() { return *windows; }
    void SetFocus(bool focused) { windows->activeWindow = focused ? app->mainWindow : 0; }

    // Members are destroyed in reverse order, so app must stay last to go before the fakes it runs
    // on.
    platform::ScopedManualClock clock{1000};
    platform::testing::TempRegistry registry;
    platform::testing::ScopedFakeWindowSystem windows;
    platform::ScopedMessageBoxScript boxes;
    platform::ScopedManualAudio audio;
    platform::ScopedForegroundWindow foreground{platform::GetDesktopWindow()};
    kr_testing::TempDir dir;
    std::unique_ptr<TestEngineApp> app;
};

}  // namespace engine_testing
