// The leak report.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "framework/app/allocation_tracker.h"
#include "framework/base/testing/captured_debug_output.h"
#include "platform/testing/temp_dir.h"

namespace Pyxa {
namespace {

// The leak report written into a fresh temporary folder.
class LeakReportTest : public CapturedDebugOutput {
protected:
    kr_testing::TempDir folder_;
    // Built from folder_, which must therefore be declared first.
    const std::string path_ = folder_ / "mem_leaks.txt";
};

std::string ReadFile(const std::string& path) { return kr_testing::TempDir::Read(path); }

// Relies on the shared tracker being empty, so other tests must remove what they record.
TEST_F(LeakReportTest, LeakReportOfAnEmptyTracker) {
    WriteLeakReportTo(path_);
    const std::string text = ReadFile(path_);
    EXPECT_EQ(text.rfind("Memory Leak Report for ", 0), 0u) << text;
    EXPECT_NE(text.find("\n-----------------------------------------------------------\n"), std::string::npos);
    EXPECT_NE(text.find("Total Unfreed: 0 bytes (0KB)\n\n"), std::string::npos);
    // The debug output starts with an extra line break that the file does not have.
    EXPECT_EQ(captured_.rfind("\nMemory Leak Report for ", 0), 0u);
}

TEST_F(LeakReportTest, LeakReportListsRecordsInAddressOrder) {
    // Two addresses in one array have a known order. They are recorded with the higher one first,
    // so a report in order of insertion would fail.
    static char block[4];
    TrackAllocation(block + 2, 2048, "b.cpp", 7);
    TrackAllocation(block, 1, "a.cpp", 3);

    WriteLeakReportTo(path_);
    const std::string text = ReadFile(path_);
    const size_t a = text.find("a.cpp(3) : Leak 1 byte\n");
    const size_t b = text.find("b.cpp(7) : Leak 2048 bytes\n");
    EXPECT_NE(a, std::string::npos);
    EXPECT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
    // 1 + 2048 = 2049 bytes, and 2049 / 1024 rounds down to 2.
    EXPECT_NE(text.find("Total Unfreed: 2049 bytes (2KB)"), std::string::npos);

    // The tracker outlives the test, so these records would appear in later reports.
    UntrackAllocation(block);
    UntrackAllocation(block + 2);
}

TEST_F(LeakReportTest, NoReportWhileTrackingIsDisabled) {
    SetAllocationTrackingEnabled(false);
    WriteLeakReportTo(path_);
    // Switched back on before the checks, because the setting is process-wide and later tests need
    // it.
    SetAllocationTrackingEnabled(true);
    EXPECT_NE(access(path_.c_str(), F_OK), 0);
    EXPECT_EQ(captured_, "");
}

}  // namespace
}  // namespace Pyxa
