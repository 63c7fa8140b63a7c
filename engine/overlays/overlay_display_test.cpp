/*
 * Checks overlays through KrOverlay's own calls: drawing order, changes made during a draw, tint,
 * plane scrolling, screen shake, alignment, scale, copying and clipping. The order tests show
 * NamedOverlay objects and call DrawFrame, which runs KrOverlay::DrawAll on an off-screen image.
 * Each Draw appends a name to g_drawn, so the returned list reads from the back of the screen to
 * the front. An onDraw hook lets a test change overlays in the middle of that walk. Planes,
 * dimming and shake are reached through static calls and so are shared by the overlays of a test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/overlay_listing.h"
#include "engine/overlays/testing/overlay_fixture.h"
#include "foundation/time/tick_count.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"
#include "platform/clock.h"

namespace {

using ::testing::ElementsAre;
using engine_testing::OverlayTest;

// Global because Draw has no way to reach the fixture. The fixture's constructor and DrawFrame
// both empty it, so names never carry over from one frame to the next.
std::vector<std::string> g_drawn;

// An overlay that logs its name when drawn, and its moves.
class NamedOverlay : public KrOverlay {
public:
    NamedOverlay(const char* name, int layer) : KrOverlay(layer), name(name) { CreateImage(4, 4); }
    // Replaces the base Draw together with its test of enabled_. A disabled overlay missing from
    // the log was therefore skipped by DrawAll itself, not by this method. The name is logged
    // before the hook runs, so it is recorded whatever the hook does.
    void Draw(Pyxa::Graphics& g) override {
        g_drawn.push_back(name);
        if (onDraw) onDraw();
    }
    // Receives the distance moved, not the new position: going from x 17 to 18 logs (1, 0).
    void OnMove(int dx, int dy) override { moves.push_back({dx, dy}); }
    std::string name;
    // Runs inside DrawAll's walk. It stays set until a test clears it, so a hook that must not run
    // twice has to be reset before the next DrawFrame.
    std::function<void()> onDraw;
    std::vector<std::pair<int, int>> moves;
};

class OverlayDisplayTest : public OverlayTest {
protected:
    OverlayDisplayTest() { g_drawn.clear(); }
    // Draws one frame and returns a copy of the log, which a later frame does not change.
    std::vector<std::string> DrawFrame() {
        g_drawn.clear();
        Pyxa::testing::RecordingImage screen(800, 600);
        Pyxa::Graphics g(&screen);
        KrOverlay::DrawAll(g);
        return g_drawn;
    }
};

// Within one layer the order is that of the Show calls. Hiding and showing "a" again puts it
// behind "b" in the list, so it is drawn later and ends up on top.
TEST_F(OverlayDisplayTest, SameLayerDrawsInShowOrderAndReshowGoesLast) {
    NamedOverlay a("a", 5), b("b", 5);
    a.Show();
    b.Show();
    EXPECT_THAT(DrawFrame(), ElementsAre("a", "b"));
    a.Hide();
    a.Show();
    EXPECT_THAT(DrawFrame(), ElementsAre("b", "a"));
}

// Layers run from 31 at the back to 0 at the front. The overlays are shown in the opposite order,
// so show order alone could not give this result.
TEST_F(OverlayDisplayTest, LayerZeroDrawsInFrontOfLayer31) {
    NamedOverlay front("front", 0), back("back", 31), middle("middle", 12);
    front.Show();
    middle.Show();
    back.Show();
    EXPECT_THAT(DrawFrame(), ElementsAre("back", "middle", "front"));
}

// The plane outranks the layer: "near" has the rearmost layer, 31, yet is drawn last because it is
// in plane 0. Planes 479, 1 and 0 are in use, which makes the count 3. Plane 480 is out of range,
// so SetPlane leaves the overlay in plane 1.
TEST_F(OverlayDisplayTest, PlaneZeroDrawsAfterEveryOverlayOfPlaneOne) {
    NamedOverlay near("near", 31), far("far", 0), farther("farther", 0);
    farther.SetPlane(479);
    far.SetPlane(1);
    near.Show();
    far.Show();
    farther.Show();
    EXPECT_THAT(DrawFrame(), ElementsAre("farther", "far", "near"));
    EXPECT_EQ(KrOverlay::ActivePlaneCount(), 3);
    far.SetPlane(480);
    EXPECT_EQ(far.GetPlane(), 1);
}

TEST_F(OverlayDisplayTest, TheShownListFollowsTheDrawingOrderWithDisabledOnesIncluded) {
    NamedOverlay near("near", 31), front("front", 0), farther("farther", 4), hidden("hidden", 2);
    farther.SetPlane(479);
    front.Show();
    near.Show();
    farther.Show();
    // Disabling does not take an overlay off the shown list; DrawAll just passes over it. "hidden"
    // was never shown and so is in neither result.
    near.Disable();
    const std::vector<KrOverlay*> order = ShownOverlaysInDrawOrder();
    EXPECT_THAT(order, ElementsAre(&farther, &near, &front));
    EXPECT_THAT(DrawFrame(), ElementsAre("farther", "front"));
}

TEST_F(OverlayDisplayTest, ShowDuringDrawIsIgnoredAndHideDuringDrawToo) {
    NamedOverlay outer("outer", 3), other("other", 3), shown("shown", 3);
    shown.Show();
    outer.Show();
    // Both calls are made while DrawAll walks the lists and are dropped, not postponed: "other" is
    // still not shown after the frame, and "shown" still is.
    outer.onDraw = [&] {
        other.Show();
        shown.Hide();
    };
    EXPECT_THAT(DrawFrame(), ElementsAre("shown", "outer"));
    EXPECT_FALSE(other.IsShown());
    EXPECT_TRUE(shown.IsShown());
    outer.onDraw = nullptr;
    other.Show();  // the lock is back on after the draw
    EXPECT_THAT(DrawFrame(), ElementsAre("shown", "outer", "other"));
}

TEST_F(OverlayDisplayTest, DestroyingTheNextOverlayDuringDrawIsSafe) {
    NamedOverlay first("first", 3);
    // On the heap so that the hook can destroy it before the end of the test's scope.
    auto* doomed = new NamedOverlay("doomed", 3);
    NamedOverlay last("last", 3);
    first.Show();
    doomed->Show();
    last.Show();
    // Deletes the very overlay the walk would reach next, so DrawAll must not hold on to a pointer
    // to it across the call. The hook stays set, and a second DrawFrame here would delete the
    // object twice.
    first.onDraw = [&] { delete doomed; };
    EXPECT_THAT(DrawFrame(), ElementsAre("first", "last"));
}

TEST_F(OverlayDisplayTest, EmptyPlaneLeavesAtNextDrawAndDisabledKeepsItActive) {
    NamedOverlay a("a", 2);
    a.Show();
    DrawFrame();
    EXPECT_EQ(KrOverlay::ActivePlaneCount(), 1);
    a.Disable();
    EXPECT_THAT(DrawFrame(), ElementsAre());
    EXPECT_EQ(KrOverlay::ActivePlaneCount(), 1);
    // Hiding the last overlay of a plane does not lower the count at once. The plane is dropped by
    // the next DrawAll, hence the check on each side of DrawFrame.
    a.Hide();
    EXPECT_EQ(KrOverlay::ActivePlaneCount(), 1);
    DrawFrame();
    EXPECT_EQ(KrOverlay::ActivePlaneCount(), 0);
}

TEST_F(OverlayDisplayTest, SetLayerMovesAShownOverlayAndIgnoresBadLayers) {
    NamedOverlay a("a", 3), b("b", 10);
    a.Show();
    b.Show();
    // At layer 3 "a" would be drawn after "b" at layer 10; at layer 20 it comes first.
    // Out-of-range values leave the layer as it was, unlike in the constructor, which takes the
    // nearest layer.
    a.SetLayer(20);
    EXPECT_EQ(a.GetLayer(), 20);
    EXPECT_TRUE(a.IsShown());
    EXPECT_THAT(DrawFrame(), ElementsAre("a", "b"));
    a.SetLayer(32);
    a.SetLayer(-1);
    EXPECT_EQ(a.GetLayer(), 20);
}

// Shown once and never hidden or shown again by Show and Hide, as a button.
class StayingOverlay : public NamedOverlay {
public:
    using NamedOverlay::NamedOverlay;
    // The qualified call bypasses the empty Show override, so the overlay really gets onto the
    // shown list.
    void ShowOnce() { KrOverlay::Show(); }
    void Show() override {}
    void Hide() override {}
};

// SetLayer and SetPlane must relink an overlay without going through the virtual Show and Hide,
// which do nothing in StayingOverlay; otherwise the button would stay in its old list.
TEST_F(OverlayDisplayTest, AnOverlayThatIgnoresShowAndHideStillMovesWithItsLayer) {
    // A dialog's background and button go behind a question and come back:
    // the button is drawn over the background again.
    NamedOverlay background("background", 2), question("question", 2);
    StayingOverlay button("button", 2);
    background.Show();
    button.ShowOnce();
    // Each moved overlay goes to the end of its new layer, so moving the background first keeps
    // the button above it.
    for (KrOverlay* o : std::initializer_list<KrOverlay*>{&background, &button}) o->SetLayer(4);
    question.Show();
    EXPECT_THAT(DrawFrame(), ElementsAre("background", "button", "question"));
    question.Hide();
    for (KrOverlay* o : std::initializer_list<KrOverlay*>{&background, &button}) o->SetLayer(2);
    EXPECT_THAT(DrawFrame(), ElementsAre("background", "button"));
    EXPECT_TRUE(button.IsShown());
    button.SetPlane(1);
    EXPECT_THAT(DrawFrame(), ElementsAre("button", "background"));
}

// A move made during a draw shows in the getters straight after the frame, but that frame keeps
// the old order. The overlay changes lists once the walk is over, so the second frame has the new
// order.
TEST_F(OverlayDisplayTest, LayerOrPlaneChangedDuringDrawTakesEffectAfterTheDraw) {
    struct Case {
        const char* what;
        std::function<void(KrOverlay&)> move;
        int layer, plane;
        // Expected order of the frame after the move. In "both", layer 30 in plane 1 is drawn
        // before layer 20 in plane 0, since the plane is compared first.
        std::vector<std::string> movedOrder;
    };
    const Case cases[] = {
        {"layer", [](KrOverlay& o) { o.SetLayer(10); }, 10, 0, {"back", "mover", "front"}},
        {"plane", [](KrOverlay& o) { o.SetPlane(2); }, 3, 2, {"mover", "back", "front"}},
        {"both", [](KrOverlay& o) { o.SetLayer(30); o.SetPlane(1); }, 30, 1, {"mover", "back", "front"}},
        {"there and back", [](KrOverlay& o) { o.SetLayer(10); o.SetLayer(3); }, 3, 0, {"back", "front", "mover"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NamedOverlay back("back", 20), front("front", 5);
        auto* mover = new NamedOverlay("mover", 3);
        back.Show();
        front.Show();
        mover->Show();
        mover->onDraw = [&] { c.move(*mover); };
        EXPECT_THAT(DrawFrame(), ElementsAre("back", "front", "mover"));
        // Without this the next frame would move the overlay again.
        mover->onDraw = nullptr;
        EXPECT_EQ(mover->GetLayer(), c.layer);
        EXPECT_EQ(mover->GetPlane(), c.plane);
        EXPECT_TRUE(mover->IsShown());
        EXPECT_EQ(DrawFrame(), c.movedOrder);
        mover->Hide();
        EXPECT_THAT(DrawFrame(), ElementsAre("back", "front"));
        mover->Show();
        delete mover;  // shown: it leaves the list it is in
        EXPECT_THAT(DrawFrame(), ElementsAre("back", "front"));
    }
}

// The overlay is destroyed with a layer change still waiting. Its destructor must cancel that
// change too, or the end of the draw would relink freed memory.
TEST_F(OverlayDisplayTest, OverlayMovedAndDestroyedDuringTheSameDrawLeavesNoTrace) {
    NamedOverlay first("first", 3), last("last", 3);
    auto* doomed = new NamedOverlay("doomed", 3);
    first.Show();
    doomed->Show();
    last.Show();
    first.onDraw = [&] {
        doomed->SetLayer(12);
        delete doomed;
    };
    EXPECT_THAT(DrawFrame(), ElementsAre("first", "last"));
    // Must be cleared before the second frame, as the hook would use and delete "doomed" again.
    // That frame shows that the waiting move did not bring the overlay back.
    first.onDraw = nullptr;
    EXPECT_THAT(DrawFrame(), ElementsAre("first", "last"));
}

// The constructor clamps: -1 becomes 0, while 40 and 1 << 20 become 31. "above" and "far" thus
// share a layer and are drawn in show order.
TEST_F(OverlayDisplayTest, ConstructedLayerOutsideTheRangeTakesTheNearestLayer) {
    NamedOverlay below("below", -1), above("above", 40), far("far", 1 << 20), edge("edge", 31);
    EXPECT_EQ(below.GetLayer(), 0);
    EXPECT_EQ(above.GetLayer(), 31);
    EXPECT_EQ(far.GetLayer(), 31);
    EXPECT_EQ(edge.GetLayer(), 31);
    below.Show();
    above.Show();
    far.Show();
    EXPECT_THAT(DrawFrame(), ElementsAre("above", "far", "below"));
    above.Hide();
    far.Hide();
    below.Hide();
    EXPECT_THAT(DrawFrame(), ElementsAre());
}

TEST_F(OverlayDisplayTest, TintArithmetic) {
    struct Case {
        const char* what;
        std::function<void(KrOverlay&)> apply;
        std::uint32_t tint;
    };
    // Alpha is rounded and colour is cut: half of 255 is 127.5, giving alpha 0x80 for transparency
    // 50 but 0x7F per channel for darkness 50. Opacity 30 gives 76.5, so 77 or 0x4D.
    const std::vector<Case> cases = {
        {"transparency 100", [](KrOverlay& o) { o.SetTransparency(100); }, 0x00FFFFFF},
        {"transparency 50", [](KrOverlay& o) { o.SetTransparency(50); }, 0x80FFFFFF},
        {"transparency 0", [](KrOverlay& o) { o.SetTransparency(0); }, 0xFFFFFFFF},
        {"transparency 101 ignored", [](KrOverlay& o) { o.SetTransparency(101); }, 0xFFFFFFFF},
        {"opacity 30", [](KrOverlay& o) { o.SetOpacity(30); }, 0x4DFFFFFF},
        {"opacity -1 ignored", [](KrOverlay& o) { o.SetOpacity(-1); }, 0xFFFFFFFF},
        {"darkness 50", [](KrOverlay& o) { o.SetDarkness(50); }, 0xFF7F7F7F},
        {"darkness keeps alpha",
         [](KrOverlay& o) {
             o.SetTransparency(50);
             o.SetDarkness(100);
         },
         0x80000000},
    };
    for (const Case& c : cases) {
        // A new overlay for each case, so every one starts from opaque white and the ignored
        // values can be told by an unchanged tint.
        KrOverlay o(31);
        c.apply(o);
        EXPECT_EQ(o.GetTint(), c.tint) << c.what;
    }
}

TEST_F(OverlayDisplayTest, DimLayersBehindDarkensDeeperLayersAndLaterShows) {
    NamedOverlay at10("at10", 10), at11("at11", 11), at31("at31", 31), later("later", 12);
    at10.Show();
    at11.Show();
    at31.Show();
    // Darkens layers above 10, not 10 itself, by 40 percent: 255 * 60 / 100 = 153, or 0x99. The
    // setting is remembered, so an overlay shown later is darkened as well and gets its tint back
    // when hidden.
    KrOverlay::DimLayersBehind(10, 40);
    EXPECT_EQ(at10.GetTint(), 0xFFFFFFFFu);
    EXPECT_EQ(at11.GetTint(), 0xFF999999u);
    EXPECT_EQ(at31.GetTint(), 0xFF999999u);
    later.Show();
    EXPECT_EQ(later.GetTint(), 0xFF999999u);
    later.Hide();
    EXPECT_EQ(later.GetTint(), 0xFFFFFFFFu);
    // Moved to a layer at or below the threshold: undimmed.
    at11.SetLayer(5);
    EXPECT_EQ(at11.GetTint(), 0xFFFFFFFFu);
    KrOverlay::DimLayersBehind(10, 0);
    EXPECT_EQ(at31.GetTint(), 0xFFFFFFFFu);
}

// Plane p moves by (480 - p) / 480 of the scroll. For 480 pixels, plane 0 moves 480, plane 240
// moves 240 and plane 479 moves 1.
TEST_F(OverlayDisplayTest, ScrollPlanesMovesEachPlaneByItsFactor) {
    KrOverlay::ScrollPlanes(480, 0);
    EXPECT_EQ(KrOverlay::PlaneOffset(0).x, 480);
    EXPECT_EQ(KrOverlay::PlaneOffset(240).x, 240);
    EXPECT_EQ(KrOverlay::PlaneOffset(479).x, 1);
    EXPECT_EQ(KrOverlay::PlaneOffset(479).y, 0);
}

TEST_F(OverlayDisplayTest, ScrollMovesScreenPositionTellsOnMoveAndMovesOwnClip) {
    NamedOverlay a("a", 4), fixed("fixed", 4);
    a.SetPos(10, 20);
    a.SetClipRect(KrRect{0, 0, 100, 100});
    fixed.SetScrollsWithPlane(false);
    fixed.SetPos(5, 5);
    a.Show();
    fixed.Show();
    // Forgets the moves made by the set-up, so that what follows counts the scroll alone.
    a.moves.clear();
    fixed.moves.clear();
    KrOverlay::ScrollPlanes(7, -3);
    EXPECT_EQ(a.GetX(), 17);
    EXPECT_EQ(a.GetY(), 17);
    EXPECT_THAT(a.moves, ElementsAre(std::make_pair(7, -3)));
    EXPECT_EQ(a.GetClipRect(), (KrRect{7, -3, 107, 97}));
    EXPECT_EQ(fixed.GetX(), 5);
    EXPECT_TRUE(fixed.moves.empty());
    // The stored position is kept: SetPos to the screen position is no move.
    a.moves.clear();
    a.SetPos(17, 17);
    EXPECT_TRUE(a.moves.empty());
    a.SetPos(18, 17);
    EXPECT_THAT(a.moves, ElementsAre(std::make_pair(1, 0)));
}

// The first step call shows the entry at index 1, not index 0. Later entries wait for the 50-unit
// interval, and after the last one the offset returns to zero and stays there.
TEST_F(OverlayDisplayTest, ShakeOfThreeStepsShowsStepsOneAndTwoThenStops) {
    platform::ScopedManualClock clock(1000);
    const std::int32_t steps[3][2] = {{1, 1}, {2, 2}, {3, 3}};
    KrOverlay::StartScreenShake(steps, 3, 50);
    KrOverlay::StepScreenShake();
    EXPECT_EQ(KrOverlay::ScreenShakeOffset(), (KrPoint{2, 2}));
    KrOverlay::StepScreenShake();  // not due yet
    EXPECT_EQ(KrOverlay::ScreenShakeOffset(), (KrPoint{2, 2}));
    clock->Advance(50);
    KrOverlay::StepScreenShake();
    EXPECT_EQ(KrOverlay::ScreenShakeOffset(), (KrPoint{3, 3}));
    clock->Advance(120);  // no catching up: one step
    KrOverlay::StepScreenShake();
    EXPECT_EQ(KrOverlay::ScreenShakeOffset(), (KrPoint{0, 0}));
    clock->Advance(50);
    KrOverlay::StepScreenShake();
    EXPECT_EQ(KrOverlay::ScreenShakeOffset(), (KrPoint{0, 0}));
}

TEST_F(OverlayDisplayTest, ShakeIgnoresBadCountsAndPausesWithTheGame) {
    platform::ScopedManualClock clock(1000);
    // The entry at index 1 is the first one shown, so a 51-step start that was accepted would give
    // (4, 4) instead of (0, 0).
    const std::int32_t steps[51][2] = {{0, 0}, {4, 4}};
    KrOverlay::StartScreenShake(steps, 51, 10);
    KrOverlay::StartScreenShake(steps, 0, 10);
    KrOverlay::StartScreenShake(nullptr, 2, 10);
    KrOverlay::StepScreenShake();
    EXPECT_EQ(KrOverlay::ScreenShakeOffset(), (KrPoint{0, 0}));

    KrOverlay::StartScreenShake(steps, 3, 10);
    // While the counts are paused a step shows nothing, but the shake is not lost: the first step
    // after ResumeAll shows index 1.
    KrTickCount::PauseAll();
    KrOverlay::StepScreenShake();
    EXPECT_EQ(KrOverlay::ScreenShakeOffset(), (KrPoint{0, 0}));
    KrTickCount::ResumeAll();
    KrOverlay::StepScreenShake();
    EXPECT_EQ(KrOverlay::ScreenShakeOffset(), (KrPoint{4, 4}));
}

TEST_F(OverlayDisplayTest, AlignmentTable) {
    KrOverlay o(31);
    o.CreateImage(40, 20);
    const KrRect r{100, 200, 300, 260};
    struct Case {
        void (KrOverlay::*align)(const KrRect&);
        KrPoint at;
    };
    // The rectangle is 200 x 60 and the image 40 x 20. Centred, x is 100 + (200 - 40) / 2 = 180
    // and y is 200 + (60 - 20) / 2 = 220; right-aligned, x is 300 - 40 = 260.
    const std::vector<Case> cases = {
        {&KrOverlay::CenterIn, {180, 220}},          {&KrOverlay::AlignTopLeft, {100, 200}},
        {&KrOverlay::AlignTopRight, {260, 200}},     {&KrOverlay::AlignBottomLeft, {100, 240}},
        {&KrOverlay::AlignBottomRight, {260, 240}},  {&KrOverlay::AlignTopCenter, {180, 200}},
        {&KrOverlay::AlignBottomCenter, {180, 240}}, {&KrOverlay::AlignLeftCenter, {100, 220}},
        {&KrOverlay::AlignRightCenter, {260, 220}},
    };
    for (const Case& c : cases) {
        (o.*c.align)(r);
        EXPECT_EQ(o.GetPos(), c.at);
    }
    // An all-zero rectangle stands for the whole 800 x 600 screen: 800 - 40 = 760 and 600 - 20 =
    // 580.
    o.AlignBottomRight(KrRect{});
    EXPECT_EQ(o.GetPos(), (KrPoint{760, 580}));
}

TEST_F(OverlayDisplayTest, CenterInWholeScreenUsesTheHostScreenOr640x480BeforeSetUp) {
    KrOverlay o(31);
    // Odd sizes make the rounding visible: (800 - 41) / 2 is 379.5 and the result is 380. With no
    // host the screen counts as 640 x 480, where 299.5 becomes 300.
    o.CreateImage(41, 21);
    o.CenterIn();
    EXPECT_EQ(o.GetPos(), (KrPoint{380, 290}));
    {
        ScopedEngineHost beforeSetUp(nullptr);
        o.CenterIn();
        EXPECT_EQ(o.GetPos(), (KrPoint{300, 230}));
    }
}

TEST_F(OverlayDisplayTest, ScaledSizeAndOffScreenEdges) {
    KrOverlay o(31);
    o.CreateImage(10, 10);
    // Factors within about a thousandth of 1 count as unscaled.
    o.SetScale(1.0005, 0.9995);
    EXPECT_FALSE(o.IsScaled());
    o.SetScale(1.25, 2.25);
    EXPECT_TRUE(o.IsScaled());
    EXPECT_EQ(o.ScaledWidth(), 13);  // 12.5 rounds away from zero
    EXPECT_EQ(o.ScaledHeight(), 23);
    // Back to a width of 10, which the edge checks rely on: at x -10 the right edge is exactly 0
    // and nothing shows, while at -9 one column is left.
    o.SetUniformScale(1.0);
    o.SetPos(-10, 0);
    EXPECT_TRUE(o.IsOffScreen());
    o.SetPos(-9, 0);
    EXPECT_FALSE(o.IsOffScreen());
    o.SetPos(800, 0);
    EXPECT_TRUE(o.IsOffScreen());
    o.SetPos(0, 600);
    EXPECT_TRUE(o.IsOffScreen());
}

TEST_F(OverlayDisplayTest, CopyTakesAttributesButNotLayerPlaceOrScaledFlag) {
    KrOverlay source(7);
    source.CreateImage(8, 8);
    source.SetPos(30, 40);
    source.SetScale(2.0, 2.0);
    source.SetAngle(1500);
    source.SetMirrored(true);
    source.SetTransparency(50);
    source.SetHitAlphaThreshold(9);
    source.SetName("kind");
    source.SetClipRect(KrRect{1, 1, 2, 2});
    // The copy takes the image, scale factors, angle, mirroring, tint and hit threshold. It starts
    // at layer 31 and (0, 0), with no name, no own clip and the scaled flag off even though its
    // factors are 2.0.
    KrOverlay copy(source);
    EXPECT_EQ(copy.GetLayer(), 31);
    EXPECT_EQ(copy.GetPos(), (KrPoint{0, 0}));
    EXPECT_EQ(copy.GetImage(), source.GetImage());
    EXPECT_EQ(copy.GetScaleX(), 2.0);
    EXPECT_FALSE(copy.IsScaled());
    EXPECT_EQ(copy.GetAngle(), 1500);
    EXPECT_TRUE(copy.IsMirrored());
    EXPECT_EQ(copy.GetTint(), source.GetTint());
    EXPECT_EQ(copy.GetHitAlphaThreshold(), 9);
    EXPECT_EQ(copy.GetName(), "");
    EXPECT_FALSE(copy.HasOwnClip());
}

TEST_F(OverlayDisplayTest, RegistryCountsLiveOverlaysAndDropAllImagesEmptiesHolders) {
    // Compared against a starting count, so overlays that already exist do not disturb the test.
    const int before = KrOverlay::LiveOverlayCount();
    {
        KrOverlay a(31), b(31);
        a.CreateImage(2, 2);
        EXPECT_EQ(KrOverlay::LiveOverlayCount(), before + 2);
        KrOverlay::DropAllImages();
        EXPECT_FALSE(a.HasImage());
        a.CreateImage(3, 3);  // a holder comes back on demand
        EXPECT_TRUE(a.HasImage());
    }
    EXPECT_EQ(KrOverlay::LiveOverlayCount(), before);
}

TEST_F(OverlayDisplayTest, ClipRectOfZerosTurnsOwnClipOffAndKeepsTheRectangle) {
    KrOverlay o(31);
    // One non-zero field is enough to turn the own clip on, even for a rectangle with no area. All
    // zeros is the off switch and leaves the stored rectangle alone.
    o.SetClipRect(KrRect{0, 0, 5, 0});
    EXPECT_TRUE(o.HasOwnClip());
    o.SetClipRect(KrRect{});
    EXPECT_FALSE(o.HasOwnClip());
    EXPECT_EQ(o.GetClipRect(), (KrRect{0, 0, 5, 0}));
}

}  // namespace
