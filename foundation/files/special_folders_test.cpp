/*
 * Steers the folder look-ups through environment variables, most of them pointing into a scratch
 * folder, and checks the path answered or the error raised. Located folders are cached for the
 * whole process, so the fixture clears that cache before and after each of its cases. Expected
 * failures go through RaisedBy, which turns a foundation error into a value the case can inspect.
 */
#include "foundation/files/special_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "foundation/errors/foundation_error.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/scoped_env.h"

namespace {

using kr_testing::ScopedEnv;

struct RaisedError {
    std::string message;
    std::string function;
};

// Runs body with foundation errors turned into a RaisedError exception.
template <typename Body>
std::optional<RaisedError> RaisedBy(Body body) {
    try {
        // Throwing from the handler unwinds out of the look-up at the raise, before it reaches the
        // lines that fill its cache.
        FatalErrorGuard guard([](const FatalErrorInfo& info) { throw RaisedError{info.message, info.function}; });
        body();
    } catch (const RaisedError& e) {
        return e;
    }
    return std::nullopt;
}

class SpecialFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { SpecialFolders::ResetCache(); }
    // Keeps a path into this case's scratch folder from being answered to later tests.
    void TearDown() override { SpecialFolders::ResetCache(); }
    kr_testing::TempDir scratch_;
};

TEST_F(SpecialFoldersTest, AppDataIsTheXdgDataHomeWithOneSeparator) {
    ScopedEnv data("XDG_DATA_HOME", (scratch_.Path() + "data").c_str());
    EXPECT_EQ(SpecialFolders::AppData(), scratch_.Path() + "data/");
    EXPECT_TRUE(std::filesystem::is_directory(scratch_.Path() + "data"));
}

TEST_F(SpecialFoldersTest, WithoutXdgDataHomeItIsUnderHome) {
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", scratch_.Path().c_str());
    EXPECT_EQ(SpecialFolders::AppData(), scratch_.Path() + ".local/share/");
}

TEST_F(SpecialFoldersTest, ARelativeXdgDataHomeIsIgnored) {
    ScopedEnv data("XDG_DATA_HOME", "relative/data");
    ScopedEnv home("HOME", scratch_.Path().c_str());
    EXPECT_EQ(SpecialFolders::AppData(), scratch_.Path() + ".local/share/");
}

TEST_F(SpecialFoldersTest, AFolderThatIsAFileRaisesAndIsNotCached) {
    const std::string file = scratch_.File("occupied");
    // The temporary stream closes at the end of this statement, so the file is there before the
    // look-up.
    std::ofstream(file) << "x";
    ScopedEnv data("XDG_DATA_HOME", file.c_str());
    auto raised = RaisedBy([] { SpecialFolders::AppData(); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->message, "\"Application Data\" folder not found");
    EXPECT_EQ(raised->function, "SpecialFolders::AppData");

    // The failed look-up left nothing behind: a later call looks again.
    ScopedEnv fixed("XDG_DATA_HOME", scratch_.Path().c_str());
    // The scratch path already ends with a separator, so none is added.
    EXPECT_EQ(SpecialFolders::AppData(), scratch_.Path());
}

TEST_F(SpecialFoldersTest, WindowsFolderComesFromWindirOnly) {
    {
        ScopedEnv windir("WINDIR", nullptr);
        auto raised = RaisedBy([] { SpecialFolders::Windows(); });
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->message, "Can't Locate Windows Directory");
        EXPECT_EQ(raised->function, "SpecialFolders::Windows");
    }
    {
        // An existing folder, yet refused because it is a root.
        ScopedEnv windir("WINDIR", "/");
        EXPECT_TRUE(RaisedBy([] { SpecialFolders::Windows(); }));
    }
    ScopedEnv windir("WINDIR", (scratch_.Path() + "win").c_str());
    // Must come before the look-up: Windows() makes no folder, unlike AppData().
    std::filesystem::create_directory(scratch_.Path() + "win");
    EXPECT_EQ(SpecialFolders::Windows(), scratch_.Path() + "win/");
}

TEST(CurrentUserNameTest, IsNotEmpty) { EXPECT_FALSE(GetCurrentUserName().empty()); }

}  // namespace
