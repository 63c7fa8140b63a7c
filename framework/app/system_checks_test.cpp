// System checks and the data folder that depends on them.
#include "framework/app/system_checks.h"

#include <gtest/gtest.h>

#include "framework/app/app_data_folder.h"

namespace Pyxa {
namespace {

// Counts calls to the two fake queries below. It is a global because OsVersionQuery is a plain
// function pointer and cannot carry captured state.
int g_queries = 0;

std::optional<OsVersion> Refused() {
    ++g_queries;
    return std::nullopt;
}
std::optional<OsVersion> OldConsumer() {
    ++g_queries;
    return OsVersion{true, 4};
}

class SystemChecksTest : public ::testing::Test {
protected:
    void SetUp() override { g_queries = 0; }
    // The cache lives as long as the process, so a fake answer left in place would leak into later
    // tests.
    void TearDown() override { SetOsVersionQueryForTesting(nullptr); }
};

TEST_F(SystemChecksTest, HostIsACurrentSystem) {
    SetOsVersionQueryForTesting(nullptr);
    EXPECT_FALSE(IsWindows9x());
    EXPECT_TRUE(IsVistaOrLater());
}

TEST_F(SystemChecksTest, AnswerIsAskedOnceAndKept) {
    SetOsVersionQueryForTesting(OldConsumer);
    EXPECT_TRUE(IsWindows9x());
    EXPECT_FALSE(IsVistaOrLater());
    EXPECT_TRUE(IsWindows9x());
    // Three calls to two different checks cost one query, because they share the cached record.
    EXPECT_EQ(g_queries, 1);
}

TEST_F(SystemChecksTest, RefusedQueryAnswersFalseWithoutRemembering) {
    SetOsVersionQueryForTesting(Refused);
    EXPECT_FALSE(IsWindows9x());
    EXPECT_FALSE(IsVistaOrLater());
    // A refusal leaves the cache empty, so each of the two checks asked again.
    EXPECT_EQ(g_queries, 2);
}

TEST_F(SystemChecksTest, DataFolderIsSetOnlyOnCurrentSystems) {
    SetOsVersionQueryForTesting(OldConsumer);
    const std::string before = GetAppDataFolder();
    SetAppDataFolder("/data/old");
    EXPECT_EQ(GetAppDataFolder(), before);

    SetOsVersionQueryForTesting(nullptr);
    SetAppDataFolder("/data/game");
    // A path without a closing separator gains a backslash; one that ends in a slash stays as it
    // is.
    EXPECT_EQ(GetAppDataFolder(), "/data/game\\");
    SetAppDataFolder("/data/game/");
    EXPECT_EQ(GetAppDataFolder(), "/data/game/");
}

}  // namespace
}  // namespace Pyxa
