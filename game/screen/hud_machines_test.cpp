/*
 * Drives the three play-screen machines without the real screen, by calling their update methods
 * in order and setting public state directly where the long way round would be slow. Results are
 * read from that state and from what the fixture records: sounds, particle bursts, spawned objects
 * and coins. Each machine's block is also saved to a memory file, loaded into a fresh machine and
 * compared, whole, cut short or damaged. The update tests depend on exact counts, so an extra or
 * missing step changes the expected numbers.
 */
#include "game/screen/hud_machines.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/files/memory_file.h"
#include "game/screen/lil_rock.h"
#include "game/screen/testing/screen_fixture.h"

namespace {

const std::string kBox = "states/playing/mystery_box/";

// Returns a copy of the bytes, so the result outlives the file handle. The false flag selects
// writing, the true one in LoadBlock reading.
template <class T>
std::vector<std::uint8_t> SaveBlock(T& machine) {
    FileHandle file = KrMemoryFile::Open();
    EXPECT_TRUE(machine.Serialize(SaveStream(file, false)));
    return static_cast<KrMemoryFile*>(file.Get())->Bytes();
}

// Hands back the result without an expectation of its own, because the damage tests need loads
// that fail.
template <class T>
bool LoadBlock(T& machine, const std::vector<std::uint8_t>& bytes) {
    return machine.Serialize(SaveStream(KrMemoryFile::Open(bytes), true));
}

class MachineTest : public screen_testing::ScreenTest {
protected:
    // One Karma update of the box.
    void Step(MysteryBox& box) {
        // The count goes up before UpdateCharge, which charges by it; a box stepped from zero
        // gains its first charge on update 3.
        ++box.state.updateCounter;
        box.UpdateCharge();
        box.UpdateAnimation();
        box.UpdatePieceFlight();
    }
    // Breaks the egg and runs the prize's flight until the box cycle ends;
    // the updates it took.
    int WinPrize(MysteryBox& box) {
        // Skips the build-up, so the next AddPiece counts as the ninth whatever stage the box
        // shows. On a finished box AddPiece does nothing and the result is 0.
        box.state.piecesAdded = 8;
        box.AddPiece();
        int n = 0;
        // The cap turns a flight that never ends into a wrong count instead of a hang; a full
        // flight takes 750 updates.
        while (box.IsFlightActive() && n < 5000) {
            Step(box);
            ++n;
        }
        return n;
    }

    // Every cut fails and leaves the machine as it was; every single-byte
    // change fails or loads a block that saves the same bytes.
    template <class T>
    void ExpectBlockDamageHandled(T& machine) {
        const std::vector<std::uint8_t> saved = SaveBlock(machine);
        // Stops one short of the full length, since the whole block has to load. Length 0 covers
        // an empty file.
        for (std::size_t n = 0; n < saved.size(); ++n) {
            T copy;
            const auto before = copy.state;
            EXPECT_FALSE(LoadBlock(copy, std::vector<std::uint8_t>(saved.begin(), saved.begin() + static_cast<long>(n))));
            EXPECT_TRUE(copy.state == before) << n;
        }
        for (std::size_t i = 0; i < saved.size(); ++i) {
            // The flips hit the lowest bit, the highest bit (the sign, in the last byte of a
            // little-endian field) and several bits at once.
            for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}, std::uint8_t{0xA5}}) {
                std::vector<std::uint8_t> damaged = saved;
                damaged[i] ^= flip;
                T copy;
                // Without clearing, a message left by an earlier failure would satisfy the check
                // that this one gave a reason.
                Pieces::ClearLoadFailure();
                if (!LoadBlock(copy, damaged)) {
                    EXPECT_FALSE(Pieces::LoadFailure().empty()) << i;
                    continue;
                }
                EXPECT_EQ(SaveBlock(copy).size(), saved.size());
                T again;
                // Compares two saves with each other, not with the damaged bytes, so a byte that
                // loading ignores or normalises is still allowed.
                EXPECT_TRUE(LoadBlock(again, SaveBlock(copy))) << i;
                EXPECT_EQ(SaveBlock(again), SaveBlock(copy)) << i;
            }
        }
    }
};

TEST_F(MachineTest, NinePiecesBreakTheEggAndATenthDoesNothing) {
    MysteryBox box;
    // The frame after each of the first eight pieces. AddPiece sets stageFrame to the end of its
    // sequence at once, so no updates are needed between pieces; 4 to 8 passes through the frames
    // between, and frame 10 is reached by charging, not by a piece.
    const std::vector<int> stages = {1, 2, 3, 4, 8, 9, 11, 12};
    for (std::size_t i = 0; i < stages.size(); ++i) {
        box.AddPiece();
        EXPECT_EQ(box.state.stageFrame, stages[i]) << "piece " << i + 1;
    }
    EXPECT_EQ(SoundCount(kBox + "next_step_revealed.ogg"), 8);
    EXPECT_EQ(SoundCount(kBox + "box_cracks_open.ogg"), 1);
    EXPECT_EQ(SoundCount(kBox + "egg_floats.ogg"), 1);
    EXPECT_TRUE(objects.empty());
    EXPECT_TRUE(playing.coins.empty());

    box.AddPiece();
    EXPECT_EQ(SoundCount(kBox + "egg_breaks.ogg"), 1);
    // One award of 25, not 25 awards of one coin.
    EXPECT_EQ(playing.coins, (std::vector<int>{25}));
    ASSERT_EQ(objects.size(), 16u);
    for (const auto& bit : objects) {
        auto* rock = dynamic_cast<LILROCK*>(bit.get());
        ASSERT_NE(rock, nullptr);
        EXPECT_EQ(rock->strip, &bank->Mystery.Eggbits);
        // The bits scatter around the burst's centre (721, 353), so only the range is fixed: x
        // from 691 to 751, y from 323 to 383.
        EXPECT_GE(rock->block.x, 721 - 30);
        EXPECT_LE(rock->block.x, 721 + 30);
        EXPECT_GE(rock->block.y, 353 - 30);
        EXPECT_LE(rock->block.y, 353 + 30);
    }
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].emitter, ScreenEffects::Emitter::kPulse);
    EXPECT_EQ(bursts[0].image, &bank->Pulse);
    EXPECT_EQ(bursts[0].x, 721);
    EXPECT_EQ(bursts[0].y, 353);
    EXPECT_EQ(box.state.stageFrame, -1);
    EXPECT_FALSE(box.state.animating);
    EXPECT_EQ(box.state.flightWait, 300);
    // The target is already chosen when the egg breaks, although the prize first waits 300
    // updates.
    EXPECT_EQ(box.state.targetX, 634);
    EXPECT_EQ(box.state.targetY, 34);

    const auto before = box.state;
    const std::size_t soundsBefore = sounds.size();
    box.AddPiece();
    EXPECT_TRUE(box.state == before) << "a tenth piece before the new box does nothing";
    EXPECT_EQ(sounds.size(), soundsBefore);
}

TEST_F(MachineTest, TheEggChargesEveryThirdUpdateThenCrossFades) {
    MysteryBox box;
    box.state.stageFrame = 9;
    // One charge per three updates: 539 / 3 gives 179, and update 540 brings the 180 that starts
    // the cross-fade. In that same update stageFrame moves to 10 while current stays at 9 until
    // the fade ends.
    for (int i = 0; i < 539; ++i) Step(box);
    EXPECT_EQ(box.state.charge, 179);
    EXPECT_FALSE(box.state.animating);
    Step(box);
    EXPECT_EQ(box.state.charge, 180);
    EXPECT_TRUE(box.state.animating);
    EXPECT_TRUE(box.state.crossFade);
    EXPECT_EQ(box.state.current, 9);
    EXPECT_EQ(box.state.next, 10);
    EXPECT_EQ(box.state.stageFrame, 10);
    EXPECT_EQ(box.state.duration, 30);
    for (int i = 0; i < 30; ++i) Step(box);
    EXPECT_FALSE(box.state.animating);
    EXPECT_EQ(box.state.current, 10);
    EXPECT_EQ(box.state.charge, 120) << "sinking back 2 pixels an update";
    // From 120 the egg needs 60 updates to sink; the other 40 show that the charge stops at 0.
    for (int i = 0; i < 100; ++i) Step(box);
    EXPECT_EQ(box.state.charge, 0);
}

TEST_F(MachineTest, AFrameSequenceFadesAndSparklesEveryTenUpdates) {
    MysteryBox box;
    box.PlayFrames(300, 0, 1, false);
    box.UpdateAnimation();
    // The fade follows the countdown as it stood before the update: 300 / 300 on the first gives
    // 0, and 151 / 300 on the 150th gives 24.
    EXPECT_EQ(box.state.fade, 0);
    for (int i = 1; i < 150; ++i) box.UpdateAnimation();
    EXPECT_EQ(box.state.fade, 24);  // trunc((1 - 151 / 300)^2 x 100)
    for (int i = 150; i < 300; ++i) box.UpdateAnimation();
    EXPECT_FALSE(box.state.animating);
    EXPECT_EQ(box.state.current, 1);
    EXPECT_EQ(box.state.fade, 0);
    // 300 updates at one sparkle per ten.
    EXPECT_EQ(bursts.size(), 30u);
    for (const auto& b : bursts) {
        EXPECT_EQ(b.emitter, ScreenEffects::Emitter::kSparkle);
        EXPECT_EQ(b.particle, ScreenEffects::Particle::kAdditive);
        EXPECT_GE(b.x, 672);
        EXPECT_LE(b.x, 770);
        EXPECT_GE(b.y, 296);
        EXPECT_LE(b.y, 376);
    }
}

TEST_F(MachineTest, PrizesComeInThreeSeriesOfFive) {
    MysteryBox box;
    // The wait, the flight and the fade-in run one after another, not overlapping, which makes 750
    // updates.
    EXPECT_EQ(WinPrize(box), 300 + 150 + 300);
    EXPECT_EQ(box.state.prizeX, 634);
    EXPECT_EQ(box.state.prizeY, 34);
    EXPECT_EQ(box.state.seriesPrizes, 1);
    EXPECT_EQ(box.state.newestOpacity, 100);
    EXPECT_TRUE(box.state.animating) << "a new box fades in";
    EXPECT_EQ(box.state.duration, 250);
    EXPECT_EQ(box.state.piecesAdded, 0);
    EXPECT_EQ(SoundCount(kBox + "glorpmal_appears.ogg"), 1);
    EXPECT_EQ(SoundCount(kBox + "box_reappears.ogg"), 1);
    // Each later win starts while the new box is still fading in, so breaking the egg must not
    // depend on that animation having ended.
    for (int i = 1; i < 5; ++i) WinPrize(box);
    EXPECT_TRUE(box.state.crittersComplete) << "the fifth critter completes the first series";
    EXPECT_EQ(box.state.seriesPrizes, 0);
    WinPrize(box);
    EXPECT_EQ(box.state.shades, 1) << "the next prizes are shades";
    EXPECT_EQ(box.state.seriesPrizes, 1);
    for (int i = 1; i < 5; ++i) WinPrize(box);
    EXPECT_TRUE(box.state.shadesComplete);
    EXPECT_EQ(box.state.hats, 0);
    for (int i = 0; i < 4; ++i) WinPrize(box);
    EXPECT_EQ(box.state.hats, 4);
    EXPECT_FALSE(box.IsFinished());
    // The last hat flies to the fifth place, and no new box comes back.
    WinPrize(box);
    EXPECT_EQ(box.state.prizeX, 30);
    EXPECT_EQ(box.state.prizeY, 570);
    EXPECT_EQ(box.state.hats, 5);
    EXPECT_TRUE(box.IsFinished());
    EXPECT_FALSE(box.state.animating);
    EXPECT_EQ(box.state.stageFrame, -1);
    // Fifteen prizes bring back only 14 boxes, because the last one ends the cycle for good.
    EXPECT_EQ(SoundCount(kBox + "box_reappears.ogg"), 14);
    const auto before = box.state;
    box.AddPiece();
    EXPECT_TRUE(box.state == before);
}

TEST_F(MachineTest, BeamGeometryAndSetUps) {
    struct Row {
        int level, length, segments, jitter;
    };
    // The rows include both sides of the jitter step from 3 to 4. At level 4 the length is 290 -
    // 184 = 106, and 106 / 25 + 2 gives 6 segments by integer division.
    for (const Row& r : {Row{0, 290, 13, 0}, Row{1, 244, 11, 1}, Row{3, 152, 8, 1}, Row{4, 106, 6, 2},
                         Row{5, 60, 4, 2}}) {
        EXPECT_EQ(EnergyBeam::BeamLength(r.level), r.length) << r.level;
        EXPECT_EQ(EnergyBeam::SegmentCount(r.level), r.segments) << r.level;
        EXPECT_EQ(EnergyBeam::Jitter(r.level), r.jitter) << r.level;
    }
    EnergyBeam beam;
    beam.SetUpArcade();
    EXPECT_TRUE(beam.state.beamlets);
    EXPECT_TRUE(beam.state.smallRings);
    EXPECT_TRUE(beam.state.rings) << "Arcade draws the rings, which carry the red warning rings";
    EXPECT_FALSE(beam.state.upperRings);
    EXPECT_EQ(beam.GetLayer(), 12);
    EXPECT_EQ(beam.state.y, 167);
    // Reuses the Arcade beam on purpose: the Puzzle set-up has to switch off beamlets and small
    // rings, not just add its own flags.
    beam.SetUpPuzzle();
    EXPECT_TRUE(beam.state.rings);
    EXPECT_TRUE(beam.state.upperRings);
    EXPECT_FALSE(beam.state.beamlets);
    EXPECT_FALSE(beam.state.smallRings);
    EXPECT_EQ(beam.GetLayer(), 17);
    EXPECT_EQ(beam.state.y, 109);
    // Levels outside 0 to 6 are clamped, not refused.
    beam.SetLevel(9);
    EXPECT_EQ(beam.state.level, 6);
    beam.SetLevel(-2);
    EXPECT_EQ(beam.state.level, 0);
}

TEST_F(MachineTest, MachineSlidesUpOver125UpdatesAndZapsAtItsNozzle) {
    // The picture's height of 100 is the distance the machine travels, so it must be in place
    // before the first use takes it.
    Picture(bank->RockonInterrupter, 150, 100);
    InterferenceMachine machine;
    EXPECT_EQ(machine.GetLayer(), 7);
    machine.StartSlide();
    // 31 of 125 updates is about a quarter. Half the height by then fits a square-root curve,
    // quick at first and slowing down; the tolerance of 1 leaves room for rounding.
    for (int i = 0; i < 31; ++i) machine.UpdateSlide();
    EXPECT_NEAR(machine.state.offset, 50, 1) << "half way up after a quarter of the time";
    EXPECT_EQ(machine.state.done, 0);
    for (int i = 31; i < 125; ++i) machine.UpdateSlide();
    EXPECT_EQ(machine.state.offset, 100);
    EXPECT_EQ(machine.state.done, 1);
    machine.UpdateSlide();
    EXPECT_EQ(machine.state.offset, 100);
    machine.EmitZap();
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_EQ(bursts[0].emitter, ScreenEffects::Emitter::kFastPulse);
    EXPECT_EQ(bursts[0].x, 73);
    // The nozzle rises with the machine: 607 - 100 = 507.
    EXPECT_EQ(bursts[0].y, 507);
}

TEST_F(MachineTest, BlocksRoundTripFieldByField) {
    MysteryBox box;
    for (int i = 0; i < 5; ++i) box.AddPiece();
    // 77 updates stop inside the 150-update lid sequence, so the running animation's fields are
    // saved too.
    for (int i = 0; i < 77; ++i) Step(box);
    // Set by hand to give the field a value other than zero; the load accepts it although the
    // critters are not complete.
    box.state.shades = 3;
    const std::vector<std::uint8_t> saved = SaveBlock(box);
    ASSERT_EQ(saved.size(), 104u);
    EXPECT_EQ(saved[0], 1);
    EXPECT_EQ(At(saved, 4), 8);   // stage frame: the lid opens
    EXPECT_EQ(At(saved, 16), 8);  // the last frame of the running sequence
    EXPECT_EQ(At(saved, 20), 150);
    EXPECT_EQ(At(saved, 32), 5);
    EXPECT_EQ(At(saved, 44), 3);
    EXPECT_EQ(At(saved, 60), 77);
    MysteryBox copy;
    ASSERT_TRUE(LoadBlock(copy, saved)) << Pieces::LoadFailure();
    EXPECT_TRUE(copy.state == box.state);

    EnergyBeam beam;
    beam.SetUpPuzzle();
    beam.SetLevel(4);
    // Four different bytes, so a wrong byte order would show in the first one.
    beam.state.updateCounter = 0x01020304;
    const std::vector<std::uint8_t> b = SaveBlock(beam);
    ASSERT_EQ(b.size(), 20u);
    EXPECT_EQ(b[0], 0x04);
    EXPECT_EQ(At(b, 4), 4);
    EXPECT_EQ((std::vector<std::uint8_t>(b.begin() + 8, b.begin() + 12)), (std::vector<std::uint8_t>{1, 1, 0, 0}));
    EXPECT_EQ(At(b, 12), 724);
    EXPECT_EQ(At(b, 16), 109);
    EnergyBeam beam2;
    ASSERT_TRUE(LoadBlock(beam2, b));
    EXPECT_TRUE(beam2.state == beam.state);

    Picture(bank->RockonInterrupter, 150, 100);
    InterferenceMachine machine;
    machine.StartSlide();
    for (int i = 0; i < 40; ++i) machine.UpdateSlide();
    const std::vector<std::uint8_t> m = SaveBlock(machine);
    ASSERT_EQ(m.size(), 12u);
    // 125 - 40 updates leaves 85.
    EXPECT_EQ(At(m, 4), 85);
    InterferenceMachine machine2;
    ASSERT_TRUE(LoadBlock(machine2, m));
    EXPECT_EQ(SaveBlock(machine2), m);
}

TEST_F(MachineTest, DamagedBlocksFailCleanly) {
    MysteryBox box;
    box.AddPiece();
    box.AddPiece();
    for (int i = 0; i < 20; ++i) Step(box);
    const std::vector<std::uint8_t> saved = SaveBlock(box);
    // Indexes and counts out of range: (offset, value).
    const std::pair<std::size_t, std::int32_t> bad[] = {
        {4, 13}, {4, -2}, {8, 13}, {16, 13}, {20, 301}, {24, 0}, {24, 400}, {28, 101}, {32, 10}, {40, 6},
        {44, 6}, {48, -1}, {52, 101}, {56, 181}, {60, -5}, {68, 301}, {72, 301}, {76, 151}, {80, 1 << 21}};
    for (const auto& [offset, value] : bad) {
        std::vector<std::uint8_t> damaged = saved;
        Put(damaged, offset, value);
        MysteryBox copy;
        Pieces::ClearLoadFailure();
        EXPECT_FALSE(LoadBlock(copy, damaged)) << offset;
        EXPECT_FALSE(Pieces::LoadFailure().empty()) << offset;
        // A copy still equal to the default State shows that no field was taken over before the
        // bad one was found.
        EXPECT_TRUE(copy.state == MysteryBox::State{}) << offset;
    }
    ExpectBlockDamageHandled(box);
    EnergyBeam beam;
    beam.SetUpArcade();
    beam.SetLevel(5);
    ExpectBlockDamageHandled(beam);
    InterferenceMachine machine;
    machine.StartSlide();
    ExpectBlockDamageHandled(machine);
}

TEST_F(MachineTest, LoadedStatesRunWithoutHarm) {
    // The last cycle of a finished box, loaded mid-flight, ends without a new box.
    MysteryBox box;
    // Sets up fourteen prizes already won: five critters, five shades and four hats. The next
    // break is therefore the last.
    box.state.crittersComplete = box.state.shadesComplete = true;
    box.state.shades = 5;
    box.state.hats = 4;
    box.state.seriesPrizes = 4;
    box.state.piecesAdded = 8;
    box.AddPiece();
    for (int i = 0; i < 100; ++i) Step(box);
    MysteryBox copy;
    ASSERT_TRUE(LoadBlock(copy, SaveBlock(box)));
    // The save falls 100 updates into the 750-update cycle, so 650 remain and 800 run past its
    // end.
    for (int i = 0; i < 800; ++i) Step(copy);
    EXPECT_TRUE(copy.IsFinished());
    EXPECT_FALSE(copy.IsFlightActive());
}

}  // namespace
