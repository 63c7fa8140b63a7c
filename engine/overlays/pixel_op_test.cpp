/*
 * Checks operation lists by themselves, then the funnel's point tables, then what an overlay draws
 * through its transforms. The list tests call Rebuild by hand before they read regions or columns,
 * since nothing is recomputed earlier. The drawing tests look at the outcome in one of two ways:
 * FunnelResamplesOnlyItsRegion reads pixels back from a memory image, while others read the blits
 * logged by a recording image. The last two tests share one operation among several overlays and
 * scroll them together.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/overlays/buffered_transform.h"
#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/pixel_op.h"
#include "engine/overlays/testing/overlay_fixture.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "framework/graphics/testing/recording_image.h"

namespace {

using ::testing::ElementsAre;
using engine_testing::OverlayTest;

// Maps every point of its region dx to the right.
class ShiftTransform : public KrTransform {
public:
    // GetColumn is not overridden, so this transform can only be asked point by point.
    ShiftTransform(const KrRect& region, int dx) : KrTransform(region), dx(dx) {}
    bool MapPoint(int x, int y, KrPoint* out) override {
        *out = KrPoint{x + dx, y};
        return true;
    }
    // The two counters let a test see how often a list passed the calls on.
    void Prepare() override { ++prepared; }
    void Finish() override { ++finished; }
    int dx;
    int prepared = 0;
    int finished = 0;
};

TEST(PixelOpListTest, DisjointMembersAnswerColumnsOverlappingOnesMapPointByPoint) {
    KrBufferedTransform left(KrRect{0, 0, 10, 10});
    KrBufferedTransform right(KrRect{20, 0, 30, 10});
    KrTransformList list;
    list.Add(&left);
    list.Add(&right);
    list.Rebuild();
    EXPECT_TRUE(list.IsDisjoint());
    EXPECT_EQ(list.Region(), (KrRect{0, 0, 30, 10}));
    // The bounds span both members, and the gap between them, columns 10 to 19, is what passes
    // through.
    EXPECT_EQ(list.PassRects(), (RectList{KrRect{10, 0, 20, 10}}));
    const KrPoint* column = nullptr;
    KrPoint origin;
    EXPECT_TRUE(list.GetColumn(25, 2, 8, &column, &origin));
    // Column 25 lies in the right member only, and the origin is that member's top left corner,
    // which shows who answered.
    EXPECT_EQ(origin, (KrPoint{20, 0}));

    // The regions share columns 5 to 9, so the list is not disjoint and has to chain its members.
    ShiftTransform a(KrRect{0, 0, 10, 10}, 2), b(KrRect{5, 0, 15, 10}, 3);
    KrTransformList overlapping;
    overlapping.Add(&a);
    overlapping.Add(&b);
    overlapping.Rebuild();
    EXPECT_FALSE(overlapping.IsDisjoint());
    // Refused by the list itself, before a member is asked.
    EXPECT_FALSE(overlapping.GetColumn(6, 0, 5, &column, &origin));
    KrPoint p;
    ASSERT_TRUE(overlapping.MapPoint(4, 1, &p));  // a: 6, then b: 9
    EXPECT_EQ(p, (KrPoint{9, 1}));
    ASSERT_TRUE(overlapping.MapPoint(1, 1, &p));  // a: 3, outside b
    EXPECT_EQ(p, (KrPoint{3, 1}));
    ASSERT_TRUE(overlapping.MapPoint(40, 1, &p));  // held by none: itself
    EXPECT_EQ(p, (KrPoint{40, 1}));
    overlapping.Prepare();
    // The second call must not reach the members, because no Finish came in between.
    overlapping.Prepare();
    overlapping.Finish();
    EXPECT_EQ(a.prepared, 1);
    EXPECT_EQ(b.finished, 1);
}

TEST(PixelOpListTest, TwentyFirstMemberGrowsTheArrayTo40) {
    // Declared before the list, so the list is destroyed first and leaves members that are still
    // alive.
    std::vector<std::unique_ptr<KrTransform>> ops;
    KrTransformList list;
    for (int i = 0; i < 21; ++i) {
        ops.push_back(std::make_unique<KrTransform>(KrRect{i, 0, i + 1, 1}));
        list.Add(ops.back().get());
        // At i = 19 the 20th member still fits; at i = 20 the list is full and takes another step
        // of 20.
        EXPECT_EQ(list.Capacity(), i < 20 ? 20 : 40);
    }
}

TEST(PixelOpListTest, ChangesPropagateUpAndDestroyedMembersLeaveTheirLists) {
    KrTransformList inner, outer;
    auto op = std::make_unique<KrTransform>(KrRect{0, 0, 4, 4});
    inner.Add(op.get());
    outer.Add(&inner);
    // Rebuilding the outer list also rebuilds the inner one, so both start out clean.
    outer.Rebuild();
    EXPECT_FALSE(outer.IsDirty());
    // Not silent, so the news climbs from op through inner to outer.
    op->MoveBy(2, 0, false);
    EXPECT_TRUE(inner.IsDirty());
    EXPECT_TRUE(outer.IsDirty());
    outer.Rebuild();
    EXPECT_EQ(outer.Region(), (KrRect{2, 0, 6, 4}));

    // The destructor makes inner forget op, and that removal is passed up just as a move is.
    op.reset();
    EXPECT_EQ(inner.Count(), 0);
    EXPECT_TRUE(outer.IsDirty());
    outer.Rebuild();
    // Outer still holds inner, but an empty inner list contributes no active rectangle.
    EXPECT_TRUE(outer.ActiveRects().empty());

    // A list going first leaves its members alone.
    auto survivor = std::make_unique<KrTransform>(KrRect{0, 0, 1, 1});
    {
        KrTransformList shortLived;
        shortLived.Add(survivor.get());
    }
    // The destroyed list has taken itself out of the survivor's holders, so the survivor's own
    // destructor will not call it.
    survivor->MoveBy(1, 1, false);
    EXPECT_EQ(survivor->Region(), (KrRect{1, 1, 2, 2}));
}

TEST(PixelOpListTest, LockedOperationMovesOnce) {
    KrTransform op(KrRect{0, 0, 4, 4});
    op.SetLock(true);
    op.MoveBy(3, 0, true);
    op.MoveBy(3, 0, true);
    // Only the first move counts: left goes from 0 to 3, not to 6.
    EXPECT_EQ(op.Region(), (KrRect{3, 0, 7, 4}));
    op.SetLock(false);
    op.MoveBy(1, 0, true);
    // Unlocking lets moves through again: 3 + 1 = 4.
    EXPECT_EQ(op.left, 4);
}

TEST(FunnelTransformTest, RowsSqueezeTheWholeSourceRowIntoTheirSpan) {
    // H - o = 0, base 2, divisor 1, width offset 1: m is 2, 1.5, 1.25.
    KrFunnelTransform funnel(KrRect{100, 50, 110, 53}, FunnelParams{KrRect{0, 0, 800, 600}, 600, 2, 1, 1});
    const KrPoint none{-1, -1};
    const KrPoint* column = nullptr;
    KrPoint origin;
    ASSERT_TRUE(funnel.GetColumn(103, 50, 53, &column, &origin));
    // Column entries are relative to this origin, so {0, 0} stands for source point (100, 50).
    EXPECT_EQ(origin, (KrPoint{100, 50}));
    EXPECT_EQ(column[0], (KrPoint{0, 0}));
    // Column 3 of the region lies outside row 1's narrower span, which starts at column 4.
    EXPECT_EQ(column[1], none);
    std::vector<KrPoint> row0;
    for (int x = 100; x < 110; ++x) {
        KrPoint p;
        // MapPoint answers in absolute points; taking off the region's corner makes them
        // comparable with the column entries.
        row0.push_back(funnel.MapPoint(x, 50, &p) ? KrPoint{p.x - 100, p.y - 50} : none);
    }
    // Ten source columns are squeezed into four, a step of 2.5: 0, 2.5, 5 and 7.5 are cut to 0, 2,
    // 5 and 7.
    EXPECT_THAT(row0, ElementsAre(none, none, none, KrPoint{0, 0}, KrPoint{2, 0}, KrPoint{5, 0}, KrPoint{7, 0},
                                  none, none, none));
    KrPoint p;
    EXPECT_TRUE(funnel.MapPoint(105, 51, &p));
    // Row 1 has three columns for ten, a step of 10 / 3. Column 5 is the second of them, so 3.33
    // is cut to 3 and gives 103.
    EXPECT_EQ(p, (KrPoint{103, 51}));
    EXPECT_FALSE(funnel.MapPoint(110, 50, &p));  // outside the buffer
    // Row 49 lies above the region, so the requested rows are not all covered.
    EXPECT_FALSE(funnel.GetColumn(103, 49, 53, &column, &origin));
}

TEST(FunnelTransformTest, TheGamesFunnelShowsItsTopRowWhole) {
    KrFunnelTransform funnel(KrRect{0, 0, 100, 75}, FunnelParams{KrRect{0, 0, 800, 600}, 325, 400, 400, -10});
    KrPoint p;
    EXPECT_TRUE(funnel.MapPoint(0, 0, &p));
    EXPECT_EQ(p, (KrPoint{0, 0}));
    EXPECT_TRUE(funnel.MapPoint(99, 0, &p));
    // Both ends of row 0 map to themselves, so nothing is squeezed there.
    EXPECT_EQ(p, (KrPoint{99, 0}));
    EXPECT_FALSE(funnel.MapPoint(0, 74, &p));  // the bottom row is narrow
}

// --- Drawing through transforms

class TransformDrawTest : public OverlayTest {
protected:
    // A 10 x 3 sprite whose pixel (x, y) is opaque 0xFF0000yx (hex digits).
    void MakeSprite(KrOverlay& o) {
        std::vector<std::uint32_t> pixels;
        // Row and column each fill one hex digit: pixel (3, 1) is 0xFF000013, so a colour on
        // screen tells which source pixel it came from.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 10; ++x) pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(y << 4 | x));
        SetPixels(o, 10, 3, pixels);
    }
};

TEST_F(TransformDrawTest, FunnelResamplesOnlyItsRegion) {
    Pyxa::MemoryImage screen(nullptr);
    screen.Create(40, 10);
    screen.SetTransparencyFlags(false, false);  // an opaque screen
    screen.FillRect(Pyxa::Rect(0, 0, 40, 10), Pyxa::Rgba(0x80, 0x80, 0x80), 0);
    Pyxa::Graphics g(&screen);
    host.gameArea = KrRect{0, 0, 40, 10};
    ScopedEngineHost again(&host);

    KrOverlay sprite(31);
    MakeSprite(sprite);
    sprite.SetPos(5, 2);
    // The region covers only screen rows 2 and 3, the sprite's rows 0 and 1; its third row falls
    // below.
    KrFunnelTransform funnel(KrRect{5, 2, 15, 4}, FunnelParams{KrRect{0, 0, 800, 600}, 600, 2, 1, 1});
    sprite.Transforms().Add(&funnel);
    sprite.Draw(g);

    const std::uint32_t* px = screen.GetBits();
    // Drops the alpha byte, leaving only the colour to compare.
    const auto at = [&](int x, int y) { return px[y * 40 + x] & 0xFFFFFF; };
    const std::uint32_t grey = 0x808080;
    EXPECT_EQ(at(7, 2), grey);       // outside the funnel's span: transparent
    EXPECT_EQ(at(8, 2), 0x00u);      // span starts: source column 0
    EXPECT_EQ(at(9, 2), 0x02u);
    // Screen column 11 is region column 6, the last of the span: 3 * 2.5 = 7.5, cut to 7.
    EXPECT_EQ(at(11, 2), 0x07u);
    EXPECT_EQ(at(12, 2), grey);
    // Screen column 10 is region column 5, one step into the span, so it shows source column 3 of
    // row 1.
    EXPECT_EQ(at(10, 3), 0x13u);     // row 1: span [4, 7), u = 10 / 3
    EXPECT_EQ(at(5, 4), 0x20u);      // row 2 lies outside the region: plain
    EXPECT_EQ(at(14, 4), 0x29u);
    EXPECT_EQ(at(4, 2), grey);
}

TEST_F(TransformDrawTest, PassThroughRectangleCoveringTheOverlayDrawsItPlainly) {
    // The gap between the two regions, columns 10 to 89, holds the whole sprite at columns 20 to
    // 29, so a single blit is enough.
    KrTransform left(KrRect{0, 0, 10, 100}), right(KrRect{90, 0, 100, 100});
    KrOverlay sprite(31);
    MakeSprite(sprite);
    sprite.SetPos(20, 20);
    sprite.Transforms().Add(&left);
    sprite.Transforms().Add(&right);
    Pyxa::testing::RecordingImage screen(800, 600);
    Pyxa::Graphics g(&screen);
    sprite.Draw(g);
    EXPECT_THAT(screen.Log(), ElementsAre("Blt 20,20 src (0,0,10,3)"));
}

TEST_F(TransformDrawTest, PartsOutsideTheRegionAreDrawnPlainly) {
    KrTransform op(KrRect{25, 0, 27, 100});  // maps nothing: transparent
    KrOverlay sprite(31);
    MakeSprite(sprite);
    sprite.SetPos(20, 20);
    sprite.Transforms().Add(&op);
    Pyxa::testing::RecordingImage screen(800, 600);
    Pyxa::Graphics g(&screen);
    sprite.Draw(g);
    // The region cuts the sprite, at 20 to 29, into columns 20 to 24 and 27 to 29, drawn straight
    // from it. The two columns between come from another image, hence their source x of 0.
    EXPECT_THAT(screen.Log(),
                ElementsAre("Blt 20,20 src (0,0,5,3)", "Blt 27,20 src (7,0,3,3)", "Blt 25,20 src (0,0,2,3)"));
    EXPECT_NE(screen.calls[2].source, sprite.GetImage());  // the scratch image
}

TEST_F(TransformDrawTest, TheResampledPictureIsTranslucentWhenTheSpriteIs) {
    // A sprite with clear, half-clear and opaque pixels squeezed by a funnel:
    // the picture drawn in its place must say it holds half-clear pixels, or
    // a 2D display keys out one colour and draws the clear ones black.
    struct Case {
        std::uint32_t soft;
        bool translucent;
    };
    // The two cases differ only in the alpha of columns 3 to 5, 0x80 against 0xFF.
    for (const Case c : {Case{0x80FFEE00u, true}, Case{0xFFFFEE00u, false}}) {
        SCOPED_TRACE(c.translucent);
        KrOverlay sprite(31);
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 10; ++x) pixels.push_back(x < 3 ? 0u : x < 6 ? c.soft : 0xFF102030u);
        SetPixels(sprite, 10, 3, pixels);
        sprite.SetPos(5, 2);
        // The region covers the whole sprite. Row 0 samples source columns 0, 2, 5 and 7, so
        // clear, soft and opaque pixels all survive the squeeze.
        KrFunnelTransform funnel(KrRect{5, 2, 15, 5}, FunnelParams{KrRect{0, 0, 800, 600}, 600, 2, 1, 1});
        sprite.Transforms().Add(&funnel);
        Pyxa::testing::RecordingImage screen(800, 600);
        Pyxa::Graphics g(&screen);
        sprite.Draw(g);
        ASSERT_FALSE(screen.calls.empty());
        auto* scratch = dynamic_cast<Pyxa::MemoryImage*>(screen.calls.back().source);
        ASSERT_NE(scratch, nullptr);
        ASSERT_NE(scratch, sprite.GetImage());
        scratch->RescanTransparency();
        // Holds in both cases, since columns 0 to 2 are clear either way.
        EXPECT_TRUE(scratch->hasTransparency);
        EXPECT_EQ(scratch->hasTranslucency, c.translucent);
    }
}

TEST_F(TransformDrawTest, SharedOperationMovesOncePerPlaneScroll) {
    KrTransform shared(KrRect{0, 0, 10, 10});
    KrOverlay a(31), b(31);
    a.CreateImage(2, 2);
    b.CreateImage(2, 2);
    a.Transforms().Add(&shared);
    b.Transforms().Add(&shared);
    a.Show();
    b.Show();
    KrOverlay::ScrollPlanes(5, 0);
    // Two overlays hold the operation, yet it moves by 5, not 10.
    EXPECT_EQ(shared.Region(), (KrRect{5, 0, 15, 10}));
    KrOverlay::ScrollPlanes(1, 0);
    // A second scroll moves it again, so the one-move limit lasts for a single scroll only.
    EXPECT_EQ(shared.left, 6);
}

TEST_F(TransformDrawTest, SharedFunnelAndItsBufferMoveOncePerPlaneScroll) {
    KrFunnelTransform shared(KrRect{100, 50, 110, 53}, FunnelParams{KrRect{0, 0, 800, 600}, 600, 2, 1, 1});
    // Three holders, so moving once per holder would shift the region by 15 instead of 5.
    KrOverlay a(31), b(31), c(20);
    for (KrOverlay* o : {&a, &b, &c}) {
        o->CreateImage(2, 2);
        o->Transforms().Add(&shared);
        o->Show();
    }
    const KrPoint* column = nullptr;
    KrPoint origin;
    KrOverlay::ScrollPlanes(5, -2);
    EXPECT_EQ(shared.Region(), (KrRect{105, 48, 115, 51}));
    // The query follows the scroll: column 103 and row 50 become 108 and 48. An answer here means
    // the buffer moved along with the region.
    ASSERT_TRUE(shared.GetColumn(108, 48, 51, &column, &origin));
    EXPECT_EQ(origin, (KrPoint{105, 48}));
    EXPECT_EQ(column[0], (KrPoint{0, 0}));  // the middle column of row 0
    KrPoint p;
    ASSERT_TRUE(shared.MapPoint(110, 49, &p));
    // The same pixel as (105, 51) before the scroll, whose source was (103, 51), now shifted by
    // (5, -2).
    EXPECT_EQ(p, (KrPoint{108, 49}));

    // Unlocked, a move reaches both parts once.
    shared.MoveBy(-5, 2, true);
    ASSERT_TRUE(shared.GetColumn(103, 50, 53, &column, &origin));
    // Moving back by (-5, 2) restores the first origin; a double move of the buffer would show
    // here.
    EXPECT_EQ(origin, (KrPoint{100, 50}));
}

}  // namespace
