/*
 * Checks the crowd's spawning, movement and random choices without drawing anything. The movement
 * tests put a walker straight into the list in a chosen state and call Update with picked elapsed
 * values, while the tests of random results seed the generator first so that each run repeats.
 */
#include "game/frontend/glorp_people.h"

#include <gtest/gtest.h>

#include "platform/random.h"

namespace {

TEST(GlorpPeople, SpawningStopsWhenTheAreasAreFullAndSortsByDepth) {
    platform::SeedRandom(7);
    GlorpPeople crowd;
    crowd.AddSpawnArea({0, 0, 10, 100, 3});
    crowd.AddSpawnArea({50, 0, 60, 100, 2});
    crowd.Spawn(9, false);
    // Nine walkers are asked for, but the areas hold only 3 + 2 = 5, and being full they are
    // removed.
    ASSERT_EQ(crowd.Walkers().size(), 5u);
    EXPECT_TRUE(crowd.Areas().empty());
    for (std::size_t i = 1; i < crowd.Walkers().size(); ++i) {
        EXPECT_LE(crowd.Walkers()[i - 1].homeY, crowd.Walkers()[i].homeY);
    }
    for (const GlorpPeople::Walker& w : crowd.Walkers()) {
        EXPECT_GE(w.frame, 0);
        EXPECT_LT(w.frame, GlorpPeople::kOrdinaryFrames);
        EXPECT_TRUE(w.mayWalk);
        EXPECT_TRUE((w.homeX >= 0 && w.homeX <= 10) || (w.homeX >= 50 && w.homeX <= 60));
    }
    crowd.AddFixedGlorps();
    ASSERT_EQ(crowd.Walkers().size(), 8u);
    // The fixed glorps are appended after the sorted walkers, so the last entry is one of them.
    EXPECT_GE(crowd.Walkers().back().frame, 21);
    EXPECT_FALSE(crowd.Walkers().back().mayWalk);
}

TEST(GlorpPeople, TheBurgerQueueStandsStillInOneGameOfThree) {
    int queues = 0;
    platform::SeedRandom(11);
    for (int town = 0; town < 300; ++town) {
        GlorpPeople crowd;
        // With no areas and a count of 0, any walker found must belong to the queue.
        crowd.Spawn(0, true);
        const std::size_t n = crowd.Walkers().size();
        if (n == 0) continue;
        ++queues;
        EXPECT_GE(n, 4u);
        EXPECT_LE(n, 13u);
        for (const GlorpPeople::Walker& w : crowd.Walkers()) EXPECT_FALSE(w.mayWalk);
    }
    // One in three of 300 towns is 100 queues; the limits leave 30 either way for chance.
    EXPECT_GT(queues, 70);
    EXPECT_LT(queues, 130);
}

TEST(GlorpPeople, AWalkerAwayFromHomeReturnsInThreeSteps) {
    GlorpPeople crowd;
    GlorpPeople::Walker w;
    w.state = GlorpPeople::kReturning;
    w.offsetX = 3;
    w.offsetY = -3;
    crowd.Walkers().push_back(w);
    const GlorpPeople::Walker& walker = crowd.Walkers().front();
    for (int step = 1; step <= 3; ++step) {
        // Elapsed may run backwards here (41, 40, 81, 80), because Update looks only at the value
        // it is given and remembers no earlier one.
        crowd.Update(static_cast<std::uint32_t>(40 * step + 1));  // not a step: nothing moves
        EXPECT_EQ(walker.offsetX, 3 - (step - 1));
        crowd.Update(static_cast<std::uint32_t>(40 * step));
        EXPECT_EQ(walker.offsetX, 3 - step);
        EXPECT_EQ(walker.offsetY, -3 + step);
    }
    // The last step falls on 120, also a decision update, but decisions come before movement and
    // the walker was still returning then, so it stays idle.
    EXPECT_EQ(walker.state, GlorpPeople::kIdle);
}

TEST(GlorpPeople, AHopGoesUpThreePixelsAndBack) {
    GlorpPeople crowd;
    GlorpPeople::Walker w;
    w.state = GlorpPeople::kHopping;
    w.dirY = -1;
    crowd.Walkers().push_back(w);
    const GlorpPeople::Walker& walker = crowd.Walkers().front();
    std::vector<int> heights;
    for (int step = 1; step <= 6; ++step) {
        // The values 10..60 stay clear of 120, so no new decision can follow the landing.
        crowd.Update(static_cast<std::uint32_t>(10 * step));
        heights.push_back(walker.hopY);
    }
    EXPECT_EQ(heights, (std::vector<int>{-1, -2, -3, -2, -1, 0}));
    EXPECT_EQ(walker.state, GlorpPeople::kIdle);
}

TEST(GlorpPeople, DecisionsFollowWhereTheWalkerIs) {
    platform::SeedRandom(3);
    int counts[2][4] = {};
    for (int i = 0; i < 4000; ++i) {
        GlorpPeople::Walker home;
        GlorpPeople::Decide(home);
        ++counts[0][home.state];
        GlorpPeople::Walker fixed;
        fixed.mayWalk = false;
        GlorpPeople::Decide(fixed);
        ++counts[1][fixed.state];
    }
    // At home and free: walk 3/8, stay 4/8, hop 1/8; never return.
    EXPECT_EQ(counts[0][GlorpPeople::kReturning], 0);
    // Over 4000 draws the standard deviation of this share is about 0.008, so a tolerance of 0.04
    // is roughly five of them.
    EXPECT_NEAR(counts[0][GlorpPeople::kWalking] / 4000.0, 3.0 / 8, 0.04);
    EXPECT_NEAR(counts[0][GlorpPeople::kHopping] / 4000.0, 1.0 / 8, 0.03);
    // Not allowed to walk: stay 4/5, hop 1/5.
    EXPECT_EQ(counts[1][GlorpPeople::kWalking], 0);
    EXPECT_NEAR(counts[1][GlorpPeople::kHopping] / 4000.0, 1.0 / 5, 0.03);
}

}  // namespace
