// Start-up in a game folder where one of the game's own files beside its
// archive is there but cannot be read: the start ends, told as a damaged
// archive is, naming the file and the reason, instead of playing on
// made-up defaults.  One case a line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/testing/game_harness.h"
#include "platform/message_box.h"
#include "platform/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using game_testing::GameHarness;

// One way of making a file unreadable, with the reason expected in the message. The name becomes
// part of the test's name.
struct UnreadableCase {
    const char* name;
    const char* file;  // below the game folder
    std::function<void(const std::string& path)> spoil;
    const char* reason;
    bool needsPermissions;  // the super-user reads any file whatever its mode
};

void LinkToItself(const std::string& path) {
    fs::remove(path);
    // The link's target is its own bare file name, looked up in the link's own folder, so
    // following it leads back to itself until the system gives up.
    fs::create_symlink(fs::path(path).filename(), path);
}

void NoPermission(const std::string& path) { fs::permissions(path, fs::perms::none); }

const UnreadableCase kUnreadableCases[] = {
    {"GameIniIsAFolder", "game.ini",
     [](const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
     },
     "Is a directory", false},
    {"VersionDatIsALinkToItself", "version.dat", LinkToItself, "Too many levels of symbolic links", false},
    {"APuzzleIsALinkToItself", "config/puzzles/puzzle01.ini", LinkToItself, "Too many levels of symbolic links", false},
    {"GameIniOfAnotherAccount", "game.ini", NoPermission, "Permission denied", true},
    {"ConfigOfAnotherAccount", "config", NoPermission, "Permission denied", true},
};

class UnreadableGameFileTest : public ::testing::TestWithParam<UnreadableCase> {
protected:
    // Runs before root_ is destroyed. A folder without permissions could not be emptied, so access
    // is given back first. The error code keeps a missing file from throwing.
    void TearDown() override {
        for (const char* part : {"game.ini", "config"}) {
            std::error_code ignored;
            fs::permissions(root_.File(part), fs::perms::owner_all, ignored);
        }
        GameHarness::TearDown();
    }
    kr_testing::TempDir root_;
};

TEST_P(UnreadableGameFileTest, EndsTheStartNamingTheFileAndTheReason) {
    const UnreadableCase& c = GetParam();
    // Skipped for the super-user, for whom the permissions change nothing and the start would
    // succeed.
    if (c.needsPermissions && geteuid() == 0) GTEST_SKIP() << "the super-user reads every file";
    const GameHarness::Refusal refusal = GameHarness::RefusedStart([&](GameHarness& g) {
        const std::string built = KR_GAME_DIR;
        // The archive is only linked, but the files a case may spoil are copied, because spoiling
        // them must not touch the built game.
        fs::create_symlink(built + "/tuzzles.DAT", root_.File("tuzzles.DAT"));
        for (const char* own : {"game.ini", "version.dat"}) fs::copy_file(built + "/" + own, root_.File(own));
        fs::copy(built + "/config", root_.File("config"), fs::copy_options::recursive);
        // Spoiled after copying and before RootDir points the application at this folder, so the
        // start meets the damage on its first read.
        c.spoil(root_.File(c.file));
        ASSERT_TRUE(g.App().WriteString("RootDir", root_.Path()));
    });
    // A process passes on just the low eight bits of its exit code: 256 would arrive as 0 and look
    // like success.
    EXPECT_NE(refusal.exitCode & 0xFF, 0);
    const std::vector<platform::MessageBoxRequest>& boxes = refusal.boxes;
    // An assertion, since the lines below index the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Tuzzles Error");
    EXPECT_EQ(boxes[0].text, "The game's file cannot be read:\n" + root_.File(c.file) + "\n" + c.reason +
                                 "\nPlease install the game again.");
    EXPECT_EQ(boxes[0].icon, platform::MessageBoxRequest::Icon::kError);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableGameFileTest, ::testing::ValuesIn(kUnreadableCases),
                         [](const ::testing::TestParamInfo<UnreadableCase>& info) { return info.param.name; });

}  // namespace
