// One copy of the game per set of data: the program itself, started as a
// second copy while the harness's copy runs, is refused on the same data
// whatever its environment, and runs on other data.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/special_folders.h"
#include "game/testing/game_harness.h"
#include "platform/testing/temp_dir.h"

namespace {

using game_testing::FreshGameTest;

struct CopyCase {
    const char* name;
    bool sameData;
    // The second copy's environment besides the display, sound and settings.
    std::vector<std::string> (*environment)(const std::string& scratch, const std::string& data);
};

class OneCopyPerDataTest : public FreshGameTest, public ::testing::WithParamInterface<CopyCase> {
protected:
    // Runs the program to its title once; its exit status, its error output in err.
    int RunSecondCopy(const std::vector<std::string>& variables, std::string* err) {
        const std::string errPath = scratch_ / "second.err";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> argvText = {KR_GAME_PROGRAM, "--updates", "1"};
        std::vector<std::string> envText = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                            "HOME=" + scratch_.Path(), "KR_REGISTRY_FILE=" + (scratch_ / "registry.txt")};
        envText.insert(envText.end(), variables.begin(), variables.end());
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
            if (const char* value = std::getenv(name)) envText.push_back(std::string(name) + "=" + value);
        }
        std::vector<char*> argv, env;
        for (auto& a : argvText) argv.push_back(a.data());
        for (auto& e : envText) env.push_back(e.data());
        argv.push_back(nullptr);
        env.push_back(nullptr);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        *err = kr_testing::TempDir::Read(errPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    kr_testing::TempDir scratch_;
};

// The harness's copy runs on <XDG_DATA_HOME>/Krandell Games/Tuzzles with
// XDG_RUNTIME_DIR set; the second copy reaches that data without a runtime
// folder, with another one, or through a link, or works on data of its own.
const CopyCase kCopyCases[] = {
    {"NoRuntimeFolder", true,
     [](const std::string&, const std::string& data) { return std::vector<std::string>{"XDG_DATA_HOME=" + data}; }},
    {"AnotherRuntimeFolderAndALinkToTheData", true,
     [](const std::string& scratch, const std::string& data) {
         std::filesystem::create_directories(scratch + "run");
         std::filesystem::create_directory_symlink(data, scratch + "data link");
         return std::vector<std::string>{"XDG_RUNTIME_DIR=" + scratch + "run", "XDG_DATA_HOME=" + scratch + "data link"};
     }},
    {"OtherDataWithTheSameRuntimeFolder", false,
     [](const std::string& scratch, const std::string&) {
         const char* runtime = std::getenv("XDG_RUNTIME_DIR");
         return std::vector<std::string>{"XDG_RUNTIME_DIR=" + std::string(runtime ? runtime : ""),
                                         "XDG_DATA_HOME=" + scratch + "other data"};
     }},
};

INSTANTIATE_TEST_SUITE_P(Copies, OneCopyPerDataTest, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

TEST_P(OneCopyPerDataTest, TheSecondCopyIsRefusedOnlyOnTheSameData) {
    std::string data = SpecialFolders::AppData();
    ASSERT_NE(Game().DataDir().find(data), std::string::npos);
    while (data.size() > 1 && data.back() == '/') data.pop_back();
    std::string err;
    const int status = RunSecondCopy(GetParam().environment(scratch_.Path(), data), &err);
    if (GetParam().sameData) {
        EXPECT_EQ(status, 255) << err;
        EXPECT_NE(err.find("\"Tuzzles\" is already running"), std::string::npos) << err;
    } else {
        EXPECT_EQ(status, 0) << err;
    }
}

}  // namespace
