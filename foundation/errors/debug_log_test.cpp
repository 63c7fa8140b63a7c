/*
 * Tests the debug log in a temporary folder by overriding the executable's path, from which the
 * log's name is derived. Each test starts with a forgotten path and a flag of 1, traces through a
 * small variadic wrapper and compares the file's exact content. Covered are moving old logs aside,
 * failure turning the flag off, the limit between stack and heap, and several threads writing at
 * once.
 */
#include "foundation/errors/debug_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "platform/files.h"

namespace {

// The declaration carries the printf check: the format is argument 2 and its values start at 3.
void Trace(std::atomic<std::int32_t>& flag, const char* format, ...) KR_PRINTF_FORMAT(2, 3);
void Trace(std::atomic<std::int32_t>& flag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Kr::WriteDebugLog(flag, format, args);
    va_end(args);
}

// The executable is "<scratch>/game.bin"; its log "<scratch>/game_log.txt".
class DebugLogTest : public ::testing::Test {
protected:
    DebugLogTest() {
        // Overridden before anything is traced, because the first line fixes the path until the
        // next reset.
        platform::SetExecutablePathOverride(scratch_.File("game.bin"));
        Kr::ResetDebugLogForTesting();
    }
    ~DebugLogTest() override {
        platform::SetExecutablePathOverride("");
        Kr::ResetDebugLogForTesting();
    }
    std::string Log() const { return scratch_.File("game_log.txt"); }

    kr_testing::TempDir scratch_;
    std::atomic<std::int32_t> flag_{1};
};

TEST_F(DebugLogTest, TracingOffTouchesNothing) {
    flag_ = 0;
    Trace(flag_, "hello\n");
    EXPECT_FALSE(std::filesystem::exists(Log()));
    EXPECT_TRUE(Kr::DebugLogPath().empty());
}

TEST_F(DebugLogTest, WritesExactlyWhatItIsGiven) {
    Trace(flag_, "%8d-%s", 5, "x");
    Trace(flag_, "line %d\n", 2);
    // %8d pads 5 with seven blanks, and the second text follows on the same line because no break
    // is added.
    EXPECT_EQ(kr_testing::TempDir::Read(Log()), "       5-xline 2\n");
    EXPECT_EQ(Kr::DebugLogPath(), Log());
    EXPECT_EQ(flag_.load(), 1);
}

TEST_F(DebugLogTest, TheFirstLineMovesAnOlderLogToTheFirstFreeNumber) {
    std::ofstream(Log()) << "old";
    // With 001 taken, the old log has to go to 002 and this file must stay as it is.
    std::ofstream(scratch_.File("game_log.001.txt")) << "older";
    Trace(flag_, "new\n");
    EXPECT_EQ(kr_testing::TempDir::Read(scratch_.File("game_log.002.txt")), "old");
    EXPECT_EQ(kr_testing::TempDir::Read(scratch_.File("game_log.001.txt")), "older");
    EXPECT_EQ(kr_testing::TempDir::Read(Log()), "new\n");
    // Only the first line of the process rotates.
    Trace(flag_, "more\n");
    EXPECT_EQ(kr_testing::TempDir::Read(Log()), "new\nmore\n");
}

TEST_F(DebugLogTest, WithAllNumbersTakenTheOldLogGrows) {
    std::ofstream(Log()) << "old\n";
    // Fills every number the search tries, so no rename happens and the new line is appended to
    // the old log.
    for (int n = 1; n <= 999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "game_log.%03d.txt", n);
        std::ofstream(scratch_.File(name)) << n;
    }
    Trace(flag_, "new\n");
    EXPECT_EQ(kr_testing::TempDir::Read(Log()), "old\nnew\n");
}

TEST_F(DebugLogTest, AnUnwritableFolderTurnsTracingOff) {
    if (geteuid() == 0) {
        // The superuser writes anywhere: make the log's name a folder instead.
        std::filesystem::create_directory(Log());
        std::ofstream(scratch_.File("game_log.001.txt")) << "x";
        // With all numbers taken, the folder cannot be renamed out of the way, and opening it as a
        // file fails.
        for (int n = 2; n <= 999; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "game_log.%03d.txt", n);
            std::ofstream(scratch_.File(name)) << n;
        }
    } else {
        chmod(scratch_.Path().c_str(), 0500);
    }
    Trace(flag_, "lost\n");
    EXPECT_EQ(flag_.load(), 0);
    Trace(flag_, "also lost\n");
    // Gives the write permission back, so that the temporary folder's content can be removed.
    chmod(scratch_.Path().c_str(), 0700);
    EXPECT_FALSE(std::filesystem::is_regular_file(Log()));
}

TEST_F(DebugLogTest, LongTextsUseTheHeap) {
    // Exactly kDebugLogStackLimit characters, the longest text that needs no heap buffer; the next
    // one is a single character longer.
    const std::string exact(2048, 'a');
    Trace(flag_, "%s", exact.c_str());
    EXPECT_EQ(Kr::DebugLogHeapFormats(), 0);
    const std::string longer(2049, 'b');
    Trace(flag_, "%s", longer.c_str());
    EXPECT_EQ(Kr::DebugLogHeapFormats(), 1);
    EXPECT_EQ(kr_testing::TempDir::Read(Log()), exact + longer);
}

TEST_F(DebugLogTest, AnEmptyLineOpensAndClosesTheFile) {
    // A text of length zero skips the write but still creates the file, and must not count as a
    // failure.
    Trace(flag_, "%s", "");
    EXPECT_TRUE(std::filesystem::exists(Log()));
    EXPECT_EQ(kr_testing::TempDir::Read(Log()), "");
    EXPECT_EQ(flag_.load(), 1);
}

TEST_F(DebugLogTest, LinesFromManyThreadsStayWhole) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            // One digit for the thread and two for the line give every text the same 17
            // characters, on which the size check relies.
            for (int i = 0; i < 50; ++i) Trace(flag_, "thread %d line %02d\n", t, i);
        });
    }
    for (auto& t : threads) t.join();
    const std::string log = kr_testing::TempDir::Read(Log());
    // 4 threads with 50 lines of 17 characters make 3400. Together with finding each line below,
    // this rules out lost, doubled or mixed text.
    EXPECT_EQ(log.size(), 4u * 50u * std::string("thread 0 line 00\n").size());
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 50; ++i) {
            char line[32];
            std::snprintf(line, sizeof line, "thread %d line %02d\n", t, i);
            EXPECT_NE(log.find(line), std::string::npos) << line;
        }
    }
}

}  // namespace
