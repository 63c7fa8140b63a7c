/*
 * Steps the Cauldra looks, the switches with their locks, and the shaking floor through their
 * updates and checks the state, sounds, blits and saved records that result. The fixture sizes the
 * bank's pictures and points CauldraContext at its own fields, so a test sets the switch word,
 * game type or stack height by assignment and sees the switches write the word back. Time passes
 * only as a test runs updates, so most expected moments are exact update counts. Drawing goes to a
 * recording image whose calls are read back as positions and widths.
 */
#include "game/screen/cauldra_parts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "engine/overlays/tiled_overlay.h"
#include "game/screen/testing/vessel_fixture.h"

namespace {

using vessel_testing::VesselTest;

// The parts read the fixture's fields through the context's sources. Tests keep their parts as
// locals, which are gone before TearDown clears those sources.
class CauldraTest : public VesselTest {
protected:
    void SetUp() override {
        VesselTest::SetUp();
        auto& n = bank->Cauldra.Normal;
        for (KrOverlay* o : {static_cast<KrOverlay*>(&n.Base), static_cast<KrOverlay*>(&n.Right),
                             static_cast<KrOverlay*>(&bank->Cauldra.Broken.KarmaRight),
                             static_cast<KrOverlay*>(&n.LeftTop), static_cast<KrOverlay*>(&n.LeftTopUnderHole),
                             static_cast<KrOverlay*>(&n.LeftBottomUnderHole)})
            o->CreateImage(20, 20);
        // One pixel wider than Right's 20: both are drawn at (643, 2), so the width is what tells
        // them apart in Drawn().
        bank->Cauldra.Broken.KarmaRight.CreateImage(21, 21);
        n.StackShadows.CreateImage(560, 356);
        // 560 / 7 = 80 pixels a tile, the width by which the shadow's blit is recognised. The
        // tiles run from 0 to 6.
        n.StackShadows.SetTiles(7, 1, 7);
        // The engine remembers a 640 x 480 game area before the application
        // sets it; the right side's pictures clip to the whole screen instead.
        for (KrOverlay* o : {static_cast<KrOverlay*>(&n.Right), static_cast<KrOverlay*>(&bank->Cauldra.Broken.KarmaRight),
                             static_cast<KrOverlay*>(&n.StackShadows)})
            o->SetClipRect(KrRect{0, 0, 800, 600});
        // The word is handed over by address because the switches change it; the other two are
        // returned by value.
        CauldraContext::SetSwitchWordSource([this] { return &word; });
        CauldraContext::SetGameTypeSource([this] { return gameType; });
        CauldraContext::SetStackHeightSource([this] { return stack; });
    }
    void TearDown() override {
        // The lambdas hold a pointer to this fixture, so they are dropped before it is destroyed;
        // later calls would reach a dead object.
        CauldraContext::SetSwitchWordSource(nullptr);
        CauldraContext::SetGameTypeSource(nullptr);
        CauldraContext::SetStackHeightSource(nullptr);
        VesselTest::TearDown();
    }
    // One update of the game: the switch rules' countdowns, then a frame.
    void Tick(FactorySwitchBaseCauldra& c) {
        // The countdowns run before the frame is drawn, so a state reached on the nth update is
        // visible right after the nth Tick.
        c.Update();
        ++EngineUpdateCounter;
        c.Base->Draw(g);
    }
    // The pictures drawn, as (x, y, width) of each blit.
    std::set<std::tuple<int, int, int>> Drawn() const {
        // A set folds equal blits into one, so count() tells whether a picture was drawn, not how
        // often.
        std::set<std::tuple<int, int, int>> drawn;
        for (const auto& call : screen.calls)
            drawn.insert({static_cast<int>(call.x), static_cast<int>(call.y), call.src.width});
        return drawn;
    }

    // Two bits a column, column 0 lowest, so column 2 sits in bits 4 and 5. Zero leaves the
    // columns idle.
    std::uint32_t word = 0;
    int gameType = 0;
    int stack = 0;
    Pyxa::testing::RecordingImage screen{800, 600};
    Pyxa::Graphics g{&screen};
};

// Calls are repeated on purpose: a second Show must leave the layers at 20, 18 and 16, and a
// second Hide must leave the parts hidden.
TEST_F(CauldraTest, ShowingTwiceShowsOnceAndHidingAHiddenTripleDoesNothing) {
    Cauldras looks;
    CauldraParts::Hide(*looks.normal);
    EXPECT_FALSE(looks.normal->Base->IsShown());
    CauldraParts::Show(*looks.normal);
    CauldraParts::Show(*looks.normal);
    EXPECT_TRUE(looks.normal->IsShown());
    EXPECT_EQ(looks.normal->Base->GetLayer(), 20);
    EXPECT_EQ(looks.normal->Mid->GetLayer(), 18);
    EXPECT_EQ(looks.normal->Top->GetLayer(), 16);
    // Index 2 picks the switches; the look left behind must be disabled as well as hidden.
    looks.ShowOnly(2);
    EXPECT_FALSE(looks.normal->Base->IsShown());
    EXPECT_FALSE(looks.normal->Base->IsEnabled());
    EXPECT_TRUE(looks.switches->IsShown());
    CauldraParts::Hide(*looks.switches);
    CauldraParts::Hide(*looks.switches);
    EXPECT_FALSE(looks.switches->Top->IsShown());
}

// Type 0 draws Right, type 2 KarmaRight, types 3 and 4 neither. The stack is 0 in those cases, so
// no shadow may appear until the height is set to 3.
TEST_F(CauldraTest, TheNormalBaseDrawsTheModesRightSideAndTheStackShadow) {
    Cauldras looks;
    looks.LayoutAll(*bank);
    EXPECT_EQ(bank->Cauldra.Normal.Base.GetPos(), (KrPoint{62, 1}));
    EXPECT_EQ(bank->Cauldra.Normal.Right.GetPos(), (KrPoint{643, 2}));
    EXPECT_EQ(bank->Cauldra.Normal.StackShadows.GetPos(), (KrPoint{695, 194}));
    EXPECT_EQ(bank->Cauldra.Normal.LeftTop.GetPos(), (KrPoint{16, 37}));
    const struct {
        int type;
        bool right, karma;
    } cases[] = {{0, true, false}, {2, false, true}, {4, false, false}, {3, false, false}};
    auto& n = bank->Cauldra.Normal;
    for (const auto& c : cases) {
        gameType = c.type;
        // Without this the previous case's blits would still be in the set.
        screen.Clear();
        looks.normal->Base->Draw(g);
        const auto drawn = Drawn();
        EXPECT_EQ(drawn.count({643, 2, 20}) == 1, c.right) << c.type;
        EXPECT_EQ(drawn.count({643, 2, 21}) == 1, c.karma) << c.type;
        EXPECT_EQ(drawn.count({695, 194, 80}), 0u);
    }
    stack = 3;
    screen.Clear();
    looks.normal->Base->Draw(g);
    EXPECT_EQ(Drawn().count({695, 194, 80}), 1u);
    EXPECT_EQ(n.StackShadows.GetCurrentTile(), 3);
    stack = 9;
    looks.normal->Base->Draw(g);
    EXPECT_EQ(n.StackShadows.GetCurrentTile(), 3) << "a height beyond the strip keeps the last tile";
}

// Takes column 2 through idle, armed, thrown and locked in one run, as each stage starts from the
// tile and state the last one left.
TEST_F(CauldraTest, SwitchLivesThroughArmingThrowAndLock) {
    FactorySwitchBaseCauldra c;
    c.Layout(*bank);
    KrTiledOverlay* sw = c.Switch(2);
    EXPECT_EQ(sw->GetPos(), (KrPoint{192 + 2 * 80, 538}));
    EXPECT_EQ(sw->GetCurrentTile(), 15);
    EXPECT_EQ(sw->GetFrameDelay(), 11u);

    c.StartSwitchChange(FactorySwitchBaseCauldra::kArm, 2);
    EXPECT_EQ(CountSounds("states/playing/factory/switch_open.ogg", VesselSounds::Action::kPlayOnce), 1);
    EXPECT_EQ(c.armTimers[2], 185);
    EXPECT_TRUE(sw->IsAnimating());
    // Hitting a switch that still rises does not restart it.
    for (int u = 0; u < 30; ++u) Tick(c);
    const int risen = sw->GetPosition();
    c.ActivateSwitch(2);
    EXPECT_EQ(sw->GetPosition(), risen);
    // The 30 ticks above and these 154 make 184, one short of the timer's 185, so the column is
    // still idle. The Tick after the loop is the 185th and arms it.
    for (int u = 31; u < 185; ++u) {
        Tick(c);
        ASSERT_EQ(c.ColumnState(2), FactorySwitchBaseCauldra::kIdle) << u;
    }
    EXPECT_FALSE(sw->IsAnimating());
    EXPECT_EQ(sw->GetCurrentTile(), 0) << "the rise rests on tile 0";
    Tick(c);
    EXPECT_EQ(c.ColumnState(2), FactorySwitchBaseCauldra::kArmed);
    EXPECT_EQ(sw->GetFrameDelay(), 3u);
    for (int u = 0; u < 20; ++u) Tick(c);
    EXPECT_EQ(c.ColumnState(2), FactorySwitchBaseCauldra::kArmed) << "armed until hit";

    c.ActivateSwitch(2);
    // The hit during the rise played the sound too, though it left the animation alone.
    EXPECT_EQ(CountSounds("states/playing/factory/switch_throw.ogg", VesselSounds::Action::kPlayOnce), 2);
    int thrownAfter = 0;
    // The cap of 200 turns a switch that does not throw into a failed check instead of a hang.
    while (c.ColumnState(2) == FactorySwitchBaseCauldra::kArmed && thrownAfter < 200) {
        Tick(c);
        ++thrownAfter;
    }
    EXPECT_EQ(c.ColumnState(2), FactorySwitchBaseCauldra::kThrown);
    // 7 + 14 = 21 frames have 20 steps between the first and the last, and at a delay of 3 that
    // takes at least 60 updates.
    EXPECT_GE(thrownAfter, 20 * 3) << "seven frames of tile 0, then tiles 1..14";
    EXPECT_EQ(sw->GetCurrentTile(), 14);

    c.StartSwitchChange(FactorySwitchBaseCauldra::kLock, 2);
    EXPECT_EQ(CountSounds("states/playing/factory/lock_falls.ogg", VesselSounds::Action::kPlayOnce), 1);
    // For 49 updates the lock is still falling, drawn above full size. The 50th lands it, and
    // state, slam sound and scale 1 must all arrive together.
    for (int u = 1; u < 50; ++u) {
        Tick(c);
        ASSERT_EQ(c.ColumnState(2), FactorySwitchBaseCauldra::kThrown) << u;
        EXPECT_GT(c.Lock(2)->GetScaleX(), 1.0);
    }
    Tick(c);
    EXPECT_EQ(c.ColumnState(2), FactorySwitchBaseCauldra::kLocked);
    EXPECT_EQ(CountSounds("states/playing/factory/lock_slam.ogg", VesselSounds::Action::kPlayOnce), 1);
    EXPECT_DOUBLE_EQ(c.Lock(2)->GetScaleX(), 1.0);
    EXPECT_EQ((c.Lock(2)->GetTint() >> 24) & 0xFF, 255u) << "the lock is opaque once down";
    EXPECT_EQ(word, 3u << 4) << "only column 2's bits changed";

    // A hit on the locked switch rattles its lock by at most a pixel.
    c.Rattle(2);
    const KrPoint centre{sw->GetX() + sw->ScaledWidth() / 2, sw->GetY() + sw->ScaledHeight() / 2};
    for (int u = 0; u < 60; ++u) {
        Tick(c);
        EXPECT_LE(std::abs(c.Lock(2)->GetCenterX() - centre.x), 1);
        EXPECT_LE(std::abs(c.Lock(2)->GetCenterY() - centre.y), 1);
    }
    EXPECT_EQ(c.rattleTimers[2], 0);

    c.Reset();
    EXPECT_EQ(sw->GetCurrentTile(), 15);
    EXPECT_EQ(c.lockTimers[2], 0);
}

// Three timers for six columns at 4 bytes make 3 * 6 * 4 = 72. The switch word is not in the
// record, so loading takes the looks from the word its source holds at that moment.
TEST_F(CauldraTest, SwitchRecordIsSeventyTwoBytesAndLoadingSetsTheLooksFromTheWord) {
    FactorySwitchBaseCauldra c;
    c.Layout(*bank);
    c.armTimers = {1, 2, 3, 4, 5, 185};
    c.lockTimers = {50, 0, 0, 7, 0, 0};
    c.rattleTimers = {0, 60, 0, 0, 9, 0};
    const std::vector<std::uint8_t> saved = SaveRecord(c);
    ASSERT_EQ(saved.size(), 72u);
    // Must be set before LoadRecord, which picks the tiles and tints from it.
    word = 0b11'10'01'00;  // columns 0 idle, 1 armed, 2 thrown, 3 locked
    FactorySwitchBaseCauldra copy;
    copy.Layout(*bank);
    ASSERT_TRUE(LoadRecord(copy, saved));
    EXPECT_EQ(copy.armTimers, c.armTimers);
    EXPECT_EQ(copy.rattleTimers, c.rattleTimers);
    // Comparing whole records also covers lockTimers, which has no check of its own here.
    EXPECT_EQ(SaveRecord(copy), saved);
    // A zero alpha byte in the tint means hidden. A thrown switch loads on tile 29, whereas a
    // throw played live ends on 14.
    const struct {
        int column, tile;
        bool visible;
    } looks[] = {{0, 0, false}, {1, 0, true}, {2, 29, true}, {3, 29, false}};
    for (const auto& l : looks) {
        EXPECT_EQ(copy.Switch(l.column)->GetCurrentTile(), l.tile) << l.column;
        EXPECT_EQ(((copy.Switch(l.column)->GetTint() >> 24) & 0xFF) != 0, l.visible) << l.column;
    }
    CheckDamage<FactorySwitchBaseCauldra>(saved, [] { return std::make_unique<FactorySwitchBaseCauldra>(); });
}

// Each offset is a table entry times the strength, cut toward zero and added to the rest position,
// so offsets do not build up. The update after the last step restores the rest position and clears
// shaking.
TEST_F(CauldraTest, FloorShakesTwentyUpdatesAndRestsOnTheTwentyFirst) {
    CauldraFloor floor;
    floor.SetRest(150, 539);
    floor.StartShake(2.5f);
    for (int s = 0; s < CauldraFloor::kSteps; ++s) {
        floor.UpdateShake();
        EXPECT_EQ(floor.GetX(), 150 + static_cast<int>(CauldraFloor::kShakeTable[s][0] * 2.5f)) << s;
        EXPECT_EQ(floor.GetY(), 539 + static_cast<int>(CauldraFloor::kShakeTable[s][1] * 2.5f)) << s;
        EXPECT_TRUE(floor.shaking);
    }
    floor.UpdateShake();
    EXPECT_EQ(floor.GetPos(), (KrPoint{150, 539}));
    EXPECT_FALSE(floor.shaking);
    // A new shake restarts from the first step with the new strength.
    floor.StartShake(1.0f);
    for (int s = 0; s < 5; ++s) floor.UpdateShake();
    // Restarted after five steps: x 156 comes from the first table entry at strength 3, and step 1
    // counts the single update since.
    floor.StartShake(3.0f);
    floor.UpdateShake();
    EXPECT_EQ(floor.GetX(), 150 + 6);
    EXPECT_EQ(floor.step, 1);
    // Strength 0 keeps the floor at rest.
    floor.StartShake(0.0f);
    for (int s = 0; s < 21; ++s) {
        floor.UpdateShake();
        EXPECT_EQ(floor.GetPos(), (KrPoint{150, 539}));
    }
    floor.StartShake(1.5f);
    // Saved in mid-shake, so the record has to carry a step, a set flag and a fractional strength.
    for (int s = 0; s < 7; ++s) floor.UpdateShake();
    const std::vector<std::uint8_t> saved = SaveRecord(floor);
    ASSERT_EQ(saved.size(), 12u);
    CauldraFloor copy;
    ASSERT_TRUE(LoadRecord(copy, saved));
    EXPECT_EQ(copy.step, 7);
    EXPECT_TRUE(copy.shaking);
    EXPECT_FLOAT_EQ(copy.strength, 1.5f);
    EXPECT_EQ(SaveRecord(copy), saved);
    CheckDamage<CauldraFloor>(saved, [] { return std::make_unique<CauldraFloor>(); });
}

}  // namespace
