/*
 * Pins the generator's first values, its range, reseeding and the separate sequence of a new
 * thread.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <thread>

namespace platform {
namespace {

TEST(RandomGenerator, FollowsTheClassicSequenceFromSeedOne) {
    RandomGenerator r;
    // From state 1 the first step gives 214013 + 2531011 = 2745024, whose bits from 16 up are 41.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int e : expected) EXPECT_EQ(r.Next(), e);
}

TEST(RandomGenerator, StaysInRangeAndReseeds) {
    RandomGenerator r(12345);
    int first = r.Next();
    for (int i = 0; i < 100000; ++i) {
        int v = r.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kRandomMax);
    }
    r.Seed(12345);
    EXPECT_EQ(r.Next(), first);
}

TEST(RandomGenerator, EachThreadStartsItsOwnSequenceAtSeedOne) {
    SeedRandom(99);
    Random();
    int other = -1;
    std::thread([&] { other = Random(); }).join();
    EXPECT_EQ(other, 41);
}

}  // namespace
}  // namespace platform
