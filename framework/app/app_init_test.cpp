/*
 * Tests how start-up finds the shared data folder and what Init leaves behind. The folder test
 * changes environment variables and the user's account row by row and asks for the folder
 * directly, without Init. The others start the application, then read its state or send focus
 * messages to its window procedure and look at the recorded foreground window. Init reads the
 * environment and the command line, so both are set before it runs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/app/app_data_folder.h"
#include "framework/app/testing/test_app.h"
#include "platform/foreground.h"
#include "platform/system_info.h"
#include "platform/testing/scoped_env.h"

namespace Pyxa::testing {
namespace {

using namespace platform;

TEST(SharedDataFolderTest, UnderTheUsersDataHomeWithSeparatorsCollapsed) {
    platform::testing::ScopedFakeWindowSystem windows;
    TestApp app;
    app.productName = "Tuzzles";
    // The rows go down the order of fallback: XDG_DATA_HOME if it is absolute, then HOME, then the
    // account's home folder, and an empty result if there is none.
    const struct {
        const char* dataHome;
        const char* home;
        const char* accountHome;  // the password database's; null: none
        const char* group;
        const char* expected;
    } cases[] = {
        {"/data/", "/home/u", "/home/a", "Maker", "/data/Maker/Tuzzles/"},
        {"/data", "/home/u", "/home/a", "", "/data/Tuzzles/"},  // no group: no doubled separator
        {"relative", "/home/u", "/home/a", "Maker", "/home/u/.local/share/Maker/Tuzzles/"},
        {nullptr, "/home/u", "/home/a", "Maker\\Sub", "/home/u/.local/share/Maker/Sub/Tuzzles/"},
        {nullptr, nullptr, "/home/a", "Maker", "/home/a/.local/share/Maker/Tuzzles/"},
        {nullptr, nullptr, nullptr, "Maker", ""},
    };
    for (const auto& c : cases) {
        // The scoped values last for one row, so no row sees the settings of another.
        kr_testing::ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        kr_testing::ScopedEnv home("HOME", c.home);
        platform::ScopedSystemInfo account(
            std::nullopt, c.accountHome ? std::optional<platform::UserAccount>(platform::UserAccount{"u", c.accountHome})
                                        : std::nullopt);
        app.dataFolderGroup = c.group;
        EXPECT_EQ(app.SharedDataFolder(), c.expected) << (c.dataHome ? c.dataHome : "-") << " " << c.group;
    }
}

class StartUpTest : public AppFixture {};

TEST_F(StartUpTest, InitSetsTheSharedFolderAndReadsTheCommandLine) {
    kr_testing::ScopedEnv dataHome("XDG_DATA_HOME", "/data");
    app.productName = "Tuzzles";
    app.dataFolderGroup = "Maker";
    // Init reads the command line only while this is false.
    app.commandLineParsed = false;
    app.processCommandLine = "/games/tuzzles -screensaver";
    app.Init();
    EXPECT_EQ(GetAppDataFolder(), "/data/Maker/Tuzzles/");
    EXPECT_TRUE(app.commandLineParsed);
    EXPECT_TRUE(app.IsScreenSaverMode());
    EXPECT_FALSE(app.notifyRunningInstance);
    EXPECT_EQ(app.cursorNumber, 11);  // a screen saver shows no pointer
    EXPECT_TRUE(app.initDone);
}

TEST_F(StartUpTest, TheForegroundRecordFollowsTheWindowsFocus) {
    app.Init();
    platform::ScopedForegroundWindow restore(nullptr);
    // The messages are passed straight to WindowProc, so the test does not depend on a real change
    // of focus.
    app.WindowProc(app.mainWindow, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(platform::GetForegroundWindow(), app.ForegroundIdentity());
    app.WindowProc(app.mainWindow, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(platform::GetForegroundWindow(), nullptr);

    // The identity outlives a new window (a mode switch), so the sound
    // layer keeps recognising the program.
    platform::HWND before = app.ForegroundIdentity();
    app.CreateMainWindow();
    app.WindowProc(app.mainWindow, WM_SETFOCUS, 0, 0);
    EXPECT_EQ(platform::GetForegroundWindow(), before);
}

}  // namespace
}  // namespace Pyxa::testing
