#include "platform/instance_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

// Runs `check` in a child process made by fork; its answer.
template <typename Check>
bool InAnotherProcess(Check check) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) _exit(check() ? 0 : 1);
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The mark is the lock file in the folder, made for the account alone; a
// folder that is only the nearest one above the data gets none.
TEST(InstanceLockTest, OneProcessHoldsEachMarkOnceOnALockFileOfItsOwn) {
    namespace fs = std::filesystem;
    kr_testing::TempDir dir;
    EXPECT_EQ(AcquireInstanceLock("Game One", dir.Path()), InstanceLockResult::kAcquired);
    EXPECT_EQ(AcquireInstanceLock("Game One", dir.Path()), InstanceLockResult::kHeldElsewhere);
    EXPECT_EQ(AcquireInstanceLock("Game Two", dir.Path()), InstanceLockResult::kAcquired);
    EXPECT_EQ(AcquireInstanceLock(std::string(400, 'n'), dir.Path()), InstanceLockResult::kAcquired);
    const fs::path file = dir.Path() + kInstanceLockFile;
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);

    kr_testing::TempDir above;
    EXPECT_EQ(AcquireInstanceLock("Above", above.Path(), LockPlace::kFolderOnly), InstanceLockResult::kAcquired);
    EXPECT_TRUE(fs::is_empty(above.Path()));
    EXPECT_TRUE(InAnotherProcess([&] {
        return AcquireInstanceLock("Above", above.Path(), LockPlace::kFolderOnly) == InstanceLockResult::kHeldElsewhere;
    }));
}

// What stands at the lock file's name is never followed or written through,
// and the folder is locked all the same; a lock someone else holds on the
// folder itself does not stop a copy that can keep its lock file.
TEST(InstanceLockTest, ALinkAtTheLockFileIsNotFollowedAndALockOnTheFolderStopsNobody) {
    namespace fs = std::filesystem;
    kr_testing::TempDir dir, other;
    std::filesystem::create_directories(dir.Path() + "linked");
    dir.Write("target", "kept");
    fs::create_symlink(dir.Path() + "target", dir.Path() + "linked/" + kInstanceLockFile);
    ASSERT_EQ(AcquireInstanceLock("Linked", dir.Path() + "linked"), InstanceLockResult::kAcquired);
    EXPECT_EQ(kr_testing::TempDir::Read(dir.Path() + "target"), "kept");
    EXPECT_TRUE(fs::is_symlink(dir.Path() + "linked/" + kInstanceLockFile));
    EXPECT_TRUE(InAnotherProcess(
        [&] { return AcquireInstanceLock("Linked", dir.Path() + "linked") == InstanceLockResult::kHeldElsewhere; }));

    const int folder = open(other.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(flock(folder, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(InAnotherProcess([&] { return AcquireInstanceLock("Free", other.Path()) == InstanceLockResult::kAcquired; }));
    close(folder);
}

// Another process finds the folder locked whatever path and mark name it
// asks with, and a folder of its own free.
TEST(InstanceLockTest, AnotherProcessFindsTheFolderHeldByAnyPath) {
    kr_testing::TempDir dir;
    std::filesystem::create_directories(dir.Path() + "data/game");
    std::filesystem::create_directories(dir.Path() + "other");
    std::filesystem::create_directory_symlink(dir.Path() + "data", dir.Path() + "link");
    ASSERT_EQ(AcquireInstanceLock("Shared", dir.Path() + "data/game"), InstanceLockResult::kAcquired);
    EXPECT_TRUE(InAnotherProcess([&] {
        return AcquireInstanceLock("Shared", dir.Path() + "data/game/") == InstanceLockResult::kHeldElsewhere &&
               AcquireInstanceLock("Another", dir.Path() + "link/game") == InstanceLockResult::kHeldElsewhere &&
               AcquireInstanceLock("Shared", dir.Path() + "other") == InstanceLockResult::kAcquired;
    }));
}

TEST(InstanceLockTest, TheFolderIsFreeAgainWithItsLastMarkGivenUp) {
    kr_testing::TempDir dir;
    const auto freeElsewhere = [&] {
        return InAnotherProcess([&] { return AcquireInstanceLock("Other", dir.Path()) == InstanceLockResult::kAcquired; });
    };
    ASSERT_EQ(AcquireInstanceLock("One", dir.Path()), InstanceLockResult::kAcquired);
    ASSERT_EQ(AcquireInstanceLock("Two", dir.Path()), InstanceLockResult::kAcquired);
    ReleaseInstanceLock("One", dir.Path());
    ReleaseInstanceLock("Never taken", dir.Path());
    EXPECT_FALSE(freeElsewhere());
    ReleaseInstanceLock("Two", dir.Path());
    EXPECT_TRUE(freeElsewhere());
    EXPECT_EQ(AcquireInstanceLock("One", dir.Path()), InstanceLockResult::kAcquired);
}

// A folder nobody can write to, not even the super-user: the mark holds,
// on the folder itself.
// (The folder lives as long as this process; a repeated run takes a mark of
// another name on it.)
TEST(InstanceLockTest, AFolderThatCannotBeWrittenIsLockedAllTheSame) {
    static int runs = 0;
    const std::string name = "ReadOnly" + std::to_string(++runs);
    const std::string folder = "/proc/" + std::to_string(getpid()) + "/fdinfo";
    ASSERT_EQ(AcquireInstanceLock(name, folder), InstanceLockResult::kAcquired);
    EXPECT_TRUE(InAnotherProcess([&] { return AcquireInstanceLock(name, folder) == InstanceLockResult::kHeldElsewhere; }));
}

TEST(InstanceLockTest, AMissingFolderOrAFileFails) {
    kr_testing::TempDir dir;
    std::filesystem::create_directory_symlink(dir.Path() + "nowhere", dir.Path() + "dangling");
    EXPECT_EQ(AcquireInstanceLock("x", "/nonexistent-folder-for-test/"), InstanceLockResult::kFailed);
    EXPECT_EQ(AcquireInstanceLock("x", dir.Path() + "dangling"), InstanceLockResult::kFailed);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "nowhere"));
    EXPECT_EQ(AcquireInstanceLock("x", "/proc/self/status"), InstanceLockResult::kFailed);
    EXPECT_EQ(AcquireInstanceLock("x", ""), InstanceLockResult::kFailed);
}

// A folder removed and another made in its place (which may get its number)
// is a new folder.
TEST(InstanceLockTest, AFolderMadeAgainIsFree) {
    kr_testing::TempDir dir;
    const std::string folder = dir.Path() + "again";
    for (int round = 0; round < 3; ++round) {
        std::filesystem::create_directory(folder);
        EXPECT_EQ(AcquireInstanceLock("Again", folder), InstanceLockResult::kAcquired) << round;
        std::filesystem::remove_all(folder);
    }
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(InstanceNoticeTest, TheRunningCopyHearsTheSecondByAnyPathToItsFolder) {
    kr_testing::TempDir dir;
    std::filesystem::create_directories(dir.Path() + "data");
    std::filesystem::create_directory_symlink(dir.Path() + "data", dir.Path() + "link");
    EXPECT_FALSE(SendInstanceNotice("Game", dir.Path() + "data"));  // nobody listens
    {
        InstanceNoticeListener ended;
        ASSERT_TRUE(ended.Listen("Game", dir.Path() + "data"));
    }
    InstanceNoticeListener listener;
    ASSERT_TRUE(listener.Listen("Game", dir.Path() + "data"));
    EXPECT_FALSE(listener.Poll());
    EXPECT_TRUE(SendInstanceNotice("Game", dir.Path() + "data/"));
    EXPECT_TRUE(InAnotherProcess([&] { return SendInstanceNotice("Game", dir.Path() + "link"); }));
    EXPECT_TRUE(listener.Poll());
    EXPECT_FALSE(listener.Poll());
    EXPECT_FALSE(SendInstanceNotice("Other", dir.Path() + "data"));
    EXPECT_FALSE(SendInstanceNotice("Game", dir.Path()));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() + "data"));  // the notice needs no file
}

TEST(InstanceNoticeTest, AMissingFolderHasNoSocket) {
    InstanceNoticeListener listener;
    EXPECT_FALSE(listener.Listen("Game", "/nonexistent-folder-for-test/"));
    EXPECT_FALSE(SendInstanceNotice("Game", "/nonexistent-folder-for-test/"));
}

}  // namespace
}  // namespace platform
