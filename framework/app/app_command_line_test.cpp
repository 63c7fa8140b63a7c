/*
 * Tests the command line in stages: splitting arguments into name and value pairs, skipping the
 * executable's name, and carrying out the switches. The parsing tests use an app that records
 * switches instead of acting on them, while the later ones run the real switches on a test app.
 * Some switches change the current folder of the whole process, so those tests save it and put it
 * back.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/app/testing/test_app.h"
#include "platform/command_line.h"
#include "platform/files.h"

namespace Pyxa::testing {
namespace {

using Switches = std::vector<std::pair<std::string, std::string>>;

// Overriding the last step of parsing keeps the real switches from running, so made-up names do
// not end the program as unknown ones would.
struct SwitchRecorder : TestApp {
    void ApplyCommandLineSwitch(const std::string& name, const std::string& value) override {
        applied.emplace_back(name, value);
    }
    Switches applied;
};

TEST(CommandLineTest, ParsingTable) {
    const struct {
        const char* text;
        Switches expected;
    } cases[] = {
        {"-changedir=\"/a b/c\"", {{"-changedir", "/a b/c"}}},
        {"a=b=c", {{"a", "bc"}}},  // every equals sign is dropped
        {"one two=2  three", {{"one", ""}, {"two", "2"}, {"three", ""}}},
        {"\"x y\"z", {{"x y", ""}, {"z", ""}}},  // the closing quote ends the token
        {"=v w", {}},         // a token without a name runs into the next: the value takes it
        {"\"\" a", {{"a", ""}}},  // an empty quoted token is skipped
        {"\"unclosed a b", {{"unclosed a b", ""}}},
        {"", {}},
        {"   ", {}},
    };
    // A new app for each case keeps the recorded pairs from running together.
    for (const auto& c : cases) {
        platform::testing::ScopedFakeWindowSystem windows;
        SwitchRecorder app;
        app.ParseCommandLine(c.text);
        EXPECT_EQ(app.applied, c.expected) << c.text;
    }
}

// The arguments start after the first blank that follows the name. For a quoted name the search
// begins at its closing quote, so the blank in "/my games" does not split it.
TEST(CommandLineTest, TheExecutablesNameIsSkipped) {
    const struct {
        const char* line;
        Switches expected;
    } cases[] = {
        {"/games/tuzzles -screensaver", {{"-screensaver", ""}}},
        {"\"/my games/tuzzles\" a=1", {{"a", "1"}}},
        {"\"/my games/tuzzles a=1", {}},  // no closing quote: no arguments
        {"/games/tuzzles", {}},
    };
    for (const auto& c : cases) {
        platform::testing::ScopedFakeWindowSystem windows;
        SwitchRecorder app;
        app.processCommandLine = c.line;
        // Cleared first, so the check below shows that ReadCommandLine sets it, even for a line
        // without arguments.
        app.commandLineParsed = false;
        app.ReadCommandLine();
        EXPECT_EQ(app.applied, c.expected) << c.line;
        EXPECT_TRUE(app.commandLineParsed);
    }
}

// Quotes around a whole argument work because the parser still honours an equals sign inside them:
// "-changedir=/a b" splits into its name and a value that keeps the blank. Quotes inside an
// argument are dropped, so x="1" becomes x=1.
TEST(CommandLineTest, ArgumentsAreQuotedSoTheyReadBackWhole) {
    EXPECT_EQ(platform::JoinCommandLine({"/bin/game", "-changedir=/a b", "x=\"1\""}),
              "/bin/game \"-changedir=/a b\" \"x=1\"");
    platform::testing::ScopedFakeWindowSystem windows;
    SwitchRecorder app;
    app.processCommandLine = platform::JoinCommandLine({"/my games/game", "-changedir=/a b", "k=v"});
    app.ReadCommandLine();
    EXPECT_EQ(app.applied, (Switches{{"-changedir", "/a b"}, {"k", "v"}}));
    EXPECT_FALSE(platform::ProcessCommandLine().empty());
}

class SwitchTest : public AppFixture {};

TEST_F(SwitchTest, TheFrameworksSwitches) {
    app.ApplyCommandLineSwitch("-screensaver", "");
    EXPECT_TRUE(app.IsScreenSaverMode());

    // The switch changes the folder of the whole test process, so the old one is restored at the
    // end.
    const std::string before = platform::CurrentDirectory();
    app.ApplyCommandLineSwitch("-changedir", dir.Path());
    EXPECT_EQ(platform::ResolvePath(platform::CurrentDirectory() + "/"), platform::ResolvePath(dir.Path()));
    platform::SetCurrentFolder(before);
}

// Init sets the current folder from workingDirectory, so the switch has to store its value there
// as well; changing the folder alone would be undone by Init.
TEST(ChangeDirTest, TheFolderTheSwitchNamesStaysCurrentAfterInit) {
    platform::ScopedManualClock clock{1000};
    platform::testing::ScopedFakeWindowSystem windows;
    platform::ScopedMessageBoxScript boxes;
    kr_testing::TempDir dir;
    const std::string before = platform::CurrentDirectory();
    {
        TestApp app;
        app.instanceFolder = dir.Path();
        app.ApplyCommandLineSwitch("-changedir", dir.Path());
        app.Init();
        EXPECT_EQ(platform::ResolvePath(platform::CurrentDirectory() + "/"), platform::ResolvePath(dir.Path()));
    }
    // Done before the temporary folder is destroyed at the end of the test, so the process does
    // not stay in a removed folder.
    platform::SetCurrentFolder(before);
}

TEST_F(SwitchTest, AnUnknownSwitchEndsTheProgramWithAFailure) {
    app.screenSaverMode = false;
    // In the test app the exit arrives as an exception, so the code can be inspected. Reaching the
    // next statement would mean that an unknown switch was let through.
    try {
        app.ApplyCommandLineSwitch("-Screensaver", "");  // names are case-sensitive
        FAIL() << "the program went on";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The default text passed to GetString, followed by the name as it was typed.
    EXPECT_EQ(boxes.Shown()[0].text, "Invalid command line parameter: -Screensaver");
    EXPECT_EQ(boxes.Shown()[0].caption, "FATAL ERROR");
}

TEST(CommandLineDeathTest, CrashRaisesAFault) {
    // This style runs the test program again for the child process instead of continuing from a
    // plain fork, which is more reliable when threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child process, so the app is built inside it and the fault leaves
    // the parent running.
    EXPECT_DEATH(
        {
            platform::testing::ScopedFakeWindowSystem windows;
            TestApp app;
            app.ApplyCommandLineSwitch("-crash", "");
        },
        "");
}

}  // namespace
}  // namespace Pyxa::testing
