// The saved forms of the special tuzzles, the glorp mass and its sprayer,
// the clock bonus, the miner and the dying miner: each round-trips byte for
// byte, keeps its block layout, and fails cleanly on every cut and on
// damaged bytes.

#include <cstring>

#include <gtest/gtest.h>

#include "game/pieces/clock_bonus.h"
#include "game/pieces/glorp_mass.h"
#include "game/pieces/miner.h"
#include "game/pieces/special_tuzzles.h"
#include "game/pieces/testing/specials_fixture.h"

namespace {

using pieces_testing::SpecialsTest;

// Reads four bytes through memcpy, so the offset need not be aligned. The offset is not checked:
// the record must reach at least four bytes past it.
std::int32_t At(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);  // the test machine is little-endian, like the saved form
    return v;
}

class SpecialsSaveTest : public SpecialsTest {
protected:
    // Saves, loads into a default-built piece, saves again and compares the bytes, which covers
    // the saved fields without an accessor for each. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    template <typename T>
    void RoundTrip(T& piece) {
        const std::vector<std::uint8_t> saved = SaveSprite(piece);
        T copy;
        ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
        EXPECT_EQ(SaveSprite(copy), saved);
        // Passes a maker, so that the damage check can start from a new object instead of one
        // changed by an earlier load.
        CheckDamagedRecords(saved, [] { return new T; });
    }
};

TEST_F(SpecialsSaveTest, AnExplodingTuzzleInMidExplosion) {
    ExplodingTuzzle& special = Place<ExplodingTuzzle>(2, 2);
    special.Trigger(nullptr);
    // Nineteen updates stop between the hit at 18 and the one at 20, so two of the eight hits are
    // done.
    for (int i = 0; i < 19; ++i) special.Update();
    const std::vector<std::uint8_t> saved = SaveSprite(special);
    // The blast order, then the 16-byte block, then the sliding block.
    ASSERT_EQ(At(saved, 0), 8);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(At(saved, 4 + 4 * i), special.blastOrder[i]);
    EXPECT_EQ(saved[36], 1);  // exploding
    EXPECT_EQ(saved[37], 1);  // blasting
    EXPECT_EQ(saved[38], 0);  // done
    EXPECT_EQ(saved[39], 0);
    EXPECT_EQ(At(saved, 40), 19);
    EXPECT_EQ(At(saved, 44), special.flashAngle);
    EXPECT_EQ(At(saved, 48), 2);  // hits at 16 and 18
    EXPECT_EQ(At(saved, 60), 0);  // target column
    RoundTrip(special);
    // The loaded one goes on blasting where the saved one stopped.
    ExplodingTuzzle copy;
    ASSERT_TRUE(LoadSprite(copy, saved));
    // Empties the cell for the new piece. The reference to the old one must not be used after
    // this.
    Grid().DeleteItem(special);
    GameItem* placed = Grid().PlaceItem(std::unique_ptr<GameItem>(new ExplodingTuzzle), GridCell{2, 2});
    ASSERT_TRUE(LoadSprite(*placed, saved));
    // Drops the calls logged during the first nineteen updates, so that just the next hit remains.
    playing.Take();
    placed->Update();
    // Update 20 makes the third hit, which is entry 2 of the order. The copy off the board serves
    // only to read that order.
    const CellStep step = Specials::kNeighbours[static_cast<std::size_t>(copy.blastOrder[2])];
    EXPECT_EQ(playing.Take(), std::vector<std::string>{"HitCell " + std::to_string(2 + step.dx) + " " +
                                                       std::to_string(2 + step.dy)});
}

TEST_F(SpecialsSaveTest, AnIdleExplodingTuzzleWithAnEmptyBlastOrder) {
    ExplodingTuzzle& special = Place<ExplodingTuzzle>(0, 3);
    const std::vector<std::uint8_t> saved = SaveSprite(special);
    // Before a trigger the order is empty and saved as length 0, which the loader has to accept
    // besides 8.
    EXPECT_EQ(At(saved, 0), 0);
    RoundTrip(special);
}

TEST_F(SpecialsSaveTest, AColourBlastZapping) {
    ColorblastTuzzle& special = Place<ColorblastTuzzle>(1, 1);
    PlaceTuzzle(4, 4, kYellow);
    Tuzzle partner(kYellow, 0);
    special.colour = kYellow;
    special.Trigger(&partner);
    // The charge uses 20 of these updates and the zap three, which leaves 7 of its ten ticks, the
    // value at offset 36.
    for (int i = 0; i < 23; ++i) special.Update();
    ASSERT_EQ(special.state, ColorblastTuzzle::kZapping);
    const std::vector<std::uint8_t> saved = SaveSprite(special);
    // The bolt's 32 bytes, the 36-byte block, then the sliding block.
    EXPECT_EQ(At(saved, 0), special.Bolt().Ticks());
    EXPECT_EQ(At(saved, 32), 0);
    EXPECT_EQ(At(saved, 36), 7);
    EXPECT_EQ(At(saved, 40), 1);
    EXPECT_EQ(At(saved, 44), kYellow);
    EXPECT_EQ(At(saved, 48), 4);
    EXPECT_EQ(At(saved, 52), 4);
    EXPECT_EQ(At(saved, 64), ColorblastTuzzle::kZapping);
    EXPECT_EQ(At(saved, 68), kYellow);  // the sliding block's colour
    RoundTrip(special);
}

TEST_F(SpecialsSaveTest, AShrinkingGlorpMassAndItsSprayer) {
    GlorpmassTuzzle& mass = Place<GlorpmassTuzzle>(3, 3);
    for (int i = 0; i < 50; ++i) mass.Update();
    // The kill starts the shrinking and leaves a sprayer among the live objects, from where the
    // test fetches it below.
    mass.Kill(2);
    for (int i = 0; i < 30; ++i) mass.Update();
    RoundTrip(mass);
    GlorpmassTuzzle::Sprayer& sprayer = *ObjectsOf<GlorpmassTuzzle::Sprayer>().front();
    // The mass's own 30 updates do not move the sprayer, so its saved tick is exactly these 27.
    for (int i = 0; i < 27; ++i) sprayer.Update();
    const std::vector<std::uint8_t> saved = SaveSprite(sprayer);
    EXPECT_EQ(At(saved, 0), 8);
    EXPECT_EQ(At(saved, 36), 27);
    // The order ends at byte 35, so the sprayer's tick stands at 36. Offsets 52 and 56 hold the
    // cell of the mass, (3, 3).
    EXPECT_EQ(At(saved, 40), 8);
    EXPECT_EQ(At(saved, 44), 3);  // sprays at 22, 24, 26
    EXPECT_EQ(saved[48], 1);      // started
    EXPECT_EQ(saved[49], 0);      // done
    EXPECT_EQ(saved[50], 1);      // twice
    EXPECT_EQ(At(saved, 52), 3);
    EXPECT_EQ(At(saved, 56), 3);
    RoundTrip(sprayer);
    // The maker returns a new object, and the unique_ptr releases it.
    EXPECT_NE(std::unique_ptr<GameSprite>(MakeSprayerByName("GlorpmassTuzzle::Sprayer")), nullptr);
}

TEST_F(SpecialsSaveTest, AClockInMidBulgeContinuesAtItsFrameAndTick) {
    ClockBonus& clock = Place<ClockBonus>(0, 0);
    for (int i = 0; i < 1 + 120 + 57; ++i) clock.Update();
    const std::vector<std::uint8_t> saved = SaveSprite(clock);
    EXPECT_EQ(At(saved, 0), 29);
    EXPECT_EQ(At(saved, 4), 57);
    RoundTrip(clock);
    ClockBonus copy;
    ASSERT_TRUE(LoadSprite(copy, saved));
    // Equal bytes cannot reveal a value that is not saved. Running both clocks side by side can,
    // and the ASSERTs stop at the first update where they part.
    for (int i = 0; i < 200; ++i) {
        clock.Update();
        copy.Update();
        ASSERT_EQ(copy.player.frame, clock.player.frame) << i;
        ASSERT_EQ(copy.count, clock.count) << i;
        ASSERT_EQ(copy.player.name, clock.player.name) << i;
    }
}

TEST_F(SpecialsSaveTest, ASmashingMinerThatHasGreeted) {
    Miner& miner = Place<Miner>(2, 3);
    // The rockon stands directly below the miner, which gives Act something to smash.
    Put(2, 4, PieceType::RockonGrunt);
    miner.greeted = true;
    miner.Act();
    for (int i = 0; i < 20; ++i) miner.Update();
    const std::vector<std::uint8_t> saved = SaveSprite(miner);
    RoundTrip(miner);
    Miner copy;
    ASSERT_TRUE(LoadSprite(copy, saved));
    EXPECT_TRUE(copy.greeted);
    EXPECT_EQ(copy.tick, 20);
    EXPECT_TRUE(copy.body.IsPlaying("SMASH"));
    EXPECT_EQ(copy.flag, 1);
}

TEST_F(SpecialsSaveTest, ATumblingDyingMiner) {
    DyingMiner dying;
    dying.Start(300, 200);
    for (int i = 0; i < 17; ++i) dying.Update();
    const std::vector<std::uint8_t> saved = SaveSprite(dying);
    RoundTrip(dying);
    EXPECT_NE(std::unique_ptr<GameSprite>(MakeDyingMinerByName("DyingMiner")), nullptr);
    // The maker knows the dying miner alone and returns null for the living one's name.
    EXPECT_EQ(std::unique_ptr<GameSprite>(MakeDyingMinerByName("Miner")), nullptr);
}

TEST_F(SpecialsSaveTest, TheGridRecreatesEachPieceByItsClassName) {
    Place<ExplodingTuzzle>(0, 5);
    Place<ColorblastTuzzle>(1, 5);
    Place<GlorpmassTuzzle>(2, 5);
    Place<ClockBonus>(3, 5).Update();
    Place<Miner>(4, 5).Update();
    const std::vector<std::uint8_t> saved = SaveGrid(Grid());
    CauldraGrid loaded;
    KrSprite::BeginLoadRelinks();
    ASSERT_TRUE(loaded.Serialize(SaveStream(KrMemoryFile::Open(saved), true))) << Pieces::LoadFailure();
    KrSprite::EndLoadRelinks();
    ASSERT_EQ(loaded.items.size(), 5u);
    const int types[] = {PieceType::ExplodingTuzzle, PieceType::ColorblastTuzzle, PieceType::GlorpmassTuzzle,
                         PieceType::ClockBonus, PieceType::Miner};
    // Comparing by index also pins the order: the loaded items stand in the order in which they
    // were placed.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(loaded.items[i]->GetType(), types[i]);
    EXPECT_EQ(SaveGrid(loaded), saved);
}

TEST_F(SpecialsSaveTest, ABlastOrderOfAnotherLengthOrWithAnEntryOffTheTableIsRefused) {
    ExplodingTuzzle& special = Place<ExplodingTuzzle>(2, 2);
    special.Trigger(nullptr);
    std::vector<std::uint8_t> saved = SaveSprite(special);
    // Offset 0 is the length, where 9, -1 and 7 are wrong. Offset 8 is the second entry, which
    // indexes the table of eight neighbours, so 8 lies just past its end and -1 before its start.
    for (const auto& [offset, value] : {std::pair<std::size_t, std::int32_t>{0, 9}, {0, -1}, {0, 7}, {8, 8}, {8, -1}}) {
        std::vector<std::uint8_t> damaged = saved;
        std::memcpy(damaged.data() + offset, &value, 4);
        ExplodingTuzzle copy;
        // The failure text outlives a load, so without this the message of one case could satisfy
        // the check of the next.
        Pieces::ClearLoadFailure();
        EXPECT_FALSE(LoadSprite(copy, damaged)) << offset << " " << value;
        EXPECT_NE(Pieces::LoadFailure().find("blast order"), std::string::npos);
    }
}

}  // namespace
