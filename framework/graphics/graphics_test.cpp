// The drawing context: state, translation, clipping and the image calls of
// each primitive, checked on a recording image.
#include "framework/graphics/graphics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/testing/fake_display_host.h"
#include "framework/graphics/testing/fixed_width_font.h"
#include "framework/graphics/testing/recording_image.h"
#include "platform/ddraw_config.h"

namespace Pyxa {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FixedWidthFont;
using testing::RecordingImage;

// Gives each test a fresh 100 x 80 destination, a 10 x 10 source image and a context on the
// destination. The tests compare the calls that the destination recorded, not pixels.
class GraphicsTest : public ::testing::Test {
protected:
    RecordingImage screen_{100, 80};
    RecordingImage img_{10, 10};
    // Declared after screen_, because its constructor reads that image's size for the clip.
    Graphics g_{&screen_};
};

// --- State

TEST_F(GraphicsTest, ConstructionTakesTheDestinationBoundsAndDefaults) {
    EXPECT_EQ(g_.destination, &screen_);
    EXPECT_EQ(g_.clip, Rect(0, 0, 100, 80));
    // The default colour is opaque, so fills work before any colour is set.
    EXPECT_EQ(g_.colour, Rgba(0, 0, 0, 255));
    EXPECT_EQ(g_.font, nullptr);
    EXPECT_EQ(g_.drawMode, 0);
    EXPECT_FALSE(g_.tintImages);
    EXPECT_TRUE(g_.colourMarkup);
    EXPECT_FALSE(g_.is3D);
    EXPECT_EQ(g_.scaleX, 1.0f);
}

TEST_F(GraphicsTest, NullDestinationDrawsIntoTheDummyImage) {
    Graphics none(nullptr);
    EXPECT_EQ(none.destination, GetDummyImage());
    // The dummy image has no size, so the clip is empty and leaves nothing of a fill.
    EXPECT_EQ(none.clip, Rect(0, 0, 0, 0));
    none.FillRect(0, 0, 5, 5);  // nothing to see, nothing to crash
}

bool IsScreen(Image* image);
// The test hook is a plain function pointer and cannot capture anything, so the image to recognise
// is kept here.
RecordingImage* g_3dScreen = nullptr;
bool IsScreen(Image* image) { return image == g_3dScreen; }

TEST_F(GraphicsTest, Is3DComesFromTheDisplaysTest) {
    g_3dScreen = &screen_;
    SetD3DTargetImageTest(IsScreen);
    EXPECT_TRUE(Graphics(&screen_).is3D);
    EXPECT_FALSE(Graphics(&img_).is3D);
    // A null destination is not handed to the installed test at all.
    EXPECT_FALSE(Graphics(nullptr).is3D);
    // Null puts the real test back, so that later tests do not run with IsScreen. The last check
    // then shows that a recording image is not 3D by itself.
    SetD3DTargetImageTest(nullptr);
    EXPECT_FALSE(Graphics(&screen_).is3D);
}

TEST(GraphicsOnTheDisplayTest, TheDisplaysScreenImageIn3DModeMakesA3DContext) {
    platform::ddraw::ScopedDDrawConfig config;
    config->desktopWidth = 320;
    config->desktopHeight = 240;
    config->desktopBits = 32;
    testing::FakeDisplayHost host;
    host.width = 320;
    host.height = 240;
    DDInterface display(&host);
    host.images.display = &display;
    ASSERT_EQ(display.Init(nullptr, true), DDInterface::RESULT_OK) << display.GetErrorText();
    // A new context is built for each check because is3D is settled in the constructor; the screen
    // image itself answers differently once 3D is on.
    EXPECT_FALSE(Graphics(display.GetScreenImage()).is3D);
    display.Set3D(true);
    EXPECT_TRUE(Graphics(display.GetScreenImage()).is3D);
    display.Set3D(false);
}

TEST_F(GraphicsTest, PushAndPopRestoreTheWholeState) {
    g_.PopState();  // empty stack: nothing
    g_.SetColor(Rgba(1, 2, 3));
    g_.Translate(5, 6);
    g_.PushState();
    // Changes several kinds of state after the push, so that a field left out of the restore would
    // show.
    g_.SetColor(Rgba(9, 9, 9));
    g_.Translate(1, 1);
    g_.SetClipRect(0, 0, 10, 10);
    g_.SetDrawMode(2);
    g_.PopState();
    EXPECT_EQ(g_.GetColor(), Rgba(1, 2, 3));
    // 5 is the translation at the push; without the restore it would be 6.
    EXPECT_EQ(g_.translateX, 5.0f);
    EXPECT_EQ(g_.clip, Rect(0, 0, 100, 80));
    EXPECT_EQ(g_.GetDrawMode(), 0);
}

TEST_F(GraphicsTest, CopiesShareTheStateButNotTheStack) {
    g_.SetColor(Rgba(4, 5, 6));
    // Pushed before the clone is made: had the stack been copied, the clone's PopState would bring
    // back (4, 5, 6) instead of leaving (7, 7, 7).
    g_.PushState();
    std::unique_ptr<Graphics> clone(g_.Clone());
    EXPECT_EQ(clone->GetColor(), Rgba(4, 5, 6));
    EXPECT_EQ(clone->destination, &screen_);
    clone->SetColor(Rgba(7, 7, 7));
    clone->PopState();  // the clone's stack is empty
    EXPECT_EQ(clone->GetColor(), Rgba(7, 7, 7));
    EXPECT_EQ(g_.GetColor(), Rgba(4, 5, 6));
}

TEST_F(GraphicsTest, ClipRectsAreTranslatedAndKeptInsideTheDestination) {
    g_.Translate(10, 20);
    g_.SetClipRect(-20, 0, 50, 100);
    // Translated, the rectangle is (-10, 20, 50, 100). Cutting it to 100 x 80 leaves columns 0 to
    // 39 and rows 20 to 79.
    EXPECT_EQ(g_.clip, Rect(0, 20, 40, 60));
    g_.IntersectClip(0, 0, 5, 5);
    EXPECT_EQ(g_.clip, Rect(10, 20, 5, 5));
    g_.SetClipRect(Rect(0, 0, 1, 1));
    EXPECT_EQ(g_.clip, Rect(10, 20, 1, 1));
}

// --- Translation truncates toward zero

TEST_F(GraphicsTest, TranslatedCoordinatesTruncateTowardZero) {
    // -0.5 with 0 is the case that tells truncation from rounding down, which would give -1. 1.75
    // with 1 makes 2.75 and tells it from rounding to nearest, which would give 3.
    struct Case {
        float translate;
        int x;
        int expected;
    } cases[] = {{0.5f, 2, 2}, {-0.5f, 0, 0}, {-0.5f, 3, 2}, {-1.5f, 5, 3}, {1.75f, 1, 2}};
    for (const Case& c : cases) {
        screen_.Clear();
        Graphics g(&screen_);
        // Set directly, since Translate takes whole numbers only.
        g.translateX = c.translate;
        g.translateY = c.translate;
        g.FillRect(c.x, c.x, 4, 4);
        ASSERT_EQ(screen_.calls.size(), 1u);
        EXPECT_EQ(screen_.calls[0].rect, Rect(c.expected, c.expected, 4, 4)) << c.translate << " + " << c.x;
    }
}

// --- Fills and outlines

TEST_F(GraphicsTest, FillRectIsClippedAndCarriesColourAndMode) {
    g_.SetColor(Rgba(10, 20, 30, 40));
    g_.SetDrawMode(2);
    g_.FillRect(90, -5, 20, 10);
    ASSERT_EQ(screen_.calls.size(), 1u);
    // Columns 90 to 109 are cut at 100, and rows -5 to 4 at 0, which leaves 10 x 5.
    EXPECT_EQ(screen_.calls[0].rect, Rect(90, 0, 10, 5));
    EXPECT_EQ(screen_.calls[0].colour, Rgba(10, 20, 30, 40));
    EXPECT_EQ(screen_.calls[0].mode, 2);

    screen_.Clear();
    g_.FillRect(200, 0, 5, 5);  // an empty overlap is passed on
    EXPECT_THAT(screen_.Log(), ElementsAre("FillRect (0,0,0,0)"));

    screen_.Clear();
    // With alpha 0 not even an empty rectangle is passed on, unlike the fill outside the clip
    // above.
    g_.SetColor(Rgba(1, 1, 1, 0));
    g_.FillRect(0, 0, 5, 5);
    g_.DrawRect(0, 0, 5, 5);
    EXPECT_THAT(screen_.calls, IsEmpty());
}

// The pixels lit by the recorded fills and outlines (outlines as the base
// image draws them).
std::set<std::pair<int, int>> LitPixels(const RecordingImage& image) {
    // A set, so a pixel covered by several fills counts once, and outlines and fills can be
    // compared by what they light.
    std::set<std::pair<int, int>> lit;
    // A rectangle with a zero or negative size lights nothing.
    auto fill = [&](const Rect& r) {
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) lit.insert({x, y});
    };
    for (const auto& call : image.calls) {
        const Rect& r = call.rect;
        if (call.op == "FillRect") fill(r);
        if (call.op == "DrawRect") {
            fill(Rect(r.x, r.y, r.width + 1, 1));
            fill(Rect(r.x, r.y + r.height, r.width + 1, 1));
            fill(Rect(r.x, r.y + 1, 1, r.height - 1));
            fill(Rect(r.x + r.width, r.y + 1, 1, r.height - 1));
        }
    }
    return lit;
}

TEST_F(GraphicsTest, DrawRectInsideTheClipIsOneOutline) {
    // The outline covers 10 x 10 pixels, which fits the clip, so it goes out as one call.
    g_.DrawRect(0, 0, 9, 9);
    EXPECT_THAT(screen_.Log(), ElementsAre("DrawRect (0,0,9,9)"));
    EXPECT_EQ(LitPixels(screen_).size(), 36u);  // a 10 x 10 outline
}

TEST_F(GraphicsTest, DrawRectAcrossTheClipIsFourClippedFillsThatLookTheSame) {
    g_.DrawRect(0, 0, 9, 9);
    std::set<std::pair<int, int>> expected;
    // The clip set below is 9 wide, so the expected picture is the whole outline without its
    // column 9.
    for (const auto& p : LitPixels(screen_))
        if (p.first < 9) expected.insert(p);

    screen_.Clear();
    g_.SetClipRect(0, 0, 9, 80);
    g_.DrawRect(0, 0, 9, 9);
    // One column too few for a single outline, hence four fills. The right side starts exactly on
    // the clip's edge, so it keeps its place with a width of 0.
    EXPECT_THAT(screen_.Log(),
                ElementsAre("FillRect (0,0,9,1)", "FillRect (0,9,9,1)", "FillRect (0,1,1,8)", "FillRect (9,1,0,8)"));
    EXPECT_EQ(LitPixels(screen_), expected);
}

TEST_F(GraphicsTest, DrawRectFillsUseUntranslatedCoordinates) {
    g_.Translate(95, 0);
    g_.DrawRect(0, 0, 9, 9);  // crosses the right edge of the destination
    // Translated twice, the fills would start at 190 and all be empty. The right side, at column
    // 104, lies wholly past the edge, and its overlap becomes (0,0,0,0).
    EXPECT_THAT(screen_.Log(), ElementsAre("FillRect (95,0,5,1)", "FillRect (95,9,5,1)", "FillRect (95,1,1,8)",
                                           "FillRect (0,0,0,0)"));
}

// --- Text

TEST_F(GraphicsTest, DrawStringGoesThroughTheFont) {
    g_.DrawString(L"lost", 1, 2);  // no font: nothing
    FixedWidthFont font;
    g_.SetFont(&font);
    g_.SetColor(Rgba(1, 2, 3));
    g_.SetClipRect(0, 0, 50, 50);
    g_.DrawString(L"hi", 4, 20);
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(font.drawn[0].text, L"hi");
    EXPECT_EQ(font.drawn[0].x, 4);
    EXPECT_EQ(font.drawn[0].y, 20);
    EXPECT_EQ(font.drawn[0].colour, Rgba(1, 2, 3));
    // The font gets the context's clip as it stands and does the cutting itself.
    EXPECT_EQ(font.drawn[0].clip, Rect(0, 0, 50, 50));
}

// --- Image draws

TEST_F(GraphicsTest, DrawImageBlitsTheVisiblePart) {
    g_.DrawImage(&img_, -3, 75);
    // Three columns fall off at the left, so the source starts at 3; from row 75 only 5 of the 80
    // rows remain.
    ASSERT_THAT(screen_.Log(), ElementsAre("Blt 0,75 src (3,0,7,5)"));
    EXPECT_EQ(screen_.calls[0].source, &img_);
    EXPECT_EQ(screen_.calls[0].colour, Rgba::White);  // no tint: opaque white
}

TEST_F(GraphicsTest, ImageDrawsAreTintedOnlyWhenAsked) {
    g_.SetColor(Rgba(200, 100, 50, 25));
    g_.DrawImage(&img_, 0, 0);
    g_.SetTintImages(true);
    g_.DrawImage(&img_, 0, 0);
    ASSERT_EQ(screen_.calls.size(), 2u);
    EXPECT_EQ(screen_.calls[0].colour, Rgba::White);
    // The alpha goes along with the tint, not just the three colour parts.
    EXPECT_EQ(screen_.calls[1].colour, Rgba(200, 100, 50, 25));
}

TEST_F(GraphicsTest, DrawImageWhollyOutsideTheClipCallsNothing) {
    // The first two draws only touch the edges: one starts just past the last column, the other
    // ends just before column 0.
    g_.DrawImage(&img_, 100, 0);
    g_.DrawImage(&img_, -10, 0);
    g_.SetClipRect(50, 50, 10, 10);
    g_.DrawImage(&img_, 0, 0);
    EXPECT_THAT(screen_.calls, IsEmpty());
}

TEST_F(GraphicsTest, ScaledDrawImageStretches) {
    g_.scaleX = 2;
    g_.scaleY = 0.5f;
    g_.scaleOriginX = 10;
    g_.Translate(15, 20);
    g_.SetNearestStretch(true);
    g_.DrawImage(&img_, 0, 0);
    // x: floor((15 - 10) * 2) + 10 = 20; y: floor(20 * 0.5) = 10; size 20 x 5.
    ASSERT_THAT(screen_.Log(), ElementsAre("StretchBlt (20,10,20,5) src (0,0,10,10)"));
    EXPECT_TRUE(screen_.calls[0].flag);
    EXPECT_EQ(screen_.calls[0].clip, Rect(0, 0, 100, 80));
}

TEST_F(GraphicsTest, DrawImageSrcClipsAndOffsetsTheSource) {
    g_.Translate(-1, 0);
    g_.DrawImageSrc(&img_, 0, 0, Rect(2, 3, 5, 4));
    // The translation pushes one column off the left, so the source moves on from column 2 to 3
    // and loses one of its 5 columns.
    EXPECT_THAT(screen_.Log(), ElementsAre("Blt 0,0 src (3,3,4,4)"));
}

TEST_F(GraphicsTest, DrawImageSrcPastTheRightOrBottomEdgeDrawsNothing) {
    // Each source is one pixel too large for the image: too wide from the start, then 5 + 6
    // columns, then 1 + 10 rows.
    g_.DrawImageSrc(&img_, 0, 0, Rect(0, 0, 11, 10));
    g_.DrawImageSrc(&img_, 0, 0, Rect(5, 0, 6, 10));
    g_.DrawImageSrc(&img_, 0, 0, Rect(0, 1, 10, 10));
    EXPECT_THAT(screen_.calls, IsEmpty());
}

TEST_F(GraphicsTest, DrawImageSrcWithANegativeOriginNeverReadsOutsideTheImage) {
    // Columns and rows before the image are dropped; the rest stays in place.
    g_.DrawImageSrc(&img_, 20, 30, Rect(-3, -2, 8, 6));
    // Three columns and two rows lie before the image: 20 + 3 and 30 + 2 give the position, 8 - 3
    // and 6 - 2 the size.
    EXPECT_THAT(screen_.Log(), ElementsAre("Blt 23,32 src (0,0,5,4)"));
    screen_.Clear();
    g_.DrawImageSrc(&img_, 20, 30, Rect(-8, 0, 5, 5));  // wholly before the image
    EXPECT_THAT(screen_.calls, IsEmpty());
}

TEST_F(GraphicsTest, PositionsAtTheEndsOfTheIntRangeNeitherWrapNorDraw) {
    // Sources cut at the left or top move the position past the int range.
    g_.DrawImageSrc(&img_, INT32_MAX - 1, 0, Rect(-5, 0, 10, 10));
    g_.DrawImageSrc(&img_, 0, INT32_MAX - 1, Rect(0, -5, 10, 10));
    g_.DrawImageMirror(&img_, 0, INT32_MAX - 1, Rect(0, -5, 10, 10));
    // Covers the other end of the range: here the translation itself carries the position below
    // the smallest int, before any source cut is added.
    g_.Translate(-100, 0);
    g_.DrawImageSrc(&img_, INT32_MIN + 1, 0, Rect(0, 0, 10, 10));
    EXPECT_THAT(screen_.calls, IsEmpty());
}

TEST_F(GraphicsTest, DrawImageMirrorKeepsTheVisiblePartOfTheMirroredSource) {
    // Clipped on the left: the source's left columns stay on the right side.
    g_.DrawImageMirror(&img_, -3, 0, Rect(0, 0, 10, 10));
    // Clipped on the right: the source's right columns remain.
    g_.DrawImageMirror(&img_, 95, 0, Rect(0, 0, 10, 10));
    // Clipped at the top: rows move as in a plain draw.
    g_.DrawImageMirror(&img_, 40, -4, Rect(0, 0, 10, 10));
    // A plain draw at -3 would keep source columns 3 to 9; mirrored, it keeps 0 to 6. Rows are not
    // swapped, so the top cut still starts at row 4.
    EXPECT_THAT(screen_.Log(), ElementsAre("BltMirror 0,0 src (0,0,7,10)", "BltMirror 95,0 src (5,0,5,10)",
                                           "BltMirror 40,0 src (0,4,10,6)"));
}

TEST_F(GraphicsTest, DrawImageMirrorSourceBounds) {
    g_.DrawImageMirror(&img_, 0, 0, Rect(1, 0, 10, 10));  // one column too far: nothing
    EXPECT_THAT(screen_.calls, IsEmpty());
    // A source starting left of the image: the missing columns would have
    // shown at the right end, so the position stays.
    g_.DrawImageMirror(&img_, 20, 0, Rect(-2, 0, 5, 10));
    EXPECT_THAT(screen_.Log(), ElementsAre("BltMirror 20,0 src (0,0,3,10)"));
}

TEST_F(GraphicsTest, StretchedDrawsPassTheClipAndAreTranslated) {
    g_.Translate(3, 4);
    // Makes the translation 3.9, so that x 1 lands on 4 only if the sum 4.9 is truncated.
    g_.translateX += 0.9f;
    g_.SetClipRect(0, 0, 50, 50);
    g_.DrawImageStretched(&img_, Rect(1, 1, 40, 20), Rect(0, 0, 10, 10));
    g_.DrawImageMirrorStretched(&img_, Rect(1, 1, 40, 20), Rect(0, 0, 10, 10));
    EXPECT_THAT(screen_.Log(), ElementsAre("StretchBlt (4,5,40,20) src (0,0,10,10)",
                                           "StretchBltMirror (4,5,40,20) src (0,0,10,10)"));
    // The destination went out uncut, as (4,5,40,20); clipping a stretched draw is left to the
    // image.
    EXPECT_EQ(screen_.calls[0].clip, Rect(3, 4, 50, 50));
    EXPECT_FALSE(screen_.calls[0].flag);
}

TEST_F(GraphicsTest, StretchedSourceOutsideTheImageIsCutWithItsDestination) {
    // Columns -5 to -1 do not exist, so half the width goes: the left half of dest in the plain
    // draw, the right half in the mirrored one.
    g_.DrawImageStretched(&img_, Rect(0, 0, 40, 40), Rect(-5, 0, 10, 10));
    g_.DrawImageMirrorStretched(&img_, Rect(0, 0, 40, 40), Rect(-5, 0, 10, 10));
    // Rows 5 to 14 reach past the bottom; the 5 that exist keep the upper half of dest.
    g_.DrawImageStretched(&img_, Rect(0, 0, 40, 40), Rect(0, 5, 10, 10));
    g_.DrawImageStretched(&img_, Rect(0, 0, 40, 40), Rect(20, 0, 10, 10));  // nothing inside
    EXPECT_THAT(screen_.Log(), ElementsAre("StretchBlt (20,0,20,40) src (0,0,5,10)",
                                           "StretchBltMirror (0,0,20,40) src (0,0,5,10)",
                                           "StretchBlt (0,0,40,20) src (0,5,10,5)"));
}

TEST_F(GraphicsTest, SubpixelDrawKeepsFractions) {
    g_.translateX = 0.25f;
    g_.DrawImageSubpixel(&img_, 1.5f, 2.25f, Rect(1, 1, 4, 4));
    // 0.25 + 1.5 arrives as 1.75; the draws that take whole positions would have truncated it.
    EXPECT_THAT(screen_.Log(), ElementsAre("BltSubpixel 1.75,2.25 src (1,1,4,4)"));
    EXPECT_EQ(screen_.calls[0].clip, Rect(0, 0, 100, 80));
}

TEST_F(GraphicsTest, RotatedDrawsTurnAboutTheSourceCentre) {
    RecordingImage odd(7, 5);
    g_.Translate(10, 20);
    g_.DrawImageRotated(&odd, 1, 2, 0.5);
    const Rect src(1, 0, 5, 3);
    g_.DrawImageRotated(&odd, 1, 2, -1.0, &src);
    g_.DrawImageRotatedSubpixel(&odd, 0.5f, 0, 2.0, 1.5f, 2.5f, nullptr);
    EXPECT_THAT(screen_.Log(), ElementsAre("BltRotated 11,22 src (0,0,7,5)", "BltRotated 11,22 src (1,0,5,3)",
                                           "BltRotated 10.5,20 src (0,0,7,5)"));
    EXPECT_EQ(screen_.calls[0].centreX, 3);  // 7 / 2 in integers
    EXPECT_EQ(screen_.calls[0].centreY, 2);
    EXPECT_EQ(screen_.calls[0].angle, 0.5);
    // The pivot is half of the given source, 5 x 3, and is measured from that source's corner, not
    // from the image's.
    EXPECT_EQ(screen_.calls[1].centreX, 2);
    EXPECT_EQ(screen_.calls[1].centreY, 1);
    // A pivot given by the caller goes through without rounding.
    EXPECT_EQ(screen_.calls[2].centreX, 1.5);
    EXPECT_EQ(screen_.calls[2].centreY, 2.5);
}

TEST_F(GraphicsTest, RotatedSourceCutAtTheImageKeepsItsPivot) {
    const Rect src(-2, 0, 6, 4);
    g_.DrawImageRotatedSubpixel(&img_, 10, 10, 1.0, 3, 2, &src);
    // Only columns 0 to 3 of the six exist. The draw moves right by the two that are missing, and
    // the pivot moves back by two.
    EXPECT_THAT(screen_.Log(), ElementsAre("BltRotated 12,10 src (0,0,4,4)"));
    EXPECT_EQ(screen_.calls[0].centreX, 1);  // the pivot stays at 10 + 3
}

TEST_F(GraphicsTest, StretchedAndMirroredRotationsAreNotTranslated) {
    // A translation other than zero, so that the unchanged 50,40 in the log proves it was ignored.
    g_.Translate(10, 20);
    g_.DrawImageStretchedRotated(&img_, 50, 40, 30, 20, 1.0);
    const Rect src(0, 0, 5, 3);
    g_.DrawImageMirrorRotated(&img_, 50, 40, 2.0, &src);
    const Rect outside(0, 0, 11, 3);
    g_.DrawImageMirrorRotated(&img_, 50, 40, 2.0, &outside);  // reaches past the image: nothing
    g_.DrawImageMirrorStretchedRotated(&img_, 50, 40, 12, 9, 2.0, &src);
    g_.DrawImageMirrorStretchedRotated(&img_, 50, 40, 12, 9, 2.0, &outside);  // nothing
    EXPECT_THAT(screen_.Log(),
                ElementsAre("BltStretchedRotated 50,40 src (0,0,10,10)", "BltMirrorRotated 50,40 src (0,0,5,3)",
                            "BltMirrorStretchedRotated 50,40 src (0,0,5,3)"));
    // The refused draws leave no record, so index 2 is the mirrored stretched one.
    EXPECT_EQ(screen_.calls[2].w, 12);
    EXPECT_EQ(screen_.calls[2].h, 9);
    // Half of the 5 x 3 source in integers, not half of the 12 x 9 size it is stretched to.
    EXPECT_EQ(screen_.calls[2].centreX, 2);
    EXPECT_EQ(screen_.calls[2].centreY, 1);
    EXPECT_EQ(screen_.calls[0].w, 30);
    EXPECT_EQ(screen_.calls[0].h, 20);
    EXPECT_EQ(screen_.calls[0].centreX, 5);
    EXPECT_EQ(screen_.calls[1].centreX, 2);
    EXPECT_EQ(screen_.calls[1].centreY, 1);
}

// --- Nine-slice frame

TEST_F(GraphicsTest, NineSliceFramePlacesCornersAndTilesEdgesAndCentre) {
    RecordingImage frame(30, 30);  // corners and middles of 10
    // Between the corners lie 25 columns and 15 rows, which take 3 x 2 tiles of 10, the last ones
    // cut to 5.
    g_.DrawImageFrame(&frame, Rect(0, 0, 45, 35));
    EXPECT_THAT(screen_.Log(),
                ElementsAre(
                    // corners at their own size
                    "Blt 0,0 src (0,0,10,10)", "Blt 35,0 src (20,0,10,10)", "Blt 0,25 src (0,20,10,10)",
                    "Blt 35,25 src (20,20,10,10)",
                    // top and bottom edges: three tiles, the last cut at 35
                    "Blt 10,0 src (10,0,10,10)", "Blt 10,25 src (10,20,10,10)", "Blt 20,0 src (10,0,10,10)",
                    "Blt 20,25 src (10,20,10,10)", "Blt 30,0 src (10,0,5,10)", "Blt 30,25 src (10,20,5,10)",
                    // left and right edges: two tiles, the last cut at 25
                    "Blt 0,10 src (0,10,10,10)", "Blt 35,10 src (20,10,10,10)", "Blt 0,20 src (0,10,10,5)",
                    "Blt 35,20 src (20,10,10,5)",
                    // centre
                    "Blt 10,10 src (10,10,10,10)", "Blt 20,10 src (10,10,10,10)", "Blt 30,10 src (10,10,5,10)",
                    "Blt 10,20 src (10,10,10,5)", "Blt 20,20 src (10,10,10,5)", "Blt 30,20 src (10,10,5,5)"));
    EXPECT_EQ(g_.clip, Rect(0, 0, 100, 80));  // the caller's context is unchanged
}

TEST_F(GraphicsTest, NineSliceFromASourceRectangleIsTranslated) {
    RecordingImage sheet(40, 40);
    g_.Translate(5, 5);
    g_.DrawImageFrame(Rect(0, 0, 8, 8), Rect(10, 10, 4, 5), &sheet);
    // cw 1, mw 2; ch 1, mh 3: three columns and two rows of tiles.
    const auto log = screen_.Log();
    // Four corners, two edges of three tiles, two edges of two, and a centre of three by two: 20
    // calls, none of them lost to clipping.
    ASSERT_EQ(log.size(), 4u + 2u * 3u + 2u * 2u + 3u * 2u);
    EXPECT_EQ(log[0], "Blt 5,5 src (10,10,1,1)");
    // The right corner stands at 0 + 8 - 1 = 7, translated to 12, and its source column is 10 + 1
    // + 2 = 13.
    EXPECT_EQ(log[1], "Blt 12,5 src (13,10,1,1)");
    EXPECT_EQ(log[3], "Blt 12,12 src (13,14,1,1)");
    EXPECT_EQ(log[4], "Blt 6,5 src (11,10,2,1)");
    // The third column starts at 1 + 2 * 2 = 5 and the second row at 1 + 3 = 4; translated, that
    // is 10,9. Both end exactly at the inner clip, so this tile is whole.
    EXPECT_EQ(log.back(), "Blt 10,9 src (11,11,2,3)");
}

TEST_F(GraphicsTest, NineSliceOfNoSizeDrawsNothing) {
    // A source width of 0 would make the middle third 0 wide, and the tile count divides by it.
    g_.DrawImageFrame(Rect(0, 0, 30, 30), Rect(0, 0, 0, 5), &img_);
    g_.DrawImageFrame(Rect(0, 0, 30, 30), Rect(0, 0, 5, -1), &img_);
    EXPECT_THAT(screen_.calls, IsEmpty());
}

}  // namespace
}  // namespace Pyxa
