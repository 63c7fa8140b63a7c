/*
 * Checks how the text box lays out, aligns, clips and tints its text by drawing it into an image
 * that records each blit. The fixture loads a tiny font with glyphs of different widths, so the
 * expected positions can be added up by hand. A log entry gives the target position, then the
 * source rectangle in the font's picture as x, y, width and height. Tests that set no position
 * draw from (0, 0).
 */
#include "engine/text/text_box.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/testing/font_pictures.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"

namespace {

using ::testing::ElementsAre;
using engine_testing::FontTest;
using Pyxa::testing::RecordingImage;

class TextBoxTest : public FontTest {
protected:
    // Members are built in the order they are declared, so screen exists before g takes its
    // address.
    TextBoxTest() : g(&screen) { LoadAbc(font); }

    // The blits of one draw of the box.
    std::vector<std::string> Draw(KrTextBox& box) {
        // Without this a second draw would add to the first one's log and shift the indices the
        // tests use.
        screen.Clear();
        box.Draw(g);
        return screen.Log();
    }

    KrMonoFont font;  // a 2, b 3, c 1, blank 1, d 2; line height 3
    RecordingImage screen{800, 600};
    Pyxa::Graphics g;
};

TEST_F(TextBoxTest, TagsAlignTheirLines) {
    KrTextBox box;
    box.Create(20, 30, font);
    box.SetPos(100, 50);
    // "ab" is 2 + 3 = 5 wide, so it starts at 110 - 5 / 2 = 108 when centred and at 120 - 5 = 115
    // when right-aligned. The final line break adds no empty fourth line.
    box.SetText("[CENTER]ab\n[RIGHT]ab\nab\n");
    EXPECT_THAT(box.Lines(), ElementsAre("[CENTER]ab", "[RIGHT]ab", "ab"));
    EXPECT_THAT(Draw(box), ElementsAre("Blt 108,50 src (0,0,2,3)", "Blt 110,50 src (3,0,3,3)",  // centred on 110
                                       "Blt 115,53 src (0,0,2,3)", "Blt 117,53 src (3,0,3,3)",  // ends at 120
                                       "Blt 100,56 src (0,0,2,3)", "Blt 102,56 src (3,0,3,3)"));
    EXPECT_TRUE(box.IsVisible());
}

TEST_F(TextBoxTest, CentreAllLayout) {
    KrTextBox box;
    box.Create(20, 30, font);
    box.SetCentreAll(true);
    box.SetText("[right]ab\n[JuStIfY]c\n[center]a\nb");
    // A line that already has a centre tag in any letter case keeps it as typed, so the third line
    // stays lower-case.
    EXPECT_THAT(box.Lines(), ElementsAre("[CENTER]ab", "[CENTER]c", "[center]a", "[CENTER]b"));
    // The lower-case tag is not a tag when drawing: its text shows, left-aligned.
    const std::vector<std::string> log = Draw(box);
    // Of "[center]a" the font has "c" and "a".
    ASSERT_EQ(log.size(), 6u);
    // The first two lines take three blits, "a", "b" and "c", so index 3 opens the third line.
    EXPECT_EQ(log[3], "Blt 0,6 src (7,0,1,3)");
    EXPECT_EQ(log[4], "Blt 1,6 src (0,0,2,3)");
    EXPECT_EQ(log[5], "Blt 9,9 src (3,0,3,3)");  // "b" centred again
}

TEST_F(TextBoxTest, WrappedTextCentredOnRequest) {
    KrTextBox box;
    box.Create(12, 30, font);
    box.SetWrap(true);
    box.SetCentreAll(true);
    // "ab ab " with its trailing blank is 6 + 6 = 12 wide, which just fills the box; the third
    // word starts a new line.
    box.SetText("ab ab ab");
    EXPECT_THAT(box.Lines(), ElementsAre("[CENTER]ab ab ", "[CENTER]ab "));
}

TEST_F(TextBoxTest, SameTextLaysOutOnce) {
    KrTextBox box;
    box.Create(20, 30, font);
    box.SetText("ab");
    box.SetText(std::string("ab"));
    EXPECT_EQ(box.LayoutCount(), 1);
    // The comparison is by exact letters, so a change of case alone lays out again.
    box.SetText("aB");
    EXPECT_EQ(box.LayoutCount(), 2);
    box.SetText(nullptr);
    EXPECT_EQ(box.GetText(), "");
    EXPECT_TRUE(box.Lines().empty());
}

TEST_F(TextBoxTest, CentredVerticallyWithLineGap) {
    // Three lines of height 3 and gap 2 in a box 30 high: (30 - 15) / 2 = 7.
    KrTextBox box;
    box.Create(20, 30, font);
    box.SetPos(0, 100);
    box.SetLineGap(2);
    box.SetCentreVertically(true);
    // The gap below the last line counts as well: 3 * (3 + 2) = 15. The first line is at 100 + 7
    // and each next one 5 lower.
    box.SetText("a\na\na");
    EXPECT_THAT(Draw(box), ElementsAre("Blt 0,107 src (0,0,2,3)", "Blt 0,112 src (0,0,2,3)",
                                       "Blt 0,117 src (0,0,2,3)"));
}

TEST_F(TextBoxTest, JustifiedParagraphReplacesItsLineAfterTheFirstDraw) {
    KrTextBox box;
    box.Create(8, 30, font);
    box.SetText("[JUSTIFY]ab c ab c ab\nd");
    // "ab c" is 7 wide in a box of 8, so justifying moves "c" from 6 to 7. Blanks are blitted too,
    // which gives 4 + 4 + 2 glyphs for the paragraph and 1 for "d".
    const std::vector<std::string> first = Draw(box);
    EXPECT_THAT(box.Lines(), ElementsAre("ab c", "ab c", "ab", "d"));
    ASSERT_EQ(first.size(), 11u);
    EXPECT_EQ(first[3], "Blt 7,0 src (7,0,1,3)");  // justified to the box's edge
    EXPECT_EQ(first[10], "Blt 0,9 src (11,0,2,3)");  // "d" after three lines
    // From then on the lines are plain left-aligned lines.
    const std::vector<std::string> second = Draw(box);
    EXPECT_EQ(second[3], "Blt 6,0 src (7,0,1,3)");
    EXPECT_EQ(second.back(), "Blt 0,9 src (11,0,2,3)");
}

TEST_F(TextBoxTest, FontClipFollowsTheBox) {
    KrTextBox box;
    box.Create(4, 30, font);
    box.SetText("ab");
    // "b" would cover 2 to 5; a glyph that crosses the clip edge is left out whole, not cut.
    EXPECT_THAT(Draw(box), ElementsAre("Blt 0,0 src (0,0,2,3)"));  // "b" would end past 4
    box.SetPos(200, 10);
    EXPECT_EQ(box.Font().GetFontClip().left, 200);
    EXPECT_EQ(box.Font().GetFontClip().right, 204);
    EXPECT_THAT(Draw(box), ElementsAre("Blt 200,10 src (0,0,2,3)"));
    // The screen is 800 wide, so the box now lies wholly to its right.
    box.SetPos(900, 10);
    box.Draw(g);
    EXPECT_FALSE(box.IsVisible());
}

TEST_F(TextBoxTest, TransparencyReachesTheFont) {
    KrTextBox box;
    box.Create(20, 30, font);
    box.SetTransparency(50);
    EXPECT_EQ(box.GetTint() >> 24, 128u);
    EXPECT_EQ(box.Font().GetTint() >> 24, 128u);
    // A percentage above 100 is ignored and the earlier alpha stays.
    box.SetTransparency(101);
    EXPECT_EQ(box.GetTint() >> 24, 128u);
}

TEST_F(TextBoxTest, ColourChangeOfOneBoxLeavesABoxSharingItsFontAlone) {
    font.SetColour(0x00FF00);
    KrTextBox first;
    first.CreateWithOwnFont(20, 30, font);
    ASSERT_NE(first.OwnFont(), nullptr);
    EXPECT_EQ(first.Font().GetImage()->GetBits()[0], 0xFF00FF00u);
    // The own font's image is a copy: tinting it leaves the given font alone.
    first.SetTextColour(0xFF0000);
    EXPECT_EQ(first.Font().GetImage()->GetBits()[0], 0xFFFF0000u);
    EXPECT_EQ(font.GetImage()->GetBits()[0], 0xFF00FF00u);

    // The copy shares the own font until its colour changes; only then does it get a font of its
    // own, and the first box stays red.
    KrTextBox second(first);
    EXPECT_EQ(second.OwnFont(), first.OwnFont());
    second.SetTextColour(0x0000FF);
    EXPECT_NE(second.OwnFont(), first.OwnFont());
    EXPECT_EQ(second.Font().GetImage()->GetBits()[0], 0xFF0000FFu);
    EXPECT_EQ(first.Font().GetImage()->GetBits()[0], 0xFFFF0000u);

    KrTextBox plain;
    plain.Create(20, 30, font);
    plain.SetTextColour(0x0000FF);  // no own font: nothing
    EXPECT_EQ(font.GetImage()->GetBits()[0], 0xFF00FF00u);
}

}  // namespace
