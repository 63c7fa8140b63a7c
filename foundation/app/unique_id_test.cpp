/*
 * Checks order, gaps, duplicates and both limits of the id set, each test starting from an empty
 * one.
 */
#include "foundation/app/unique_id.h"

#include <gtest/gtest.h>

namespace {

class UniqueId : public ::testing::Test {
protected:
    ScopedEmptyUniqueIdSet empty_set_;
};

TEST_F(UniqueId, StartsAt2048AndSkipsTakenIds) {
    EXPECT_EQ(AllocateUniqueId(), 2048);
    EXPECT_EQ(AllocateUniqueId(), 2049);
    AddUniqueId(2050);
    EXPECT_EQ(AllocateUniqueId(), 2051);
    EXPECT_EQ(Kr::UniqueIdCount(), 4);
}

TEST_F(UniqueId, FillsTheFirstGap) {
    AddUniqueId(2048);
    AddUniqueId(2050);
    // An id below 2048 takes a slot but must not disturb the search for a gap.
    AddUniqueId(5);
    EXPECT_EQ(AllocateUniqueId(), 2049);
    EXPECT_EQ(AllocateUniqueId(), 2051);
}

TEST_F(UniqueId, AnIdAlreadyTakenIsNotAddedAgain) {
    AddUniqueId(3000);
    AddUniqueId(3000);
    EXPECT_EQ(Kr::UniqueIdCount(), 1);
}

TEST_F(UniqueId, AllocationStopsAt127Ids) {
    for (int i = 0; i < 126; ++i) ASSERT_EQ(AllocateUniqueId(), 2048 + i);
    EXPECT_EQ(AllocateUniqueId(), 2048 + 126);  // the 127th
    EXPECT_EQ(AllocateUniqueId(), -1);
    EXPECT_EQ(Kr::UniqueIdCount(), 127);
}

TEST_F(UniqueId, AFullSetOf128DoesNotChange) {
    // Adding chosen ids can fill all 128 slots, one more than allocation will use.
    for (int i = 0; i < 128; ++i) AddUniqueId(i);
    EXPECT_EQ(Kr::UniqueIdCount(), 128);
    // -1 would sort to the front and 1000 to the end, so neither end may shift or grow.
    AddUniqueId(-1);
    AddUniqueId(1000);
    EXPECT_EQ(Kr::UniqueIdCount(), 128);
    EXPECT_EQ(AllocateUniqueId(), -1);
}

}  // namespace
