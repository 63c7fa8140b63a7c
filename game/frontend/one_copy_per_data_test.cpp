// One copy of the game per set of data: the program itself, started as a
// second copy while the harness's copy runs, is refused on the same data
// whatever its environment and under a network home's lock rule, runs on
// other data even while something else holds a lock on that data's folder
// (another account could, on a folder it can open), and where nothing can
// be locked it plays and says so.  The folders it makes are the account's
// alone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/files/special_folders.h"
#include "game/testing/game_harness.h"
#include "platform/testing/temp_dir.h"

namespace {

using game_testing::FreshGameTest;

enum class CopyOutcome { kRefused, kRuns, kRunsAndTellsNoLock };

struct CopyCase {
    const char* name;
    CopyOutcome outcome;
    // The second copy's environment besides the display, sound and settings.
    std::vector<std::string> (*environment)(const std::string& scratch, const std::string& data);
    bool nfsLockRule;        // flock follows a network home's rule
    bool folderLockedFirst;  // its data folder is locked by the test while it runs
};

// The second copy's data folder under its XDG_DATA_HOME.
std::string DataFolderIn(const std::vector<std::string>& variables) {
    for (const std::string& v : variables) {
        if (v.rfind("XDG_DATA_HOME=", 0) == 0) return v.substr(14) + "/Krandell Games/Tuzzles";
    }
    return {};
}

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
        const bool shim = GetParam().nfsLockRule;
        std::vector<std::string> envText = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                                            "HOME=" + scratch_.Path(), "KR_REGISTRY_FILE=" + (scratch_ / "registry.txt")};
        envText.insert(envText.end(), variables.begin(), variables.end());
        for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
            const char* value = std::getenv(name);
            std::string text = value != nullptr ? value : "";
            // The shim comes before the sanitizer's runtime.
            if (shim && std::string(name) == "ASAN_OPTIONS") text += (text.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
            if (!text.empty()) envText.push_back(std::string(name) + "=" + text);
        }
        if (shim) envText.push_back(std::string("LD_PRELOAD=") + KR_NFS_LOCK_SHIM);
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
    {"NoRuntimeFolder", CopyOutcome::kRefused,
     [](const std::string&, const std::string& data) { return std::vector<std::string>{"XDG_DATA_HOME=" + data}; },
     false, false},
    {"AnotherRuntimeFolderAndALinkToTheData", CopyOutcome::kRefused,
     [](const std::string& scratch, const std::string& data) {
         std::filesystem::create_directories(scratch + "run");
         std::filesystem::create_directory_symlink(data, scratch + "data link");
         return std::vector<std::string>{"XDG_RUNTIME_DIR=" + scratch + "run", "XDG_DATA_HOME=" + scratch + "data link"};
     },
     false, false},
    {"OtherDataWithTheSameRuntimeFolder", CopyOutcome::kRuns,
     [](const std::string& scratch, const std::string&) {
         const char* runtime = std::getenv("XDG_RUNTIME_DIR");
         return std::vector<std::string>{"XDG_RUNTIME_DIR=" + std::string(runtime ? runtime : ""),
                                         "XDG_DATA_HOME=" + scratch + "other data"};
     },
     false, false},
    {"UnderANetworkHomesLockRule", CopyOutcome::kRefused,
     [](const std::string&, const std::string& data) { return std::vector<std::string>{"XDG_DATA_HOME=" + data}; },
     true, false},
    {"OtherDataWhoseFolderIsLockedBySomeoneElse", CopyOutcome::kRuns,
     [](const std::string& scratch, const std::string&) {
         std::filesystem::create_directories(scratch + "other data/Krandell Games/Tuzzles");
         return std::vector<std::string>{"XDG_DATA_HOME=" + scratch + "other data"};
     },
     false, true},
    // A data folder that cannot be made, on a disk where nothing can be locked.
    {"NothingCanBeLocked", CopyOutcome::kRunsAndTellsNoLock,
     [](const std::string&, const std::string&) { return std::vector<std::string>{"XDG_DATA_HOME=/proc/self/fdinfo"}; },
     true, false},
};

INSTANTIATE_TEST_SUITE_P(Copies, OneCopyPerDataTest, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return info.param.name; });

TEST_P(OneCopyPerDataTest, TheSecondCopyIsRefusedOnlyOnTheSameData) {
    std::string data = SpecialFolders::AppData();
    ASSERT_NE(Game().DataDir().find(data), std::string::npos);
    while (data.size() > 1 && data.back() == '/') data.pop_back();
    const std::vector<std::string> variables = GetParam().environment(scratch_.Path(), data);
    int held = -1;
    if (GetParam().folderLockedFirst) {
        held = open(DataFolderIn(variables).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    }
    std::string err;
    const int status = RunSecondCopy(variables, &err);
    if (held >= 0) close(held);
    const bool refused = err.find("\"Tuzzles\" is already running") != std::string::npos;
    const bool toldNoLock = err.find("cannot mark its game data") != std::string::npos;
    switch (GetParam().outcome) {
        case CopyOutcome::kRefused: EXPECT_EQ(status, 255) << err; EXPECT_TRUE(refused) << err; break;
        case CopyOutcome::kRuns: EXPECT_EQ(status, 0) << err; EXPECT_FALSE(toldNoLock) << err; break;
        case CopyOutcome::kRunsAndTellsNoLock: EXPECT_EQ(status, 0) << err; EXPECT_TRUE(toldNoLock) << err; break;
    }
}

// The data folder and the folder above it, made by the start, and the lock
// file in it are the account's alone: no other account can open them.
using MadeFoldersTest = FreshGameTest;

TEST_F(MadeFoldersTest, TheFoldersTheGameMakesAreTheAccountsAlone) {
    namespace fs = std::filesystem;
    std::string folder = Game().DataDir();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    const fs::path data = folder;
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    for (const fs::path& made : {data, data.parent_path(), data / ".instance.lock"}) {
        EXPECT_EQ(fs::status(made).permissions() & others, fs::perms::none) << made;
    }
}

}  // namespace
