/*
 * Drives stackers through their whole life by ticking the object list: leaving through the floor,
 * hopping right, jumping onto the side stack, climbing, greeting, pulsing at the top, being
 * smashed by a miner, and being saved and loaded. Leave and MinerLeaves put a stacker into the
 * fixture's objects, TickObjects moves it on, and the checks read its fields beside what the
 * fixture recorded in playing, said and sounds. Stacker::StackCount is shared program-wide, so
 * tests that stack by hand set it themselves, and the order of arrivals decides the levels.
 */
#include "game/pieces/stacker.h"

#include <algorithm>
#include <climits>
#include <map>

#include <gtest/gtest.h>

#include "game/pieces/saved_bytes.h"
#include "game/pieces/testing/rockon_fixture.h"

namespace pieces_testing {
namespace {

constexpr const char* kRockHit = "states/playing/rockon/rock_hit.ogg";

class StackerTest : public RockonTest {
protected:
    // A grunt let out through the floor below the column becomes a stacker.
    Stacker* Leave(int column, int type = PieceType::RockonGrunt) {
        BodyRockon rockon(type);
        rockon.SetPos(Grid().CellToPixel(GridCell{column, 5}).x, 500);
        rockon.BecomeStacker();
        // BecomeStacker appends the new stacker to the objects, so the last entry is the one this
        // call made. The BodyRockon was only needed for that and goes out of scope here.
        return static_cast<Stacker*>(objects.back());
    }
    // Does what Stacker's constructor leaves to the creator: place it, put it on layer 7, make the
    // first move. SetLayer has to come before Advance, because Advance can pick another layer
    // itself: from the last column the miner is on layer 10 when this returns.
    StackingMiner* MinerLeaves(int column) {
        auto* miner = new StackingMiner;
        miner->posX = Grid().CellToPixel(GridCell{column, 5}).x;
        miner->posY = Rockon::kFloorY - 80 + miner->DrawOffsetY();
        miner->SetLayer(7);
        miner->Advance();
        objects.push_back(miner);
        return miner;
    }
    // Ticks until the stacker is stacked (or dead); the number of ticks.
    int RunUntilStacked(Stacker* s, int limit = 2000) {
        // The pointer is looked up in the list before it is read, since a stacker that died during
        // the tick may be gone. The result counts ticks from 1, and -1 means the limit ran out, so
        // a stuck stacker fails the comparison instead of looping on.
        for (int t = 1; t <= limit; ++t) {
            TickObjects();
            if (std::find(objects.begin(), objects.end(), s) == objects.end() || s->stacked) return t;
        }
        return -1;
    }
    // Take empties the recorded calls, so those without the prefix are dropped too. A test that
    // wants several kinds of call from the same ticks has to keep the result of one Take.
    std::vector<std::string> CallsStarting(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& call : playing.Take())
            if (call.rfind(prefix, 0) == 0) out.push_back(call);
        return out;
    }
};

// With nothing on the stack the jump from the last column is the whole way: 72 ticks, kStackHopX
// (102) to the right and kStackHopY (87) up, ending at level 0. The greeting waits until it is
// stacked, while the shake comes at once with the first Advance.
TEST_F(StackerTest, OneLeavingInTheLastColumnHopsOntoAnEmptyStackAndGreetsFirst) {
    Stacker* s = Leave(5);
    EXPECT_TRUE(s->hoppingToStack);
    EXPECT_TRUE(s->stackPlayer.IsPlaying("HOP_TO_STACK"));
    EXPECT_EQ(s->GetLayer(), 11);
    EXPECT_EQ(playing.Take(), (std::vector<std::string>{"ShakeCauldra 1 silent"}));
    const int x = s->posX, y = s->posY;
    EXPECT_EQ(RunUntilStacked(s), 72);
    EXPECT_EQ(s->posX, x + 102);
    EXPECT_EQ(s->posY, y - 87);
    EXPECT_EQ(s->level, 0);
    EXPECT_EQ(Stacker::StackCount(), 1);
    EXPECT_EQ(CallsStarting("SetStackHeight"), (std::vector<std::string>{"SetStackHeight 1 0"}));
    EXPECT_EQ(said, (std::vector<std::string>{"FIRST_STACKED 23 -47"}));
    EXPECT_TRUE(s->stackPlayer.IsPlaying("IDLE"));
}

// An arrival climbs once for each rockon already there, and a climb takes 48 ticks with one rock
// hit sound. The fourth (n = 3) therefore needs 72 + 3 * 48 = 216 ticks and ends at level 3 with
// height 4 reported. The sixth still reports its height but says nothing.
TEST_F(StackerTest, SixArrivalsReportHeightsOneToSixClimbingOnceForEveryRockonBelow) {
    const char* greetings[] = {"FIRST_STACKED", "STACKED", "STACKED", "STACKED", "SECOND_LAST_STACKED", nullptr};
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        said.clear();
        sounds.clear();
        playing.Take();
        Stacker* s = Leave(5);
        EXPECT_EQ(RunUntilStacked(s), 72 + 48 * n);
        EXPECT_EQ(s->level, n);
        EXPECT_EQ(s->stackTarget, n);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), kRockHit), n);
        EXPECT_EQ(CallsStarting("SetStackHeight"),
                  (std::vector<std::string>{"SetStackHeight " + std::to_string(n + 1) + " 0"}));
        EXPECT_EQ(Stacker::StackCount(), n + 1);
        if (greetings[n] != nullptr)
            EXPECT_EQ(said, (std::vector<std::string>{std::string(greetings[n]) + " 23 -47"}));
        else
            EXPECT_TRUE(said.empty());
    }
}

// The vertical offset is -47 less the kind's DrawOffsetY: -47 for a grunt, and -47 + 43 = -4 for a
// glutton. The horizontal 23 stays the same although the glutton is drawn 7 pixels further left.
TEST_F(StackerTest, TheGreetingOffsetFollowsTheKindsDrawOffset) {
    Stacker* s = Leave(5, PieceType::RockonGlutton);
    EXPECT_EQ(s->Column(), 4);  // the glutton's picture starts 7 pixels left of its cell
    RunUntilStacked(s);
    EXPECT_EQ(said, (std::vector<std::string>{"FIRST_STACKED 23 -4"}));
}

// The rear one has to wait in the last column while the front one is still jumping or climbing.
// Its level depends on the count at its turn, so two at once could end up with the same place.
TEST_F(StackerTest, NeighboursQueueAndOnlyOneHopsOntoTheStackAtATime) {
    Stacker* front = Leave(5);
    Stacker* rear = Leave(4);
    EXPECT_TRUE(rear->stackPlayer.IsPlaying("HOP"));
    bool rearPausedInTheLastColumn = false;
    for (int t = 0; t < 600 && !(front->stacked && rear->stacked); ++t) {
        TickObjects();
        int hopping = 0;
        for (Stacker* s : {front, rear}) hopping += s->hoppingToStack && !s->stacked;
        ASSERT_LE(hopping, 1) << t;
        rearPausedInTheLastColumn |= rear->Column() == 5 && rear->stackPlayer.IsPlaying("PAUSE_IDLE");
    }
    EXPECT_TRUE(rearPausedInTheLastColumn);
    EXPECT_EQ(front->level, 0);
    EXPECT_EQ(rear->level, 1);
    EXPECT_EQ(Stacker::StackCount(), 2);
    // Only the last to arrive greets: the first arrived while the other was on its way.
    EXPECT_EQ(said, (std::vector<std::string>{"STACKED 23 -47"}));
}

TEST_F(StackerTest, ARearStackerPausesWhileAnotherIsLessThanAHopAhead) {
    Stacker* front = Leave(2);
    for (int gap : {0, 1, 79, 80, 200, -1}) {
        // The rear one is a local that is not added to objects, so each gap is tried against the
        // front one alone.
        StackingRockonGrunt rear;
        rear.posX = front->posX - gap;
        rear.Advance();
        // The hop is kHopX = 80 pixels, so a gap of 0 to 79 would land it on or beyond the front
        // one. At exactly 80 it may go, and at -1 it is already ahead and nothing blocks it.
        const bool pauses = gap >= 0 && gap < 80;
        EXPECT_TRUE(rear.stackPlayer.IsPlaying(pauses ? "PAUSE_IDLE" : "HOP")) << gap;
    }
    front->stacked = true;  // a stacked one is never in the way
    StackingRockonGrunt rear;
    rear.posX = front->posX;
    rear.Advance();
    EXPECT_TRUE(rear.stackPlayer.IsPlaying("HOP"));
}

// A stacked top rockon of a stack of `count`.
StackingRockonGrunt* TopOfStack(std::vector<GameSprite*>& objects, int count) {
    // Sets directly the state an arrival would leave behind. Levels start at 0, so the top of four
    // has level 3. Each call overwrites the shared count, so with several calls the last one
    // decides it.
    auto* top = new StackingRockonGrunt;
    top->stacked = true;
    top->level = count - 1;
    top->stackTarget = count - 1;
    top->posX = 719;
    top->stackPlayer.SetAnimation("IDLE", true);
    objects.push_back(top);
    Stacker::StackCount() = count;
    return top;
}

TEST_F(StackerTest, TheTopOfFourPulsesEveryFiveHundredUpdatesAndThrowsABitHalfTheTime) {
    StackingRockonGrunt* top = TopOfStack(objects, 4);
    int pulses = 0;
    for (int t = 1; t <= 10000; ++t) {
        TickObjects();
        // Frame 0 picks out the update in which BEAMED starts, so a pulse that plays over several
        // updates is counted once. 10000 updates at one per 500 give 20.
        if (top->stackPlayer.IsPlaying("BEAMED") && top->stackPlayer.frame == 0 && top->tick % 500 == 0) ++pulses;
    }
    EXPECT_EQ(pulses, 20);
    const std::vector<std::string> spawns = CallsStarting("SpawnLilRocks");
    // The bits are random, so the bounds are wide: 4 to 16 throws out of 20 pulses pass. The place
    // is exact: 724 is the rockon's posX of 719 plus 5.
    EXPECT_GT(spawns.size(), 3u);
    EXPECT_LT(spawns.size(), 17u);
    for (const std::string& s : spawns) EXPECT_EQ(s, "SpawnLilRocks 724 322 1");
}

// 15000 updates give 60 pulses, and a pulse that throws nothing records no call. The bits start at
// 275 instead of the 322 of a stack of four, which is one kClimbY (47) higher.
TEST_F(StackerTest, TheTopOfFivePulsesEveryTwoHundredFiftyWithZeroOneOrTwoBits) {
    StackingRockonGrunt* top = TopOfStack(objects, 5);
    std::map<std::string, int> spawns;
    for (int t = 1; t <= 250 * 60; ++t) {
        TickObjects();
        if (t % 250 == 0) {
            EXPECT_TRUE(top->stackPlayer.IsPlaying("BEAMED")) << t;
            for (const std::string& call : playing.Take()) ++spawns[call];
        }
    }
    EXPECT_GT(spawns["SpawnLilRocks 724 275 1"], 5);
    EXPECT_GT(spawns["SpawnLilRocks 724 275 2"], 5);
    // The two lookups above create their keys even when nothing was counted, so a size of 2 means
    // that no other call was recorded.
    EXPECT_EQ(spawns.size(), 2u);
}

TEST_F(StackerTest, NoPulseDuringTheTimedEndRoundOrBelowTheTop) {
    playing.playSubstate = 3;
    StackingRockonGrunt* top = TopOfStack(objects, 5);
    StackingRockonGrunt* below = TopOfStack(objects, 4);
    // The second TopOfStack call left the count at 4, which would make the level 3 rockon the top.
    // Back at 5, the top is the one at level 4.
    Stacker::StackCount() = 5;
    for (int t = 1; t <= 1000; ++t) TickObjects();
    EXPECT_TRUE(top->stackPlayer.IsPlaying("IDLE"));
    EXPECT_TRUE(playing.Take().empty());
    // From here the top may pulse, so only the rockon below it is checked.
    playing.playSubstate = 2;
    for (int t = 1; t <= 1000; ++t) TickObjects();
    EXPECT_TRUE(below->stackPlayer.IsPlaying("IDLE"));
}

// The smash comes in stages. The shared count drops as soon as the miner is stacked, the rockon
// disappears and the new height is reported 40 ticks later, and the miner itself goes after 96. A
// miner takes 80 ticks for a climb instead of 48, so above three rockons it needs 72 + 240 = 312.
TEST_F(StackerTest, AMinerSmashesTheTopRockonOfTheStack) {
    std::vector<Stacker*> rockons;
    for (int n = 0; n < 3; ++n) {
        rockons.push_back(Leave(5));
        RunUntilStacked(rockons.back());
    }
    playing.Take();
    said.clear();
    StackingMiner* miner = MinerLeaves(5);
    EXPECT_EQ(miner->GetLayer(), 10);
    EXPECT_EQ(playing.Take(), (std::vector<std::string>{"ShakeCauldra 0.5 silent"}));
    EXPECT_EQ(RunUntilStacked(miner), 72 + 3 * 80);
    EXPECT_EQ(miner->level, 3);
    EXPECT_TRUE(miner->smashStarted);
    EXPECT_EQ(Stacker::StackCount(), 2);
    EXPECT_TRUE(CallsStarting("SetStackHeight").empty());
    for (int t = 1; t < 40; ++t) TickObjects();
    EXPECT_EQ(ObjectsOf<StackingRockon>().size(), 3u);
    TickObjects();
    EXPECT_EQ(ObjectsOf<StackingRockon>().size(), 2u);
    const std::vector<std::string> calls = playing.Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetStackHeight 2 0"), calls.end());
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "states/playing/rockon/rockon_smashed_byminer.ogg"),
              sounds.end());
    for (int t = 41; t < 96; ++t) TickObjects();
    EXPECT_EQ(ObjectsOf<StackingMiner>().size(), 1u);
    TickObjects();
    EXPECT_TRUE(ObjectsOf<StackingMiner>().empty());
    EXPECT_TRUE(said.empty());
    // The next rockon takes the smashed one's place.
    Stacker* next = Leave(5);
    RunUntilStacked(next);
    EXPECT_EQ(next->level, 2);
    EXPECT_EQ(Stacker::StackCount(), 3);
}

// The miner climbs by the count, but the count and height change only when there is a stacking
// rockon below it to smash. Here there is none, so it plays through its smash and leaves the 2 as
// it was.
TEST_F(StackerTest, AMinerWithNoRockonBelowLeavesTheCountAndHeightAlone) {
    Stacker::StackCount() = 2;  // a count without rockons to match it
    StackingMiner* miner = MinerLeaves(5);
    RunUntilStacked(miner);
    EXPECT_TRUE(miner->smashStarted);
    for (int t = 0; t < 200; ++t) TickObjects();
    EXPECT_TRUE(objects.empty());
    EXPECT_EQ(Stacker::StackCount(), 2);
    EXPECT_TRUE(CallsStarting("SetStackHeight").empty());
}

// 25 updates stop it partway through a hop, so the record has to carry the animation's position as
// well as the fields. Equal bytes after 300 more updates show that the loaded one took the same
// course.
TEST_F(StackerTest, SavedInMidHopItRoundTripsAndGoesOnTheSame) {
    StackingRockonWarrior s;
    s.posX = Grid().CellToPixel(GridCell{3, 5}).x - 9;
    s.posY = 400;
    s.Advance();
    for (int t = 0; t < 25; ++t) s.Update();
    const std::vector<std::uint8_t> bytes = SaveSprite(s);
    StackingRockonWarrior copy;
    ASSERT_TRUE(LoadSprite(copy, bytes)) << Pieces::LoadFailure();
    EXPECT_EQ(SaveSprite(copy), bytes);
    // One after the other: the stack count is shared.
    for (int t = 0; t < 300; ++t) s.Update();
    // The first one raised the count to 1 when it stacked. Without this reset the copy would climb
    // to level 1 and its bytes would differ.
    Stacker::StackCount() = 0;
    for (int t = 0; t < 300; ++t) copy.Update();
    EXPECT_TRUE(copy.stacked);
    EXPECT_EQ(SaveSprite(copy), SaveSprite(s));
    CheckDamagedRecords(bytes, [] { return new StackingRockonWarrior; });
}

// A stacked rockon counts its updates for as long as it sits on the stack:
// the count stops short of overflowing, and a saved one beyond that is
// damage.
TEST_F(StackerTest, TheUpdateCountStopsShortOfOverflowingAndALargerSavedOneIsRefused) {
    StackingRockonWarrior s;
    s.stacked = true;
    s.stackPlayer.SetAnimation("IDLE", true);
    s.tick = Pieces::kMaxTick;
    s.Update();
    EXPECT_EQ(s.tick, Pieces::kMaxTick);
    StackingRockonWarrior copy;
    EXPECT_TRUE(LoadSprite(copy, SaveSprite(s))) << Pieces::LoadFailure();
    // Saving writes the tick as it stands, and the range check is on loading. INT_MAX lies above
    // kMaxTick, while kMaxTick itself was accepted just before.
    s.tick = INT_MAX;
    EXPECT_FALSE(LoadSprite(copy, SaveSprite(s)));
}

TEST_F(StackerTest, ASavedMinerKeepsItsSmashFlagButNotItsBlast) {
    StackingMiner* miner = MinerLeaves(5);
    RunUntilStacked(miner);
    for (int t = 0; t < 10; ++t) TickObjects();
    const std::vector<std::uint8_t> bytes = SaveSprite(*miner);
    StackingMiner copy;
    ASSERT_TRUE(LoadSprite(copy, bytes)) << Pieces::LoadFailure();
    EXPECT_TRUE(copy.smashStarted);
    EXPECT_TRUE(copy.stackPlayer.IsPlaying("SMASH"));
    // The blast is not part of the record, so the loaded miner has the flag set and SMASH playing
    // but no blast. The bytes still match because the blast leaves no trace in them.
    EXPECT_FALSE(copy.blastPlayer.IsPlaying());
    EXPECT_EQ(SaveSprite(copy), bytes);
    CheckDamagedRecords(bytes, [] { return new StackingMiner; });
    for (const char* name : {"StackingRockonGrunt", "StackingRockonGlutton", "StackingRockonWarrior",
                             "StackingRockonSpoon", "StackingMiner"}) {
        std::unique_ptr<Stacker> made(MakeStackerByName(name));
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made->SavedClassName(), name);
    }
    // Stacker is the abstract base and no saved kind, so its name gives null just as an unknown
    // one would.
    EXPECT_EQ(MakeStackerByName("Stacker"), nullptr);
}

}  // namespace
}  // namespace pieces_testing
