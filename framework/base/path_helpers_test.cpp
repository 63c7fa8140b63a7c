/*
 * Checks the text helpers on literal paths and the file-system helpers inside a temporary folder.
 * MakeDirectories and FileModifiedTime are given some backslashes while stat, utime and fopen get
 * forward slashes, so these tests also need the platform layer to accept both as separators.
 */
#include "framework/base/path_helpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing/temp_dir.h"

namespace Pyxa {
namespace {

TEST(PathHelpersTest, GetBaseNameTable) {
    EXPECT_EQ(GetBaseName("a.b\\c"), "c");
    // Just the last dot cuts, so ".tar" stays in the name.
    EXPECT_EQ(GetBaseName("dir/file.tar.gz"), "file.tar");
    EXPECT_EQ(GetBaseName("file.png"), "file");
    EXPECT_EQ(GetBaseName("noext"), "noext");
    // Nothing follows the final separator, so the name is empty.
    EXPECT_EQ(GetBaseName("dir\\"), "");
}

TEST(PathHelpersTest, GetDirectoryPartTable) {
    EXPECT_EQ(GetDirectoryPart("a\\b/c.txt"), "a\\b");
    EXPECT_EQ(GetDirectoryPart("a/b\\c.txt"), "a/b");
    EXPECT_EQ(GetDirectoryPart("c.txt"), "");
    // The separator at index 0 has nothing before it, so a file in the root gives the same result
    // as a bare file name.
    EXPECT_EQ(GetDirectoryPart("\\c.txt"), "");
}

TEST(PathHelpersTest, TrailingSlashes) {
    EXPECT_EQ(StripTrailingSlash("a\\b\\"), "a\\b");
    EXPECT_EQ(StripTrailingSlash("a/b/"), "a/b");
    // One separator goes, even when the path ends in two.
    EXPECT_EQ(StripTrailingSlash("a\\\\"), "a\\");
    EXPECT_EQ(StripTrailingSlash(""), "");
    EXPECT_EQ(EnsureTrailingSlash(""), "");
    EXPECT_EQ(EnsureTrailingSlash("a/"), "a/");
    EXPECT_EQ(EnsureTrailingSlash("a\\"), "a\\");
    EXPECT_EQ(EnsureTrailingSlash("a"), "a\\");
}

TEST(PathHelpersTest, ResolvePathTable) {
    // In "./a/../b" the "." is dropped and "a" ends the resolving, so the ".." after it survives;
    // the backslashes of the base then replace the slashes.
    struct Case {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"..\\fonts\\a.txt", "c:\\game\\data", "c:\\game\\fonts\\a.txt"},
        {"\\x.png", "c:\\game\\data", "c:\\x.png"},
        {"d:\\y", "c:\\game\\data", "d:\\y"},
        {"./a/../b", "c:\\game\\data", "c:\\game\\data\\a\\..\\b"},
        {"a.txt", "c:\\game\\data\\", "c:\\game\\data\\a.txt"},
        {"../../x", "/srv/game/data", "/srv/x"},
        {"../x", "..", "../../x"},          // a base ending in ".." grows instead of shrinking
        {"../x", "../..", "../../../x"},
        {"x/y", "", "x/y"},                 // no base: nothing to join
        {"a/b", "c:\\d", "c:\\d\\a\\b"},    // the base's separator style wins without one in path
    };
    for (const Case& c : cases) EXPECT_EQ(ResolvePath(c.path, c.base), c.expected) << c.path << " on " << c.base;
}

class TempFolder : public ::testing::Test {
protected:
    kr_testing::TempDir dir_;
    // The tests append their own separators, so the one ending Path() is cut. dir_ must stay
    // declared above root_, because members are initialised in declaration order and root_ reads
    // it.
    const std::string root_ = dir_.Path().substr(0, dir_.Path().size() - 1);  // no trailing '/'
};

TEST_F(TempFolder, MakeDirectoriesCreatesEveryLevelAndIgnoresExistingOnes) {
    const std::string deep = root_ + "\\one\\two/three";
    MakeDirectories(deep);
    MakeDirectories(deep);  // already there: no harm
    struct stat info;
    ASSERT_EQ(stat((root_ + "/one/two/three").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(TempFolder, FileModifiedTimeInSecondsSince1970) {
    const std::string file = root_ + "/f.txt";
    std::FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The access time comes first and the modification time second; they differ so that returning
    // the wrong one would fail.
    struct utimbuf times = {1000000000, 1234567890};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
    EXPECT_EQ(FileModifiedTime(root_ + "\\f.txt"), 1234567890);
    // With no file there is no time to report, and value_or turns that into 0.
    EXPECT_EQ(FileModifiedTime(root_ + "/missing.txt"), 0);
}

}  // namespace
}  // namespace Pyxa
