/*
 * Checks the text lines of a dialog by drawing them onto a recording image and comparing the
 * logged blits, one per glyph. A blit gives the place on screen and the glyph's x, y, width and
 * height in the font picture, so the expected numbers follow from the glyph widths and the
 * background at (100, 50). No dialog is run: lines are added, drawn and measured directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/widgets/dx_dialog.h"
#include "engine/text/testing/font_pictures.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Dialog = KrDxDialog;
using Line = KrDxDialog::TEXT_OVERLAY;

class DialogTextTest : public engine_testing::FontTest {
protected:
    // g needs screen to exist already, which holds because screen is declared before it.
    DialogTextTest() : g(&screen) {
        LoadAbc(font);  // "a" 2, "b" 3, "c" 1, blank 1, "d" 2 pixels wide; 3 high
        KrOverlay background(31);
        background.CreateImage(200, 100, true, true);
        background.SetPos(100, 50);
        dialog.SetBackground(background);
    }

    std::vector<std::string> Draw(Line* line) {
        // Drops earlier blits so that the log holds just this line.
        screen.Clear();
        line->Draw(g);
        return screen.Log();
    }
    static std::string Size(Line* line) {
        return std::to_string(line->ScaledWidth()) + "x" + std::to_string(line->ScaledHeight());
    }

    KrMonoFont font;
    Dialog dialog;
    Pyxa::testing::RecordingImage screen{800, 600};
    Pyxa::Graphics g;
};

TEST_F(DialogTextTest, LinesSitAtTheirOffsetInTheirAlignment) {
    struct Case {
        const char* what;
        int x, y, alignment;
        std::string first;
    };
    // "ab" is 2 + 3 = 5 pixels wide and its anchor is 100 + 10 = 110. Right alignment starts at
    // 110 - 5 = 105, centring at 110 - 5 / 2 = 108 in whole numbers.
    const Case cases[] = {
        {"left edge", 10, 20, KrFont::kLeft, "Blt 110,70 src (0,0,2,3)"},
        {"right edge", 10, 20, KrFont::kRight, "Blt 105,70 src (0,0,2,3)"},
        {"centre", 10, 20, KrFont::kCentre, "Blt 108,70 src (0,0,2,3)"},
    };
    for (const Case& c : cases) {
        Line* line = dialog.AddText(&font, "ab", c.x, c.y, c.alignment);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(Size(line), "5x3") << c.what;
        EXPECT_EQ(Draw(line).front(), c.first) << c.what;
        // The line's font is a copy sharing the picture.
        EXPECT_EQ(line->font.GetImage(), font.GetImage());
    }
    // Centred text sits on the middle of the background.
    Line* centred = dialog.AddCenteredText("ab", 30, &font);
    // The anchor is 100 + 200 / 2 = 200, so the text starts at 200 - 2 = 198; y is 50 + 30.
    EXPECT_EQ(Draw(centred).front(), "Blt 198,80 src (0,0,2,3)");
    // Text lines follow the dialog.
    dialog.Move(0, 0);
    EXPECT_EQ(Draw(centred).front(), "Blt 98,30 src (0,0,2,3)");
    EXPECT_EQ(dialog.Texts().size(), 4u);
}

TEST_F(DialogTextTest, WithoutAFontNothingIsAddedAndTheDialogFontIsTheDefault) {
    EXPECT_EQ(dialog.AddText(nullptr, "ab", 0, 0), nullptr);
    EXPECT_EQ(dialog.AddCenteredText("ab", 0), nullptr);
    EXPECT_EQ(dialog.AddWrappedText("ab", KrRect{0, 0, 50, 50}), nullptr);
    EXPECT_THAT(dialog.Texts(), IsEmpty());
    dialog.SetDialogFont(font);
    Line* line = dialog.AddText(nullptr, "ba", 0, 0);
    ASSERT_NE(line, nullptr);
    // "b" is 3 pixels wide, so "a" follows at 103.
    EXPECT_THAT(Draw(line), ElementsAre("Blt 100,50 src (3,0,3,3)", "Blt 103,50 src (0,0,2,3)"));
}

TEST_F(DialogTextTest, WrappedTextBreaksIntoItsRectangleAndCentresEachLine) {
    // "ab ab" needs 5 + 1 + 5 = 11 pixels and the rectangle is 8 wide, so it breaks at the blank.
    Line* line = dialog.AddWrappedText("ab ab", KrRect{0, 10, 8, 30}, &font);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(Size(line), "8x20");
    EXPECT_EQ(line->alignment, KrFont::kCentre);
    // Two lines, each "ab" with the blank the font's wrapping keeps after a
    // word (6 pixels), centred on x = 100 + 4, one line height apart from
    // the rectangle's top.
    EXPECT_THAT(Draw(line), ElementsAre("Blt 101,60 src (0,0,2,3)", "Blt 103,60 src (3,0,3,3)",
                                        "Blt 106,60 src (9,0,1,3)", "Blt 101,63 src (0,0,2,3)",
                                        "Blt 103,63 src (3,0,3,3)", "Blt 106,63 src (9,0,1,3)"));
}

TEST_F(DialogTextTest, ReplaceTextMatchesWholeTextsWithLetterCaseAndResizes) {
    Line* one = dialog.AddText(&font, "ab", 0, 0);
    Line* two = dialog.AddText(&font, "ab", 0, 10);
    // Differs in letter case alone, so it must stay as it is.
    Line* other = dialog.AddText(&font, "AB", 0, 20);
    dialog.ReplaceText("ab", "abc");
    EXPECT_EQ(one->text, "abc");
    EXPECT_EQ(two->text, "abc");
    EXPECT_EQ(other->text, "AB");
    EXPECT_EQ(Size(one), "6x3");
}

TEST_F(DialogTextTest, TransparencyGoesToTheLinesFont) {
    Line* line = dialog.AddText(&font, "ab", 0, 0);
    line->SetTransparency(40);
    // 40 percent transparent leaves 60 percent of 255, which is 153.
    EXPECT_EQ(line->font.GetTint() >> 24, 153u);
    EXPECT_EQ(font.GetTint() >> 24, 255u);  // the source font keeps its own
}

TEST_F(DialogTextTest, DeleteTextsTakesTheLinesOutOfTheChildren) {
    KrOverlay child(31);
    child.CreateImage(4, 4, true, true);
    dialog.AddChild(&child, 5, 5, false);
    dialog.AddText(&font, "ab", 0, 0);
    dialog.AddWrappedText("ab", KrRect{0, 0, 20, 20}, &font);
    dialog.DeleteTexts();
    EXPECT_THAT(dialog.Texts(), IsEmpty());
    // The remaining children still move with the dialog (no line is left behind).
    dialog.Move(10, 10);
    // The child's offset (5, 5) added to the dialog's (10, 10).
    EXPECT_EQ(child.GetPos(), (KrPoint{15, 15}));
    EXPECT_NE(dialog.AddText(&font, "a", 0, 0), nullptr);
}

}  // namespace
