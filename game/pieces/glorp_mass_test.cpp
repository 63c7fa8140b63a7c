/*
 * Drives the glorp mass and its sprayer by calling Update directly, and checks them through their
 * fields and what the fixture records: sounds, bursts and calls to the playing base. The tests
 * cover the number and timing of feeds, the shuffled order, bouncing, the shrink, the saved update
 * counter and the piece's basic traits.
 */
#include "game/pieces/glorp_mass.h"

#include <gtest/gtest.h>

#include <climits>

#include "game/pieces/saved_bytes.h"

#include "game/pieces/testing/specials_fixture.h"

namespace {

using pieces_testing::SpecialsTest;

class GlorpmassTest : public SpecialsTest {
protected:
    GlorpmassTuzzle::Sprayer& OnlySprayer() {
        const auto sprayers = ObjectsOf<GlorpmassTuzzle::Sprayer>();
        EXPECT_EQ(sprayers.size(), 1u);
        return *sprayers.front();
    }
    // Runs the sprayer to its end; the update counts on which cells were fed.
    std::vector<int> RunSprayer(GlorpmassTuzzle::Sprayer& sprayer) {
        // Each feed adds one entry, so a cell fed twice in one update puts the same count in
        // twice.
        std::vector<int> counts;
        // Drops calls recorded before the run so that they are not counted.
        playing.Take();
        while (!sprayer.dead) {
            sprayer.Update();
            for (const std::string& call : playing.Take())
                if (call.rfind("GrowTuzzleAt", 0) == 0) counts.push_back(sprayer.updateCount);
        }
        return counts;
    }
};

TEST_F(GlorpmassTest, AnOrdinaryBlowFeedsEveryNeighbourTwiceAnyOtherReasonOnce) {
    struct Case {
        int reason;
        std::size_t feeds;
        bool twice;
    };
    // Reason 2 doubles the feeding, 8 cells times 2 making 16 feeds; 9 and 0 stand for the other
    // reasons, with 8.
    for (const Case c : {Case{2, 16, true}, Case{9, 8, false}, Case{0, 8, false}}) {
        // The corner cell shows that all eight neighbours are sprayed, even those off the board.
        GlorpmassTuzzle& mass = Place<GlorpmassTuzzle>(0, 0);
        EXPECT_FALSE(mass.Kill(c.reason)) << c.reason;
        EXPECT_EQ(mass.shrinkCountdown, GlorpmassTuzzle::kShrinkTicks);
        EXPECT_TRUE(mass.IsBusy());
        EXPECT_EQ(sounds, std::vector<std::string>{GlorpmassTuzzle::kSpraySound});
        GlorpmassTuzzle::Sprayer& sprayer = OnlySprayer();
        EXPECT_EQ(sprayer.twice, c.twice);
        EXPECT_EQ(sprayer.GetLayer(), 7);
        EXPECT_EQ(bursts, (std::vector<std::string>{"flash 257 108", "spray 257 108"}));
        const std::vector<int> counts = RunSprayer(sprayer);
        ASSERT_EQ(counts.size(), c.feeds) << c.reason;
        // Feeds start at update 22 and step by 2. Doubled feeds come in pairs, so indexes 14 and
        // 15 both halve to 7 and expect 22 + 14 = 36.
        for (std::size_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(counts[i], 22 + 2 * static_cast<int>(c.twice ? i / 2 : i)) << i;
        EXPECT_EQ(sprayer.updateCount, GlorpmassTuzzle::Sprayer::kLife);
        // The next case reuses cell (0, 0) and OnlySprayer expects a single sprayer, so the board,
        // the objects and the records are emptied.
        Grid().Clear();
        ClearObjects();
        sounds.clear();
        bursts.clear();
    }
}

TEST_F(GlorpmassTest, TheSpraysGoToTheEightNeighboursInTheShuffledOrder) {
    GlorpmassTuzzle& mass = Place<GlorpmassTuzzle>(5, 5);
    mass.Trigger(nullptr);
    GlorpmassTuzzle::Sprayer& sprayer = OnlySprayer();
    EXPECT_FALSE(sprayer.twice);
    std::vector<std::string> expected;
    // The expected calls are built from the order this sprayer drew, so the test holds for any
    // shuffle.
    for (std::int32_t entry : sprayer.sprayOrder) {
        const CellStep step = Specials::kNeighbours[static_cast<std::size_t>(entry)];
        expected.push_back("GrowTuzzleAt " + std::to_string(5 + step.dx) + " " + std::to_string(5 + step.dy));
    }
    playing.Take();
    while (!sprayer.dead) sprayer.Update();
    EXPECT_EQ(playing.Calls(), expected);
}

TEST_F(GlorpmassTest, ANeighbourThatCannotGrowBouncesWhenIdleAndIsLeftAloneOtherwise) {
    GlorpmassTuzzle& mass = Place<GlorpmassTuzzle>(2, 2);
    Tuzzle& idle = PlaceTuzzle(1, 2, kRed);
    Tuzzle& landing = PlaceTuzzle(3, 2, kRed);
    // A tuzzle in a state other than idle must keep both its state and its remaining ticks.
    landing.Data().state = Tuzzle::kLanding;
    landing.Data().stateTicks = 12;
    playing.growAnswer = false;
    mass.Trigger(nullptr);
    RunSprayer(OnlySprayer());
    EXPECT_EQ(idle.Data().state, Tuzzle::kBounce);
    EXPECT_EQ(idle.Data().stateTicks, Tuzzle::kStateTicks);
    EXPECT_EQ(landing.Data().state, Tuzzle::kLanding);
    EXPECT_EQ(landing.Data().stateTicks, 12);

    // With growth accepted, Spray returns before the bounce, so the tuzzle stays idle. The second
    // Trigger adds another sprayer, and back() picks the one added last.
    idle.Data().state = Tuzzle::kIdle;
    playing.growAnswer = true;
    mass.Trigger(nullptr);
    RunSprayer(*ObjectsOf<GlorpmassTuzzle::Sprayer>().back());
    EXPECT_EQ(idle.Data().state, Tuzzle::kIdle);
}

TEST_F(GlorpmassTest, ItSpinsAndShrinksPulsesSixtyUpdatesInAndDiesAfterEighty) {
    GlorpmassTuzzle& mass = Place<GlorpmassTuzzle>(1, 1);
    mass.Trigger(nullptr);
    // Drops the flash and spray bursts of Trigger so that the list holds the pulse alone.
    bursts.clear();
    int lastAngle = 0;
    for (int i = 1; i <= 80; ++i) {
        mass.Update();
        // The angle falls, so the step is positive: 7 at first and 5 at the end.
        const int step = lastAngle - mass.angle;
        EXPECT_TRUE(step >= 5 && step <= 7) << i << ": " << step;
        lastAngle = mass.angle;
        EXPECT_EQ(bursts.size(), i >= 60 ? 1u : 0u) << i;
        EXPECT_EQ(mass.dead, i == 80) << i;
    }
    EXPECT_EQ(bursts, std::vector<std::string>{"fast_pulse 337 188"});
    // At the last update f is 1, which leaves 1 - 0.7; the tolerance allows for floating-point
    // rounding.
    EXPECT_NEAR(mass.scale, 0.3, 1e-9);
    EXPECT_FALSE(mass.IsBusy());
}

// Its animation counts every update while it lies in the grid: the count
// stops short of overflowing, and a saved one beyond that is damage.
TEST_F(GlorpmassTest, ItsUpdateCountStopsShortOfOverflowingAndALargerSavedOneIsRefused) {
    GlorpmassTuzzle& mass = Place<GlorpmassTuzzle>(1, 1);
    // Starting at the cap, one more update must leave the count unchanged, and a count equal to
    // the cap must still load.
    mass.player.tickCount = Pieces::kMaxTick;
    mass.Update();
    EXPECT_EQ(mass.player.tickCount, Pieces::kMaxTick);
    GlorpmassTuzzle copy;
    EXPECT_TRUE(LoadSprite(copy, SaveSprite(mass))) << Pieces::LoadFailure();
    mass.player.tickCount = INT_MAX;
    GlorpmassTuzzle refused;
    EXPECT_FALSE(LoadSprite(refused, SaveSprite(mass)));
}

TEST_F(GlorpmassTest, ItIsNeitherDraggableNorSliding) {
    GlorpmassTuzzle& mass = Place<GlorpmassTuzzle>(1, 1);
    EXPECT_TRUE(mass.IsSpecial());
    EXPECT_FALSE(mass.IsSlidingSpecial());
    EXPECT_FALSE(mass.IsDraggable());
    EXPECT_TRUE(mass.CanMergeWith(&PlaceTuzzle(2, 1, kRed)));
    EXPECT_TRUE(mass.player.IsPlaying("idle"));
}

}  // namespace
