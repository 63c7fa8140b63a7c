/*
 * Checks that the ids taken before main are the first three of the process, which holds only while
 * nothing else in this program takes an id earlier.
 */
#include "foundation/app/startup_objects.h"

#include <gtest/gtest.h>


namespace {

TEST(StartupObjectsTest, EventCodesAreThreeDistinctIdsFrom2048) {
    const int fader = Kr::FaderEventCode();
    const int first = Kr::OverlayEventCode(0);
    const int second = Kr::OverlayEventCode(1);
    EXPECT_GE(fader, 2048);
    EXPECT_GE(first, 2048);
    EXPECT_GE(second, 2048);
    EXPECT_NE(fader, first);
    EXPECT_NE(fader, second);
    EXPECT_NE(first, second);
    // Taken in order before anything else of this program.
    EXPECT_EQ(fader, 2048);
    EXPECT_EQ(first, 2049);
    EXPECT_EQ(second, 2050);
}

}  // namespace
