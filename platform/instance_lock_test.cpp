#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

TEST(InstanceLockTest, TheSecondAskerFindsTheLockHeld) {
    kr_testing::TempDir dir;
    EXPECT_EQ(AcquireInstanceLock("Game One", dir.Path()), InstanceLockResult::kAcquired);
    EXPECT_EQ(AcquireInstanceLock("Game One", dir.Path()), InstanceLockResult::kHeldElsewhere);
    EXPECT_EQ(AcquireInstanceLock("Game Two", dir.Path()), InstanceLockResult::kAcquired);
    struct stat st {};
    ASSERT_EQ(stat((dir.Path() + "Game_One.lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(InstanceLockTest, AnotherProcessFindsTheLockHeld) {
    kr_testing::TempDir dir;
    ASSERT_EQ(AcquireInstanceLock("Shared", dir.Path()), InstanceLockResult::kAcquired);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(AcquireInstanceLock("Shared", dir.Path()) == InstanceLockResult::kHeldElsewhere ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(InstanceLockTest, LongAndOddNamesStayUsable) {
    kr_testing::TempDir dir;
    const std::string long_name(400, 'n');
    EXPECT_EQ(AcquireInstanceLock(long_name, dir.Path()), InstanceLockResult::kAcquired);
    EXPECT_EQ(AcquireInstanceLock(long_name, dir.Path()), InstanceLockResult::kHeldElsewhere);
    EXPECT_EQ(AcquireInstanceLock(long_name + "x", dir.Path()), InstanceLockResult::kAcquired);
    EXPECT_EQ(AcquireInstanceLock("../escape/..", dir.Path()), InstanceLockResult::kAcquired);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + ".._escape_...lock"));
}

TEST(InstanceLockTest, AMissingFolderFails) {
    EXPECT_EQ(AcquireInstanceLock("x", "/nonexistent-folder-for-test/"), InstanceLockResult::kFailed);
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

TEST(InstanceNoticeTest, TheRunningCopyHearsTheSecondOnceAndStaleSocketsAreReplaced) {
    kr_testing::TempDir dir;
    EXPECT_FALSE(SendInstanceNotice("Game", dir.Path()));  // nobody listens
    {
        InstanceNoticeListener stale;
        ASSERT_TRUE(stale.Listen("Game", dir.Path()));
    }
    InstanceNoticeListener listener;
    ASSERT_TRUE(listener.Listen("Game", dir.Path()));
    struct stat st {};
    ASSERT_EQ(stat((dir.Path() + "Game.notify").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(listener.Poll());
    EXPECT_TRUE(SendInstanceNotice("Game", dir.Path()));
    EXPECT_TRUE(SendInstanceNotice("Game", dir.Path()));
    EXPECT_TRUE(listener.Poll());
    EXPECT_FALSE(listener.Poll());
    EXPECT_FALSE(SendInstanceNotice("Other", dir.Path()));
}

TEST(InstanceNoticeTest, APathTooLongForASocketFails) {
    InstanceNoticeListener listener;
    EXPECT_FALSE(listener.Listen(std::string(150, 'n'), "/tmp/"));
    EXPECT_FALSE(SendInstanceNotice(std::string(150, 'n'), "/tmp/"));
}

}  // namespace
}  // namespace platform
