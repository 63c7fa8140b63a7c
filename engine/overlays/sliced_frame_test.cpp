/*
 * Checks name splitting directly, and the frames by building them from single-colour pictures and
 * reading pixels back. Since each piece has its own colour, one pixel tells which piece covers a
 * spot. The pictures are registered with the fake host by full path and must be there before a
 * load asks for them. The nine-piece fixture extends the strip fixture and reuses its registration
 * helper.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/overlays/sliced_frame.h"
#include "engine/overlays/testing/overlay_fixture.h"

namespace {

using engine_testing::OverlayTest;

TEST(SlicedNameTest, SplitsAtTheFirstDotAndDefaultsToPng) {
    struct Case {
        const char* name;
        const char* base;
        const char* extension;
    };
    // Covers a name without a dot, one with folders, blanks around the base, and a second dot that
    // stays in the extension.
    const Case cases[] = {
        {"States/INTRO/popup", "States/INTRO/popup", "png"},
        {"UI/dialogbox_art/btnholder.png", "UI/dialogbox_art/btnholder", "png"},
        {" \tframe \r\n.gif", "frame", "gif"},
        {"a.b.jpg", "a", "b.jpg"},
    };
    for (const Case& c : cases) {
        const SlicedName split = SplitSlicedName(c.name);
        EXPECT_EQ(split.base, c.base) << c.name;
        EXPECT_EQ(split.extension, c.extension) << c.name;
    }
}

class SlicedFrameTest : public OverlayTest {
protected:
    // Registers base + suffix + ".png" under the picture folder.
    void Piece(const std::string& base, const char* suffix, int w, int h, std::uint32_t colour) {
        // The fake host looks the path up by exact text, so the mixed separators must match what
        // the overlay requests. Registering a path again replaces its picture.
        host.AddSolidPicture("/game/Pictures\\" + base + suffix + ".png", w, h, colour);
    }
    void Strip(int leftWidth, int rightWidth, int centreWidth, int height) {
        Piece("holder", "_left", leftWidth, height, kLeft);
        Piece("holder", "_right", rightWidth, height, kRight);
        Piece("holder", "_center", centreWidth, height, kCentre);
    }
    // Three different opaque colours, so that a pixel identifies its piece.
    static constexpr std::uint32_t kLeft = 0xFF0000FF;
    static constexpr std::uint32_t kRight = 0xFF00FF00;
    static constexpr std::uint32_t kCentre = 0xFFFF0000;
};

TEST_F(SlicedFrameTest, HorizontalStripGrowsToWholeCentrePieces) {
    Strip(10, 10, 16, 6);
    SlicedFrame3 strip;
    ASSERT_TRUE(strip.LoadHorizontal("holder.png"));
    struct Case {
        int wanted;
        int built;
    };
    // The ends take 20 and a centre 16: 50 needs two centres (52), 20 needs none, 5 still gets
    // both ends, and 36 fits one centre exactly.
    for (const Case c : {Case{50, 52}, Case{20, 20}, Case{5, 20}, Case{36, 36}}) {
        KrOverlay target(31);
        strip.BuildHorizontal(target, c.wanted);
        EXPECT_EQ(target.GetImageWidth(), c.built) << c.wanted;
        EXPECT_EQ(target.GetImageHeight(), 6);
        EXPECT_EQ(target.GetSourceRect(), (KrRect{0, 0, c.built, 6}));
    }
    KrOverlay target(31);
    strip.BuildHorizontal(target, 50);
    // These pixels sit on the seams of the 52 wide strip: left covers 0 to 9, the centres 10 to
    // 41, right 42 to 51.
    EXPECT_EQ(PixelAt(target, 9, 0), kLeft);
    EXPECT_EQ(PixelAt(target, 10, 5), kCentre);
    EXPECT_EQ(PixelAt(target, 41, 3), kCentre);
    EXPECT_EQ(PixelAt(target, 42, 3), kRight);
    EXPECT_EQ(PixelAt(target, 51, 0), kRight);
}

TEST_F(SlicedFrameTest, StripWithMismatchedHeightsOrAMissingPieceFailsItsCheck) {
    Strip(10, 10, 16, 6);
    // Replaces the right piece with one a pixel higher; all three pictures still load, so only the
    // height comparison can fail.
    Piece("holder", "_right", 10, 7, kRight);
    SlicedFrame3 strip;
    EXPECT_FALSE(strip.LoadHorizontal("holder"));
    // Three placeholders match each other's size, but the load still fails.
    SlicedFrame3 missing;
    // No picture is registered under this name, so each piece falls back to the placeholder, 400
    // wide.
    EXPECT_FALSE(missing.LoadHorizontal("nothing.png"));
    EXPECT_TRUE(missing.PieceAt(SlicedFrame3::kFirst).IsImageMissing());
    EXPECT_EQ(missing.PieceAt(SlicedFrame3::kLast).GetImageWidth(), 400);
}

TEST_F(SlicedFrameTest, VerticalStripAndThePopupFrame) {
    Piece("States/INTRO/popup", "_top", 30, 5, kLeft);
    Piece("States/INTRO/popup", "_bottom", 30, 7, kRight);
    Piece("States/INTRO/popup", "_middle", 30, 10, kCentre);
    KrOverlay popup(31);
    // The ends take 5 + 7, leaving 273 for middles of 10; that rounds up to 28, so the popup is
    // 292 high and its bottom piece starts at row 285.
    popup.MakePopupFrame(285);
    EXPECT_EQ(popup.GetImageWidth(), 30);
    EXPECT_EQ(popup.GetImageHeight(), 5 + 28 * 10 + 7);
    EXPECT_EQ(PixelAt(popup, 0, 4), kLeft);
    EXPECT_EQ(PixelAt(popup, 29, 5), kCentre);
    EXPECT_EQ(PixelAt(popup, 29, 285), kRight);
    // The top piece is requested first because the suffix table starts with it.
    EXPECT_EQ(host.loads[0].first, "/game/Pictures\\States/INTRO/popup_top.png");
    EXPECT_EQ(host.loads[0].second, "");
}

// Registers nine pictures whose lowest colour byte is the piece's index plus one, so a pixel reads
// back as a piece number from 1 to 9.
class NinePieceTest : public SlicedFrameTest {
protected:
    // Corners 4 x 3, edges 8 wide (top and bottom) or 8 high (sides), centre 8 x 8.
    void Box(int centreHeight) {
        const char* names[] = {"_topleft",    "_topright",  "_topcenter",   "_bottomleft", "_bottomright",
                               "_bottomcenter", "_leftcenter", "_rightcenter", "_center"};
        // Listed in the order of the names above; only the centre's height varies, which lets a
        // test break the square check alone.
        const int sizes[][2] = {{4, 3}, {4, 3}, {8, 3}, {4, 3}, {4, 3}, {8, 3}, {4, 8}, {4, 8}, {8, centreHeight}};
        for (int i = 0; i < 9; ++i)
            Piece("box", names[i], sizes[i][0], sizes[i][1], 0xFF000000u | static_cast<std::uint32_t>(i + 1));
    }
};

TEST_F(NinePieceTest, BuildsTheBoxFromRepeatedEdgesAndCentres) {
    Box(8);
    SlicedFrame9 box;
    ASSERT_TRUE(box.Load("box.png"));
    KrOverlay target(31);
    // Width leaves 16 for two columns of 8; height leaves 14, which rounds up to two rows, so the
    // box is 22 high rather than 20.
    box.Build(target, 24, 20);  // 2 columns, 2 rows of repeats
    EXPECT_EQ(target.GetImageWidth(), 4 + 2 * 8 + 4);
    EXPECT_EQ(target.GetImageHeight(), 3 + 2 * 8 + 3);
    const auto piece = [&](int x, int y) { return static_cast<int>(PixelAt(target, x, y) & 0xFF); };
    EXPECT_EQ(piece(0, 0), 1);    // top left
    EXPECT_EQ(piece(23, 0), 2);   // top right
    EXPECT_EQ(piece(4, 2), 3);    // top centre
    // Last column of the second top centre, just before the right corner at 20.
    EXPECT_EQ(piece(19, 0), 3);
    EXPECT_EQ(piece(0, 21), 4);   // bottom left
    EXPECT_EQ(piece(23, 21), 5);  // bottom right
    EXPECT_EQ(piece(12, 19), 6);  // bottom centre
    EXPECT_EQ(piece(3, 10), 7);   // left centre
    EXPECT_EQ(piece(20, 18), 8);  // right centre
    EXPECT_EQ(piece(4, 3), 9);    // centre
    // The far corner of the centre area, which spans x 4 to 19 and y 3 to 18.
    EXPECT_EQ(piece(19, 18), 9);
}

TEST_F(NinePieceTest, ANonSquareCentreFailsTheCheck) {
    // The centre is 8 x 20: its width still matches the top and bottom centres, so the square test
    // is what rejects it.
    Box(20);
    SlicedFrame9 box;
    EXPECT_FALSE(box.Load("box"));
}

TEST_F(NinePieceTest, ASizeNoLargerThanTheCornersStillPlacesThem) {
    Box(8);
    SlicedFrame9 box;
    ASSERT_TRUE(box.Load("box"));
    KrOverlay target(31);
    // Both repeat counts are 0, leaving the four corners edge to edge at 8 x 6; the pixel at (7,
    // 5) belongs to the bottom right one.
    box.Build(target, 1, 1);
    EXPECT_EQ(target.GetImageWidth(), 8);
    EXPECT_EQ(target.GetImageHeight(), 6);
    EXPECT_EQ(PixelAt(target, 7, 5) & 0xFF, 5u);
}

}  // namespace
