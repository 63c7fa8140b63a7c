#include "platform/instance_lock.h"

#include <gtest/gtest.h>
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

TEST(InstanceLockTest, OneProcessHoldsEachMarkOnceAndLeavesNoFile) {
    kr_testing::TempDir dir;
    EXPECT_EQ(AcquireInstanceLock("Game One", dir.Path()), InstanceLockResult::kAcquired);
    EXPECT_EQ(AcquireInstanceLock("Game One", dir.Path()), InstanceLockResult::kHeldElsewhere);
    EXPECT_EQ(AcquireInstanceLock("Game Two", dir.Path()), InstanceLockResult::kAcquired);
    EXPECT_EQ(AcquireInstanceLock(std::string(400, 'n'), dir.Path()), InstanceLockResult::kAcquired);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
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

// A folder nobody can write to, not even the super-user: the mark holds.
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
        std::filesystem::remove(folder);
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
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path() + "data"));
}

TEST(InstanceNoticeTest, AMissingFolderHasNoSocket) {
    InstanceNoticeListener listener;
    EXPECT_FALSE(listener.Listen("Game", "/nonexistent-folder-for-test/"));
    EXPECT_FALSE(SendInstanceNotice("Game", "/nonexistent-folder-for-test/"));
}

}  // namespace
}  // namespace platform
