/*
 * Drives the exploding and the colour-blast pieces update by update on a small board and compares
 * what they send to the playing screen with exact lists. A test places pieces, starts one by a
 * trigger, a kill or a takeover, then calls Update by hand, so the loop counter equals the piece's
 * own tick. The screen logs its calls as text, and Take hands over that log and empties it, so a
 * test takes it once before the part it measures. Sounds, debris and bursts gather in lists of the
 * fixture.
 */
#include "game/pieces/special_tuzzles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "engine/overlays/kr_overlay.h"
#include "game/app/overlays.h"
#include "game/pieces/testing/specials_fixture.h"
#include "platform/random.h"

namespace {

using pieces_testing::SpecialsTest;

// Spells a hit the way the recording screen logs it, so expected lists compare directly with what
// Take returns.
std::string Hit(int c, int r) { return "HitCell " + std::to_string(c) + " " + std::to_string(r); }

TEST(ShuffleIntList, GivesAPermutationThatDependsOnTheSeed) {
    std::set<std::vector<std::int32_t>> seen;
    // Eight entries have 40320 orders, so twenty seeds should rarely collide. Asking for more than
    // 15 different ones leaves room for chance but still catches a shuffle that ignores the seed.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        platform::SeedRandom(seed);
        std::vector<std::int32_t> order = Specials::ShuffledOrder(8);
        std::vector<std::int32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
        seen.insert(order);
    }
    EXPECT_GT(seen.size(), 15u);
    // A list of one has nothing to swap and must come back unchanged.
    std::vector<std::int32_t> one{5};
    Specials::ShuffleIntList(one);
    EXPECT_EQ(one, std::vector<std::int32_t>{5});
}

class ExplodingTest : public SpecialsTest {};

TEST_F(ExplodingTest, ATriggerHitsTheEightNeighboursInItsShuffledOrderOnEvenCountsFrom16) {
    // The corner cell leaves five of the eight neighbours off the board, which shows that the
    // piece does not filter its hits.
    ExplodingTuzzle& special = Place<ExplodingTuzzle>(0, 0);
    special.Trigger(nullptr);
    ASSERT_TRUE(special.exploding);
    ASSERT_EQ(special.blastOrder.size(), 8u);
    EXPECT_EQ(sounds, std::vector<std::string>{ExplodingTuzzle::kSound});
    EXPECT_TRUE(special.IsBusy());
    playing.Take();
    // Taken from the shuffled order before the updates start, so a later reshuffle would show up
    // as a mismatch.
    std::vector<std::string> expected;
    for (std::int32_t entry : special.blastOrder) {
        const CellStep step = Specials::kNeighbours[static_cast<std::size_t>(entry)];
        expected.push_back(Hit(step.dx, step.dy));  // off-board cells go to the screen too
    }
    std::vector<std::string> hits;
    for (int count = 1; count <= 30; ++count) {
        if (count == 5) special.Trigger(nullptr);  // a second trigger changes nothing
        special.Update();
        for (const std::string& call : playing.Take()) {
            // Eight hits two updates apart run from 16 to 16 + 2 * 7 = 30, so the last one falls
            // in the update that also marks the piece dead.
            EXPECT_TRUE(count >= 16 && count % 2 == 0) << call << " at " << count;
            hits.push_back(call);
        }
        EXPECT_EQ(special.dead, count == 30) << count;
    }
    EXPECT_EQ(hits, expected);
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_TRUE(special.done);
    // Three of the eight are board cells.
    EXPECT_EQ(std::count_if(hits.begin(), hits.end(),
                            [](const std::string& h) { return h.find('-') == std::string::npos; }),
              3);
}

TEST_F(ExplodingTest, BlowingUpThrowsDebrisShovesTheNeighbourhoodAndShakesTheScreen) {
    ExplodingTuzzle& special = Place<ExplodingTuzzle>(2, 3);
    TestItem& right = Put(3, 3);
    TestItem& diagonal = Put(4, 5);
    TestItem& far = Put(5, 3);
    TestItem& out = Put(2, 0);
    // A start value other than 125 proves that the shove wrote this field.
    out.Motion().shoveWord = 7;
    special.Trigger(nullptr);
    ASSERT_EQ(bits.size(), 15u);
    EXPECT_EQ(bits[0].strip, "BombPieceMedCenter");
    // Cells are 80 pixels wide from 217, 68, so column 2, row 3 has its corner at 377, 308 and its
    // centre at 417, 348, where the bursts appear.
    EXPECT_EQ(bits[0].x, 217 + 160);
    EXPECT_EQ(bits[0].y, 68 + 240);
    EXPECT_EQ(bits[1].y, 68 + 240 + 40);
    EXPECT_EQ(bits[2].x, 217 + 160 + 40);
    for (const Rockons::Bit& bit : bits) {
        EXPECT_EQ(bit.strength, 2);
        EXPECT_LE(std::abs(bit.x - (217 + 160)), 40);
        EXPECT_LE(std::abs(bit.y - (68 + 240)), 40);
    }
    EXPECT_EQ(bursts, (std::vector<std::string>{"explosion 417 348", "pulse 417 348"}));
    // The push is 35 - 10 * d pixels on an axis and the delay 10 * d, with d the distance in
    // cells. One cell away gives 25 and 10, three cells 5, and fractions are cut off.
    EXPECT_EQ(right.Motion().shoveTargetX, 25);
    EXPECT_EQ(right.Motion().shoveTargetY, 0);
    EXPECT_EQ(right.Motion().shoveDelay, 10);
    EXPECT_EQ(right.Motion().shoveWord, 125);
    EXPECT_EQ(diagonal.Motion().shoveTargetX, 6);  // d = 2.83: 35 - 28.28
    EXPECT_EQ(diagonal.Motion().shoveTargetY, 6);
    EXPECT_EQ(diagonal.Motion().shoveDelay, 28);
    EXPECT_EQ(far.Motion().shoveTargetX, 5);
    EXPECT_EQ(far.Motion().shoveTicks, 15);
    EXPECT_EQ(out.Motion().shoveWord, 125);  // three rows up is still within reach
    EXPECT_EQ(out.Motion().shoveTargetY, 5 * -1);
}

TEST_F(ExplodingTest, KillingItHitsTheOtherFiveCellsOfItsRowOnlyAndOnlyOnce) {
    ExplodingTuzzle& special = Place<ExplodingTuzzle>(2, 3);
    playing.Take();
    // The row is hit from left to right, leaving out the piece's own column 2. The second Kill
    // still returns true but sends no hits and plays no sound.
    EXPECT_TRUE(special.Kill(2));
    EXPECT_EQ(CallsOf("HitCell"), (std::vector<std::string>{Hit(0, 3), Hit(1, 3), Hit(3, 3), Hit(4, 3), Hit(5, 3)}));
    EXPECT_EQ(sounds.size(), 1u);
    EXPECT_EQ(bits.size(), 15u);
    playing.Take();
    EXPECT_TRUE(special.Kill(2));
    EXPECT_TRUE(playing.Calls().empty());
    EXPECT_EQ(sounds.size(), 1u);
}

TEST_F(ExplodingTest, TakingOverATuzzleHopsIntoItsCellAndTriggersOnTheNextUpdate) {
    ExplodingTuzzle& special = Place<ExplodingTuzzle>(0, 5);
    Tuzzle& tuzzle = PlaceTuzzle(1, 5, kGreen);
    EXPECT_TRUE(special.CanMergeWith(&tuzzle));
    EXPECT_FALSE(special.CanMergeWith(&Put(0, 4, PieceType::Coin)));
    // Colour and position change at once, while the grid keeps the piece in its old cell until the
    // next update.
    special.TakeOver(tuzzle);
    tuzzle.dead = true;  // the screen marks the merged tuzzle dead
    EXPECT_EQ(special.colour, kGreen);
    EXPECT_EQ(special.GetX(), tuzzle.GetX());
    EXPECT_TRUE(special.IsBusy());
    // One update empties (0, 5), stores the piece in (1, 5) and starts the explosion, so the hop
    // is over before the blast counts.
    special.Update();
    EXPECT_EQ(special.column, 1);
    EXPECT_EQ(Grid().GetCell(1, 5), &special);
    EXPECT_EQ(Grid().GetCell(0, 5), nullptr);
    EXPECT_TRUE(special.exploding);
    EXPECT_FALSE(special.Hopping());
}

// An in-game state whose smash kills the item of the cell at once.
class SmashingPlayingBase : public RecordingPlayingBase {
public:
    void SmashCell(GridCell cell) override {
        // Logged first, then marked dead, so that the next search of the blast passes over this
        // tuzzle. An empty cell is only logged.
        RecordingPlayingBase::SmashCell(cell);
        if (GameItem* item = grid.ItemAt(cell)) item->dead = true;
    }
};

TEST_F(ExplodingTest, TheBlastFlashGrowsWithTheSquareRootOfItsTime) {
    auto bank = std::make_unique<Overlays>();
    Pieces::SetBank(bank.get());
    ExplodingTuzzle& special = Place<ExplodingTuzzle>(3, 3);
    special.Trigger(nullptr);
    for (int count = 1; count <= 30; ++count) {
        special.Update();
        // At count 1 the scale is sqrt(1/30) * 0.9 + 0.1, about 0.26, and at count 30 it is
        // exactly 1.
        const double t = count / 30.0;
        EXPECT_NEAR(bank->BlastFlash.GetScaleX(), std::sqrt(t) * 0.9 + 0.1, 1e-9) << count;
    }
    EXPECT_EQ(bank->BlastFlash.GetAngle(), special.flashAngle * 1000);
    // The bank dies with this test, so the shared pointer must be cleared first.
    Pieces::SetBank(nullptr);
}

TEST_F(ExplodingTest, AColourBlastThatTakesOverATuzzleHopsIntoItsCellAndChargesOnItsColour) {
    ColorblastTuzzle& special = Place<ColorblastTuzzle>(2, 2);
    Tuzzle& tuzzle = PlaceTuzzle(2, 3, kOrange);
    special.TakeOver(tuzzle);
    tuzzle.dead = true;
    special.Update();
    EXPECT_EQ(special.row, 3);
    EXPECT_EQ(special.colour, kOrange);
    EXPECT_EQ(special.state, ColorblastTuzzle::kCharging);
    EXPECT_EQ(special.blastColour, kOrange);
    EXPECT_EQ(special.timer, ColorblastTuzzle::kChargeTicks - 1) << "the charge began in the update of the hop";
    EXPECT_TRUE(special.IsBusy());
}

class ColorblastTest : public SpecialsTest {
protected:
    // This body runs before the member and the base fixture are destroyed, so the pieces go while
    // both still exist.
    ~ColorblastTest() override { smashing.grid.Clear(); }

    // Runs updates; the screen's smash kills the tuzzle of the cell.
    std::vector<std::string> Run(ColorblastTuzzle& special, int updates, std::vector<int>* at = nullptr) {
        std::vector<std::string> smashes;
        for (int i = 1; i <= updates && !special.dead; ++i) {
            special.Update();
            for (const std::string& call : smashing.Take()) {
                // Keeps calls that start with SmashCell, since rfind from position 0 is a prefix
                // test.
                if (call.rfind("SmashCell", 0) != 0) continue;
                smashes.push_back(call);
                if (at != nullptr) at->push_back(i);
            }
        }
        return smashes;
    }

    SmashingPlayingBase smashing;
};

TEST_F(ColorblastTest, WithoutAPartnerItStaysIdle) {
    ColorblastTuzzle& special = Place<ColorblastTuzzle>(2, 2);
    PlaceTuzzle(3, 3, kBlue);
    special.Trigger(nullptr);
    // Forty updates outlast the 20 of a charge and the 10 of a first zap, so a blast that had
    // started would have smashed by then.
    EXPECT_TRUE(Run(special, 40).empty());
    EXPECT_EQ(special.state, ColorblastTuzzle::kIdle);
    EXPECT_FALSE(special.dead);
    EXPECT_FALSE(special.IsBusy());
}

TEST_F(ColorblastTest, WithNoOtherTuzzleOfItsColourItFinishesAfterItsCharge) {
    ColorblastTuzzle& special = Place<ColorblastTuzzle>(2, 2);
    PlaceTuzzle(3, 3, kRed);
    // The partner is not on the board. It only lends its colour, so the search cannot find it.
    Tuzzle partner(kBlue, 0);
    special.Trigger(&partner);
    EXPECT_EQ(special.blastColour, kBlue);
    EXPECT_TRUE(special.IsBusy());
    for (int i = 1; i < 20; ++i) special.Update();
    EXPECT_EQ(special.state, ColorblastTuzzle::kCharging);
    special.Update();
    EXPECT_TRUE(special.dead);
    EXPECT_EQ(special.state, ColorblastTuzzle::kFinished);
    EXPECT_EQ(special.searchCount, 1);
    EXPECT_TRUE(CallsOf("SmashCell").empty());
    EXPECT_EQ(bursts, std::vector<std::string>{"pulse 417 268"});
}

TEST_F(ColorblastTest, ItZapsTheNearestTuzzleLeftAndTheFirstRowByRowOnTies) {
    ColorblastTuzzle& special = Place<ColorblastTuzzle>(2, 2);
    PlaceTuzzle(4, 2, kBlue);
    PlaceTuzzle(2, 4, kBlue);
    PlaceTuzzle(0, 0, kBlue);
    PlaceTuzzle(3, 3, kBlue);
    PlaceTuzzle(2, 3, kRed);  // nearer, but of another colour
    Tuzzle partner(kBlue, 0);
    special.Trigger(&partner);
    std::vector<int> at;
    // The first zap goes diagonally to (3, 3). From there (4, 2) and (2, 4) are equally far, and
    // the lower row number wins. (0, 0) is left for last.
    EXPECT_EQ(Run(special, 100, &at),
              (std::vector<std::string>{"SmashCell 3 3", "SmashCell 4 2", "SmashCell 2 4", "SmashCell 0 0"}));
    // The charge takes 20 updates and a zap 10 more, hence 30, 40, 50 and 60. The fifth search
    // finds nothing and ends the blast.
    EXPECT_EQ(at, (std::vector<int>{30, 40, 50, 60}));
    EXPECT_TRUE(special.dead);
    EXPECT_EQ(special.searchCount, 5);
    EXPECT_EQ(special.originC, 0);
    EXPECT_EQ(special.originR, 0);
}

TEST_F(ColorblastTest, TheBoltRunsFromCellCentreToCellCentre) {
    ColorblastTuzzle& special = Place<ColorblastTuzzle>(0, 0);
    PlaceTuzzle(3, 4, kPink);
    Tuzzle partner(kPink, 0);
    special.Trigger(&partner);
    // Twenty updates end the charge, and the same update aims the bolt, so its ticks are still
    // full.
    for (int i = 0; i < 20; ++i) special.Update();
    EXPECT_EQ(special.state, ColorblastTuzzle::kZapping);
    EXPECT_EQ(special.Bolt().Ticks(), Lightning::kTicks);
    EXPECT_EQ(special.Bolt().Segments(), 20);  // 240 x 320 pixels: 400 long
    EXPECT_EQ(special.Bolt().StepX(), 12);
    EXPECT_EQ(special.Bolt().StepY(), 16);
}

TEST_F(ExplodingTest, AColourBlastWhoseSmashLeavesTheTuzzleStandingStopsAfterOneHopACell) {
    // Uses the plain recording screen, whose smash kills nothing, so the search keeps finding the
    // same tuzzle and the limit on searches has to end the blast. The cap of 1000 keeps a failing
    // test from hanging.
    ColorblastTuzzle& special = Place<ColorblastTuzzle>(2, 2);
    PlaceTuzzle(3, 3, kBlue);
    Tuzzle partner(kBlue, 0);
    special.Trigger(&partner);
    for (int i = 0; i < 1000 && !special.dead; ++i) special.Update();
    EXPECT_TRUE(special.dead);
    EXPECT_LE(special.searchCount, CauldraGrid::kCells + 1);
}

}  // namespace
