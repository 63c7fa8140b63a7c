/*
 * Checks that the launcher list starts empty and that an entry opens only with an engine
 * application present and a link of an accepted kind, using a recorder to see which links were
 * opened.
 */
#include "engine/widgets/launcher_list.h"

#include <gtest/gtest.h>

#include "engine/app/testing/engine_app_fixture.h"
#include "platform/shell.h"

namespace engine_testing {
namespace {

TEST(LauncherListTest, IsEmptyBeforeMain) { EXPECT_TRUE(LauncherList().empty()); }

// Runs without the engine fixture, so there is no application and the call answers false before
// trying the link.
TEST(LauncherListTest, NothingOpensWithoutTheEngine) {
    platform::ScopedLinkRecorder recorder;
    EXPECT_FALSE(OpenLauncherEntry(LauncherEntry{"Other Great Games", "http://example.org"}));
    EXPECT_TRUE(recorder.Opened().empty());
}

using LauncherEntryTest = EngineAppFixture;

TEST_F(LauncherEntryTest, EntriesOpenThroughTheEnginesLinkOpening) {
    platform::ScopedLinkRecorder recorder;
    EXPECT_TRUE(OpenLauncherEntry(LauncherEntry{"Other Great Games", "http://example.org/games"}));
    EXPECT_FALSE(OpenLauncherEntry(LauncherEntry{"Bad", "ftp://example.org/x"}));
    EXPECT_EQ(recorder.Opened(),
              std::vector<std::string>{"http://example.org/games?src=Engine%20Test&ver=" + ReadFileVersion()});
}

}  // namespace
}  // namespace engine_testing
