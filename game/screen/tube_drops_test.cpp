#include "game/screen/tube_drops.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <memory>
#include <vector>

#include "game/pieces/scrubber.h"
#include "game/screen/testing/vessel_fixture.h"

namespace {

using vessel_testing::TestPlaying;
using vessel_testing::VesselTest;

// Owns the curves for the length of one test. The path source gives out raw pointers into this
// fixture, so it has to be taken back before the fixture goes.
class TubeDropsTest : public VesselTest {
protected:
    void SetUp() override {
        VesselTest::SetUp();
        for (int c = 0; c < TubeCurves::kCurves; ++c) paths[static_cast<std::size_t>(c)] = TubeCurves::Build(c);
        TubeCurves::SetPathSource([this](int c) { return paths[static_cast<std::size_t>(c)].get(); });
    }
    void TearDown() override {
        // The three hooks are global and may hold this fixture or a test's local variables by
        // reference; left set, they would dangle in the next test.
        TubeCurves::SetPathSource(nullptr);
        TubeDrops::SetPuzzleArrival(nullptr);
        Scrubbers::SetTubeDropSink(nullptr);
        VesselTest::TearDown();
    }
    // Returns the drops in list order, which is spawn order, so back() is the last of the newest
    // train. The pointers belong to the object list and end when it is cleared.
    std::vector<TubeDrop*> Drops() {
        std::vector<TubeDrop*> drops;
        for (auto& o : objects)
            if (auto* d = dynamic_cast<TubeDrop*>(o.get())) drops.push_back(d);
        return drops;
    }
    // Updates every live drop until all are dead; the updates taken.
    int RunTrain(int limit = 2000) {
        // The closing pass that finds nothing alive is counted too, so an empty list gives 1. A
        // train still moving after the limit gives -1, which fails the callers' check for more
        // than 0.
        for (int u = 1; u <= limit; ++u) {
            bool any = false;
            for (TubeDrop* d : Drops()) {
                if (d->dead) continue;
                d->Update();
                any = true;
            }
            if (!any) return u;
        }
        return -1;
    }
    std::array<std::unique_ptr<KrSmoothParametricFunction>, TubeCurves::kCurves> paths;
    TestPlaying playing;
};

TEST_F(TubeDropsTest, TheFourCurvesFollowTheirControlPoints) {
    // The spline leaves out its outermost points: Swirly, with 56, starts at point 1 and ends at
    // point 54.
    const std::array<std::size_t, 4> counts = {56, 12, 15, 16};
    for (int c = 0; c < TubeCurves::kCurves; ++c) {
        EXPECT_EQ(TubeCurves::ControlPoints(c).size(), counts[static_cast<std::size_t>(c)]);
        const KrSmoothParametricFunction* path = TubeCurves::Path(c);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(TubeCurves::CurveOf(path), c);
        EXPECT_EQ(TubeCurves::CurveOfId(TubeCurves::IdOf(c)), c);
        // The path runs from the second control point to the last but one.
        const auto& pts = TubeCurves::ControlPoints(c);
        KrFloatPoint start, end;
        path->Evaluate(start, 0);
        path->Evaluate(end, path->Length());
        EXPECT_NEAR(start.x, pts[1].x, 1.0);
        EXPECT_NEAR(start.y, pts[1].y, 1.0);
        EXPECT_NEAR(end.x, pts[pts.size() - 2].x, 1.0);
        EXPECT_NEAR(end.y, pts[pts.size() - 2].y, 1.0);
    }
    EXPECT_GT(TubeCurves::Path(TubeCurves::kSwirly)->Length(), 1400.0f) << "the coil is long";
    EXPECT_EQ(TubeCurves::IdOf(TubeCurves::kSwirly), 36);
    // 40 is the first number past Inside's 39.
    EXPECT_EQ(TubeCurves::CurveOfId(40), -1);
}

TEST_F(TubeDropsTest, EachModeTakesItsTubeAtItsSpeed) {
    // Type 1 is Puzzle and type 3 the factory, whose sub-types are 0 sunshine, 1 goal and 2
    // switch; the other types fall to Swirly.
    const struct {
        int type, sub, curve;
        float divisor;
    } cases[] = {{0, 0, TubeCurves::kSwirly, 192}, {2, 0, TubeCurves::kSwirly, 192}, {4, 0, TubeCurves::kSwirly, 192},
                 {1, 0, TubeCurves::kShorty, 192}, {3, 0, TubeCurves::kShorty, 192}, {3, 2, TubeCurves::kBottom, 100},
                 {3, 1, TubeCurves::kInside, 100}};
    for (const auto& c : cases) {
        EXPECT_EQ(TubeDrops::CurveForMode(c.type, c.sub), c.curve) << c.type << "/" << c.sub;
        EXPECT_FLOAT_EQ(TubeDrops::SpeedOn(c.curve), TubeCurves::Path(c.curve)->Length() / c.divisor);
    }
}

TEST_F(TubeDropsTest, ATrainOnAShortTubeReportsOnceFromItsLastDrop) {
    for (int sub : {0, 1, 2}) {
        // Dead drops stay in the list, so without this the second round would count 30 instead of
        // 15.
        objects.clear();
        playing.excessBalls.clear();
        playing.gameType = 3;
        playing.factorySubType = sub;
        TubeDrops::SpawnTubeDrops(2, 4);
        const std::vector<TubeDrop*> drops = Drops();
        ASSERT_EQ(drops.size(), 15u);
        for (std::size_t k = 0; k < drops.size(); ++k) {
            // The first drop leads at 6 * 14 = 84 pixels and the last starts at 0. The one with
            // the slot is therefore the hindmost, and its report means the whole train is through.
            EXPECT_FLOAT_EQ(drops[k]->distance, 6.0f * static_cast<float>(14 - k));
            EXPECT_EQ(drops[k]->slot, k == 14 ? 4 : -1);
            EXPECT_EQ(drops[k]->GetLayer(), 19);
            EXPECT_EQ(drops[k]->GetCurrentTile(), 2);
        }
        EXPECT_GT(RunTrain(), 0);
        // Comparing the whole list checks the slot and also that it was reported exactly once.
        EXPECT_EQ(playing.excessBalls, std::vector<int>{4}) << "sub-type " << sub;
    }
}

TEST_F(TubeDropsTest, ASwirlyTrainWindsBehindAndBeforeTheTubeAndReportsOnce) {
    playing.gameType = 0;
    TubeDrops::SpawnTubeDrops(5, 1);
    std::vector<TubeDrop*> drops = Drops();
    ASSERT_EQ(drops.size(), 15u);
    // Only this drop is updated; the other fourteen stand still and carry no slot, so the single
    // report at the end must be its own.
    TubeDrop* last = drops.back();
    std::set<int> layers;
    int paused = 0;
    while (!last->dead) {
        // Distance and pause are read before the update, because the update itself changes them.
        const float before = last->distance;
        const bool wasPaused = last->pause > 0;
        last->Update();
        if (wasPaused) {
            EXPECT_FLOAT_EQ(last->distance, before) << "a paused drop stands still";
            ++paused;
        }
        if (!last->dead) {
            layers.insert(last->GetLayer());
            // Once a drop has ended, its layer is no longer held to the windings.
            if (!last->ended) {
                EXPECT_EQ(last->GetLayer(), TubeDrop::SwirlyLayer(last->distance));
            }
        }
    }
    EXPECT_EQ(layers, (std::set<int>{17, 19}));
    // It is spawned on layer 19 while distance 0 belongs to 17, which makes the first change. The
    // eight edges between 17 and 19 along the coil follow, so 9 * 4 = 36 updates are spent paused.
    EXPECT_EQ(paused, 9 * TubeDrop::kLayerPause) << "from the start layer to the first winding, then eight changes";
    EXPECT_EQ(playing.excessBalls, std::vector<int>{1});
}

TEST_F(TubeDropsTest, SwirlyLayersFollowTheWindings) {
    // The pairs 295/296, 467/468 and 1399/1400 pin three edges to the pixel; the other rows only
    // sample the stretches between.
    const struct {
        float distance;
        int layer;
    } table[] = {{0, 17},    {295, 17},  {296, 19},  {467, 19},  {468, 17},  {700, 19},  {800, 17},
                 {1000, 19}, {1100, 17}, {1300, 19}, {1399, 19}, {1400, 17}, {1600, 17}};
    for (const auto& t : table) EXPECT_EQ(TubeDrop::SwirlyLayer(t.distance), t.layer) << t.distance;
}

TEST_F(TubeDropsTest, PuzzleCountsTheSlotAtOnceAndNoDropReports) {
    playing.gameType = 1;
    std::vector<int> arrived;
    TubeDrops::SetPuzzleArrival([&](int slot) { arrived.push_back(slot); });
    TubeDrops::SpawnTubeDrops(0, 7);
    // Checked before any drop has moved: the hook runs inside SpawnTubeDrops.
    EXPECT_EQ(arrived, std::vector<int>{7});
    for (TubeDrop* d : Drops()) EXPECT_EQ(d->slot, -1);
    EXPECT_GT(RunTrain(), 0);
    EXPECT_TRUE(playing.excessBalls.empty());
    // Without a hook the slot is freed.
    TubeDrops::SetPuzzleArrival(nullptr);
    playing.scrubSlots = {3, 7, 9};
    TubeDrops::SpawnTubeDrops(0, 7);
    // Only the train's own slot goes, and the others keep their order.
    EXPECT_EQ(playing.scrubSlots, (std::vector<std::int32_t>{3, 9}));
}

TEST_F(TubeDropsTest, SlidersHandTheirGlorpToTheTube) {
    TubeDrops::InstallSliderSink();
    playing.gameType = 2;
    Scrubbers::HandToTube(6, 2);
    EXPECT_EQ(Drops().size(), 15u);
    // Colour 6 and slot 2 differ, so swapped arguments would show here.
    EXPECT_EQ(Drops().back()->slot, 2);
}

TEST_F(TubeDropsTest, DropRecordRoundTripsAndRefusesAnUnknownTube) {
    TubeDrop drop;
    drop.Setup(3, TubeCurves::kInside, 4.5f, 30.0f);
    drop.slot = 5;
    // A few updates move the drop off its Setup values, so the record holds a state from under
    // way.
    for (int u = 0; u < 7; ++u) drop.Update();
    const std::vector<std::uint8_t> saved = SaveRecord(drop);
    // The id follows the fixed block of 24 bytes; Inside is 36 + 3 = 39.
    EXPECT_EQ(Pieces::GetInt32(saved.data() + 24), 39);
    TubeDrop copy;
    ASSERT_TRUE(LoadRecord(copy, saved)) << Pieces::LoadFailure();
    EXPECT_EQ(copy.curve, TubeCurves::kInside);
    EXPECT_FLOAT_EQ(copy.distance, drop.distance);
    // Saving the copy again compares every saved field, including those not checked by name.
    EXPECT_EQ(SaveRecord(copy), saved);
    CheckDamage<TubeDrop>(saved, [] { return std::make_unique<TubeDrop>(); });

    std::vector<std::uint8_t> unknown = saved;
    // 35 lies just below the first id, so it names no curve.
    Pieces::PutInt32(unknown.data() + 24, 35);
    TubeDrop bad;
    EXPECT_FALSE(LoadRecord(bad, unknown));
    // A tube the application has not built cannot carry a drop.
    TubeCurves::SetPathSource([](int) { return static_cast<const KrSmoothParametricFunction*>(nullptr); });
    TubeDrop orphan;
    // These are the bytes that loaded above, so the missing path alone makes the load fail.
    EXPECT_FALSE(LoadRecord(orphan, saved));
}

}  // namespace
