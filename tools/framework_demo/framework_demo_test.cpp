// Runs copies of the built demonstration in a private folder, with their own
// registry, data folder and lock folder, under the dummy video driver.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/app/kr_reg.h"
#include "platform/registry.h"
#include "platform/testing/temp_dir.h"

namespace {

// Gives each test its own folder and lets it start copies of the program that find their registry,
// data and runtime folders there. Start launches a copy with its output going to files and its
// input held open by a pipe; Finish closes that pipe, waits and returns the result.
class FrameworkDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.Path().empty());
        program_ = dir_ / "framework_demo";
        // The copy matters because the program writes its trace log beside the executable, which
        // must be in this test's folder.
        std::filesystem::copy_file(FRAMEWORK_DEMO_PATH, program_);
        std::filesystem::create_directories(dir_ / "runtime");
        std::filesystem::create_directories(dir_ / "data");
        registry_ = dir_ / "registry.txt";
        previous_registry_ = platform::GetRegistryFile();
        // This process uses the same file that Start names in KR_REGISTRY_FILE, so a test can set
        // and read values the copies see.
        platform::SetRegistryFile(registry_);
    }
    void TearDown() override { platform::SetRegistryFile(previous_registry_); }

    struct Child {
        pid_t pid = -1;
        // The write end of the pipe on the copy's standard input. Closing it is what ends a copy
        // run with --wait-for-stdin.
        int stdin_fd = -1;
        std::string out_path;
        std::string err_path;
    };

    // `environment` replaces or adds variables ("NAME=value"); a bare "NAME"
    // leaves the variable out.
    Child Start(const std::vector<std::string>& args, const std::string& name,
                const std::vector<std::string>& environment = {}) {
        Child child;
        child.out_path = dir_ / (name + ".out");
        child.err_path = dir_ / (name + ".err");
        int pipe_ends[2];
        EXPECT_EQ(pipe(pipe_ends), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
        // A copy that kept the write end of its own input would never see that input end.
        posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
        posix_spawn_file_actions_addopen(&actions, 1, child.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, child.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> argv_text = {program_};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // Pointers are taken once the strings are complete, as adding more could move them.
        // posix_spawn needs the null at the end.
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env_text = {
            "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "HOME=" + dir_.Path(),
            "XDG_RUNTIME_DIR=" + (dir_ / "runtime"), "XDG_DATA_HOME=" + (dir_ / "data"),
            "KR_REGISTRY_FILE=" + registry_,
        };
        for (const std::string& change : environment) {
            // Without '=' find gives npos and the whole string is the name, so "XDG_RUNTIME_DIR"
            // is erased and not put back. Matching from the start and including the '=' keeps a
            // name from hitting a longer one that contains it.
            const std::string key = change.substr(0, change.find('='));
            std::erase_if(env_text, [&](const std::string& e) { return e.rfind(key + "=", 0) == 0; });
            if (change.find('=') != std::string::npos) env_text.push_back(change);
        }
        // A sanitized run's options reach the copies too.
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) env_text.push_back(std::string(name) + "=" + value);
        }
        std::vector<char*> env;
        for (auto& e : env_text) env.push_back(e.data());
        env.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&child.pid, program_.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(pipe_ends[0]);
        child.stdin_fd = pipe_ends[1];
        return child;
    }

    static int Finish(Child& child) {
        // Input must be closed before the wait, or a copy that runs until input ends would keep
        // waitpid waiting for ever.
        if (child.stdin_fd >= 0) close(child.stdin_fd);
        child.stdin_fd = -1;
        int status = 0;
        waitpid(child.pid, &status, 0);
        // Exit codes stop at 255, so adding 1000 keeps a death by signal apart: signal 11 gives
        // 1011.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    int RunToEnd(const std::vector<std::string>& args, const std::string& name,
                 const std::vector<std::string>& environment = {}) {
        Child child = Start(args, name, environment);
        return Finish(child);
    }

    // Waits (without a time limit of its own) until the file holds text.
    static void WaitForOutput(const std::string& path, pid_t pid) {
        for (;;) {
            if (!kr_testing::TempDir::Read(path).empty()) return;
            int status = 0;
            // The wait also ends when the copy has gone without writing, so a return does not
            // prove there is output; a test that needs it must look.
            if (waitpid(pid, &status, WNOHANG) == pid) return;
            poll(nullptr, 0, 5);
        }
    }

    kr_testing::TempDir dir_;
    std::string program_;
    std::string registry_;
    std::string previous_registry_;
};

TEST_F(FrameworkDemoTest, RunsInitializeRunAndShutdownAndExitsWithRunsValue) {
    EXPECT_EQ(RunToEnd({"--exit-code", "7", "--updates", "3"}, "first"), 7);
    EXPECT_NE(kr_testing::TempDir::Read(dir_ / "first.out").find("Tuzzles 1.2.8.4"), std::string::npos);
    // Initialize made the data folder with the default company word.
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "data/Krandell Games/Tuzzles"));
    // The first run wrote the trace switch, off.
    KrReg app("Tuzzles");
    // Starts at 99 so that a read that stores nothing cannot pass for a switch that is off.
    std::uint32_t trace = 99;
    EXPECT_TRUE(app.ReadDword("TraceToLogFile", trace));
    EXPECT_EQ(trace, 0u);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "framework_demo_log.txt"));
}

TEST_F(FrameworkDemoTest, ASecondCopyShowsTheAlreadyRunningNoticeAndExitsWith255) {
    Child first = Start({"--wait-for-stdin", "--foundation-instance-check"}, "first");
    // Run prints its line after InitKrApp is done, so the next copies meet one that is already set
    // up.
    WaitForOutput(first.out_path, first.pid);
    ASSERT_FALSE(kr_testing::TempDir::Read(first.out_path).empty());

    // One copy per data folder, whatever the environment names the runtime
    // folder or the data by: a copy on the same data is refused ...
    std::filesystem::create_directories(dir_ / "runtime2");
    std::filesystem::create_directory_symlink(dir_ / "data", dir_ / "data link");
    // The first case repeats the environment, the second drops the runtime folder, and the third
    // names another runtime folder and reaches the same data through the link.
    const std::vector<std::vector<std::string>> sameData = {
        {},
        {"XDG_RUNTIME_DIR"},
        {"XDG_RUNTIME_DIR=" + (dir_ / "runtime2"), "XDG_DATA_HOME=" + (dir_ / "data link")},
    };
    for (std::size_t i = 0; i < sameData.size(); ++i) {
        EXPECT_EQ(RunToEnd({"--foundation-instance-check"}, "second", sameData[i]), 255) << i;
        EXPECT_NE(kr_testing::TempDir::Read(dir_ / "second.err").find("\"Tuzzles\" is already running"),
                  std::string::npos)
            << i;
    }
    // ... and one on other data runs beside it.
    EXPECT_EQ(RunToEnd({"--foundation-instance-check", "--updates", "3"}, "other",
                       {"XDG_DATA_HOME=" + (dir_ / "other data")}),
              0);

    // Closing input lets the reader thread ask for shutdown, and Run returns the default exit code
    // 0.
    EXPECT_EQ(Finish(first), 0);
    // With the first copy gone, a new one runs.
    EXPECT_EQ(RunToEnd({"--foundation-instance-check", "--updates", "3"}, "third"), 0);
}

TEST_F(FrameworkDemoTest, TraceLinesGoBesideTheExecutableAndOlderLogsRotate) {
    {
        KrReg app("Tuzzles");
        ASSERT_TRUE(app.WriteDword(1, "TraceToLogFile"));
    }
    EXPECT_EQ(RunToEnd({"--updates", "3"}, "first"), 0);
    const std::string first_log = kr_testing::TempDir::Read(dir_ / "framework_demo_log.txt");
    EXPECT_EQ(RunToEnd({"--updates", "3"}, "second"), 0);
    EXPECT_EQ(kr_testing::TempDir::Read(dir_ / "framework_demo_log.001.txt"), first_log);
    EXPECT_EQ(RunToEnd({"--updates", "3"}, "third"), 0);
    EXPECT_EQ(kr_testing::TempDir::Read(dir_ / "framework_demo_log.002.txt").empty(), false);

    const std::string log = kr_testing::TempDir::Read(dir_ / "framework_demo_log.txt");
    std::istringstream lines(log);
    std::string line;
    int count = 0;
    // Fits the "%8d-%s" that DemoApp::DebugTrace writes: padding, the milliseconds, a dash and the
    // name of the traced method.
    const std::regex timed(R"( *[0-9]{1,8}-(InitKrApp|Run|ShutdownKrApp).*)");
    while (std::getline(lines, line)) {
        EXPECT_TRUE(std::regex_match(line, timed)) << line;
        ++count;
    }
    EXPECT_EQ(count, 3);
    // With no earlier line the time is 0, padded to eight places and followed by the dash, nine
    // characters in all.
    EXPECT_EQ(log.substr(0, 9), "       0-");
}

TEST_F(FrameworkDemoTest, ASecondCopyTellsTheFirstAndEndsWithZero) {
    // If no notice came, the 60 seconds would run out and the copy would end with 3, so the 0 from
    // Finish shows it was told. Without --foundation-instance-check the foundation's refusal is
    // off, and the second copy gets as far as the framework's notice.
    Child first = Start({"--exit-on-notify", "--seconds", "60"}, "first");
    WaitForOutput(first.out_path, first.pid);
    // The notice reaches it from a copy whose environment has no runtime folder.
    EXPECT_EQ(RunToEnd({"--updates", "3"}, "second", {"XDG_RUNTIME_DIR"}), 0);
    EXPECT_EQ(Finish(first), 0);
    EXPECT_NE(kr_testing::TempDir::Read(first.out_path).find("notified by a second copy"), std::string::npos);
    // The second copy never ran its loop.
    EXPECT_EQ(kr_testing::TempDir::Read(dir_ / "second.out").find("is running"), std::string::npos);
}

TEST_F(FrameworkDemoTest, TheUsersClickAndKeyReachTheWidgetsAndTheFrameChanges) {
    EXPECT_EQ(RunToEnd({"--check"}, "check"), 0) << kr_testing::TempDir::Read(dir_ / "check.err");
    EXPECT_NE(kr_testing::TempDir::Read(dir_ / "check.out").find("framework_demo: ok"), std::string::npos);
}

TEST_F(FrameworkDemoTest, WithoutAVideoDriverTheProgramSaysSoAndFails) {
    EXPECT_NE(RunToEnd({"--updates", "3", "--video-driver", "no-such-driver"}, "novideo"), 0);
    // A copy killed by a signal also gives a value other than 0, so this message is what shows
    // that the program ended by its own decision.
    EXPECT_NE(kr_testing::TempDir::Read(dir_ / "novideo.err").find("You need DirectX"), std::string::npos);
}

}  // namespace
