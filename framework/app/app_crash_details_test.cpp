// What the application hands to the crash catcher ahead of a crash.

#include <string>

#include <gtest/gtest.h>

#include "framework/app/testing/test_app.h"
#include "platform/crash_handoff.h"

namespace Pyxa::testing {
namespace {

// The number in the text rises with each gathering, so a test can tell freshly gathered
// diagnostics from stored ones published again.
class DiagnosedApp : public TestApp {
public:
    std::string GetCrashDiagnostics() override {
        ++gathered;
        return "Video driver: test " + std::to_string(gathered) + "\n";
    }
    int gathered = 0;
};

class CrashDetailsTest : public ::testing::Test {
protected:
    CrashDetailsTest() {
        app.instanceFolder = dir.Path();
        app.productName = "Tuzzles";
        app.productVersion = "1.0.3";
        // These two are static members shared by every application object, so values left by an
        // earlier test have to be reset here.
        PyxaAppBase::idleSuspended = false;
        PyxaAppBase::redrawFailing = false;
    }
    // The published texts are kept outside the application object, so they are emptied here to
    // keep them from reaching the next test.
    ~CrashDetailsTest() override { platform::PublishCrashTexts({}); }

    static std::string Published() { return platform::PublishedCrashTexts().details; }
    static bool Says(const std::string& details, const std::string& part) {
        return details.find(part) != std::string::npos;
    }

    // Members are constructed in this order and destroyed in reverse, so the clock and the fakes
    // exist before the application and outlive it.
    platform::ScopedManualClock clock{1000};
    platform::testing::ScopedFakeWindowSystem windows;
    platform::ScopedMessageBoxScript boxes;
    kr_testing::TempDir dir;
    DiagnosedApp app;
};

TEST_F(CrashDetailsTest, InitHandsOverTheDetailsTheDiagnosticsAndTheProduct) {
    // Emptied first, so that whatever is read below can only come from Init.
    platform::PublishCrashTexts({});
    app.Init();
    const platform::CrashPublishedTexts texts = platform::PublishedCrashTexts();
    EXPECT_EQ(texts.details, app.GetCrashReportDetails());
    EXPECT_EQ(texts.diagnostics, "Video driver: test 1\n");
    EXPECT_EQ(texts.product_name, "Tuzzles");
    EXPECT_EQ(texts.product_version, "1.0.3");
}

TEST_F(CrashDetailsTest, AModeChangeHandsOverTheNewModeAndFreshDiagnostics) {
    app.Init();
    ASSERT_TRUE(Says(Published(), "Fullscreen: No"));
    app.ChangeScreenMode(false);
    EXPECT_TRUE(Says(Published(), "Fullscreen: Yes"));
    EXPECT_EQ(platform::PublishedCrashTexts().diagnostics, "Video driver: test 2\n");
}

TEST_F(CrashDetailsTest, TheLoopKeepsTheTimeSinceLoadingCurrentToTheSecond) {
    app.Init();
    app.loaderAcknowledged = true;
    clock->Advance(999);
    app.Process(false);
    EXPECT_TRUE(Says(Published(), "Time Loaded: 00:00:00")) << Published();
    // 01:02:03 is 3723 seconds. Taking off the 999 ms already passed puts the clock exactly
    // 3,723,000 ms after Init.
    clock->Advance(((1 * 60 + 2) * 60 + 3) * 1000 - 999);
    app.Process(false);
    EXPECT_TRUE(Says(Published(), "Time Loaded: 01:02:03")) << Published();
    EXPECT_EQ(app.gathered, 1);  // the diagnostics only with Init and mode changes
}

}  // namespace
}  // namespace Pyxa::testing
