/*
 * Checks the do-nothing base image and the timing that ImageAnimation settles. FillRecorder
 * overrides FillRect alone, so the rectangles it collects show how the base class breaks outlines
 * and spans into fills. The animation tests set fields directly, call Compute, then compare the
 * frame count, delays and total.
 */
#include "framework/graphics/image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/graphics/testing/recording_image.h"

namespace Pyxa {
namespace {

using ::testing::ElementsAre;

// Records FillRect only, so the base's decompositions can be seen.
class FillRecorder : public Image {
public:
    void FillRect(const Rect& rect, const Rgba& colour, int mode) override { fills.push_back(rect); }
    std::vector<Rect> fills;
};

// The draws get ordinary arguments and must simply return; FillPoly3D is the one that reports
// back, with false.
TEST(ImageTest, PlainImageSwallowsEveryDraw) {
    Image plain;
    Image source;
    const Rect r(0, 0, 4, 4);
    const Rgba c;
    const Span span{1, 2, 3};
    const PolyPoint points[3] = {{0, 0}, {4, 0}, {0, 4}};
    const TriVertex tri[1][3] = {};
    EXPECT_FALSE(plain.FillPoly3D(points, 3, r, c, 0, 0, 0, 0));
    plain.FillRect(r, c, 0);
    plain.DrawRect(r, c, 0);
    plain.ClearRect(r);
    plain.DrawLine(0, 0, 3, 3, c, 0);
    plain.DrawLineAA(0, 0, 3, 3, c, 0);
    plain.FillSpans(&span, 1, c, 0);
    plain.Blt(&source, 0, 0, r, c, 0);
    plain.BltSubpixel(&source, 0, 0, r, r, c, 0);
    plain.BltRotated(&source, 0, 0, r, r, c, 0, 1.0, 0, 0);
    plain.StretchBlt(&source, r, r, r, c, 0, false);
    plain.BltTransformed(&source, 0, 0, Matrix3(), r, c, 0, r, true);
    plain.BltTexturedTriangles(&source, tri, 1, r, c, 0, 0, 0, false);
    plain.BltMirror(&source, 0, 0, r, c, 0);
    EXPECT_EQ(plain.GetWidth(), 0);
    EXPECT_EQ(plain.GetHeight(), 0);
}

TEST(ImageTest, BaseDrawRectIsFourFills) {
    FillRecorder image;
    image.DrawRect(Rect(2, 3, 9, 4), Rgba(), 0);
    // The outline reaches one pixel past the rect: width 9 gives rows of 10 pixels, at y 3 and 3 +
    // 4 = 7. The side columns, at x 2 and 2 + 9 = 11, cover only y 4 to 6, so no corner is filled
    // twice, which would show with a translucent colour.
    EXPECT_THAT(image.fills,
                ElementsAre(Rect(2, 3, 10, 1), Rect(2, 7, 10, 1), Rect(2, 4, 1, 3), Rect(11, 4, 1, 3)));
}

TEST(ImageTest, BaseFillSpansIsOneFillPerSpan) {
    FillRecorder image;
    const Span spans[2] = {{5, 1, 3}, {6, 2, 4}};
    image.FillSpans(spans, 0, Rgba(), 0);
    EXPECT_TRUE(image.fills.empty());
    image.FillSpans(spans, 2, Rgba(), 0);
    // A span holds y, x and width in that order, so {5, 1, 3} becomes a one-row rect at x 1, y 5.
    EXPECT_THAT(image.fills, ElementsAre(Rect(1, 5, 3, 1), Rect(2, 6, 4, 1)));
}

TEST(ImageTest, CopyAttributesCopiesGridAndAnimationDeeply) {
    Image source;
    source.width = 10;
    source.filePath = "a.png";
    source.numRows = 2;
    source.numCols = 3;
    source.animation = std::make_unique<ImageAnimation>();
    source.animation->type = ImageAnimation::Loop;
    source.animation->frameMap = {2, 1};

    Image target;
    // The target starts with an animation of its own, so that stale values would be noticed after
    // the copy.
    target.animation = std::make_unique<ImageAnimation>();
    target.CopyAttributes(&source);
    EXPECT_EQ(target.numRows, 2);
    EXPECT_EQ(target.numCols, 3);
    // Size and path describe the target's own pixels and must stay untouched.
    EXPECT_EQ(target.width, 0);
    EXPECT_EQ(target.filePath, "");
    ASSERT_NE(target.animation, nullptr);
    EXPECT_NE(target.animation, source.animation);
    EXPECT_EQ(target.animation->type, ImageAnimation::Loop);
    EXPECT_EQ(target.animation->frameMap, (std::vector<int>{2, 1}));

    Image plain;
    // A source without animation must remove the target's, not leave the earlier one in place.
    target.CopyAttributes(&plain);
    EXPECT_EQ(target.animation, nullptr);
}

TEST(ImageTest, DummyImageIsOneEmptyImage) {
    EXPECT_EQ(GetDummyImage(), GetDummyImage());
    EXPECT_EQ(GetDummyImage()->GetWidth(), 0);
}

TEST(ImageAnimationTest, PingPongFrameMap) {
    ImageAnimation a;
    a.type = ImageAnimation::PingPong;
    a.Compute(4, 0, 0);
    EXPECT_EQ(a.frameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(a.numFrames, 6);
    EXPECT_EQ(a.totalTime, 6);

    ImageAnimation one;
    one.type = ImageAnimation::PingPong;
    // A single frame has nothing to bounce between, so no map is built.
    one.Compute(1, 0, 0);
    EXPECT_TRUE(one.frameMap.empty());
    EXPECT_EQ(one.numFrames, 1);
}

TEST(ImageAnimationTest, TotalTimeTable) {
    ImageAnimation plain;
    plain.frameDelay = 5;
    plain.Compute(3, 0, 0);
    EXPECT_EQ(plain.totalTime, 15);

    ImageAnimation perFrame;
    perFrame.frameDelay = 5;
    // A delay of 0 stands for the default, so frame 0 takes 5 and the total is 5 + 7 = 12.
    perFrame.perFrameDelays = {0, 7};
    perFrame.Compute(2, 0, 0);
    EXPECT_EQ(perFrame.perFrameDelays, (std::vector<int>{5, 7}));
    EXPECT_EQ(perFrame.totalTime, 12);
}

TEST(ImageAnimationTest, FirstAndLastDelaysAndBadValues) {
    ImageAnimation a;
    a.frameDelay = 0;  // raised to 1
    a.Compute(0, 9, 4);  // raised to one frame: both delays land on frame 0, the last one wins
    EXPECT_EQ(a.numFrames, 1);
    EXPECT_EQ(a.frameDelay, 1);
    EXPECT_EQ(a.perFrameDelays, (std::vector<int>{4}));
    EXPECT_EQ(a.totalTime, 4);

    ImageAnimation b;
    b.frameDelay = 2;
    // The first delay creates a one-entry list, which Compute widens to four and fills with the
    // default: 10 + 2 + 2 + 2 = 16.
    b.Compute(4, 10, 0);
    EXPECT_EQ(b.perFrameDelays, (std::vector<int>{10, 2, 2, 2}));
    EXPECT_EQ(b.totalTime, 16);
}

TEST(ImageAnimationTest, SetFrameDelayGrowsWithZeros) {
    ImageAnimation a;
    a.SetFrameDelay(3, 2);
    EXPECT_EQ(a.perFrameDelays, (std::vector<int>{0, 0, 3}));
}

}  // namespace
}  // namespace Pyxa
