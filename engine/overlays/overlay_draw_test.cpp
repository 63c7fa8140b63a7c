/*
 * Draws overlays into an image that logs its blit calls, then compares the logged text, colour,
 * mode, angle and clip with what each attribute should produce. Most draw tests copy one shared 10
 * x 10 sprite, change the copy and read the log of a single draw. The hit tests and the
 * composition tests work on real pixels instead, with coordinates or alpha values chosen so that a
 * wrong pixel gives a different answer. Host state such as the mouse, the game area and the
 * visible area comes from the fixture's fake host.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/overlays/kr_overlay.h"
#include "engine/overlays/testing/overlay_fixture.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"
#include "platform/clock.h"

namespace {

using ::testing::ElementsAre;
using engine_testing::OverlayTest;
using Pyxa::testing::RecordedCall;
using Pyxa::testing::RecordingImage;

class OverlayDrawTest : public OverlayTest {
protected:
    OverlayDrawTest() : g(&screen) { SetSolid(sprite, 10, 10, 0xFF00FF00); }

    // Empties the log before drawing, so the result and screen.calls hold this one draw only and a
    // test may call it repeatedly.
    std::vector<std::string> Draw(KrOverlay& o) {
        screen.Clear();
        o.Draw(g);
        return screen.Log();
    }

    // Must stay declared before g: members are built in declaration order, and g is constructed
    // with this image's address.
    RecordingImage screen{800, 600};
    Pyxa::Graphics g;
    KrOverlay sprite{31};
};

TEST_F(OverlayDrawTest, PathChoiceTable) {
    struct Case {
        const char* what;
        std::function<void(KrOverlay&)> set;
        std::vector<std::string> calls;
    };
    // Each expected list names the one blit that the combination of mirror, scale and angle
    // selects, or is empty when nothing may be drawn. Transparency is a percentage, so 100 gives
    // alpha 0 and no call at all. Stretched rotations log a centre instead of a corner: the 20 x
    // 15 box at 20,30 has its centre at 20 + 10 = 30 and 30 + 7 = 37, the half pixel being
    // dropped.
    const std::vector<Case> cases = {
        {"plain", [](KrOverlay&) {}, {"Blt 20,30 src (0,0,10,10)"}},
        {"mirrored", [](KrOverlay& o) { o.SetMirrored(true); }, {"BltMirror 20,30 src (0,0,10,10)"}},
        {"tint alpha 0", [](KrOverlay& o) { o.SetTransparency(100); }, {}},
        {"tint alpha 128", [](KrOverlay& o) { o.SetTransparency(50); }, {"Blt 20,30 src (0,0,10,10)"}},
        {"additive", [](KrOverlay& o) { o.SetAdditive(true); }, {"Blt 20,30 src (0,0,10,10)"}},
        {"rotated", [](KrOverlay& o) { o.SetAngle(90000); }, {"BltRotated 20,30 src (0,0,10,10)"}},
        {"mirrored rotated",
         [](KrOverlay& o) {
             o.SetMirrored(true);
             o.SetAngle(90000);
         },
         {"BltMirrorRotated 20,30 src (0,0,10,10)"}},
        {"scaled", [](KrOverlay& o) { o.SetScale(2.0, 1.5); }, {"StretchBlt (20,30,20,15) src (0,0,10,10)"}},
        {"mirrored scaled",
         [](KrOverlay& o) {
             o.SetMirrored(true);
             o.SetScale(2.0, 1.5);
         },
         {"StretchBltMirror (20,30,20,15) src (0,0,10,10)"}},
        {"scaled rotated",
         [](KrOverlay& o) {
             o.SetScale(2.0, 1.5);
             o.SetAngle(45000);
         },
         {"BltStretchedRotated 30,37 src (0,0,10,10)"}},
        {"mirrored scaled rotated",
         [](KrOverlay& o) {
             o.SetMirrored(true);
             o.SetScale(2.0, 1.5);
             o.SetAngle(45000);
         },
         {"BltMirrorStretchedRotated 30,37 src (0,0,10,10)"}},
        {"disabled", [](KrOverlay& o) { o.Disable(); }, {}},
    };
    for (const Case& c : cases) {
        // A fresh copy per case keeps one case's attributes out of the next, while the picture
        // itself stays shared with sprite.
        KrOverlay o(sprite);
        o.SetPos(20, 30);
        c.set(o);
        EXPECT_EQ(Draw(o), c.calls) << c.what;
        // The same g serves all cases, so a tint or draw mode left on by one overlay would colour
        // whatever is drawn next.
        EXPECT_FALSE(g.GetTintImages()) << c.what;
        EXPECT_EQ(g.GetDrawMode(), 0) << c.what;
    }
}

TEST_F(OverlayDrawTest, FullDrawPassesTintModeAndAngle) {
    KrOverlay o(sprite);
    // The tint is packed as alpha, red, green, blue: 0x80402010 must arrive as red 0x40, green
    // 0x20, blue 0x10, alpha 0x80.
    o.SetTint(0x80402010);
    o.SetAdditive(true);
    // Angles are in thousandths of a degree, so 180000 is half a turn and reaches the image as pi
    // radians.
    o.SetAngle(180000);
    Draw(o);
    ASSERT_EQ(screen.calls.size(), 1u);
    const RecordedCall& c = screen.calls[0];
    EXPECT_EQ(c.colour, Pyxa::Rgba(0x40, 0x20, 0x10, 0x80));
    EXPECT_EQ(c.mode, 2);
    EXPECT_NEAR(c.angle, 3.141592654, 1e-9);
    // The sprite turns about its middle, and half of its 10 pixel width is 5.
    EXPECT_EQ(c.centreX, 5);
}

TEST_F(OverlayDrawTest, NestedDrawTakesTheOuterOverlaysColourAndItsOwnAlpha) {
    struct Outer : KrOverlay {
        explicit Outer(KrOverlay* inner) : KrOverlay(5), inner(inner) { CreateImage(1, 1); }
        // Draws nothing of its own, so the one recorded call can only come from the inner overlay.
        void Draw(Pyxa::Graphics& g) override { inner->Draw(g); }
        KrOverlay* inner;
    };
    KrOverlay inner(sprite);
    inner.SetTransparency(50);
    Outer outer(&inner);
    outer.SetTint(0x11403020);
    // Only the outer overlay is shown; DrawAll reaches the inner one through Outer::Draw, while
    // the outer tint is in force.
    outer.Show();
    KrOverlay::DrawAll(g);
    ASSERT_EQ(screen.calls.size(), 1u);
    // Red, green and blue 40 30 20 come from the outer tint, whose own alpha 0x11 is not used. The
    // alpha 128 is the inner overlay's 50 percent transparency.
    EXPECT_EQ(screen.calls[0].colour, Pyxa::Rgba(0x40, 0x30, 0x20, 128));
    // Outside DrawAll the inner overlay uses its own tint.
    EXPECT_EQ(KrOverlay::CurrentDrawTint(), 0xFFFFFFu);
}

TEST_F(OverlayDrawTest, ClipIsTheGameAreaOrOwnClipCutToTheVisibleArea) {
    KrOverlay o(sprite);
    o.SetScale(2.0, 2.0);  // the stretch records the clip it gets
    g.SetClipRect(Pyxa::Rect(10, 10, 5, 5));  // whatever the caller left
    Draw(o);
    EXPECT_EQ(screen.calls[0].clip, Pyxa::Rect(0, 0, 800, 600));
    EXPECT_EQ(g.clip, Pyxa::Rect(0, 0, 800, 600));
    o.SetClipRect(KrRect{5, 0, 100, 100});
    Draw(o);
    // KrRect holds left, top, right, bottom but Pyxa::Rect holds x, y, width, height, so 5..100
    // across becomes x 5, width 95.
    EXPECT_EQ(screen.calls[0].clip, Pyxa::Rect(5, 0, 95, 100));
    host.visibleArea = KrRect{0, 50, 800, 600};
    o.SetClipToVisibleArea(true);
    Draw(o);
    // The own clip 5,0 to 100,100 meets the visible area, which starts at y 50, and leaves 5,50 to
    // 100,100: width 95, height 50.
    EXPECT_EQ(screen.calls[0].clip, Pyxa::Rect(5, 50, 95, 50));
    // The context's clip goes back to the game area afterwards.
    EXPECT_EQ(g.clip, Pyxa::Rect(0, 0, 800, 600));
}

TEST_F(OverlayDrawTest, GameAreaIsReadAtTheFirstDrawAndRemembered) {
    host.gameArea = KrRect{0, 0, 400, 300};
    ScopedEngineHost again(&host);  // forgets what was read before
    KrOverlay o(sprite);
    o.SetScale(2.0, 2.0);
    Draw(o);
    // The area has been read by the draw above, so this smaller one must not appear in the next
    // clip.
    host.gameArea = KrRect{0, 0, 10, 10};
    Draw(o);
    EXPECT_EQ(screen.calls[0].clip, Pyxa::Rect(0, 0, 400, 300));
}

TEST_F(OverlayDrawTest, ShakeOffsetMovesTheDrawButNotThePosition) {
    // A clock that stands still at 0 makes the shake independent of how fast the test runs.
    platform::ScopedManualClock clock(0);
    const std::int32_t steps[2][2] = {{0, 0}, {3, -4}};
    KrOverlay::StartScreenShake(steps, 2, 10);
    KrOverlay::StepScreenShake();
    KrOverlay o(sprite);
    o.SetPos(20, 30);
    // The offset (3, -4) is in force after the one step: 20 + 3 = 23 and 30 - 4 = 26. GetPos below
    // still gives the unshaken place.
    EXPECT_THAT(Draw(o), ElementsAre("Blt 23,26 src (0,0,10,10)"));
    EXPECT_EQ(o.GetPos(), (KrPoint{20, 30}));
}

TEST_F(OverlayDrawTest, SourceRectanglesAreCutToTheImage) {
    KrOverlay o(sprite);
    o.SetPos(100, 100);
    o.SetSourceRect(KrRect{5, 0, 15, 10});  // e.g. a damaged tile number
    // Columns 5 to 15 are asked for but the image ends at 10, so 5 remain and the position is
    // unchanged.
    EXPECT_THAT(Draw(o), ElementsAre("Blt 100,100 src (5,0,5,10)"));
    o.SetSourceRect(KrRect{-3, -2, 7, 8});
    // Cutting 3 columns and 2 rows off the near edges moves the target by the same amount, to
    // 103,102, so the remaining pixels stay where they would have been.
    EXPECT_THAT(Draw(o), ElementsAre("Blt 103,102 src (0,0,7,8)"));
    o.SetMirrored(true);
    // Mirrored, the 3 missing columns fall on the right side of the result, so x stays 100 and
    // only y moves.
    EXPECT_THAT(Draw(o), ElementsAre("BltMirror 100,102 src (0,0,7,8)"));
    o.SetSourceRect(KrRect{20, 20, 30, 30});
    EXPECT_THAT(Draw(o), ElementsAre());
}

TEST_F(OverlayDrawTest, DrawPartAtChecksTheRectangle) {
    KrOverlay o(sprite);
    o.DrawPartAt(g, KrRect{2, 2, 6, 6}, 50, 60);
    // Unlike an overlay's own source rectangle, a part reaching outside the image is refused
    // whole, not cut. This one starts at -1 and the next ends at 11 in a 10 wide image; neither
    // leaves a log entry.
    o.DrawPartAt(g, KrRect{-1, 0, 4, 4}, 0, 0);
    o.DrawPartAt(g, KrRect{0, 0, 11, 4}, 0, 0);
    o.SetPos(7, 8);
    o.DrawPart(g, KrRect{0, 0, 3, 3});
    EXPECT_THAT(screen.Log(), ElementsAre("Blt 50,60 src (2,2,4,4)", "Blt 7,8 src (0,0,3,3)"));
}

TEST_F(OverlayDrawTest, TransformThatMissesTheOverlayDrawsItPlainly) {
    // The transform's region shares no pixel with the overlay's 20,30 to 30,40, so no resampling
    // is needed and one ordinary blit is expected.
    KrTransform away(KrRect{500, 500, 600, 600});
    KrOverlay o(sprite);
    o.SetPos(20, 30);
    o.Transforms().Add(&away);
    EXPECT_THAT(Draw(o), ElementsAre("Blt 20,30 src (0,0,10,10)"));
}

// --- Hit tests on memory images

class HitTestTest : public OverlayTest {};

TEST_F(HitTestTest, PixelsThresholdsAndBounds) {
    KrOverlay o(31);
    // Row 0: transparent, half, opaque; row 1 all opaque.
    SetPixels(o, 3, 2, {0x00FFFFFF, 0x80FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    o.SetPos(10, 20);
    struct Case {
        KrPoint p;
        std::uint8_t threshold;
        bool hit;
    };
    // The picture covers x 10 to 12 and y 20 to 21, with the right and bottom edges exclusive.
    // Threshold 0 accepts even the transparent pixel but still needs a point inside. The half
    // pixel has alpha 0x80 = 128, which passes at 128 and fails at 129.
    const Case cases[] = {
        {{10, 20}, 1, false}, {{10, 20}, 0, true},   {{11, 20}, 128, true}, {{11, 20}, 129, false},
        {{12, 20}, 255, true}, {{13, 20}, 0, false}, {{9, 20}, 0, false},   {{10, 22}, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(o.HitTest(c.p, c.threshold), c.hit) << c.p.x << "," << c.p.y << " t" << int(c.threshold);
    o.Disable();
    EXPECT_FALSE(o.HitTest(KrPoint{12, 20}, 0));
}

TEST_F(HitTestTest, ImageWithoutAlphaHitsEverywhereInside) {
    KrOverlay o(31);
    SetSolid(o, 4, 4, 0xFF123456);
    // Without transparency the bounds alone decide, so the highest threshold still hits.
    EXPECT_TRUE(o.HitTest(KrPoint{3, 3}, 255));
    EXPECT_FALSE(o.HitTest(KrPoint{4, 3}, 0));
}

TEST_F(HitTestTest, MirroredScaledAndClipped) {
    KrOverlay o(31);
    SetPixels(o, 2, 1, {0xFFFFFFFF, 0x00FFFFFF});
    EXPECT_TRUE(o.HitTest(KrPoint{0, 0}, 1));
    o.SetMirrored(true);
    // In a 2 wide picture, mirroring turns column 0 into 2 - 1 - 0 = 1, the transparent pixel.
    EXPECT_FALSE(o.HitTest(KrPoint{0, 0}, 1));
    EXPECT_TRUE(o.HitTest(KrPoint{1, 0}, 1));
    o.SetMirrored(false);
    // Scaled bounds, unscaled pixel at the offset: (3, 0) reads column 3,
    // outside the image, so it is no hit; (1, 0) reads the transparent one.
    o.SetScale(2.0, 1.0);
    EXPECT_FALSE(o.HitTest(KrPoint{3, 0}, 1));
    EXPECT_FALSE(o.HitTest(KrPoint{1, 0}, 1));
    EXPECT_TRUE(o.HitTest(KrPoint{0, 0}, 1));
    o.SetClipRect(KrRect{1, 0, 5, 5});
    EXPECT_FALSE(o.HitTest(KrPoint{0, 0}, 1));
    // Threshold 0 is answered before the clip is looked at, so the same point that missed above
    // now hits.
    EXPECT_TRUE(o.HitTest(KrPoint{0, 0}, 0));
}

TEST_F(HitTestTest, MouseOverUsesTheHostsMouseAndTheOverlaysThreshold) {
    KrOverlay o(31);
    SetPixels(o, 2, 1, {0x40FFFFFF, 0xFFFFFFFF});
    // The fake host reports no mouse yet, which must count as not over the overlay.
    EXPECT_FALSE(o.IsMouseOver());
    host.hasMouse = true;
    host.mouseX = 0;
    EXPECT_TRUE(o.IsMouseOver());
    // One more than the pixel's alpha 0x40, so the overlay's own threshold now turns the same
    // mouse position into a miss.
    o.SetHitAlphaThreshold(0x41);
    EXPECT_FALSE(o.IsMouseOver());
}

// --- Composition

class ComposeTest : public OverlayTest {
protected:
    // A 20 x 20 source whose pixel (x, y) is 0xFF000000 | y << 8 | x, with
    // every pixel of an odd row transparent and (2, 2) transparent too.
    void MakeSource() {
        std::vector<std::uint32_t> pixels;
        // Rows form the outer loop because SetPixels takes the pixels row by row. Transparent
        // pixels keep their coordinates in the low bits too, so a copied one can still be traced
        // to its place.
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                pixels.push_back(((y % 2 == 1 || (x == 2 && y == 2)) ? 0u : 0xFF000000u) |
                                 static_cast<std::uint32_t>(y << 8 | x));
        SetPixels(source, 20, 20, pixels);
    }
    KrOverlay source{31};
    KrOverlay dest{31};
};

TEST_F(ComposeTest, ModeOneShrinksByTakingEverySecondPixelAndSkipsTransparentOnes) {
    MakeSource();
    SetSolid(dest, 10, 10, 0xFFABCDEF);
    KrOverlay::Compose(1, KrRect{0, 0, 10, 10}, dest, source, KrRect{0, 0, 20, 20});
    EXPECT_EQ(PixelAt(dest, 0, 0), 0xFF000000u);
    // Destination (3, 4) reads source (6, 8), whose value carries 8 in the green byte and 6 in the
    // blue. Rows double as well, so the transparent odd rows are never read.
    EXPECT_EQ(PixelAt(dest, 3, 4), 0xFF000806u);
    EXPECT_EQ(PixelAt(dest, 1, 1), 0xFFABCDEFu);  // source (2, 2) is transparent
}

TEST_F(ComposeTest, ModeZeroCopiesWholeAndModeTwoBlendsKeepingDestinationAlpha) {
    KrOverlay half(31);
    SetPixels(half, 2, 1, {0x80FF0000, 0x00FFFFFF});
    SetPixels(dest, 2, 1, {0x400000FF, 0x40000000});
    KrOverlay::ComposeAt(KrRect{0, 0, 2, 1}, 0, 0, dest, half, 2);
    // Alpha 128 weighs the red as 255 x 128 / 255 = 0x80 and leaves the old blue 255 x 127 / 255 =
    // 0x7F. The destination's alpha 0x40 stays.
    EXPECT_EQ(PixelAt(dest, 0, 0), 0x4080007Fu);
    EXPECT_EQ(PixelAt(dest, 1, 0), 0x40000000u);
    KrOverlay::ComposeAt(KrRect{0, 0, 2, 1}, 0, 0, dest, half, 0);
    // Mode 0 takes the source pixel with its alpha, so even a fully transparent one overwrites.
    EXPECT_EQ(PixelAt(dest, 1, 0), 0x00FFFFFFu);
    // An opaque source is copied whole by mode 2.
    KrOverlay opaque(31);
    SetSolid(opaque, 1, 1, 0xFF010203);
    KrOverlay::ComposeAt(KrRect{0, 0, 1, 1}, 1, 0, dest, opaque, 2);
    // The pixel had alpha 0 before, and blending would have kept that; alpha 0xFF shows that it
    // was copied.
    EXPECT_EQ(PixelAt(dest, 1, 0), 0xFF010203u);
}

TEST_F(ComposeTest, PixelsOutsideEitherImageAreLeftAlone) {
    MakeSource();
    SetSolid(dest, 4, 4, 0xFF111111);
    KrOverlay::ComposeAt(KrRect{18, 18, 24, 24}, 2, 2, dest, source, 0);
    // Only source 18 and 19 exist out of 18 to 24, and 18 is 0x12 in both coordinate bytes.
    EXPECT_EQ(PixelAt(dest, 2, 2), 0xFF001212u);
    EXPECT_EQ(PixelAt(dest, 1, 1), 0xFF111111u);
    KrOverlay::ComposeAt(KrRect{0, 0, 4, 4}, -2, -2, dest, source, 0);
    // Placed at -2,-2, the source's first two rows and columns fall outside, so destination (0, 0)
    // receives source (2, 2), with alpha 0 because mode 0 copies it unchanged.
    EXPECT_EQ(PixelAt(dest, 0, 0), 0xFF000202u & 0x00FFFFFFu);  // source (2, 2) is transparent
}

TEST_F(ComposeTest, LargerDestinationStretchesThroughTheFramework) {
    SetSolid(source, 20, 20, 0xFF00FF00);
    SetSolid(dest, 50, 50, 0xFF000000);
    KrOverlay::Compose(0, KrRect{0, 0, 40, 40}, dest, source, KrRect{0, 0, 20, 20});
    EXPECT_GE((PixelAt(dest, 20, 20) >> 8) & 0xFF, 250u);  // filtered
    EXPECT_EQ(PixelAt(dest, 20, 20) & 0xFF00FF, 0u);
    // Beyond the 40 x 40 target rectangle, so the stretch must not reach it.
    EXPECT_EQ(PixelAt(dest, 45, 45), 0xFF000000u);
}

}  // namespace
