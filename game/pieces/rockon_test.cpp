/*
 * Checks what the rockon kinds have in common, by means of a plain test rockon: how helmets and
 * armour take blows, the greeting on landing, the glow at the bottom, the fate at the floor, the
 * idle extras and both ways of saving. The tests set up a state, step Update by hand and compare
 * flags and players with the sounds, bits, phrases and objects that the fixture recorded. Those
 * records outlive a single table row, so the table tests clear them and remove the rockon before
 * the next row. The final test compares the animation tables with the strips.
 */
#include "game/pieces/rockon.h"

#include <gtest/gtest.h>

#include "engine/sprites/frame_animation.h"
#include "foundation/math/kr_math.h"
#include "game/pieces/dying_rockon.h"
#include "game/pieces/rockon_hooks.h"
#include "game/pieces/stacker.h"
#include "game/pieces/testing/rockon_fixture.h"

namespace pieces_testing {
namespace {

constexpr const char* kMetalHit = "states/playing/rockon/helmet_hit.ogg";
constexpr const char* kRubberHit = "states/playing/rockon/rubber_helmet_hit.ogg";
constexpr const char* kBreak = "states/playing/rockon/helmet_break.ogg";
constexpr const char* kArmour = "states/playing/rockon/broken_armor.ogg";
constexpr const char* kSmashed = "states/playing/rockon/rockon_smashed_generic.ogg";

// Bits, so that one number can combine several kinds of cover: kRubber | kArmoured is 6.
enum Protection { kNone = 0, kMetal = 1, kRubber = 2, kArmoured = 4 };

// One row of the table: a protection, the blows in order and what they must leave behind. reasons
// and died run in parallel and need the same length, since the test reads died at each index of
// reasons.
struct BlowCase {
    const char* what;
    int protection;
    std::vector<int> reasons;
    std::vector<bool> died;  // Kill's answer per blow
    std::vector<std::string> sounds;
    int armourBits;
    const char* flyaway;  // the helmet strip that flew off at death, or null
};

class RockonBaseTest : public RockonTest {
protected:
    BodyRockon& Drop(int column, int row, int protection = kNone) {
        auto rockon = std::make_unique<BodyRockon>();
        if (protection & kMetal) rockon->GiveMetalHelmet();
        // true gives the intact helmet, which idles as RUBBER_IDLE_OK until the first blow.
        if (protection & kRubber) rockon->GiveRubberHelmet(true);
        if (protection & kArmoured) rockon->GiveArmour();
        auto* placed = static_cast<BodyRockon*>(Grid().PlaceItem(std::move(rockon), GridCell{column, row}));
        return *placed;
    }
};

TEST_F(RockonBaseTest, BlowMatrix) {
    const std::string metalAway = "sprites/rockons/helmet_metal_flyaway_strip.png";
    const std::string rubberAway = "sprites/rockons/helmet_rubber_away_strip.png";
    // Reason 2 is the ordinary blow and is stopped by one layer at a time, rubber before armour.
    // Reason 9 kills through metal and armour, and reason 5 passes over the rubber helmet and
    // breaks the armour. A death gives two smash sounds, so the first row has six blows but seven
    // sounds.
    const BlowCase cases[] = {
        {"metal, five ordinary blows, then a crushing one", kMetal, {2, 2, 2, 2, 2, 9},
         {false, false, false, false, false, true},
         {kMetalHit, kMetalHit, kMetalHit, kMetalHit, kMetalHit, kSmashed, kSmashed}, 0, "metal"},
        {"rubber: shake, break, kill", kRubber, {2, 2, 2}, {false, false, true},
         {kRubberHit, kBreak, kSmashed, kSmashed}, 0, nullptr},
        {"rubber and armour: shake, break, armour, kill", kRubber | kArmoured, {2, 2, 2, 2},
         {false, false, false, true}, {kRubberHit, kBreak, kArmour, kSmashed, kSmashed}, 10, nullptr},
        {"armour alone: breaks, then kill", kArmoured, {2, 2}, {false, true}, {kArmour, kSmashed, kSmashed}, 10,
         nullptr},
        {"armour alone, crushed", kArmoured, {9}, {true}, {kSmashed, kSmashed}, 0, nullptr},
        {"armour and rubber, reason 5: armour breaks, helmet stays", kArmoured | kRubber, {5}, {false}, {kArmour},
         10, nullptr},
        {"metal and armour crushed: only the helmet flies", kMetal | kArmoured, {9}, {true}, {kSmashed, kSmashed}, 0,
         "metal"},
        {"bare: one blow kills", kNone, {2}, {true}, {kSmashed, kSmashed}, 0, nullptr},
    };
    for (const BlowCase& c : cases) {
        SCOPED_TRACE(c.what);
        BodyRockon& rockon = Drop(2, 5, c.protection);
        sounds.clear();
        bits.clear();
        for (std::size_t i = 0; i < c.reasons.size(); ++i) EXPECT_EQ(rockon.Kill(c.reasons[i]), c.died[i]) << i;
        EXPECT_EQ(sounds, c.sounds);
        int armourBits = 0;
        std::string flown;
        for (const Rockons::Bit& bit : bits) {
            if (bit.strip.find("armor_bits") != std::string::npos) {
                ++armourBits;
                EXPECT_EQ(bit.lifetime, 120);
                EXPECT_TRUE(bit.bouncing);
                EXPECT_EQ(bit.bounceLine, 138);
                // 40 is half a cell: with a drawn x of 377 the bits must start between 387 and
                // 447.
                EXPECT_TRUE(IsBetween(rockon.DrawnX() + 40 - 30, bit.x, rockon.DrawnX() + 40 + 30));
            } else {
                flown = bit.strip;
                EXPECT_EQ(bit.lifetime, 60);
                EXPECT_FALSE(bit.bouncing);
            }
        }
        EXPECT_EQ(armourBits, c.armourBits);
        EXPECT_EQ(flown, c.flyaway == nullptr ? "" : metalAway);
        const bool dead = c.died.back();
        EXPECT_EQ(rockon.dead, dead);
        EXPECT_EQ(ObjectsOf<DyingRockonGrunt>().size(), dead ? 1u : 0u);
        // Two rows have this protection; the one that survives is the reason 5 row, where the
        // helmet must still be in state 2, untouched.
        if (c.protection == (kArmoured | kRubber) && !dead) {
            EXPECT_TRUE(rockon.flags.hasRubberHelmet);
            EXPECT_EQ(rockon.flags.rubberState, 2);
            EXPECT_FALSE(rockon.flags.hasArmour);
        }
        ClearObjects();
        Grid().DeleteItem(rockon);
    }
    (void)rubberAway;
}

TEST_F(RockonBaseTest, ARubberHelmetBustsThenBreaksAndIsGoneWhenTheBreakEnds) {
    BodyRockon& rockon = Drop(1, 5, kRubber);
    EXPECT_TRUE(rockon.m_HelmetAnimations.IsPlaying("RUBBER_IDLE_OK"));
    rockon.Kill(2);
    EXPECT_TRUE(rockon.m_HelmetAnimations.IsPlaying("RUBBER_SHAKE"));
    for (int i = 0; i < 64; ++i) rockon.Update();
    EXPECT_TRUE(rockon.m_HelmetAnimations.IsPlaying("RUBBER_IDLE_BUSTED"));
    rockon.Kill(2);
    EXPECT_TRUE(rockon.m_HelmetAnimations.IsPlaying("RUBBER_BREAK"));
    // The protection ends with the second blow itself; only the picture goes on, still there after
    // 63 updates and gone after 65.
    EXPECT_FALSE(rockon.flags.hasRubberHelmet);
    for (int i = 0; i < 63; ++i) rockon.Update();
    EXPECT_TRUE(rockon.m_HelmetAnimations.IsPlaying("RUBBER_BREAK"));
    for (int i = 0; i < 2; ++i) rockon.Update();
    EXPECT_FALSE(rockon.m_HelmetAnimations.IsPlaying());
}

TEST_F(RockonBaseTest, OnlyTheFirstLandingDecidesTheGreeting) {
    int greetings = 0;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        platform::SeedRandom(seed);
        // The expected answer is drawn first, then the generator is seeded again so that Landed
        // draws the same number. Drop runs in between, so building and placing a rockon must not
        // draw numbers, or the forecast would be off.
        const bool expected = RandomInt(0, 3) == 0;
        platform::SeedRandom(seed);
        said.clear();
        BodyRockon& rockon = Drop(3, 2);
        rockon.Landed();
        EXPECT_EQ(said.size(), expected ? 1u : 0u) << seed;
        if (expected) {
            EXPECT_EQ(said[0], "HELLO 40 0");
        }
        greetings += expected;
        // The flag is set whether or not the rockon spoke: the first landing uses up the chance,
        // and the second one must stay silent.
        EXPECT_TRUE(rockon.flags.saidHello);
        said.clear();
        rockon.Landed();
        EXPECT_TRUE(said.empty());
        Grid().DeleteItem(rockon);
        Grid().Update();
    }
    // Guards against a run in which no seed led to a greeting and the speaking branch went
    // untested.
    EXPECT_GT(greetings, 0);
    // Row 0 never greets, and a literal-text talker is asked again next time.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        platform::SeedRandom(seed);
        BodyRockon& top = Drop(0, 0);
        // The chance is used up in row 0 as well, except for the unthrottled rockon, whose flag
        // stays clear.
        top.Landed();
        EXPECT_TRUE(top.flags.saidHello);
        BodyRockon& movie = Drop(1, 0);
        movie.unthrottled = true;
        movie.Landed();
        EXPECT_FALSE(movie.flags.saidHello);
        Grid().DeleteItem(top);
        Grid().DeleteItem(movie);
        Grid().Update();
    }
    EXPECT_TRUE(said.empty());
}

TEST_F(RockonBaseTest, TheBottomGlowStepsEveryTenTicksOnlyWhilePlaying) {
    BodyRockon& rockon = Drop(4, 5);
    rockon.Landed();
    ASSERT_TRUE(rockon.flags.atBottom);
    std::vector<int> steps;
    for (int tick = 1; tick <= 90; ++tick) {
        rockon.Update();
        // Read after every tenth update: 1 at tick 10, 7 at tick 70, back to 0 at tick 80 and 1 at
        // tick 90, so the step runs through eight values.
        if (tick % 10 == 0) steps.push_back(rockon.flags.glowStep);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 0, 1}));
    // Tick 90 completed a ten, so the counter stands at 0 here; 30 updates outside play must move
    // neither it nor the step.
    playing.playSubstate = 3;
    for (int tick = 0; tick < 30; ++tick) rockon.Update();
    EXPECT_EQ(rockon.flags.glowStep, 1);
    EXPECT_EQ(rockon.flags.glowTick, 0);
    // A rockon landing elsewhere shows no glow.
    BodyRockon& other = Drop(4, 4);
    other.Landed();
    EXPECT_FALSE(other.flags.atBottom);
    Rockon::BottomCellCentres();
    // Column 4 in the bottom row 5 gives 217 + 320 + 40 = 577 and 68 + 400 + 40 = 508.
    EXPECT_EQ(Rockon::BottomCellCentres()[4], (KrPoint{217 + 4 * 80 + 40, 68 + 5 * 80 + 40}));
}

// One situation at the floor. dies and becomesStacker exclude each other; with both false the
// rockon stays alive and no object appears.
struct FloorCase {
    const char* what;
    int gameType, factorySubType, substate;
    bool dies;          // killed at the floor
    bool becomesStacker;
    const char* shake;  // the recorded shake, or null
    bool goalRockon = false;  // marked by the drop code of a goal level
};

TEST_F(RockonBaseTest, AtTheFloorALeavingRockonStacksDiesOrFallsOut) {
    // A factory goal level or the rockon's own goal mark leads to death at the floor, both in play
    // (2) and in the timed end round (3). Other rockons become stackers in substate 2. In the
    // frozen state (6) and in a movie (8) neither happens.
    const FloorCase cases[] = {
        {"arcade, playing", 0, 0, 2, false, true, nullptr},
        {"arcade, frozen after a won level", 0, 0, 6, false, false, nullptr},
        {"factory goal, playing", 3, 1, 2, true, false, "ShakeCauldra 1 silent"},
        {"factory goal, timed end round", 3, 1, 3, true, false, "ShakeCauldra 1 silent"},
        {"factory goal, a movie", 3, 1, 8, false, false, nullptr},
        {"factory sunshine level", 3, 0, 2, false, true, nullptr},
        {"a goal rockon, playing", 3, 1, 2, true, false, "ShakeCauldra 1 silent", true},
        {"a goal rockon still dies after the level changed", 0, 0, 2, true, false, "ShakeCauldra 1 silent", true},
        {"a goal rockon, a movie", 0, 0, 8, false, false, nullptr, true},
    };
    for (const FloorCase& c : cases) {
        SCOPED_TRACE(c.what);
        playing.gameType = c.gameType;
        playing.factorySubType = c.factorySubType;
        playing.playSubstate = c.substate;
        // Take empties the list of recorded calls, so the later Take returns just the calls of
        // this case.
        playing.Take();
        BodyRockon& rockon = Drop(2, 5);
        if (c.goalRockon) rockon.MarkGoalRockon();
        rockon.LeaveGrid(Grid());
        EXPECT_EQ(Grid().GetCell(2, 5), nullptr);
        EXPECT_EQ(rockon.row, GridSprite::kLeavingRow);
        // One pixel above the floor line: nothing yet.
        rockon.SetPos(rockon.GetX(), Rockon::kFloorY - Rockon::GruntBodyHeight() - 1);
        rockon.Update();
        EXPECT_FALSE(rockon.dead);
        EXPECT_TRUE(objects.empty());
        rockon.SetPos(rockon.GetX(), Rockon::kFloorY - Rockon::GruntBodyHeight());
        const int x = rockon.GetX();
        rockon.Update();
        EXPECT_EQ(rockon.dead, c.dies || c.becomesStacker);
        EXPECT_EQ(ObjectsOf<DyingRockon>().size(), c.dies ? 1u : 0u);
        const auto stackers = ObjectsOf<StackingRockonGrunt>();
        ASSERT_EQ(stackers.size(), c.becomesStacker ? 1u : 0u);
        if (c.becomesStacker) {
            EXPECT_EQ(stackers[0]->posX, x + 40 - Rockon::GruntBodyWidth() / 2);
            EXPECT_EQ(stackers[0]->posY, Rockon::kFloorY - Rockon::GruntBodyHeight());
            EXPECT_EQ(stackers[0]->GetLayer(), 7);
            EXPECT_TRUE(stackers[0]->stackPlayer.IsPlaying("HOP"));
        }
        const std::vector<std::string> calls = playing.Take();
        bool shook = false;
        for (const std::string& call : calls) shook |= c.shake != nullptr && call == c.shake;
        EXPECT_EQ(shook, c.shake != nullptr);
        ClearObjects();
        Grid().DeleteItem(rockon);
    }
}

TEST_F(RockonBaseTest, TheKindsStackersKeepTheirDrawOffsets) {
    // The offsets shift the stacker from the grunt's place: at x 217 the glutton's centre is 217 -
    // 7 + 40 = 250, before half the body width is taken off. The starting y of 300 plays no part,
    // as the height comes from the floor line.
    const struct {
        int type;
        int dx, dy;
    } kinds[] = {{PieceType::RockonGrunt, 0, 0},
                 {PieceType::RockonGlutton, -7, -43},
                 {PieceType::RockonWarrior, -9, -23},
                 {PieceType::RockonSpoon, -9, -23},
                 {PieceType::Miner, 0, 0}};
    for (const auto& k : kinds) {
        auto rockon = std::make_unique<BodyRockon>(k.type);
        rockon->SetPos(217, 300);
        rockon->BecomeStacker();
        ASSERT_EQ(objects.size(), 1u);
        auto* stacker = static_cast<Stacker*>(objects[0]);
        EXPECT_EQ(stacker->GetType(), PieceType::StackingRockon);
        EXPECT_EQ(stacker->posX, 217 + k.dx + 40 - Rockon::GruntBodyWidth() / 2) << k.type;
        EXPECT_EQ(stacker->posY, Rockon::kFloorY - Rockon::GruntBodyHeight() + k.dy) << k.type;
        EXPECT_TRUE(rockon->dead);
        // The list holds plain pointers, so the test deletes the stacker itself and empties the
        // list; otherwise the next kind would find two objects.
        delete stacker;
        objects.clear();
    }
}

TEST_F(RockonBaseTest, IdleExtrasComeOnlyAfterQuietTime) {
    BodyRockon& rockon = Drop(0, 5);
    // Fresh timers: no extras however long it idles.
    for (int i = 0; i < 2600; ++i) rockon.Update();
    EXPECT_TRUE(rockon.extras.empty());
    // Quiet for 10 s (level 0, every 1250 ticks), 30 s (level 1, 2500), 120 s (level 2, 3750):
    // an extra comes on a period's tick when the generator's value is odd.
    const struct {
        std::uint32_t quietMs;
        int level, period;
    } levels[] = {{10000, 0, 1250}, {30000, 1, 2500}, {120000, 2, 3750}};
    for (const auto& l : levels) {
        playing.mergeTimer.Restart();
        playing.playTimer.Restart();
        clock->Advance(l.quietMs);
        rockon.extras.clear();
        int chances = 0;
        rockon.PlayIdle();
        for (int i = 0; i < l.period * 10; ++i) {
            // The test body never ends its idle, so bodyTick keeps counting.
            rockon.Update();
            chances += rockon.bodyTick % l.period == 0;
        }
        // Any run of 10 times the period in successive ticks holds ten multiples of it, whatever
        // tick it starts from: 12500 ticks for level 0.
        EXPECT_EQ(chances, 10);
        EXPECT_GT(rockon.extras.size(), 1u) << l.level;
        EXPECT_LT(rockon.extras.size(), 9u) << l.level;
        for (int level : rockon.extras) EXPECT_EQ(level, l.level);
    }
    // A second play timer under 480 ms holds them back.
    playing.playTimer.Restart();
    rockon.extras.clear();
    for (int i = 0; i < 2600; ++i) rockon.Update();
    EXPECT_TRUE(rockon.extras.empty());
}

TEST_F(RockonBaseTest, SavedRecordRoundTripsByteForByte) {
    BodyRockon& rockon = Drop(3, 5, kRubber | kArmoured);
    rockon.MarkGoalRockon();
    rockon.Landed();
    rockon.Kill(2);
    // 13 updates stop in the middle of things: the helmet is still shaking and the glow is at step
    // 1 with 3 ticks counted, so a lost counter would show in the bytes.
    for (int i = 0; i < 13; ++i) rockon.Update();
    const std::vector<std::uint8_t> bytes = SaveSprite(rockon);
    BodyRockon copy;
    ASSERT_TRUE(LoadSprite(copy, bytes)) << Pieces::LoadFailure();
    EXPECT_EQ(SaveSprite(copy), bytes);
    EXPECT_TRUE(copy.IsGoalRockon()) << "the goal mark is byte 1 of the flag block";
    EXPECT_TRUE(copy.flags.hasArmour);
    EXPECT_EQ(copy.flags.rubberState, 1);
    EXPECT_EQ(copy.bodyTick, rockon.bodyTick);
    EXPECT_EQ(copy.flags.glowStep, rockon.flags.glowStep);
    EXPECT_TRUE(copy.m_HelmetAnimations.IsPlaying("RUBBER_SHAKE"));
    CheckDamagedRecords(bytes, [] { return new BodyRockon; });
}

TEST_F(RockonBaseTest, PatternChangeStateRoundTripsAndACutStateNeverOverruns) {
    BodyRockon& rockon = Drop(3, 5, kRubber | kArmoured);
    rockon.Kill(2);
    for (int i = 0; i < 70; ++i) rockon.Update();
    rockon.flags.glowStep = 5;
    PieceStateBuffer buffer;
    rockon.SaveState(buffer);
    // helmet 3 + "RUBBER_IDLE_BUSTED", armour 3 + "ARMOR_IDLE", 20 flag bytes
    EXPECT_EQ(buffer.Position(), 3u + 18u + 3u + 10u + 20u);
    buffer.Rewind();
    BodyRockon copy;
    copy.RestoreState(buffer);
    EXPECT_TRUE(copy.m_HelmetAnimations.IsPlaying("RUBBER_IDLE_BUSTED"));
    EXPECT_TRUE(copy.m_HelmetAnimations.loop);
    EXPECT_TRUE(copy.m_ArmorAnimations.IsPlaying("ARMOR_IDLE"));
    EXPECT_TRUE(copy.flags.hasRubberHelmet && copy.flags.hasArmour);
    EXPECT_EQ(copy.flags.rubberState, 1);
    EXPECT_EQ(copy.flags.glowStep, 5);

    // Three rockons' states do not fit into one buffer: the third is cut.
    PieceStateBuffer full;
    for (int i = 0; i < 3; ++i) rockon.SaveState(full);
    EXPECT_LE(full.Position(), PieceStateBuffer::kSize);
    // The third helmet state (21 bytes) would pass the end: nothing of it is written.
    EXPECT_EQ(full.Position(), 2u * 54u);
    full.Rewind();
    BodyRockon a, b, c;
    a.RestoreState(full);
    b.RestoreState(full);
    c.RestoreState(full);
    EXPECT_TRUE(b.flags.hasArmour);
    EXPECT_FALSE(c.m_HelmetAnimations.IsPlaying());
    EXPECT_FALSE(c.m_ArmorAnimations.IsPlaying());
    EXPECT_FALSE(c.flags.hasArmour);
}

TEST_F(RockonBaseTest, PlayIfKnownPlaysOnTheFirstPlayerThatHasTheName) {
    BodyRockon& rockon = Drop(0, 5, kMetal);
    rockon.PlayIfKnown("HIT");
    EXPECT_TRUE(rockon.bodyPlayer.IsPlaying("HIT"));
    EXPECT_FALSE(rockon.bodyPlayer.loop);
    rockon.PlayIfKnown("METAL_SHAKE");
    EXPECT_TRUE(rockon.m_HelmetAnimations.IsPlaying("METAL_SHAKE"));
    rockon.PlayIfKnown("NO_SUCH_ANIMATION");
    EXPECT_TRUE(rockon.bodyPlayer.IsPlaying("HIT"));
    EXPECT_FALSE(rockon.CanMergeWith(&rockon));
    EXPECT_TRUE(rockon.IsRockon());
}

// Every frame of the rockons' tables lies inside its strip's tiles.
TEST(RockonTables, EveryFrameFitsItsStrip) {
    // This list is a copy, so the other two tables can be appended without touching the helmet
    // table itself.
    std::vector<RockonAnimationSpec> all = RockonHelmetAnimations();
    for (const auto* more : {&DyingRockonAnimations(), &StackerAnimations()})
        all.insert(all.end(), more->begin(), more->end());
    for (const RockonAnimationSpec& entry : all) {
        SCOPED_TRACE(std::string(entry.name) + " " + entry.strip);
        const int tiles = Rockons::StripTiles(entry.strip);
        ASSERT_GT(tiles, 0) << "not an image-bank strip";
        std::int32_t frames[KrFrameAnimation::kMaxFrames];
        const int count = KrFrameAnimation::ParseFrameList(entry.frames, frames);
        ASSERT_GT(count, 0);
        for (int i = 0; i < count; ++i) EXPECT_LT(frames[i], tiles);
    }
}

}  // namespace
}  // namespace pieces_testing
