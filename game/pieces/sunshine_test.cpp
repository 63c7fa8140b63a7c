/*
 * Checks the sunshine's growth, burn, hits, rays, fall and save record, then the coin's payout and
 * saves, by driving the pieces one update at a time. A test puts a piece on the fixture's grid,
 * calls Act or Kill by hand, ticks it, and compares its block with numbers worked out from the
 * animation curves. Sounds, bursts, coin payments and debris are recorded in lists rather than
 * played, so a test clears the lists it compares again later. The playing object supplies the game
 * mode and the play substate that the pieces consult.
 */
#include "game/pieces/sunshine.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "game/pieces/coin.h"
#include "game/pieces/testing/rockon_fixture.h"
#include "game/pieces/tractor_beam.h"
#include "game/pieces/tuzzle_effects.h"

namespace {

using pieces_testing::RockonTest;

const std::string kGrow = "states/playing/sunshine/grow.ogg";
const std::string kBurn = "states/playing/sunshine/burn.ogg";
const std::string kShrink = "states/playing/sunshine/shrink.ogg";
const std::string kShine = "states/playing/sunshine/shine.ogg";
const std::string kWiped = "states/playing/sunshine/sunshinegotwiped.ogg";

// Adds burst recording to the fixture and helpers that separate Act, which starts a phase, from
// Update, which runs it.
class SunshineTest : public RockonTest {
protected:
    // The sink captures this and turns a burst into "preset x y"; the two int parameters without
    // names are ignored, so the tests do not pin them.
    SunshineTest() {
        Pieces::SetBurstSink([this](std::string_view preset, int, int x, int y) {
            bursts.push_back(std::string(preset) + " " + std::to_string(x) + " " + std::to_string(y));
        });
    }
    // The sink holds a pointer to this fixture, so it must be removed before the bursts vector
    // goes away, or a later burst would write into a destroyed object.
    ~SunshineTest() override { Pieces::SetBurstSink(nullptr); }

    // The grid takes ownership, so the returned reference lasts only as long as the grid keeps the
    // piece.
    SunshineTuzzle& PutSunshine(int column, int row) {
        GameItem* item = Grid().PlaceItem(std::make_unique<SunshineTuzzle>(), GridCell{column, row});
        EXPECT_NE(item, nullptr);
        return static_cast<SunshineTuzzle&>(*item);
    }
    // Calls Update alone and never Act, so no new growth step or burn can start while ticking.
    static void Tick(GameSprite& item, int updates) {
        for (int i = 0; i < updates; ++i) item.Update();
    }
    // Act, then run the pulse out.
    static void GrowOnce(SunshineTuzzle& s) {
        s.Act();
        Tick(s, SunshineTuzzle::kGrowTicks);
    }

    // Kept in order for the whole test; the list grows unless a test clears it, which is why some
    // tests compare just the last entry or the size.
    std::vector<std::string> bursts;
};

TEST_F(SunshineTest, GrowsOneStepPerActWithAPulse) {
    SunshineTuzzle& s = PutSunshine(2, 2);
    EXPECT_TRUE(s.WantsToAct());
    EXPECT_FALSE(s.IsTuzzle());
    EXPECT_EQ(s.GetType(), 4);
    // An idle update sets the body scale to 1.0; a new block starts at 0.0.
    s.Update();
    EXPECT_DOUBLE_EQ(s.Block().bodyScale, 1.0);
    s.Act();
    EXPECT_EQ(s.Block().growth, 1);
    EXPECT_TRUE(s.IsBusy());
    EXPECT_EQ(sounds, std::vector<std::string>{kGrow});
    // The cell centre: (217 + 2 x 80 + 40, 68 + 2 x 80 + 40).
    EXPECT_EQ(bursts, std::vector<std::string>{"fast_pulse 417 268"});
    s.Update();
    // One of the 30 pulse updates has passed: 0.75 + 0.25 x sqrt(1/30) is about 0.796, so the body
    // drops in size at once and swells back to 1.0 by the 30th.
    EXPECT_DOUBLE_EQ(s.Block().bodyScale, 0.75 + 0.25 * std::sqrt(1.0 / 30));
    Tick(s, 29);
    EXPECT_DOUBLE_EQ(s.Block().bodyScale, 1.0);
    EXPECT_FALSE(s.IsBusy());
    GrowOnce(s);
    EXPECT_EQ(s.Block().growth, 2);
    // The third act finds growth already at 2 and no tuzzle below, so it starts neither a pulse
    // nor a burn and the piece does not become busy.
    s.Act();
    EXPECT_EQ(s.Block().growth, 2) << "fully grown with nothing below";
    EXPECT_FALSE(s.IsBusy());
}

// Row 5 is the bottom row. Clearing movedDown here matters because that flag holds back a sunshine
// that has just eaten from leaving through the floor until its next act.
TEST_F(SunshineTest, InTheBottomRowItNeverGrowsAndActOnlyClearsMovedDown) {
    SunshineTuzzle& s = PutSunshine(1, 5);
    s.Block().movedDown = true;
    s.Act();
    EXPECT_EQ(s.Block().growth, 0);
    EXPECT_FALSE(s.Block().movedDown);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(SunshineTest, FullyGrownItBurnsOnlyIntoALiveTuzzleBelow) {
    struct Case {
        const char* name;
        int type;
        bool inactive;
        bool dead;
        bool burns;
    };
    // One row per way the cell below can fail: wrong type, inactive, or dead. Only the first row
    // may burn.
    const Case cases[] = {
        {"tuzzle", PieceType::Tuzzle, false, false, true},
        {"coin", PieceType::Coin, false, false, false},
        {"rockon", PieceType::RockonGrunt, false, false, false},
        {"inactive tuzzle", PieceType::Tuzzle, true, false, false},
        {"dead tuzzle", PieceType::Tuzzle, false, true, false},
    };
    for (const Case& c : cases) {
        // The cases share one grid and one sound list, so both are emptied first and the pieces
        // are made anew.
        Grid().Clear();
        sounds.clear();
        SunshineTuzzle& s = PutSunshine(3, 1);
        // Setting growth directly skips the two acts and pulses that would lead here.
        s.Block().growth = 2;
        TestItem& below = Put(3, 2, c.type);
        below.inactive = c.inactive;
        below.dead = c.dead;
        s.Act();
        EXPECT_EQ(s.Block().burnTicks, c.burns ? 40 : 0) << c.name;
        // While burning the piece is drawn in kBurnLayer, 7; otherwise it stays in its usual
        // layer, 13.
        EXPECT_EQ(s.GetLayer(), c.burns ? 7 : 13) << c.name;
        EXPECT_EQ(sounds, c.burns ? std::vector<std::string>{kBurn} : std::vector<std::string>{}) << c.name;
    }
}

// Follows one meal through its phases: 40 burn updates, the move into the eaten tuzzle's cell,
// then 20 shrink updates that end with growth back at 0.
TEST_F(SunshineTest, BurnSinksEatsTheTuzzleAndShrinksBackToGrowthZero) {
    SunshineTuzzle& s = PutSunshine(3, 1);
    s.Block().growth = 2;
    TestItem& food = Put(3, 2);
    s.Act();
    sounds.clear();
    Tick(s, 20);
    EXPECT_EQ(s.Block().sink, 20) << "80 x (1 - 20 / 40)^2";
    EXPECT_TRUE(s.IsBusy());
    // This makes 39 of the 40 burn updates. The food must live until the last one, since the
    // eating, the move and the shrink sound all happen together on the 40th.
    Tick(s, 19);
    EXPECT_FALSE(food.dead);
    s.Update();
    EXPECT_EQ(s.Block().sink, 0);
    EXPECT_TRUE(food.dead);
    EXPECT_EQ(s.row, 2);
    EXPECT_EQ(Grid().GetCell(3, 2), &s);
    EXPECT_EQ(Grid().GetCell(3, 1), nullptr);
    EXPECT_TRUE(s.Block().movedDown);
    EXPECT_EQ(s.GetLayer(), 13);
    EXPECT_EQ(sounds, std::vector<std::string>{kShrink});
    // Column 3, row 1 gives 217 + 3 x 80 + 40 = 497 and 68 + 80 + 40 = 188, so the burst position
    // is taken before the row changes to 2.
    EXPECT_EQ(bursts.back(), "pulse 497 188") << "at the old cell's centre";
    // IsBusy looks at the grow and burn ticks alone, so the piece stops being busy while its 20
    // shrink updates are still to run.
    EXPECT_FALSE(s.IsBusy());
    EXPECT_EQ(s.Block().shrinkTicks, 20);
    s.Update();
    // With 19 shrink ticks left the scale is 0.5 + 0.5 x sqrt(0.95), about 0.987; it falls slowly
    // at first and reaches 0.5 on the last tick.
    EXPECT_DOUBLE_EQ(s.Block().bodyScale, 0.5 + 0.5 * std::sqrt(19.0 / 20));
    // Nineteen shrink updates have now run, and growth stays 2 until the twentieth resets it.
    Tick(s, 18);
    EXPECT_EQ(s.Block().growth, 2);
    s.Update();
    EXPECT_EQ(s.Block().growth, 0);
    EXPECT_DOUBLE_EQ(s.Block().bodyScale, 0.5);
    // With no phase running, the scale jumps from 0.5 back to the idle 1.0.
    s.Update();
    EXPECT_DOUBLE_EQ(s.Block().bodyScale, 1.0);
}

// Losing the food does not cut the burn short: 10 + 30 updates still complete it, and the shrink
// follows. Without a tuzzle to eat, the piece keeps its row and movedDown stays false.
TEST_F(SunshineTest, WhenTheTuzzleBelowWentDuringTheBurnNothingIsEaten) {
    SunshineTuzzle& s = PutSunshine(3, 1);
    s.Block().growth = 2;
    TestItem& food = Put(3, 2);
    s.Act();
    Tick(s, 10);
    Grid().DeleteItem(food);
    Tick(s, 30);
    EXPECT_EQ(s.row, 1);
    EXPECT_FALSE(s.Block().movedDown);
    EXPECT_EQ(s.Block().shrinkTicks, 20);
    Tick(s, 20);
    EXPECT_EQ(s.Block().growth, 0);
}

TEST_F(SunshineTest, FirstHitShinesSecondEndsBothSendThreeClearersAndAFlash) {
    SunshineTuzzle& s = PutSunshine(0, 0);
    EXPECT_FALSE(s.Kill(9));
    EXPECT_TRUE(s.Block().shining);
    EXPECT_FALSE(s.WantsToAct());
    EXPECT_EQ(sounds, std::vector<std::string>{kShine});
    EXPECT_EQ(bursts, std::vector<std::string>{"flash 257 108"});
    std::vector<SunshineClearer*> clearers = ObjectsOf<SunshineClearer>();
    ASSERT_EQ(clearers.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The delays are 0, 8 and 16 updates, so the three rays start one after another.
        EXPECT_EQ(clearers[i]->delay, static_cast<int>(8 * i));
        EXPECT_EQ(clearers[i]->GetLayer(), 7);
        EXPECT_EQ(clearers[i]->centreX, 257);
        EXPECT_EQ(clearers[i]->centreY, 108);
    }
    EXPECT_TRUE(s.Kill(2));
    EXPECT_EQ(sounds.back(), kWiped);
    // Nothing was updated between the hits, so the first three clearers are still there and the
    // second hit brings the total to six.
    EXPECT_EQ(ObjectsOf<SunshineClearer>().size(), 6u);
    EXPECT_EQ(bursts.size(), 2u);
}

TEST_F(SunshineTest, ShiningSunshineNeverActsAgain) {
    SunshineTuzzle& s = PutSunshine(0, 0);
    s.Kill(2);
    sounds.clear();
    // Act is called directly, past WantsToAct, so Act itself must leave a shining piece alone.
    s.Act();
    EXPECT_EQ(s.Block().growth, 0);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(SunshineTest, LeavesTheBottomOnlyInFactorySunshineLevels) {
    struct Case {
        const char* name;
        int gameType;
        int subType;
        bool shining;
        bool movedDown;
        bool leaves;
    };
    // Game type 3 with subtype 0 is the one mode that lets it out. There movedDown holds back a
    // piece that is not shining, while a shining one leaves regardless, as it never acts again to
    // clear the flag.
    const Case cases[] = {
        {"arcade", 0, 0, false, false, false},
        {"factory goal", 3, 1, false, false, false},
        {"factory switch", 3, 2, true, false, false},
        {"sunshine level", 3, 0, false, false, true},
        {"sunshine level, ate since its act", 3, 0, false, true, false},
        {"sunshine level, shining and ate", 3, 0, true, true, true},
    };
    for (const Case& c : cases) {
        playing.gameType = c.gameType;
        playing.factorySubType = c.subType;
        SunshineTuzzle s;
        s.Block().shining = c.shining;
        s.Block().movedDown = c.movedDown;
        EXPECT_EQ(s.CanLeaveBottom(), c.leaves) << c.name;
    }
}

// The angles and scales come from the step before it advances, so 375 gives t = 12.5 although the
// block then holds 376. The 377 steps span 377 / 30, about 12.567, almost exactly two sine periods
// (4 pi), so the wrap to 0 shows no jump.
TEST_F(SunshineTest, RayStepRunsThrough0To376) {
    SunshineBlock b;
    b.rayStep = 375;
    SunshineTuzzle::StepRays(b);
    EXPECT_EQ(b.rayStep, 376);
    const double t = 375 / 30.0;
    EXPECT_DOUBLE_EQ(b.rayAngle[0], 5 * std::sin(t));
    EXPECT_DOUBLE_EQ(b.rayAngle[1], 45 + 5 * std::cos(t));
    EXPECT_DOUBLE_EQ(b.rayAngle[2], 60 + 5 * std::sin(t));
    EXPECT_DOUBLE_EQ(b.rayScale[0], 2 + 0.05 * std::sin(t));
    EXPECT_DOUBLE_EQ(b.rayScale[1], 2 + 0.05 * std::cos(t));
    EXPECT_DOUBLE_EQ(b.rayScale[2], 1.0);
    SunshineTuzzle::StepRays(b);
    EXPECT_EQ(b.rayStep, 0);
}

TEST_F(SunshineTest, ClearerWaitsThenGrowsTurnsAndDiesOnIts30thUpdate) {
    SunshineClearer c;
    c.Start(400, 300, 8);
    EXPECT_DOUBLE_EQ(c.GetScaleX(), 3.0);
    EXPECT_EQ(c.GetCenterX(), 400);
    // The delay is used up first; these 8 updates leave step at 0.
    Tick(c, 8);
    EXPECT_EQ(c.step, 0);
    EXPECT_EQ(c.delay, 0);
    Tick(c, 15);
    EXPECT_EQ(c.step, 15);
    // The turn is quadratic: halfway, 360 x (15/30)^2 = 90, and the second angle mirrors it as 360
    // - 90 = 270. The scale follows a square root instead, 3 + sqrt(15/30), about 3.707.
    EXPECT_EQ(c.angle1, 90);
    EXPECT_EQ(c.angle2, 270);
    EXPECT_DOUBLE_EQ(c.GetScaleX(), 3 + std::sqrt(0.5));
    Tick(c, 14);
    EXPECT_FALSE(c.dead);
    c.Update();
    EXPECT_TRUE(c.dead);
    EXPECT_EQ(c.angle1, 360);
    EXPECT_EQ(c.angle2, 0);
}

TEST_F(SunshineTest, FallingThroughTheFloorInPlayItBecomesADyingSunshine) {
    playing.gameType = 3;
    playing.factorySubType = 0;
    SunshineTuzzle& s = PutSunshine(4, 5);
    // The first hit only makes it shine, so the test can see that flag carried over to the dying
    // sunshine. The clearers it sent out are removed next.
    s.Kill(2);
    ClearObjects();
    ASSERT_TRUE(s.CanLeaveBottom());
    // Leaving the grid creates nothing by itself; the dying sunshine appears in a later Update,
    // and only while play is running.
    s.LeaveGrid(Grid());
    playing.playSubstate = 6;
    s.Update();
    EXPECT_TRUE(ObjectsOf<DyingSunshineTuzzle>().empty()) << "not while play is frozen";
    playing.playSubstate = 2;
    s.Update();
    std::vector<DyingSunshineTuzzle*> dying = ObjectsOf<DyingSunshineTuzzle>();
    ASSERT_EQ(dying.size(), 1u);
    EXPECT_TRUE(s.dead);
    EXPECT_FALSE(s.IsEnabled());
    EXPECT_EQ(dying[0]->State().column, 4);
    EXPECT_TRUE(dying[0]->State().shining);
    EXPECT_EQ(dying[0]->State().state, DyingSunshineTuzzle::kDropping);
}

// Saves in the middle of a burn with the shining flag set, so the record holds values that differ
// from a new block's.
TEST_F(SunshineTest, RoundTripsByteForByteAndRefusesDamage) {
    SunshineTuzzle& s = PutSunshine(3, 1);
    s.Block().growth = 2;
    Put(3, 2);
    s.Act();
    Tick(s, 13);
    s.Kill(2);
    ClearObjects();
    const std::vector<std::uint8_t> saved = SaveSprite(s);
    ASSERT_GT(saved.size(), SunshineBlock::kSize);
    double angle2;
    std::int32_t burn, growth;
    // Offsets 8, 52 and 56 are the second ray angle, the burn ticks and the growth. After 13
    // updates the burn ticks read 40 - 13 = 27.
    std::memcpy(&angle2, saved.data() + 8, 8);
    std::memcpy(&burn, saved.data() + 52, 4);
    std::memcpy(&growth, saved.data() + 56, 4);
    EXPECT_DOUBLE_EQ(angle2, s.Block().rayAngle[1]);
    EXPECT_EQ(burn, 27);
    EXPECT_EQ(growth, 2);
    EXPECT_EQ(saved[80], 1);
    // The six padding bytes must be written as zeros, or equal pieces could save differently and
    // the byte comparison below would fail.
    for (std::size_t i = 82; i < 88; ++i) EXPECT_EQ(saved[i], 0) << i;
    SunshineTuzzle copy;
    ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(SaveSprite(copy), saved);
    CheckDamagedRecords(saved, [] { return new SunshineTuzzle; });
}

TEST_F(SunshineTest, ClearerRoundTripsAndRefusesDamage) {
    SunshineClearer c;
    c.Start(333, 222, 16);
    // Sixteen updates use up the delay and the other four advance the step, hence 4 and 0 in the
    // first two fields.
    Tick(c, 20);
    const std::vector<std::uint8_t> saved = SaveSprite(c);
    std::int32_t fields[6];
    std::memcpy(fields, saved.data(), sizeof fields);
    EXPECT_EQ(fields[0], 4);
    EXPECT_EQ(fields[1], 0);
    EXPECT_EQ(fields[4], 333);
    EXPECT_EQ(fields[5], 222);
    SunshineClearer copy;
    ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(SaveSprite(copy), saved);
    CheckDamagedRecords(saved, [] { return new SunshineClearer; });
}

// A saved grid names its pieces by class, so these strings must match what SavedClassName returns.
TEST_F(SunshineTest, GridRecreatesSunshinesAndCoinsByName) {
    std::unique_ptr<GameItem> sunshine(MakeGridItemByName("SunshineTuzzle"));
    std::unique_ptr<GameItem> coin(MakeGridItemByName("Coin"));
    ASSERT_NE(dynamic_cast<SunshineTuzzle*>(sunshine.get()), nullptr);
    ASSERT_NE(dynamic_cast<Coin*>(coin.get()), nullptr);
}

// --- Coin

TEST_F(SunshineTest, CoinsPayTheirKindUnlessPaidAndAlwaysThrowDebris) {
    struct Case {
        const char* name;
        bool five, one, paid;
        const char* pays;
        int firstTile;
    };
    // A kind owns 18 consecutive debris tiles: one coin 0 to 17, five coins 18 to 35, plain 36 to
    // 53. A paid coin keeps its kind's tiles and sound but adds no coins.
    const Case cases[] = {
        {"five coins", true, false, false, "AddCoins 5 0", 18},
        {"one coin", false, true, false, "AddCoins 1 0", 0},
        {"plain", false, false, false, nullptr, 36},
        {"five coins, already paid", true, false, true, nullptr, 18},
    };
    for (const Case& c : cases) {
        // Discards the calls recorded by the case before, so the later Take returns this coin's
        // payment alone.
        playing.Take();
        sounds.clear();
        bits.clear();
        Coin coin;
        coin.SetPos(300, 200);
        coin.fiveCoin = c.five;
        coin.oneCoin = c.one;
        coin.alreadyPaid = c.paid;
        EXPECT_TRUE(coin.Kill(2)) << c.name;
        EXPECT_EQ(playing.Take(), c.pays ? std::vector<std::string>{c.pays} : std::vector<std::string>{}) << c.name;
        EXPECT_EQ(sounds, std::vector<std::string>{"states/playing/frenzy/coin.ogg"}) << c.name;
        ASSERT_EQ(bits.size(), 1u) << c.name;
        EXPECT_EQ(bits[0].strip, "sprites/special/bonus_coin.jp2");
        EXPECT_EQ(bits[0].x, 300);
        EXPECT_EQ(bits[0].y, 200);
        EXPECT_EQ(bits[0].firstTile, c.firstTile) << c.name;
        EXPECT_EQ(bits[0].lastTile, c.firstTile + 17) << c.name;
        EXPECT_EQ(bits[0].lifetime, 200);
        EXPECT_TRUE(bits[0].fading);
    }
}

TEST_F(SunshineTest, CoinKeepsItsFlagsThroughSavesAndPatternChanges) {
    Coin& coin = static_cast<Coin&>(*Grid().PlaceItem(std::make_unique<Coin>(), GridCell{1, 5}));
    coin.oneCoin = true;
    coin.alreadyPaid = true;
    const std::vector<std::uint8_t> saved = SaveSprite(coin);
    // The record opens with one byte per flag, in the order five, one, paid.
    EXPECT_EQ(saved[0], 0);
    EXPECT_EQ(saved[1], 1);
    EXPECT_EQ(saved[2], 1);
    Coin copy;
    ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(SaveSprite(copy), saved);
    CheckDamagedRecords(saved, [] { return new Coin; });

    PieceStateBuffer buffer;
    coin.SaveState(buffer);
    // The state buffer carries just the three flags, one byte each, and must be rewound before it
    // is read back.
    EXPECT_EQ(buffer.Position(), 3u);
    buffer.Rewind();
    Coin restored;
    restored.RestoreState(buffer);
    EXPECT_TRUE(restored.oneCoin);
    EXPECT_TRUE(restored.alreadyPaid);
    EXPECT_FALSE(restored.fiveCoin);
}

}  // namespace
