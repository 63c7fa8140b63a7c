// The catcher end to end: a helper program crashes on purpose (it, never
// this test program) and the tests read what its report copy wrote.

#include "framework/app/crash_catcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "platform/testing/temp_dir.h"

namespace Pyxa {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find("\r\n")); }

struct ChildRun {
    int status = -1;
    std::string report;     // crash.txt
    std::string clipboard;  // what went on the clipboard
};

ChildRun RunCrashChild(const kr_testing::TempDir& dir, const std::vector<std::string>& arguments,
                       const std::vector<std::string>& extra_environment = {}) {
    std::vector<std::string> environment = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                            "KR_CLIPBOARD_RECORD_FILE=" + dir.File("clipboard.txt")};
    for (const char* name : {"KR_REGISTRY_FILE", "HOME", "PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
    }
    environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
    std::vector<std::string> args = arguments;
    args.push_back("--in");
    args.push_back(dir.Path());
    platform::ProgramRun run;
    ChildRun result;
    if (!platform::RunProgramMeasured(std::string(KR_HELPER_DIR) + "/crash_child", args, environment, &run)) {
        return result;
    }
    result.status = run.exitStatus;
    result.report = ReadAll(dir.File("crash.txt"));
    result.clipboard = ReadAll(dir.File("clipboard.txt"));
    return result;
}

TEST(CrashCatcherTest, EveryKindOfCrashOutsideTheGuardsIsReported) {
    struct Case {
        const char* mode;
        const char* first_line_start;
        int status;
        const char* function;  // in the stack trace
    };
    const Case cases[] = {
        {"worker", "Exception: Access Violation (code 0xc0000005) at address ", 0x05, "CrashWithBadAccess"},
        {"loader", "Exception: Access Violation (code 0xc0000005) at address ", 0x05, "LoadingApp::RunLoadingTasks"},
        {"divide", "Exception: Integer Divide by Zero (code 0xc0000094) at address ", 0x94, "CrashWithDivision"},
        {"throw", "Unknown exception: (code 0xe06d7363) at address ", 0x63, "CrashWithThrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        kr_testing::TempDir dir;
        const ChildRun run = RunCrashChild(dir, {c.mode, "details"});
        EXPECT_EQ(run.status & 0xFF, c.status);
        EXPECT_EQ(FirstLine(run.report).rfind(c.first_line_start, 0), 0u) << run.report;
        EXPECT_NE(run.report.find("Module: crash_child\r\n"), std::string::npos) << run.report;
        EXPECT_NE(run.report.find(c.function), std::string::npos) << run.report;
        EXPECT_NE(run.report.find("\r\nRIP:"), std::string::npos);
        EXPECT_NE(run.report.find("\r\nProduct: Crash Child\r\nVersion: 1.0\r\nVideo driver: none"), std::string::npos)
            << run.report;
        // Without a map file the clipboard holds the file's text.
        EXPECT_EQ(run.clipboard + "\r\n", run.report);
    }
}

TEST(CrashCatcherTest, TheMapAnnotatesTheFileWhileTheClipboardKeepsTheReportAsBuilt) {
    kr_testing::TempDir dir;
    dir.Write("crash_child.map", ReadAll(std::string(KR_SOURCE_DIR) + "/framework/app/testing/crash_fixture.map"));
    const ChildRun run = RunCrashChild(dir, {"worker"});
    EXPECT_EQ(run.status & 0xFF, 0x05);
    EXPECT_EQ(FirstLine(run.report).rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u);
    // Every section of the fixture has a symbol at its start.
    EXPECT_NE(run.report.find("Logical Address: FixtureSection"), std::string::npos) << run.report;
    EXPECT_EQ(run.clipboard.find("FixtureSection"), std::string::npos);
    EXPECT_NE(run.clipboard.find("Logical Address: 00"), std::string::npos) << run.clipboard;
    EXPECT_EQ(FirstLine(run.clipboard), FirstLine(run.report));
}

TEST(CrashCatcherTest, AFaultInTheReportCopyStillLeavesAReport) {
    kr_testing::TempDir dir;
    const ChildRun run = RunCrashChild(dir, {"worker"}, {"KR_CRASH_REPORT_TEST_FAULT=1"});
    EXPECT_EQ(run.status & 0xFF, 0x05);
    EXPECT_EQ(FirstLine(run.report).rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u)
        << run.report;
    EXPECT_NE(run.report.find("\r\nRIP:"), std::string::npos);
    EXPECT_TRUE(run.clipboard.empty());
}

// The report goes to the folder the program named (the account's own data
// folder), also when the crashed process writes it itself, and never into
// the current folder (the program's, which other accounts share).
TEST(CrashCatcherTest, TheReportGoesToTheFolderTheProgramNamed) {
    for (const char* fault : {"KR_CRASH_REPORT_TEST_FAULT_UNSET=1", "KR_CRASH_REPORT_TEST_FAULT=1"}) {
        SCOPED_TRACE(fault);
        kr_testing::TempDir program, data;
        const ChildRun run = RunCrashChild(program, {"worker", "--report-to", data.Path()}, {fault});
        EXPECT_EQ(run.status & 0xFF, 0x05);
        EXPECT_TRUE(run.report.empty()) << "written into the current folder";
        const std::string report = ReadAll(data.File("crash.txt"));
        EXPECT_EQ(FirstLine(report).rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
    }
}

// A write queued before the crash (a setting, a player's file) reaches the
// disk before the process ends, also when the crashed process ends soon
// after the fault (its report copy failed and it wrote its own).
TEST(CrashCatcherTest, AWriteQueuedBeforeTheCrashIsFinished) {
    kr_testing::TempDir dir;
    const ChildRun run = RunCrashChild(dir, {"after-a-write"}, {"KR_CRASH_REPORT_TEST_FAULT=1"});
    EXPECT_EQ(run.status & 0xFF, 0x05);
    EXPECT_EQ(ReadAll(dir.File("queued.txt")), "written");
}

}  // namespace
}  // namespace Pyxa
