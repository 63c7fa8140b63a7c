// Scrubbers and sliders: points, fanfares, the split, the refusal and the saved forms.

#include "game/pieces/scrubber.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "game/pieces/testing/manifest_tiles.h"
#include "game/pieces/testing/tuzzle_fixture.h"

namespace {

using pieces_testing::TuzzleTest;

// Gives the tests a board, a list of live sprites and logs of calls and sounds. Tests place items,
// start a scrubber, run it until it dies, then compare the logs with the expected points, sounds
// and spawned sprites.
class ScrubberTest : public TuzzleTest {
protected:
    // The same slot number that Down passes to Start, so a scrubber giving up its slot shows as an
    // empty scrubSlots.
    ScrubberTest() { playing.scrubSlots = {3}; }

    // The cell's corner as the in-game state passes it.
    static KrPoint Corner(int column, int row) { return KrPoint{217 + column * 80, 68 + row * 80}; }

    // The returned reference stays valid while objects grows, because the vector moves only the
    // owning pointers and not the scrubber itself.
    DownScrubber& Down(int column, int row, int multiplier = 1) {
        auto d = std::make_unique<DownScrubber>();
        const KrPoint p = Corner(column, row);
        d->Start(p.x, p.y, kGreen, 3, multiplier);
        DownScrubber& ref = *d;
        objects.push_back(std::move(d));
        return ref;
    }
    // Updates every live scrubber of the objects until none is left (or the bound).
    void RunScrubbers(int maxTicks = 5000) {
        for (int tick = 0; tick < maxTicks; ++tick) {
            bool any = false;
            // Indexes are used because an update can append to objects, as the split does, and
            // that would invalidate iterators. The size is read again each time, so new side
            // scrubbers get their first update in the same tick.
            for (std::size_t i = 0; i < objects.size(); ++i) {
                GameSprite* o = objects[i].get();
                // Dead sprites are skipped but not removed, so tests can still inspect and count
                // them after the run.
                if (o->dead || !o->IsScrubber()) continue;
                any = true;
                o->Update();
            }
            if (!any) return;
        }
        ADD_FAILURE() << "scrubbers still running";
    }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) {
        std::vector<std::string> out;
        // Searching backwards from position 0 can match only at the start of the call, so this is
        // a prefix test.
        for (const std::string& c : playing.Calls())
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    // Counts dead objects as well as live ones, so after a run it tells how many were ever added
    // to the list.
    template <typename T>
    int Count() {
        return static_cast<int>(std::count_if(objects.begin(), objects.end(),
                                              [](const auto& o) { return dynamic_cast<T*>(o.get()) != nullptr; }));
    }
};

TEST_F(ScrubberTest, ItemPoints) {
    EXPECT_EQ(Scrubber::ItemPoints(PutTuzzle(0, 0, kRed, 0)), 25);
    EXPECT_EQ(Scrubber::ItemPoints(PutTuzzle(0, 1, kRed, 1)), 50);
    EXPECT_EQ(Scrubber::ItemPoints(PutTuzzle(0, 2, kRed, 2)), 100);
    // Size 3 is worth nothing, although the values double over the sizes below it.
    EXPECT_EQ(Scrubber::ItemPoints(PutTuzzle(0, 3, kRed, 3)), 0);
    EXPECT_EQ(Scrubber::ItemPoints(Put(1, 0, PieceType::Coin)), 25);
    EXPECT_EQ(Scrubber::ItemPoints(Put(1, 1, PieceType::RockonGrunt)), 250);
    EXPECT_EQ(Scrubber::ItemPoints(Put(1, 2, PieceType::Miner)), 0);
}

TEST_F(ScrubberTest, SmallTuzzlesScoreTwentyFiveEachThenTheFunnel) {
    for (int row = 3; row <= 5; ++row) PutTuzzle(2, row, kRed, 0);
    DownScrubber& d = Down(2, 2);
    RunScrubbers();
    EXPECT_TRUE(d.dead);
    const std::vector<std::string> points = CallsStartingWith("AddPoints");
    ASSERT_EQ(points.size(), 3u);
    // Points appear at the cell centre: x is 217 + 2 * 80 + 40 = 417, and y is 348, 428 and 508
    // for rows 3 to 5. Size-0 tuzzles stay at 25 each, with no doubling.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(points[i], "AddPoints 25 0 1 417 " + std::to_string(68 + (3 + i) * 80 + 40));
    for (int row = 3; row <= 5; ++row) EXPECT_TRUE(Grid().cells[CauldraGrid::CellIndex({2, row})]->dead);
    EXPECT_EQ(Count<FunnelSlider>(), 1);
    EXPECT_EQ(std::count(soundLog.begin(), soundLog.end(), "funneling.ogg play"), 1);
    EXPECT_EQ(std::count(soundLog.begin(), soundLog.end(), "popsmall.ogg play"), 3);
    EXPECT_EQ(CallsStartingWith("ShowCombo").size(), 3u);
}

TEST_F(ScrubberTest, GrownTuzzlesDoubleEachTimeWithTheFanfares) {
    for (int row = 1; row <= 4; ++row) PutTuzzle(0, row, kBlue, 1);
    Down(0, 0, 2);
    RunScrubbers();
    const std::vector<std::string> points = CallsStartingWith("AddPoints");
    ASSERT_EQ(points.size(), 4u);
    // Size 1 is worth 50, times the multiplier 2 gives 100, and each further grown tuzzle doubles
    // that.
    const int expected[] = {100, 200, 400, 800};
    // Only the start of the call is compared, which leaves the position out.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(points[static_cast<std::size_t>(i)].rfind("AddPoints " + std::to_string(expected[i]) + " 0 0 ", 0), 0u) << points[i];
    std::vector<std::string> fanfare;
    for (const std::string& s : soundLog)
        if (s.rfind("scrubcombo1", 0) == 0 || s.rfind("coin", 0) == 0 || s.rfind("scrub.", 0) == 0) fanfare.push_back(s);
    // Four grown tuzzles give three fanfares, each at a higher frequency than the last. The third
    // uses the coin sound and goes with the single AddCoins call.
    EXPECT_EQ(fanfare, (std::vector<std::string>{"scrubcombo1.ogg freq 40000", "scrubcombo1.ogg play",
                                                 "scrubcombo1.ogg freq 50000", "scrubcombo1.ogg play",
                                                 "coin.ogg freq 60000", "coin.ogg play"}));
    EXPECT_EQ(CallsStartingWith("AddCoins"), std::vector<std::string>{"AddCoins 1 0"});
}

TEST_F(ScrubberTest, ASizeTwoTuzzleSplitsTheScrubberAlongItsRow) {
    PutTuzzle(3, 3, kPink, 2);
    PutTuzzle(2, 3, kRed, 2);
    PutTuzzle(1, 3, kRed, 0);
    Tuzzle& untouched = PutTuzzle(0, 3, kRed, 2);
    Tuzzle& below = PutTuzzle(3, 4, kRed, 0);
    Down(3, 1);
    RunScrubbers();
    // The red size-2 tuzzle in column 2 is scrubbed by a side scrubber without causing another
    // split, so the count stays at two.
    EXPECT_EQ(Count<SideScrubber>(), 2);
    for (int column = 1; column <= 3; ++column)
        EXPECT_TRUE(Grid().cells[CauldraGrid::CellIndex({column, 3})]->dead) << column;
    EXPECT_FALSE(untouched.dead);
    EXPECT_TRUE(below.dead) << "the main scrubber goes on down";
    for (const auto& o : objects)
        if (auto* s = dynamic_cast<SideScrubber*>(o.get())) {
            // The colour comes from the size-2 tuzzle that caused the split, not from the green
            // that Down starts with.
            EXPECT_EQ(s->Data().colour, kPink) << "the split's colour";
        }
}

TEST_F(ScrubberTest, ASideScrubberAtTheLeftEdgeMovingLeftEndsAtOnce) {
    SideScrubber s;
    // Start derives the cell from the centre point: x 257 is column 0 and y 268 is row 2. No
    // column lies further left, so the first update ends the run.
    s.Start(217 + 40, 68 + 2 * 80 + 40, kRed, 3, 1, Scrubber::kLeft);
    ASSERT_EQ(s.Data().column, 0);
    s.Update();
    EXPECT_TRUE(s.dead);
}

TEST_F(ScrubberTest, ARefusingItemEndsTheDownScrubberAndFreesItsSlot) {
    // Returning false from Kill is how an item refuses to be scrubbed.
    struct Refuser : TestItem {
        Refuser() : TestItem(PieceType::RockonGrunt) {}
        bool Kill(int) override { return false; }
    };
    Grid().PlaceItem(std::make_unique<Refuser>(), GridCell{0, 2});
    DownScrubber& d = Down(0, 1);
    RunScrubbers();
    EXPECT_TRUE(d.dead);
    EXPECT_EQ(CallsStartingWith("ResetComboCount").size(), 1u);
    EXPECT_TRUE(playing.scrubSlots.empty());
    // The scrubber forgets its slot as well as releasing it, and since the run was cut short no
    // slider is made.
    EXPECT_EQ(d.Data().slot, -1);
    EXPECT_EQ(Count<FunnelSlider>(), 0);
}

TEST_F(ScrubberTest, TheFunnelSliderRisesToTheTubeAndLoadsOnItsLayer) {
    std::vector<std::pair<int, int>> handed;
    // The sink outlives this call and holds a reference to the local vector, so it is cleared
    // below before the vector goes away.
    Scrubbers::SetTubeDropSink([&](int colour, int slot) { handed.emplace_back(colour, slot); });
    FunnelSlider f;
    f.Setup(kOrange, 2, 3);
    // The slider stands 16 px left of the cell corner: 160 + 217 - 16 = 361.
    EXPECT_EQ(f.GetX(), 2 * 80 + 217 - 16);
    EXPECT_EQ(f.GetY(), 455);
    int ticks = 0;
    while (!f.dead && ticks < 200) {
        f.Update();
        ++ticks;
        if (f.frameStep == 10 && f.tickCount % 3 == 0) {
            EXPECT_EQ(f.GetLayer(), 19);
        }
    }
    EXPECT_TRUE(f.dead);
    EXPECT_EQ(f.GetY(), 167);
    EXPECT_EQ(handed, (std::vector<std::pair<int, int>>{{kOrange, 3}}));
    Scrubbers::SetTubeDropSink(nullptr);

    struct Case {
        int frameStep, tickCount, layer;
    };
    // Only the two counters differ in what matters here, so the loaded layer must follow from
    // them: step 10 gives 19 at tick 29 but 12 at tick 30.
    for (const Case& c : {Case{9, 26, 12}, Case{10, 30, 12}, Case{10, 29, 19}, Case{11, 33, 19}}) {
        FunnelSlider s;
        s.Setup(kRed, 0, 1);
        s.frameStep = c.frameStep;
        s.tickCount = c.tickCount;
        const std::vector<std::uint8_t> saved = SaveSprite(s);
        FunnelSlider loaded;
        ASSERT_TRUE(LoadSprite(loaded, saved));
        EXPECT_EQ(loaded.GetLayer(), c.layer) << c.frameStep << " " << c.tickCount;
        if (c.layer == 12) {
            EXPECT_EQ(SaveSprite(loaded), saved);
        }
    }
}

TEST_F(ScrubberTest, SavedScrubbersRoundTripAndRefuseCutsAndBadValues) {
    for (int row = 3; row <= 5; ++row) PutTuzzle(2, row, kRed, 0);
    DownScrubber& d = Down(2, 2);
    // Some updates first, so the saved form holds values from a run in progress and not just those
    // set by Start.
    for (int i = 0; i < 30; ++i) d.Update();
    const std::vector<std::uint8_t> saved = SaveSprite(d);
    DownScrubber copy;
    ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(SaveSprite(copy), saved);
    for (std::size_t n = 0; n < saved.size(); ++n) {
        // Cleared before each load, or a message left by an earlier cut would satisfy the check
        // below.
        Pieces::ClearLoadFailure();
        DownScrubber cut;
        ASSERT_FALSE(LoadSprite(cut, std::vector<std::uint8_t>(saved.begin(), saved.begin() + n))) << n;
        EXPECT_FALSE(Pieces::LoadFailure().empty());
    }
    // The scrubber block follows the players and the 12 own bytes: find it by its values.
    std::uint8_t block[Scrubber::kBlockSize];
    d.Data().Write(block);
    auto at = std::search(saved.begin(), saved.end(), std::begin(block), std::end(block));
    ASSERT_NE(at, saved.end());
    const std::size_t offset = static_cast<std::size_t>(at - saved.begin());
    struct Case {
        std::size_t field;
        std::int32_t value;
        const char* words;
    };
    // Offsets follow the block's int32 order, so pause, the eighth field, is at 7 * 4 = 28. Its 46
    // is one above kPauseTicks, and slot -2 is one below the -1 that means no slot.
    for (const Case& c : {Case{0, 8, "colour"}, Case{4, 6, "column"}, Case{8, 6, "row"}, Case{28, 46, "pause"},
                          Case{32, -2, "slot"}}) {
        // Each case damages a fresh copy, so exactly one field is bad and the failure message must
        // name it.
        std::vector<std::uint8_t> damaged = saved;
        Pieces::PutInt32(damaged.data() + offset + c.field, c.value);
        Pieces::ClearLoadFailure();
        DownScrubber bad;
        EXPECT_FALSE(LoadSprite(bad, damaged)) << c.words;
        EXPECT_NE(Pieces::LoadFailure().find(c.words), std::string::npos) << Pieces::LoadFailure();
    }

    SideScrubber side;
    // The centre of column 2, row 1: 417 = 217 + 160 + 40 and 188 = 68 + 80 + 40.
    side.Start(217 + 200, 68 + 120, kBlue, 3, 2, Scrubber::kLeft);
    const std::vector<std::uint8_t> sideSaved = SaveSprite(side);
    SideScrubber sideCopy;
    ASSERT_TRUE(LoadSprite(sideCopy, sideSaved));
    EXPECT_EQ(SaveSprite(sideCopy), sideSaved);
}

}  // namespace

namespace {

TEST(ScrubberAnimations, EveryFrameFitsTheStripItIsDrawnWith) {
    struct Case {
        const char* frames;
        const char* member;
    };
    // The frame lists are written out here, so a change to an animation's list must be repeated in
    // this table.
    const Case cases[] = {
        {"1*19;", "Drip[0]"},
        {"1-13;x;x;x;x;x;x;x", "SplitDrip[0]"},
        {"1-12", "Split[0]"},
        {"x;x;x;x;x;x;x;1;1;2;2;3;3;4;4;5;5;6;6;7;7;8;8", "LeftPop[0]"},
        {"x;x;x;x;x;x;x;1;1;2;2;3;3;4;4;5;5;6;6;7;7;8;8", "RightPop[0]"},
        {"1-15", "SplitArrows"},
        {"1-7;", "LeftSplash[0]"},
        {"1-7;", "RightSplash[0]"},
    };
    for (const Case& c : cases) {
        const int tiles = pieces_testing::ManifestTiles(c.member);
        ASSERT_GT(tiles, 0) << c.member;
        std::int32_t frames[KrFrameAnimation::kMaxFrames];
        const int count = KrFrameAnimation::ParseFrameList(c.frames, frames);
        // Tiles count from 0, so a list ending in frame 7 needs a strip of at least 8 tiles.
        for (int i = 0; i < count; ++i) EXPECT_LT(frames[i], tiles) << c.member << " frame " << i;
    }
    EXPECT_EQ(pieces_testing::ManifestTiles("Funnel[3]"), FunnelSlider::kTiles);
}

}  // namespace
