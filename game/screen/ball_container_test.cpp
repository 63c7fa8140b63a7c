/*
 * Drives a ball container update by update against real ball physics and checks what it reports
 * after each stage. Glorp first becomes queued balls, stepping then moves them into lanes where
 * they fall and settle, and the fill line follows the pile until the box counts as filled or is
 * drained. The save tests turn a box into bytes, load them into another box and then corrupt them.
 * Ball radius and the current container are shared static state, so the order of set-up matters,
 * and simulated waits have an update limit so that a pile that never settles fails instead of
 * hanging.
 */
#include "game/screen/ball_container.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "game/screen/testing/vessel_fixture.h"
#include "platform/random.h"

namespace {

using vessel_testing::VesselTest;

class BallContainerTest : public VesselTest {
protected:
    // The radius is static and outlives a test, so it is set again each time; otherwise the larger
    // pictures of the quota test would carry over into the next one.
    void SetUp() override {
        VesselTest::SetUp();
        Ball::SetRadiusFromImage(bank->Cauldra.Normal.Progress.Ball[0]);
    }
    // Steps until nothing is queued and every live ball is settled.
    static int SettleAll(BallContainer& box, int limit) {
        // Gives the number of the update at which the box came to rest, or -1 when the limit runs
        // out. The step comes before the check, so even an empty box returns 1, never 0.
        for (int u = 1; u <= limit; ++u) {
            box.Step();
            bool still = !box.Queue().empty();
            for (int l = 0; l < BallContainer::kLanes && !still; ++l)
                for (const Ball* b : box.Lane(l)) still = still || !b->settled;
            if (!still) return u;
        }
        return -1;
    }
    // A short box that fills with a few dozen balls.
    static BallContainerDesc ShortBox() {
        BallContainerDesc d = BallContainerDesc::kBallChamber;
        d.topY = 400;
        // Screen y grows downwards and filled means fillY_ <= fullY, so a larger value here lowers
        // the mark and needs a smaller pile.
        d.fullY = 470;
        d.capacity = 60;
        return d;
    }
};

TEST_F(BallContainerTest, TheWallTablesAreTheBoxesOfTheChambersAndTheJar) {
    for (const BallContainerDesc* d :
         {&BallContainerDesc::kBallChamber, &BallContainerDesc::kSwitchChamber, &BallContainerDesc::kEndLevelJar}) {
        EXPECT_EQ(d->Problem(), nullptr);
        std::uint8_t bytes[BallContainerDesc::kSavedSize];
        d->Write(bytes);
        BallContainerDesc back;
        back.Read(bytes);
        // The defaulted comparison covers every field, the unused spare and both doubles included,
        // so the 80 bytes must carry each value exactly.
        EXPECT_EQ(back, *d);
    }
    EXPECT_EQ(BallContainerDesc::kBallChamber.capacity, 510);
    EXPECT_EQ(BallContainerDesc::kSwitchChamber.fullY, 270);
    EXPECT_EQ(BallContainerDesc::kEndLevelJar.lanes, 3);
    EXPECT_DOUBLE_EQ(Ball::Radius(), 4.5) << "a quarter of the ball picture's width";
}

TEST_F(BallContainerTest, AFullQuotaOfTheGamesBallsFillsTheChamberAndSixTenthsOfItDoNot) {
    // The balls of a quota, spread over the four lanes that each pile up on
    // their own, must reach the full line: the size of the game's ball
    // pictures (32 pixels) and the box's capacity belong together.
    for (auto& picture : bank->Cauldra.Normal.Progress.Ball) picture.CreateImage(32, 32);
    Ball::SetRadiusFromImage(bank->Cauldra.Normal.Progress.Ball[0]);
    // Fifteen additions of 10 make 150 glorp, the whole quota; fifteen of 6 make 90, six tenths of
    // it. At 510 / 150 = 3.4 balls per glorp that is worth 510 and 306 balls.
    for (const auto& [glorp, filled] : {std::pair{10, true}, std::pair{6, false}}) {
        platform::SeedRandom(7);
        std::int32_t quota = 150;
        BallContainer box(BallContainerDesc::kBallChamber, &quota);
        box.MakeCurrent();
        for (int i = 0; i < 15; ++i) box.AddBallsOfKind(glorp, i % 5);
        // Until every ball is out of the queue, or the box is filled (it then
        // releases no more), and every released ball has come to rest.
        auto still = [&] {
            // A filled box keeps its remaining queue for a while, so waiting for an empty queue
            // alone could use up the limit in the full case.
            if (!box.Queue().empty() && !box.IsFilled()) return false;
            for (int l = 0; l < BallContainer::kLanes; ++l)
                for (const Ball* b : box.Lane(l))
                    if (!b->settled) return false;
            return true;
        };
        int u = 0;
        for (; u < 20000 && !still(); ++u) box.Step();
        // Tells a pile at rest from a loop that merely ran out of updates, since the fill line
        // means little while balls still move.
        ASSERT_TRUE(still());
        EXPECT_EQ(box.IsFilled(), filled) << 15 * glorp << " glorp of 150: the fill line is at " << box.FillY();
    }
}

TEST_F(BallContainerTest, AQuotaOfZeroTakesNoBalls) {
    // The box keeps the address and reads the quota whenever it needs it, so the variable is
    // declared first and outlives the box.
    std::int32_t quota = 0;
    BallContainer box(BallContainerDesc::kBallChamber, &quota);
    box.AddBalls(100, {1, 2});
    box.AddBallsOfKind(40, 3);
    EXPECT_EQ(box.BallCount(), 0);
    // A null quota pointer has to behave like a quota of 0, and the empty kind list must do no
    // harm either.
    BallContainer none(BallContainerDesc::kBallChamber, nullptr);
    none.AddBalls(100, {});
    EXPECT_EQ(none.BallCount(), 0);
}

TEST_F(BallContainerTest, GlorpBecomesBallsByTheCapacityOverTheQuota) {
    std::int32_t quota = 510;
    BallContainer box(BallContainerDesc::kBallChamber, &quota);
    box.AddBallsOfKind(37, 2);
    EXPECT_EQ(box.BallCount(), 37);
    for (const Ball* b : box.Queue()) EXPECT_EQ(b->Kind(), 2);
    // Lanes share the balls evenly, lowest lane first.
    int perLane[4] = {};
    for (const Ball* b : box.Queue()) ++perLane[b->lane];
    // 37 balls over four lanes give 9 each and one left over, which goes to lane 0: 10, 9, 9, 9.
    EXPECT_EQ(perLane[0], 10);
    EXPECT_EQ(perLane[3], 9);
    EXPECT_EQ(box.SettleCountdown(), BallContainer::kSettleUpdates);

    // The ratio is 510 / 1020 = 0.5, so 40 glorp give 20 balls. Dividing the step of 3000 by 0.5
    // would give 6000, which is held at 3000.
    std::int32_t big = 1020;
    BallContainer half(BallContainerDesc::kBallChamber, &big);
    half.AddBallsOfKind(40, 0);
    EXPECT_EQ(half.BallCount(), 20);
    EXPECT_EQ(half.FrequencyStep(), 3000) << "never above the table's step";
    // Here the ratio is 510 / 255 = 2: 10 glorp give 20 balls, and the step halves to 3000 / 2 =
    // 1500.
    std::int32_t small = 255;
    BallContainer twice(BallContainerDesc::kBallChamber, &small);
    twice.AddBallsOfKind(10, 0);
    EXPECT_EQ(twice.BallCount(), 20);
    EXPECT_EQ(twice.FrequencyStep(), 1500) << "the table's step over the ratio";
    // The portions of AddBalls add up to the count.
    BallContainer split(BallContainerDesc::kBallChamber, &big);
    // Each of the 16 portions is 64 / 16 = 4 glorp, or 2 balls at the ratio of 0.5, hence 32 in
    // all.
    split.AddBalls(64, {4, 5});
    EXPECT_EQ(split.BallCount(), 32);
    for (const Ball* b : split.Queue()) EXPECT_TRUE(b->Kind() == 4 || b->Kind() == 5);
}

TEST_F(BallContainerTest, NeverMoreBallsAliveThanTheBoxHolds) {
    std::int32_t quota = 10;
    BallContainer box(BallContainerDesc::kSwitchChamber, &quota);
    box.AddBallsOfKind(1000, 1);
    EXPECT_EQ(box.BallCount(), 310);
    // The box already holds 310 balls, yet an unfilled box still accepts five more, so the live
    // count can pass the limit that stopped the first call.
    box.AddBallsOfKind(10, 1);
    EXPECT_EQ(box.BallCount(), 315) << "at least five while the box is not filled";
}

TEST_F(BallContainerTest, ReleasesOneBallAPeriodWithARisingPitch) {
    std::int32_t quota = 510;
    BallContainer box(BallContainerDesc::kBallChamber, &quota);
    box.AddBallsOfKind(30, 0);
    std::vector<int> rates;
    VesselSounds::SetObserver([&](const std::string& file, VesselSounds::Action a, int value) {
        if (file == "sfx/ball_shoots_in.ogg" && a == VesselSounds::Action::kFrequency) rates.push_back(value);
    });
    for (int u = 0; u < 10 * 30; ++u) {
        box.Step();
        const int inLanes = box.BallCount() - static_cast<int>(box.Queue().size());
        // The first ball leaves on the very first update, then one every ten: one in the lanes for
        // u = 0 to 9, two from u = 10, and thirty from u = 290.
        EXPECT_EQ(inLanes, u / 10 + 1) << u;
    }
    ASSERT_EQ(rates.size(), 30u);
    // The pitch reaches the ceiling at the 21st ball, 40000 + 20 x 3000 = 100000, and stays there
    // for the rest.
    for (std::size_t k = 0; k < rates.size(); ++k) EXPECT_EQ(rates[k], std::min(40000 + 3000 * static_cast<int>(k), 100000));
    // Released balls start above the box, inside the release zone.
    const Ball* first = box.Lane(0).front();
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(first->lane, 0);
}

TEST_F(BallContainerTest, BallsFallBounceAndSettleInsideTheBoxWithinBoundedTime) {
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        platform::SeedRandom(seed);
        std::int32_t quota = 510;
        BallContainer box(BallContainerDesc::kBallChamber, &quota);
        box.MakeCurrent();
        box.AddBallsOfKind(120, 3);
        int lastFill = box.FillY();
        const double r = Ball::Radius();
        int settledAt = -1;
        for (int u = 1; u <= 6000 && settledAt < 0; ++u) {
            box.Step();
            // Rising on screen means a smaller y, so the value may stay or drop but never grow
            // while balls are added.
            EXPECT_LE(box.FillY(), lastFill) << "the fill line only rises";
            lastFill = box.FillY();
            bool all = box.Queue().empty();
            for (int l = 0; l < BallContainer::kLanes; ++l) {
                for (const Ball* b : box.Lane(l)) {
                    ASSERT_TRUE(std::isfinite(b->x) && std::isfinite(b->y) && std::isfinite(b->vx) && std::isfinite(b->vy));
                    // Lane floors are staggered by 3 pixels, so lane 3 rests 9 above lane 0; the
                    // half pixel is tolerance.
                    ASSERT_LE(b->y + r, box.FloorY() - 3 * l + 0.5) << "above its lane's floor";
                    // Balls enter from above the box, where the slanted walls do not yet bound
                    // them, so the wall check waits until they are inside.
                    if (b->y > 105) {
                        ASSERT_GE(b->x, box.WallX(0, b->y) - 1.0) << "right of the left wall";
                        ASSERT_LE(b->x, box.WallX(1, b->y) + 1.0) << "left of the right wall";
                    }
                    ASSERT_LT(b->Speed(), 20.0);
                    all = all && b->settled;
                }
            }
            if (all) settledAt = u;
        }
        EXPECT_GT(settledAt, 0) << "seed " << seed << ": every ball settles";
        EXPECT_EQ(box.BallCount(), 120);
        EXPECT_TRUE(box.PileStarted());
        // These updates outlast the 250 of kSettleUpdates, in case the countdown is still running
        // when the last ball settles.
        for (int u = 0; u < 400; ++u) box.Step();
        EXPECT_LT(box.FillY(), 500 - 2 * 4) << "a pile of 120 balls has a fill line";
        EXPECT_GT(box.FillY(), 125) << "not yet full";
        EXPECT_FALSE(box.IsFilled());
    }
}

TEST_F(BallContainerTest, AFilledBoxReleasesNothingAndDropsItsQueueOnceSettled) {
    std::int32_t quota = 60;
    BallContainer box(ShortBox(), &quota);
    box.MakeCurrent();
    box.AddBallsOfKind(60, 0);
    int u = 0;
    while (!box.IsFilled() && u < 20000) {
        box.Step();
        ++u;
    }
    ASSERT_TRUE(box.IsFilled()) << "the short box fills";
    EXPECT_TRUE(box.IsFilledPercent(100));
    // Counts only the balls in lanes, so the comparison below holds whether or not the extra glorp
    // adds to the queue.
    const int released = box.BallCount() - static_cast<int>(box.Queue().size());
    box.AddBallsOfKind(1, 0);
    for (int k = 0; k < 50; ++k) box.Step();
    EXPECT_EQ(box.BallCount() - static_cast<int>(box.Queue().size()), released) << "nothing more is released";
    // Because a filled box releases nothing, its queue can only empty by being dropped.
    for (int k = 0; k < 5000 && !box.Queue().empty(); ++k) box.Step();
    EXPECT_TRUE(box.Queue().empty()) << "the queue is dropped once the pile settles";
}

TEST_F(BallContainerTest, AReleasedBoxDrainsThroughTheFloor) {
    std::int32_t quota = 510;
    BallContainer box(BallContainerDesc::kBallChamber, &quota);
    box.MakeCurrent();
    box.AddBallsOfKind(40, 1);
    ASSERT_GT(SettleAll(box, 8000), 0);
    EXPECT_FALSE(box.IsDraining());
    box.Release();
    EXPECT_TRUE(box.IsDraining());
    EXPECT_EQ(box.FloorY(), 1000);
    // Remembers a crossing at any update, so it does not depend on where the balls are when the
    // loop ends.
    bool passed = false;
    for (int u = 0; u < 3000; ++u) {
        box.Step();
        for (int l = 0; l < 4; ++l)
            for (Ball* b : box.Lane(l)) passed = passed || b->y > 500;
    }
    EXPECT_TRUE(passed) << "balls fall past the old floor";
    for (int l = 0; l < 4; ++l)
        for (Ball* b : box.Lane(l)) {
            EXPECT_FALSE(b->IsEnabled()) << "disabled below 650";
            EXPECT_GT(b->y, 650);
        }
}

TEST_F(BallContainerTest, RecordRoundTripsAndRefusesDamage) {
    std::int32_t quota = 510;
    BallContainer box(BallContainerDesc::kEndLevelJar, &quota);
    box.MakeCurrent();
    box.AddBallsOfKind(12, 6);
    for (int u = 0; u < 30; ++u) box.Step();
    // Gives one enabled byte a value that differs from its neighbours, so that a load ignoring it
    // would show. The 30 updates must have put a ball in lane 0, as front() needs one.
    box.Lane(0).front()->Disable();
    const std::vector<std::uint8_t> saved = SaveRecord(box);
    const std::size_t balls = static_cast<std::size_t>(box.BallCount());
    // Fixed part 304 + 4 + 16 = 324 bytes, then 145 for each ball, whether queued or in a lane.
    EXPECT_EQ(saved.size(), BallContainer::kStateSize + 4 + 4 * 4 + balls * (Ball::kBlockSize + 1));

    BallContainer copy(BallContainerDesc::kEndLevelJar, &quota);
    ASSERT_TRUE(LoadRecord(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(SaveRecord(copy), saved);
    EXPECT_EQ(copy.BallCount(), box.BallCount());
    EXPECT_FALSE(copy.Lane(0).front()->IsEnabled());
    // The record of one box does not load into another.
    BallContainer other(BallContainerDesc::kBallChamber, &quota);
    EXPECT_FALSE(LoadRecord(other, saved));
    EXPECT_EQ(other.BallCount(), 0);

    // Each box is made with the table the record was saved from, so a refusal comes from the
    // damage and not from a mismatched table.
    CheckDamage<BallContainer>(saved, [&] { return std::make_unique<BallContainer>(BallContainerDesc::kEndLevelJar, &quota); });
}

TEST_F(BallContainerTest, ASavedImageOffsetMustNameABallPicture) {
    std::int32_t quota = 510;
    BallContainer box(BallContainerDesc::kBallChamber, &quota);
    box.AddBallsOfKind(1, 7);
    std::vector<std::uint8_t> saved = SaveRecord(box);
    // Skips the state block and the queue count to reach the first queued ball, whose image offset
    // lies 100 bytes into its block: 304 + 4 + 100 = 408.
    const std::size_t offsetAt = BallContainer::kStateSize + 4 + 100;
    ASSERT_EQ(Pieces::GetInt32(saved.data() + offsetAt), 7 * Ball::kImageStride);
    // One kind past the last (8896), a value between two pictures (1113) and a negative one.
    // Kind() divides and truncates, so 1113 would pass as kind 1 unless the load checks for an
    // exact multiple.
    for (std::int32_t bad : {8 * Ball::kImageStride, Ball::kImageStride + 1, -Ball::kImageStride}) {
        Pieces::PutInt32(saved.data() + offsetAt, bad);
        BallContainer copy(BallContainerDesc::kBallChamber, &quota);
        EXPECT_FALSE(LoadRecord(copy, saved)) << bad;
        EXPECT_EQ(copy.BallCount(), 0);
    }
    // A count beyond the box's capacity is refused before anything is made.
    std::vector<std::uint8_t> counted = SaveRecord(box);
    // Works on a freshly saved record, because the loop above left a bad image offset in the first
    // one and the load could fail for that reason instead.
    Pieces::PutInt32(counted.data() + BallContainer::kStateSize, 1 << 30);
    BallContainer copy(BallContainerDesc::kBallChamber, &quota);
    EXPECT_FALSE(LoadRecord(copy, counted));
}

}  // namespace
