/*
 * Drives a dying sunshine update by update and checks its path and timing, the counter change, the
 * ring motion, the clipping of drawn pixels and the saved form. Make places a sunshine in grid row
 * 5 and hands it to a new DyingSunshineTuzzle. RunState then advances it by one state, so two
 * calls bring a test to the start of the funnel drop. Where the outcome depends on the playing
 * state's counter or target, the test sets them first.
 */
#include "game/pieces/tractor_beam.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "engine/overlays/buffered_transform.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "game/app/overlays.h"
#include "game/pieces/testing/rockon_fixture.h"

namespace {

using pieces_testing::RockonTest;

class DyingSunshineTest : public RockonTest {
protected:
    // A dying sunshine taking over from a sunshine tuzzle that left the column's bottom cell.
    std::unique_ptr<DyingSunshineTuzzle> Make(int column, bool shining, int rayStep = 0) {
        // A local is enough: Start takes over the block, centre and column, and keeps no pointer
        // to the sunshine.
        SunshineTuzzle sunshine;
        sunshine.Block().rayStep = rayStep;
        sunshine.column = column;
        const KrPoint at = Grid().CellToPixel(GridCell{column, 5});
        sunshine.SetPos(at.x, at.y);
        sunshine.Block().bodyScale = 1.0;
        auto dying = std::make_unique<DyingSunshineTuzzle>();
        dying->Start(sunshine, shining);
        return dying;
    }
    // Updates until the state changes (at most limit updates); the count.
    static int RunState(DyingSunshineTuzzle& d, int limit = 200) {
        const int state = d.State().state;
        int n = 0;
        // The update that changes the state is counted too. The last state has no successor, so
        // there the dead flag ends the loop; the limit ends it for a sprite that never advances.
        while (!d.dead && d.State().state == state && n < limit) {
            d.Update();
            ++n;
        }
        return n;
    }
};

TEST_F(DyingSunshineTest, DropsLiftsAndFunnelsIn11And51And71Updates) {
    std::unique_ptr<DyingSunshineTuzzle> d = Make(2, false);
    const int x0 = d->State().startX, y0 = d->State().startY;
    EXPECT_EQ(d->State().state, DyingSunshineTuzzle::kDropping);
    EXPECT_EQ(d->State().column, 2);
    EXPECT_EQ(d->GetLayer(), 5);
    EXPECT_EQ(d->GetType(), 23);
    EXPECT_FALSE(d->Beam().IsShown());

    // Ten ticks take 11 updates, because steps 0 and 10 are both run.
    EXPECT_EQ(RunState(*d), 11);
    EXPECT_EQ(d->GetY(), y0 + 10);
    EXPECT_EQ(d->GetX(), x0);
    EXPECT_EQ(d->State().state, DyingSunshineTuzzle::kLifting);
    EXPECT_TRUE(d->Beam().IsShown());
    EXPECT_TRUE(d->Beam().ring1.IsShown());
    EXPECT_TRUE(d->Beam().ring2.IsShown());
    EXPECT_EQ(d->Beam().ring1.GetLayer(), 6);
    EXPECT_EQ(d->Beam().ring2.GetLayer(), 5);
    // The funnel's left edge, half its 100-pixel width from the centre, and 10 pixels above its
    // top at 470.
    EXPECT_EQ(d->Beam().GetPos(), (KrPoint{415 - 50, 460}));
    EXPECT_EQ(d->Transforms().Count(), 0);

    EXPECT_EQ(RunState(*d), 51);
    EXPECT_EQ(d->GetY(), 370);
    // The sideways shift is half a cell less 4 pixels, so 36 means a half of 40.
    EXPECT_EQ(d->GetX(), x0 + 36);
    EXPECT_EQ(d->State().state, DyingSunshineTuzzle::kFunnelling);
    ASSERT_EQ(d->Transforms().Count(), 1);
    EXPECT_EQ(d->Transforms().Member(0), &DyingSunshineTuzzle::Funnel(2));
    EXPECT_TRUE(d->HasOwnClip());
    EXPECT_EQ(d->GetClipRect(), (KrRect{0, 0, 800, 545}));

    EXPECT_EQ(RunState(*d), 71);
    EXPECT_TRUE(d->dead);
    // The fall ends 30 pixels above the funnel's bottom at 545.
    EXPECT_EQ(d->GetY(), 515);
}

TEST_F(DyingSunshineTest, FunnelsCoverTheirColumnsFrom470To545AndAreShared) {
    const int centres[] = {257, 336, 415, 494, 576, 651};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(DyingSunshineTuzzle::Funnel(c).Region(), (KrRect{centres[c] - 50, 470, centres[c] + 50, 545})) << c;
    EXPECT_EQ(DyingSunshineTuzzle::RayClip(), (KrRect{0, 0, 800, 470}));

    // Both sunshines must hold the very same funnel object, so the transforms are compared by
    // address.
    std::unique_ptr<DyingSunshineTuzzle> a = Make(4, true), b = Make(4, false);
    for (auto* d : {a.get(), b.get()}) {
        RunState(*d);
        RunState(*d);
        ASSERT_EQ(d->Transforms().Count(), 1);
        EXPECT_EQ(d->Transforms().Member(0), &DyingSunshineTuzzle::Funnel(4));
    }
}

// One row of the table: the counter and target before the drop, the counter expected after it, and
// whether a point must be recorded.
struct CounterCase {
    const char* name;
    bool shining;
    int counter, target;
    int after;
    bool point;
};

TEST_F(DyingSunshineTest, TheFunnelDropChangesTheSunshineCounterWithinItsBounds) {
    const CounterCase cases[] = {
        {"shining below the target", true, 0, 2, 1, true},
        {"shining at the target", true, 2, 2, 2, false},
        {"dim above 0", false, 1, 2, 0, false},
        {"dim at 0", false, 0, 2, 0, false},
    };
    for (const CounterCase& c : cases) {
        playing.sunshineCounter = c.counter;
        playing.sunshineTarget = c.target;
        playing.sunshinePoints.clear();
        std::unique_ptr<DyingSunshineTuzzle> d = Make(1, c.shining);
        RunState(*d);
        RunState(*d);
        // Two states are done and the step is back at 0. These 40 updates run steps 0 to 39, and
        // the single update after the check runs step 40.
        for (int i = 0; i < 40; ++i) d->Update();
        EXPECT_EQ(playing.sunshineCounter, c.counter) << c.name << ": not before step 40";
        d->Update();
        EXPECT_EQ(playing.sunshineCounter, c.after) << c.name;
        ASSERT_EQ(playing.sunshinePoints.size(), c.point ? 1u : 0u) << c.name;
        // Rows without a point stop here, their sunshine destroyed in the middle of its drop.
        if (!c.point) continue;
        const KrPoint point = playing.sunshinePoints[0];
        EXPECT_EQ(point, (KrPoint{d->State().pointX, d->State().pointY}));
        // Every entry equal to its point goes at the end; others stay.
        playing.sunshinePoints.push_back(KrPoint{1, 2});
        playing.sunshinePoints.push_back(point);
        RunState(*d);
        EXPECT_TRUE(d->dead);
        EXPECT_EQ(playing.sunshinePoints, (std::vector<KrPoint>{KrPoint{1, 2}}));
    }
}

TEST_F(DyingSunshineTest, RaysKeepTurningWithTheCopiedBlock) {
    std::unique_ptr<DyingSunshineTuzzle> d = Make(0, false);
    const int step = d->State().sunshine.rayStep;
    d->Update();
    EXPECT_EQ(d->State().sunshine.rayStep, step + 1);
    // A sprite that was never started must turn its rays and stay in its state.
    DyingSunshineTuzzle idle;
    idle.Update();
    EXPECT_EQ(idle.State().sunshine.rayStep, 1) << "rays turn before it starts";
    EXPECT_EQ(idle.State().state, DyingSunshineTuzzle::kNotStarted);
}

TEST_F(DyingSunshineTest, BeamRingsRiseEverySecondUpdateAndWrap) {
    TractorBeam beam;
    beam.PrepareRings();
    EXPECT_TRUE(beam.ring1.HasImage()) << "a yellow block without the bank's picture";
    // PrepareRings leaves the phase at 0, so the first call below only flips it and the second
    // moves this ring from -2 to -4.
    const std::int32_t before = beam.ring1.rings[0].dy;
    beam.UpdateRings();
    const std::int32_t once = beam.ring1.rings[0].dy;
    beam.UpdateRings();
    const std::int32_t twice = beam.ring1.rings[0].dy;
    EXPECT_EQ(once, before) << "only every second call";
    EXPECT_EQ(twice, before - 2);
    // 200 calls make 100 moves of 2 pixels; 200 pixels against a span of 80 wrap each ring at
    // least twice.
    for (int i = 0; i < 200; ++i) beam.UpdateRings();
    for (const TractorBeam::Ring& r : beam.ring1.rings) {
        EXPECT_GT(r.dy, -80);
        EXPECT_LE(r.dy, 0);
        // The lowest scale reached is 61, at dy -79.
        EXPECT_GE(r.scale, 60);
        EXPECT_LE(r.scale, 100);
    }
    beam.SetPos(100, 200);
    EXPECT_EQ(beam.ring1.GetPos(), (KrPoint{100, 200}));
    EXPECT_EQ(beam.ring2.GetPos(), (KrPoint{100, 200}));
    beam.Show();
    EXPECT_TRUE(beam.ring2.IsShown());
    beam.Hide();
    EXPECT_FALSE(beam.ring1.IsShown());
    EXPECT_FALSE(beam.ring1.IsEnabled());
}

TEST_F(DyingSunshineTest, NothingOfAFunnellingSunshineShowsBelow545NorItsRaysBelow470) {
    auto bank = std::make_unique<Overlays>();
    // Green rays and a red body let each drawn pixel tell which part it came from.
    SetSolid(bank->SunshineRays, 320, 160, 0xFF00FF00);
    bank->SunshineRays.SetTiles(2, 1, 2);
    Pieces::SetBank(bank.get());
    // The first ray layer stands upright at its own size in the drawn frame
    // (ray step 94: the 2D path draws no picture both scaled and turned).
    std::unique_ptr<DyingSunshineTuzzle> d = Make(2, false, 350);
    // The sprite gets an image of its own before it is painted; 400 by 80 in five columns makes
    // tiles of 80 pixels.
    d->AttachNewImage();
    SetSolid(*d, 400, 80, 0xFFFF0000);
    d->SetTiles(5, 1, 5);
    RunState(*d);
    RunState(*d);
    // The last of these runs step 59, where y is 370 + 145 * (59 / 70)^2, cut to 473. An unscaled
    // 80-pixel tile then reaches 553, so there is something below 545 to cut off. With the 11 and
    // 51 updates before, the rays have turned 122 steps from 350.
    for (int i = 0; i < 60; ++i) d->Update();
    ASSERT_GT(d->GetRect().bottom, 545);

    Pyxa::MemoryImage screen(nullptr);
    screen.Create(800, 600);
    screen.SetTransparencyFlags(false, false);
    screen.FillRect(Pyxa::Rect(0, 0, 800, 600), Pyxa::Rgba(0, 0, 0), 0);
    Pyxa::Graphics g(&screen);
    d->Draw(g);
    Pieces::SetBank(nullptr);

    const std::uint32_t* px = screen.GetBits();
    int redAbove = 0, redBelow = 0, greenAbove = 0, greenBelow = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            // Red sits in bits 16 to 23 and green in bits 8 to 15; the threshold of 128 leaves out
            // faint blended pixels.
            const std::uint32_t p = px[y * 800 + x];
            const bool red = (p >> 16 & 0xFF) > 128, green = (p >> 8 & 0xFF) > 128;
            if (red) (y < 545 ? redAbove : redBelow)++;
            if (green) (y < 470 ? greenAbove : greenBelow)++;
        }
    // The counts above each limit prove that something was drawn; without them an empty picture
    // would pass.
    EXPECT_GT(redAbove, 0);
    EXPECT_EQ(redBelow, 0);
    EXPECT_GT(greenAbove, 0);
    EXPECT_EQ(greenBelow, 0);
    EXPECT_FALSE(bank->SunshineRays.HasOwnClip()) << "the ray strip's clip is cleared after the draw";
}

TEST_F(DyingSunshineTest, RoundTripsByteForByteAndRebuildsItsBeamAndFunnel) {
    std::unique_ptr<DyingSunshineTuzzle> lifting = Make(3, true);
    RunState(*lifting);
    // Leaves this one in the middle of its lift, where the beam is shown but no funnel is
    // attached.
    for (int i = 0; i < 20; ++i) lifting->Update();
    std::unique_ptr<DyingSunshineTuzzle> funnelling = Make(5, true);
    // The target must be above the counter, or the shining sunshine would record no point.
    playing.sunshineTarget = 3;
    RunState(*funnelling);
    RunState(*funnelling);
    // 45 updates go past step 40, so the saved block carries a recorded point.
    for (int i = 0; i < 45; ++i) funnelling->Update();
    for (DyingSunshineTuzzle* d : {lifting.get(), funnelling.get()}) {
        const std::vector<std::uint8_t> saved = SaveSprite(*d);
        ASSERT_GT(saved.size(), DyingSunshineTuzzle::kBlockSize);
        std::int32_t column, state;
        // Read from the raw bytes at their offsets and not through Block::Read, so an error made
        // alike in Write and Read would still show.
        std::memcpy(&column, saved.data() + 104, 4);
        std::memcpy(&state, saved.data() + 108, 4);
        EXPECT_EQ(column, d->State().column);
        EXPECT_EQ(state, d->State().state);
        EXPECT_EQ(saved[88], 1);
        // Never started, so its beam, funnel and clip can come only from loading.
        DyingSunshineTuzzle copy;
        ASSERT_TRUE(LoadSprite(copy, saved)) << Pieces::LoadFailure();
        EXPECT_EQ(SaveSprite(copy), saved);
        EXPECT_TRUE(copy.Beam().IsShown());
        EXPECT_EQ(copy.Beam().GetPos(), d->Beam().GetPos());
        EXPECT_EQ(copy.Transforms().Count(), d->Transforms().Count());
        EXPECT_EQ(copy.HasOwnClip(), d->HasOwnClip());
        // Thirty more updates bring the lifting sunshine to 50 of its 51, still lifting. The
        // funnelling one dies on the 26th, and its remaining updates return at once.
        for (int i = 0; i < 30; ++i) {
            copy.Update();
            d->Update();
        }
        EXPECT_EQ(SaveSprite(copy), SaveSprite(*d));
    }
    CheckDamagedRecords(SaveSprite(*funnelling), [] { return new DyingSunshineTuzzle; });
}

}  // namespace
