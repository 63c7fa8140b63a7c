/*
 * Plays out the turns of four rockon kinds on the fixture's grid and checks what they do to the
 * cell below. The turn tests place pieces, start a turn with Act, step the grid with Run and then
 * read animation players, grid cells, sounds and phrases. Later tests send the same state through
 * the saved record and through the smaller pattern buffer. The last test needs no grid and
 * compares the animation table with the strips.
 */
#include "game/pieces/rockon_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/pieces/testing/rockon_fixture.h"

namespace pieces_testing {
namespace {

class RockonKindsTest : public RockonTest {
protected:
    template <typename Kind>
    Kind& PutRockon(int column, int row) {
        // PlaceItem takes over the new object, so the reference comes from its result; the cast
        // holds because the item was made as Kind in the same call.
        return static_cast<Kind&>(*Grid().PlaceItem(std::make_unique<Kind>(), GridCell{column, row}));
    }
    // Runs the board n ticks.
    void Run(int n) {
        for (int i = 0; i < n; ++i) Grid().Update();
    }
    bool Has(const std::string& line) { return std::find(said.begin(), said.end(), line) != said.end(); }
};

TEST_F(RockonKindsTest, AGluttonEatsTheTuzzleBelowAtTickFortyAndDropsIntoItsCellAtTheEnd) {
    RockonGlutton& glutton = PutRockon<RockonGlutton>(2, 3);
    TestItem& tuzzle = Put(2, 4);
    EXPECT_TRUE(glutton.WantsToAct());
    ASSERT_TRUE(glutton.CanEat());
    Grid().RunItemActions();
    EXPECT_TRUE(glutton.IsBusy());
    EXPECT_EQ(glutton.GetLayer(), 14);
    // Ticks add up over the calls: 39 + 1 reaches the bite at tick 40, and 23 + 1 more reach the
    // end of the chomp at tick 64.
    Run(39);
    EXPECT_FALSE(tuzzle.dead);
    Run(1);
    EXPECT_TRUE(tuzzle.dead);
    EXPECT_EQ(sounds.back(), "states/playing/tuzzle/popsmall.ogg");
    Run(23);
    EXPECT_EQ(glutton.row, 3);
    EXPECT_TRUE(glutton.IsBusy());
    Run(1);
    EXPECT_EQ(glutton.row, 4);
    EXPECT_EQ(Grid().GetCell(2, 4), &glutton);
    EXPECT_EQ(Grid().GetCell(2, 3), nullptr);
    EXPECT_FALSE(glutton.IsBusy());
    EXPECT_TRUE(glutton.m_Animations.IsPlaying("GLUTTON_IDLE"));
    EXPECT_TRUE(said.empty());
    // The turn spent eating still blocks leaving at the bottom; the next Act lifts that.
    EXPECT_FALSE(glutton.CanLeaveBottom());
    glutton.Act();
    EXPECT_TRUE(glutton.CanLeaveBottom());
}

TEST_F(RockonKindsTest, AGluttonAboveACoinChompsEatsNothingComplainsAndKeepsOutOfTheCoinsCell) {
    RockonGlutton& glutton = PutRockon<RockonGlutton>(1, 3);
    TestItem& coin = Put(1, 4, PieceType::Coin);
    glutton.Act();
    ASSERT_TRUE(glutton.IsBusy());
    // The chomp runs its full 64 ticks although the coin cannot be eaten, so the failure shows as
    // a phrase and an unchanged row.
    Run(64);
    EXPECT_FALSE(coin.dead);
    EXPECT_TRUE(Has("FAILED_TO_EAT 40 0"));
    EXPECT_EQ(Grid().GetCell(1, 4), &coin);
    EXPECT_EQ(Grid().GetCell(1, 3), &glutton);
    EXPECT_EQ(glutton.row, 3);
    EXPECT_TRUE(Grid().RebuildCells());
}

TEST_F(RockonKindsTest, ATuzzleTakenAwayBeforeTickFortyIsNotEatenAndTheGluttonComplains) {
    RockonGlutton& glutton = PutRockon<RockonGlutton>(0, 2);
    TestItem& tuzzle = Put(0, 3);
    glutton.Act();
    Run(20);
    // The meal is decided at tick 40, not when the chomp starts. The tuzzle goes at tick 20, and
    // at tick 64 the glutton still drops from row 2 to row 3, because the cell below is now empty,
    // unlike the coin's.
    Grid().MoveItem(tuzzle, std::nullopt, 1, 5);
    Run(44);
    EXPECT_FALSE(tuzzle.dead);
    EXPECT_EQ(glutton.row, 3);
    EXPECT_TRUE(Has("FAILED_TO_EAT 40 0"));
}

TEST_F(RockonKindsTest, NoChompAboveARockonOrWithAMinerNextToIt) {
    // Four refusals: a rockon below, a miner above although a tuzzle lies below, a miner below,
    // and the bottom row, which has no cell beneath it.
    RockonGlutton& a = PutRockon<RockonGlutton>(0, 3);
    Put(0, 4, PieceType::RockonGrunt);
    RockonGlutton& b = PutRockon<RockonGlutton>(1, 3);
    Put(1, 4);
    Put(1, 2, PieceType::Miner);
    RockonGlutton& c = PutRockon<RockonGlutton>(2, 3);
    Put(2, 4, PieceType::Miner);
    RockonGlutton& bottom = PutRockon<RockonGlutton>(3, 5);
    for (RockonGlutton* g : {&a, &b, &c, &bottom}) {
        EXPECT_FALSE(g->CanEat());
        g->Act();
        EXPECT_FALSE(g->IsBusy());
    }
}

TEST_F(RockonKindsTest, AWarriorChompsOnItsThirdTurnAndASpoonOnItsSecond) {
    RockonWarrior& warrior = PutRockon<RockonWarrior>(0, 1);
    Put(0, 2);
    warrior.Act();
    EXPECT_TRUE(warrior.m_ApronAnim.IsPlaying("WARRIOR_APRON_IN"));
    EXPECT_FALSE(warrior.IsBusy());
    warrior.Act();
    EXPECT_TRUE(warrior.m_ForkAnim.IsPlaying("WARRIOR_FORK_IN"));
    EXPECT_FALSE(warrior.IsBusy());
    warrior.Act();
    EXPECT_TRUE(warrior.IsBusy());
    // The count restarts when the chomp begins, not when it ends 64 ticks later.
    EXPECT_EQ(warrior.actCount, 0);
    EXPECT_TRUE(warrior.m_ForkAnim.IsPlaying("WARRIOR_FORK_AWAY"));
    EXPECT_FALSE(warrior.m_ApronAnim.IsPlaying());
    Run(64);
    EXPECT_EQ(warrior.row, 2);
    EXPECT_FALSE(warrior.IsBusy());

    RockonSpoon& spoon = PutRockon<RockonSpoon>(3, 1);
    Put(3, 2);
    spoon.Act();
    EXPECT_TRUE(spoon.m_SpoonAnim.IsPlaying("BIGSPOON_IN"));
    Run(36);
    EXPECT_TRUE(spoon.m_SpoonAnim.IsPlaying("BIGSPOON_IDLE"));
    spoon.Act();
    EXPECT_TRUE(spoon.IsBusy());
    EXPECT_TRUE(spoon.m_SpoonAnim.IsPlaying("BIGSPOON_AWAY"));
}

TEST_F(RockonKindsTest, AWarriorWithNothingToEatKeepsApronAndForkAndChompsAtTheNextTurnThatCan) {
    RockonWarrior& warrior = PutRockon<RockonWarrior>(4, 1);
    // Turns without food keep counting past the third, so a chomp needs a count of at least three,
    // not exactly three: here it comes on the fifth turn.
    for (int turn = 0; turn < 4; ++turn) warrior.Act();
    Run(110);  // the apron comes in over 104 ticks
    EXPECT_EQ(warrior.actCount, 4);
    EXPECT_TRUE(warrior.m_ApronAnim.IsPlaying("WARRIOR_APRON_IDLE"));
    EXPECT_TRUE(warrior.m_ForkAnim.IsPlaying("WARRIOR_FORK_IDLE"));
    Put(4, 2);
    warrior.Act();
    EXPECT_TRUE(warrior.IsBusy());
    EXPECT_EQ(warrior.actCount, 0);
}

TEST_F(RockonKindsTest, TheUselessForkComesAndGoesOrLeavesAndReturns) {
    RockonWarrior& warrior = PutRockon<RockonWarrior>(5, 1);
    // With no fork out, the extra plays one animation and leaves the player stopped. The name
    // stays behind after the end, which is what the last check of this part reads.
    warrior.PlayIdleExtra(1);
    EXPECT_TRUE(warrior.m_ForkAnim.IsPlaying("WARRIOR_FORK_USELESS"));
    EXPECT_TRUE(warrior.IsAnimating());
    Run(56 + 104 + 32 + 2);
    EXPECT_FALSE(warrior.m_ForkAnim.IsPlaying());
    EXPECT_EQ(warrior.m_ForkAnim.name, "WARRIOR_FORK_USELESS");

    // Nothing lies below, so two turns bring out apron and fork without a chomp. The extra then
    // takes the fork away first; 104 + 32 + 2 = 138 ticks later it is coming in again.
    warrior.Act();
    warrior.Act();  // the fork is out
    Run(60);
    ASSERT_TRUE(warrior.m_ForkAnim.IsPlaying("WARRIOR_FORK_IDLE"));
    warrior.PlayIdleExtra(1);
    EXPECT_TRUE(warrior.m_ForkAnim.IsPlaying("WARRIOR_FORK_USELESS_AWAY"));
    Run(104 + 32 + 2);
    EXPECT_TRUE(warrior.m_ForkAnim.IsPlaying("WARRIOR_FORK_IN"));
    Run(60);
    EXPECT_TRUE(warrior.m_ForkAnim.IsPlaying("WARRIOR_FORK_IDLE"));
}

TEST_F(RockonKindsTest, AGruntShowsItsHitOnTheBodyAndTheOthersOnlyOnTheHelmet) {
    RockonGrunt& grunt = PutRockon<RockonGrunt>(0, 5);
    grunt.GiveMetalHelmet();
    grunt.Kill(2);
    EXPECT_TRUE(grunt.m_RockonAnimations.IsPlaying("GRUNT_HIT"));
    EXPECT_TRUE(grunt.m_HelmetAnimations.IsPlaying("METAL_SHAKE"));
    RockonGlutton& glutton = PutRockon<RockonGlutton>(1, 5);
    glutton.GiveMetalHelmet();
    glutton.Kill(2);
    EXPECT_TRUE(glutton.m_Animations.IsPlaying("GLUTTON_IDLE"));
    RockonSpoon& spoon = PutRockon<RockonSpoon>(2, 5);
    spoon.PlayIdleExtra(2);
    EXPECT_TRUE(spoon.m_SpoonWarriorAnimations.IsPlaying("SPOON_IDLE"));
    EXPECT_EQ(grunt.HelloPhraseKey(), "HELLO");
    EXPECT_EQ(spoon.HelloPhraseKey(), "HELLO_GLUTTON");
}

TEST_F(RockonKindsTest, EveryKindRoundTripsItsSavedRecordAndTheGridMakesItByName) {
    RockonWarrior& warrior = PutRockon<RockonWarrior>(0, 1);
    warrior.GiveRubberHelmet(false);
    warrior.GiveArmour();
    Put(0, 2);
    warrior.Act();
    warrior.Act();
    // 110 ticks outlast the apron's 104, so the record is taken with the apron idle and two turns
    // counted.
    Run(110);
    for (const char* name : {"RockonGrunt", "RockonGlutton", "RockonWarrior", "RockonSpoon"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<GameItem> made(MakeGridItemByName(name));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->SavedClassName(), name);
    }
    const std::vector<std::uint8_t> bytes = SaveSprite(warrior);
    std::unique_ptr<GameItem> copy(MakeGridItemByName("RockonWarrior"));
    ASSERT_TRUE(LoadSprite(*copy, bytes)) << Pieces::LoadFailure();
    // Comparing the bytes of a second save covers the whole record, including fields that the
    // checks below do not name.
    EXPECT_EQ(SaveSprite(*copy), bytes);
    auto& loaded = static_cast<RockonWarrior&>(*copy);
    EXPECT_EQ(loaded.actCount, 2);
    EXPECT_TRUE(loaded.m_ApronAnim.IsPlaying("WARRIOR_APRON_IDLE"));
    EXPECT_TRUE(loaded.m_Animations.IsPlaying("GLUTTON_IDLE"));
    CheckDamagedRecords(bytes, [] { return static_cast<GameSprite*>(new RockonWarrior); });
    for (const char* name : {"RockonGrunt", "RockonGlutton", "RockonSpoon"}) {
        std::unique_ptr<GameItem> one(MakeGridItemByName(name));
        const std::vector<std::uint8_t> saved = SaveSprite(*one);
        std::unique_ptr<GameItem> again(MakeGridItemByName(name));
        ASSERT_TRUE(LoadSprite(*again, saved)) << name;
        EXPECT_EQ(SaveSprite(*again), saved) << name;
    }
}

TEST_F(RockonKindsTest, AWarriorsLongPatternStateIsCutAtTheBufferEnd) {
    RockonWarrior& warrior = PutRockon<RockonWarrior>(2, 1);
    warrior.GiveRubberHelmet(false);
    warrior.GiveArmour();
    warrior.Act();
    warrior.Act();
    Run(110);
    PieceStateBuffer buffer;
    // A player's state takes 3 bytes plus its name: 3 + 12 for GLUTTON_IDLE is 15, and 3 + 18 for
    // WARRIOR_APRON_IDLE is 21. The turn count comes last and is left out whole, not cut in half.
    warrior.SaveState(buffer);
    // 21 + 13 + 20 + 15 + 2 + 15 + 21 + 20 bytes fit; the turn count would pass the end.
    EXPECT_EQ(buffer.Position(), 127u);
    buffer.Rewind();
    RockonWarrior copy;
    copy.RestoreState(buffer);
    EXPECT_TRUE(copy.m_ForkAnim.IsPlaying("WARRIOR_FORK_IDLE"));
    EXPECT_TRUE(copy.m_ApronAnim.IsPlaying("WARRIOR_APRON_IDLE"));
    // With the count lost, the restored warrior starts again from 0 although two turns were taken,
    // while apron and fork still show as out.
    EXPECT_EQ(copy.actCount, 0);
    // A spoon rockon's fits whole.
    RockonSpoon& spoon = PutRockon<RockonSpoon>(3, 1);
    spoon.Act();
    PieceStateBuffer small;
    spoon.SaveState(small);
    small.Rewind();
    RockonSpoon spoonCopy;
    spoonCopy.RestoreState(small);
    EXPECT_EQ(spoonCopy.actCount, 1);
    EXPECT_TRUE(spoonCopy.m_SpoonAnim.IsPlaying("BIGSPOON_IN"));
}

TEST(RockonKindTables, EveryFrameFitsItsStrip) {
    for (const RockonAnimationSpec& entry : RockonKindAnimations()) {
        SCOPED_TRACE(std::string(entry.name) + " " + entry.strip);
        const int tiles = Rockons::StripTiles(entry.strip);
        ASSERT_GT(tiles, 0) << "not an image-bank strip";
        std::int32_t frames[KrFrameAnimation::kMaxFrames];
        const int count = KrFrameAnimation::ParseFrameList(entry.frames, frames);
        // An empty list would pass the loop below without a single check. Tiles count from 0, so a
        // strip of 8 allows frames up to 7.
        ASSERT_GT(count, 0);
        for (int i = 0; i < count; ++i) EXPECT_LT(frames[i], tiles);
    }
}

}  // namespace
}  // namespace pieces_testing
