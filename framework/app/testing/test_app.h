#pragma once
// The application object under test: a fake display, ExitNow as an
// exception, and a record of the hooks it was called through.  The fixture
// puts it on a manual clock and a fake window system, with scripted
// message boxes and a private single-instance folder.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/app/pyxa_app_base.h"
#include "framework/app/testing/fake_app_display.h"
#include "framework/app/widget_manager.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/testing/fake_window_system.h"
#include "platform/testing/temp_dir.h"

namespace Pyxa::testing {

struct ExitCalled : std::runtime_error {
    explicit ExitCalled(int c) : std::runtime_error("ExitNow"), code(c) {}
    int code;
};

class TestApp : public PyxaAppBase {
public:
    // The test program's own arguments are no switches of the application.
    TestApp() { commandLineParsed = true; }
    std::unique_ptr<DDInterface> CreateDisplay() override {
        auto fake = std::make_unique<FakeAppDisplay>(this);
        fake->initResults = pendingInitResults;
        return fake;
    }
    FakeAppDisplay& Display() { return static_cast<FakeAppDisplay&>(*display); }
    [[noreturn]] void ExitNow(int code) override { throw ExitCalled(code); }
    void OnLoaderFinished() override { ++loaderFinishedCalls; }
    void RunLoadingTasks() override {
        if (loadingTask) loadingTask();
    }
    bool OnCloseRequested() override { return allowClose; }
    using PyxaAppBase::ChangeScreenMode;
    void ChangeScreenMode(bool wantWindowed) override {
        modeChanges.push_back(wantWindowed);
        PyxaAppBase::ChangeScreenMode(wantWindowed);
    }
    void Set3DMode(bool on, bool reinitialise) override {
        modes3D.push_back(on);
        PyxaAppBase::Set3DMode(on, reinitialise);
    }
    void QueryScreenSaver(int* timeoutSeconds, bool* isActive, bool* isRunning) override {
        *timeoutSeconds = screenSaverTimeout;
        *isActive = screenSaverOn;
        *isRunning = screenSaverRunning;
    }

    std::deque<int> pendingInitResults;
    std::function<void()> loadingTask;
    int loaderFinishedCalls = 0;
    bool allowClose = true;
    std::vector<bool> modeChanges;
    std::vector<bool> modes3D;
    int screenSaverTimeout = 0;
    bool screenSaverOn = false;
    bool screenSaverRunning = false;
};

class AppFixture : public ::testing::Test {
protected:
    AppFixture() {
        app.instanceFolder = dir.Path();
        PyxaAppBase::idleSuspended = false;
        PyxaAppBase::redrawFailing = false;
    }
    // Init with the window in the foreground, and the loading already over.
    void InitApp() {
        app.Init();
        app.loaderAcknowledged = true;
    }

    platform::ScopedManualClock clock{1000};
    platform::testing::ScopedFakeWindowSystem windows;
    platform::ScopedMessageBoxScript boxes;
    kr_testing::TempDir dir;
    TestApp app;
};

}  // namespace Pyxa::testing
