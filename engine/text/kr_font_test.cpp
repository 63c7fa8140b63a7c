/*
 * Loads fonts from small art pictures and checks how their glyphs are found, measured, drawn,
 * wrapped and copied. The fixture's host answers picture requests from registered art, so the
 * pixel columns are known and widths and positions can be worked out by hand. Tests of loading and
 * measuring read the font directly, while tests of drawing put a recording image behind a graphics
 * context and compare its log of blits. Many start from LoadAbc, where "a" is 2 wide, "b" 3, "c"
 * 1, the blank 1 and "d" 2, at a line height of 3.
 */
#include "engine/text/kr_font.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/text/testing/font_pictures.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/recording_image.h"

namespace {

using ::testing::ElementsAre;
using engine_testing::FontTest;
using Pyxa::testing::RecordingImage;

// Gives a glyph's rectangle as left, top, right and bottom, the last two exclusive: columns 0 and
// 1 of a picture 3 high read "0,0,2,3". HasGlyph is asked first, so a character without a glyph
// gives "none" and Glyph is not called for it.
std::string GlyphText(const KrFont& font, unsigned char c) {
    if (!font.HasGlyph(c)) return "none";
    const KrRect& g = font.Glyph(c);
    return std::to_string(g.left) + "," + std::to_string(g.top) + "," + std::to_string(g.right) + "," +
           std::to_string(g.bottom);
}

// Adds a recorded drawing surface to FontTest. The log gives a source as x, y, width and height,
// unlike GlyphText, so "b" is "3,0,6,3" there and "src (3,0,3,3)" in a blit.
class FontDrawTest : public FontTest {
protected:
    FontDrawTest() : g(&screen) {}

    // The blits of a draw, as "x,y src (...)".
    std::vector<std::string> Draw(KrFont& font, std::string_view text, const KrTextOptions& options,
                                  int* drawn = nullptr) {
        // The log is emptied before each draw, so a test can call Draw repeatedly and compare the
        // complete list of blits each time.
        screen.Clear();
        const int n = font.DrawText(&g, text, options);
        if (drawn != nullptr) *drawn = n;
        return screen.Log();
    }
    static KrTextOptions At(int x, int y, int alignment = KrFont::kLeft) {
        KrTextOptions o;
        o.x = x;
        o.y = y;
        o.alignment = alignment;
        return o;
    }

    // Declared before g because members are built in this order and g's constructor is given the
    // address of this image; it is also destroyed after g.
    RecordingImage screen{800, 600};
    Pyxa::Graphics g;
};

TEST_F(FontTest, MaskFontFindsGlyphsBetweenTransparentColumnsAndBlanksSpanTheGap) {
    KrMonoFont font;
    LoadAbc(font);
    EXPECT_EQ(font.GetLineHeight(), 3);
    EXPECT_EQ(GlyphText(font, 'a'), "0,0,2,3");
    EXPECT_EQ(GlyphText(font, 'b'), "3,0,6,3");
    EXPECT_EQ(GlyphText(font, 'c'), "7,0,8,3");
    EXPECT_EQ(GlyphText(font, ' '), "9,0,10,3");  // the gap after "c", less a column each side
    EXPECT_EQ(GlyphText(font, 'd'), "11,0,13,3");
    // "e" is not in LoadAbc's character list "abc d", so no glyph is looked for.
    EXPECT_EQ(GlyphText(font, 'e'), "none");
    EXPECT_EQ(font.GetWidestGlyph(), 3);
    EXPECT_TRUE(font.IsMono());
    EXPECT_EQ(font.MissingGlyphs(), "");
    // The mask is loaded as the alpha file.
    ASSERT_EQ(host.loads.size(), 1u);
    EXPECT_EQ(host.loads[0].first, "");
    EXPECT_EQ(host.loads[0].second, "/game/Pictures\\mono.png");
}

// The picture height is shared out among the rows of the list: 4 pixels over 2 rows gives a line
// height of 2, so "c" starts at y 2.
TEST_F(FontTest, MaskFontRowsFollowLineBreaksOfTheCharacterList) {
    KrMonoFont font;
    LoadMono(font, {"#.##", "#.##", ".##.", ".##."}, "ab\ncd");
    EXPECT_EQ(font.GetLineHeight(), 2);
    EXPECT_EQ(GlyphText(font, 'a'), "0,0,1,2");
    EXPECT_EQ(GlyphText(font, 'b'), "2,0,4,2");
    EXPECT_EQ(GlyphText(font, 'c'), "1,2,3,4");
    EXPECT_EQ(GlyphText(font, 'd'), "none");  // the second row has one glyph only
    EXPECT_EQ(font.MissingGlyphs(), "d");
}

// The top pixel row is a marker, not part of the glyphs: a run of one colour is one glyph's width.
// RRR, GG and BBBB give widths 3, 2 and 4, and each glyph starts at y 1, below the marker.
TEST_F(FontTest, ImageFontTakesGlyphWidthsFromMarkerRuns) {
    KrOpaqueFont font;
    LoadOpaque(font, {"RRRGGBBBB", "#########", "#########"}, "abc");
    EXPECT_EQ(font.GetLineHeight(), 2);  // (3 - one marker row) / one row
    EXPECT_EQ(GlyphText(font, 'a'), "0,1,3,3");
    EXPECT_EQ(GlyphText(font, 'b'), "3,1,5,3");
    EXPECT_EQ(GlyphText(font, 'c'), "5,1,9,3");
    EXPECT_FALSE(font.IsMono());
    EXPECT_EQ(host.loads[0].second, "");  // the picture is the colour file
}

TEST_F(FontTest, ImageFontWithSeveralRowsReadsTheMarkerRowAboveEachRow) {
    KrOpaqueFont font;
    LoadOpaque(font, {"RRGGG", "#####", "RGGGG", "#####"}, "ab\ncd");
    // The picture is 4 high with 2 text rows, and each row spends one pixel on its marker: (4 - 2)
    // / 2 = 1. The markers are at y 0 and 2, the glyphs at y 1 and 3.
    EXPECT_EQ(font.GetLineHeight(), 1);
    EXPECT_EQ(GlyphText(font, 'a'), "0,1,2,2");
    EXPECT_EQ(GlyphText(font, 'b'), "2,1,5,2");
    EXPECT_EQ(GlyphText(font, 'c'), "0,3,1,4");
    EXPECT_EQ(GlyphText(font, 'd'), "1,3,5,4");
}

// A load that finds too few glyphs returns false but keeps what it found, and MissingGlyphs lists
// the rest in the order of the character list. In "RRGG" with "abcd" there are two runs, so "a"
// and "b" load and "cd" is reported.
TEST_F(FontTest, DamagedPicturesLoadTheGlyphsTheyHaveAndReportTheRest) {
    struct Case {
        const char* what;
        bool mono;
        std::vector<std::string> art;
        std::string chars;
        std::string missing;
    };
    const std::vector<Case> cases = {
        {"marker row of one colour", false, {"RRRRRR", "######"}, "abc", "bc"},
        {"marker row runs out", false, {"RRGG", "####"}, "abcd", "cd"},
        {"second marker row of one colour", false, {"RG", "##", "GG", "##"}, "ab\ncd", "d"},
        {"mask too narrow", true, {"#.#.", "#.#."}, "abcd", "cd"},
        {"blank beyond the edge", true, {"#.#"}, "ab e", " e"},
        {"empty picture", true, {"...", "..."}, "ab", "ab"},
    };
    // Both fonts are new in every round, so no glyph from an earlier case can hide a missing one.
    // The art is registered again under the same name and replaces the previous picture.
    for (const Case& c : cases) {
        KrMonoFont mono;
        KrOpaqueFont opaque;
        KrFont& font = c.mono ? static_cast<KrFont&>(mono) : static_cast<KrFont&>(opaque);
        host.AddArt("damaged.png", c.art);
        const bool complete = c.mono ? font.LoadMonoFont(c.chars, "damaged.png") : font.LoadFont(c.chars, "damaged.png");
        EXPECT_FALSE(complete) << c.what;
        EXPECT_EQ(font.MissingGlyphs(), c.missing) << c.what;
    }
}

// The name is not registered, so the host returns a null image. The load must survive that: it
// returns false, the whole list counts as missing, and text without glyphs measures 0.
TEST_F(FontTest, MissingPictureGivesAFontWithoutGlyphs) {
    KrMonoFont font;
    EXPECT_FALSE(font.LoadMonoFont("ab", "absent.png"));
    EXPECT_EQ(font.MissingGlyphs(), "ab");
    EXPECT_EQ(font.TextWidth("ab"), 0);
}

// Where char is signed these bytes are negative, so a lookup that did not go through unsigned char
// would index outside the glyph table. The art gives widths 1 and 3, hence the total of 4.
TEST_F(FontTest, GlyphsAreIndexedByTheUnsignedByteValue) {
    KrMonoFont font;
    LoadMono(font, {"#.###"}, "\xE9\xFF");
    EXPECT_EQ(GlyphText(font, 0xE9), "0,0,1,1");
    EXPECT_EQ(GlyphText(font, 0xFF), "2,0,5,1");
    EXPECT_EQ(font.TextWidth("\xFF\xE9"), 4);
}

TEST_F(FontTest, TextWidthAddsSpacingKerningTabsAndThickness) {
    KrMonoFont font;
    LoadAbc(font);
    struct Case {
        const char* what;
        int spacing;
        int thickness;
        std::vector<KrFont::TabStop> tabs;
        std::string text;
        int width;
    };
    // The glyphs of "abc" add up to 2 + 3 + 1 = 6. Spacing is added after the last glyph too,
    // giving 9, while thickness is added once for the whole text, giving 7. A tab sets the pen to
    // its stop instead of adding to it: 20 + 3 = 23. A tab past the last stop adds nothing: 20 + 3
    // + 1 = 24.
    const std::vector<Case> cases = {
        {"plain", 0, 0, {}, "abc", 6},
        {"spacing after every glyph", 1, 0, {}, "abc", 9},
        {"thickness once", 0, 1, {}, "abc", 7},
        {"characters without glyph", 0, 0, {}, "axb?", 5},
        {"tab without stops has no glyph", 0, 0, {}, "a\tb", 5},
        {"tab goes to its stop", 0, 0, {{20, 0}}, "a\tb", 23},
        {"tabs in a row use the last", 0, 0, {{20, 0}, {40, 0}}, "a\t\tb", 43},
        {"tab at the end changes nothing", 0, 0, {{20, 0}}, "ab\t", 5},
        {"tab beyond the stops", 0, 0, {{20, 0}}, "a\tb\tc", 24},
    };
    // The three settings are set anew in every round because the font is shared by the cases and
    // would otherwise carry them over.
    for (const Case& c : cases) {
        font.SetSpacing(c.spacing);
        font.SetThickness(c.thickness);
        font.SetTabStops(c.tabs);
        EXPECT_EQ(font.TextWidth(c.text), c.width) << c.what;
    }
    // The cast gives the null the type const char*, so this checks the call with a C string: null
    // measures 0, like an empty text.
    EXPECT_EQ(font.TextWidth(static_cast<const char*>(nullptr)), 0);
}

TEST_F(FontTest, KerningPushesGlyphsTogetherUntilTheyTouchInSomeRow) {
    KrMonoFont slanted;
    LoadMono(slanted, {"##....#", "#.....#", "#....##"}, "LJ");
    ASSERT_EQ(GlyphText(slanted, 'L'), "0,0,2,3");
    ASSERT_EQ(GlyphText(slanted, 'J'), "5,0,7,3");
    slanted.SetKerning(true);
    // Rows: L right gaps 0,1,1; J left gaps 1,1,0 -> sums 1,2,1 -> -1.
    EXPECT_EQ(slanted.Kerning("LJ", 0), -1);
    // Both letters are 2 wide, and the kerning of -1 pulls them together: 2 + 2 - 1 = 3.
    EXPECT_EQ(slanted.TextWidth("LJ"), 3);
    EXPECT_EQ(slanted.GetMetrics().kerning.count('L' * 256 + 'J'), 1u);  // cached
    // Blanks, the end of the text and a following tab with tab stops: 0.
    EXPECT_EQ(slanted.Kerning("L J", 0), 0);
    EXPECT_EQ(slanted.Kerning("L", 0), 0);
    slanted.SetTabStops({{10, 0}});
    EXPECT_EQ(slanted.Kerning("L\tJ", 0), 0);
    // The pair is in the cache by now, so the switch has to be tested before the cached value is
    // used.
    slanted.SetKerning(false);
    EXPECT_EQ(slanted.Kerning("LJ", 0), 0);
}

// The pen starts at x 10 and moves by each glyph's width: 12 after "a", 15 after "b", 16 after the
// blank. The blank has a glyph of its own, so it is blitted and counted like a letter.
TEST_F(FontDrawTest, DrawsGlyphByGlyphAndAnswersTheCount) {
    KrMonoFont font;
    LoadAbc(font);
    int drawn = 0;
    EXPECT_THAT(Draw(font, "ab c", At(10, 20), &drawn),
                ElementsAre("Blt 10,20 src (0,0,2,3)", "Blt 12,20 src (3,0,3,3)", "Blt 15,20 src (9,0,1,3)",
                            "Blt 16,20 src (7,0,1,3)"));
    EXPECT_EQ(drawn, 4);
    // Characters the font lacks are skipped without moving the pen.
    EXPECT_THAT(Draw(font, "a?b", At(0, 0), &drawn), ElementsAre("Blt 0,0 src (0,0,2,3)", "Blt 2,0 src (3,0,3,3)"));
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(font.DrawText(&g, static_cast<const char*>(nullptr), At(0, 0)), 0);
}

TEST_F(FontDrawTest, AlignmentThicknessAndVisibility) {
    KrMonoFont font;
    LoadAbc(font);
    // Right alignment ends the text at x; centring halves the width.
    EXPECT_THAT(Draw(font, "abc", At(100, 0, KrFont::kRight)),
                ElementsAre("Blt 94,0 src (0,0,2,3)", "Blt 96,0 src (3,0,3,3)", "Blt 99,0 src (7,0,1,3)"));
    // "ab" is 5 wide and half of it is rounded down to 2, so the text starts at 100 - 2 = 98.
    EXPECT_THAT(Draw(font, "ab", At(100, 0, KrFont::kCentre)).front(), "Blt 98,0 src (0,0,2,3)");
    // Thickness 1 draws twice, the second pass one pixel right and down.
    font.SetThickness(1);
    int drawn = 0;
    EXPECT_THAT(Draw(font, "a", At(5, 5), &drawn), ElementsAre("Blt 5,5 src (0,0,2,3)", "Blt 6,6 src (0,0,2,3)"));
    // The count is of characters, not of blits, so the second pass does not raise it.
    EXPECT_EQ(drawn, 1);
    font.SetThickness(0);
    // A glyph partly left of 0 is not drawn at all; the pen still moves.
    EXPECT_THAT(Draw(font, "ab", At(-1, 0), &drawn), ElementsAre("Blt 1,0 src (3,0,3,3)"));
    EXPECT_EQ(drawn, 1);
    // Glyphs are cut at the clip's right and bottom; ones beyond are not counted.
    font.SetFontClip(KrRect{0, 0, 4, 2});
    // The glyphs are 3 high and the clip ends at 2. While the font is not bound to the screen, a
    // glyph that does not fit the clip is left out whole.
    EXPECT_THAT(Draw(font, "ab", At(0, 0), &drawn), ElementsAre());
    font.SetFontClip(KrRect{0, 0, 4, 100});
    // "a" covers x 0 to 2 and fits; "b" would cover 2 to 5 and crosses the clip's right edge at 4,
    // so it is dropped.
    EXPECT_THAT(Draw(font, "ab", At(0, 0), &drawn), ElementsAre("Blt 0,0 src (0,0,2,3)"));
    EXPECT_EQ(drawn, 1);
    // Bound to the screen instead: only the screen limits visibility, the
    // clip still cuts.
    font.SetScreenBound(true);
    // "b" now counts as visible, and the clip at 4 cuts its width from 3 to 2.
    EXPECT_THAT(Draw(font, "ab", At(0, 0), &drawn), ElementsAre("Blt 0,0 src (0,0,2,3)", "Blt 2,0 src (3,0,2,3)"));
    EXPECT_EQ(drawn, 2);
}

// The extra is put in front of a blank, not behind it: "a" ends at 2, the first blank is drawn at
// 4 and "b" at 5. "b" ends at 8, so the second blank comes at 9 and "c" at 10.
TEST_F(FontDrawTest, JustificationSpreadsTheExtraOverTheBlanks) {
    KrMonoFont font;
    LoadAbc(font);
    KrTextOptions o = At(0, 0);
    o.justifyExtra = 3;
    // Two blanks: the first gets 2, the second 1.
    EXPECT_THAT(Draw(font, "a b c", o),
                ElementsAre("Blt 0,0 src (0,0,2,3)", "Blt 4,0 src (9,0,1,3)", "Blt 5,0 src (3,0,3,3)",
                            "Blt 9,0 src (9,0,1,3)", "Blt 10,0 src (7,0,1,3)"));
    // Starts at -1 so that the 0 checked below must come from the draw. A text without blanks has
    // nowhere to put the extra, and nothing is drawn.
    int drawn = -1;
    EXPECT_THAT(Draw(font, "abc", o, &drawn), ElementsAre());
    EXPECT_EQ(drawn, 0);
}

TEST_F(FontDrawTest, TabStopsPlaceAndAlignColumns) {
    KrMonoFont font;
    LoadAbc(font);
    // Each stop is a position and an alignment. Positions count from the x of the draw, so with x
    // 100 the stops lie at 110, 130 and 150. The text has a fourth tab, which finds no stop and
    // leaves the pen where it is.
    font.SetTabStops({{10, KrFont::kLeft}, {30, KrFont::kRight}, {50, KrFont::kCentre}});
    EXPECT_THAT(Draw(font, "a\tb\tab\tbb\tc", At(100, 0)),
                ElementsAre("Blt 100,0 src (0,0,2,3)",   // a
                            "Blt 110,0 src (3,0,3,3)",   // b at the first stop
                            "Blt 125,0 src (0,0,2,3)",   // "ab" ends at 130
                            "Blt 127,0 src (3,0,3,3)",
                            "Blt 147,0 src (3,0,3,3)",   // "bb" centred on 150
                            "Blt 150,0 src (3,0,3,3)",
                            "Blt 153,0 src (7,0,1,3)")); // the pen moved half the column on
}

TEST_F(FontDrawTest, DrawingIntoAnotherOverlayCopiesTheGlyphPixels) {
    KrMonoFont font;
    LoadAbc(font);
    KrOverlay target(31);
    target.CreateImage(8, 4);
    std::uint32_t* black = target.GetImage()->GetBits();
    // Fills all 8 * 4 = 32 pixels with opaque black, so a pixel the draw did not touch can be told
    // from a glyph's white one.
    std::fill(black, black + 32, 0xFF000000u);
    KrTextOptions o;
    o.x = 1;
    o.y = 1;
    o.target = &target;
    EXPECT_EQ(font.DrawText(nullptr, "ab", o), 2);
    const std::uint32_t* bits = target.GetImage()->GetBits();
    EXPECT_EQ(bits[0], 0xFF000000u);
    // Pixels are stored row by row, so y * 8 + x gives the index. The text starts at 1,1, which
    // puts "a" at x 1 and 2 of row 1.
    EXPECT_EQ(bits[1 * 8 + 1], 0xFFFFFFFFu);  // mask fonts blend by the glyph's alpha
    EXPECT_EQ(bits[1 * 8 + 5], 0xFFFFFFFFu);  // "b" follows at 3..5
    EXPECT_EQ(bits[1 * 8 + 6], 0xFF000000u);
    // Without a context or a target only the count is made.
    o.target = nullptr;
    EXPECT_EQ(font.DrawText(nullptr, "ab", o), 2);
    EXPECT_TRUE(screen.calls.empty());
}

// The spare room is halved on both axes: "a" is 2 by 3 in a rectangle of 10 by 7, so it starts at
// 10 + 8 / 2 = 14 and 10 + 4 / 2 = 12. A text that fails a condition is not drawn at all, not even
// in part.
TEST_F(FontDrawTest, CentredInRectOnlyWhenTheLineFits) {
    KrMonoFont font;
    LoadAbc(font);
    struct Case {
        const char* what;
        std::string text;
        KrRect r;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {"fits", "a", {10, 10, 20, 17}, {"Blt 14,12 src (0,0,2,3)"}},
        {"empty text", "", {10, 10, 20, 17}, {}},
        {"line break", "a\nb", {10, 10, 20, 17}, {}},
        {"too wide", "abc", {10, 10, 15, 17}, {}},
        {"too low", "a", {10, 10, 20, 12}, {}},
        {"empty rectangle", "a", {10, 10, 10, 17}, {}},
    };
    for (const Case& c : cases) {
        screen.Clear();
        font.DrawCenteredInRect(c.text, &g, c.r.left, c.r.top, c.r.right, c.r.bottom);
        EXPECT_EQ(screen.Log(), c.calls) << c.what;
    }
}

TEST_F(FontTest, WrapLinesBreaksParagraphsAndWords) {
    KrMonoFont font;
    LoadAbc(font);  // a 2, b 3, c 1, blank 1; line height 3
    struct Case {
        const char* what;
        std::string text;
        int right;
        int bottom;
        std::vector<std::string> lines;
    };
    // Every word is stored with a blank behind it, so "ab " takes 6 and two of them just fill 12.
    // A first word that is too wide still closes the current line, which leaves an empty entry in
    // front of it. With the bottom at 6, a second line would end exactly there and is already
    // dropped.
    const std::vector<Case> cases = {
        {"fits one line", "a b", 100, 100, {"a b "}},
        {"breaks at a word", "ab ab ab", 12, 100, {"ab ab ", "ab "}},
        {"paragraphs", "a\nb\n", 100, 100, {"a ", "b "}},
        {"blank paragraph skipped", "a\n \nb", 100, 100, {"a ", "b "}},
        {"too wide word stands alone", "bbbbbb a", 10, 100, {"", "bbbbbb ", "a "}},
        {"words below the bottom dropped", "ab ab ab ab", 12, 6, {"ab ab "}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        font.WrapLines(c.text, lines, 0, 0, c.right, c.bottom);
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

// A wrapped line keeps its trailing blank, which is therefore blitted and counts in the width: 3
// in a rectangle of 5 starts at x 1.
TEST_F(FontDrawTest, WrappedCentredDrawsEachLineCentredOnItsRow) {
    KrMonoFont font;
    LoadAbc(font);
    screen.Clear();
    font.DrawWrappedCentred(&g, "a a", 0, 0, 5, 100);  // "a " per line, 3 wide
    EXPECT_THAT(screen.Log(), ElementsAre("Blt 1,0 src (0,0,2,3)", "Blt 3,0 src (9,0,1,3)",
                                          "Blt 1,3 src (0,0,2,3)", "Blt 3,3 src (9,0,1,3)"));
}

TEST_F(FontDrawTest, JustifiedParagraphFillsTheRectangleLineByLine) {
    KrMonoFont font;
    LoadAbc(font);
    std::vector<std::string> lines;
    // Width 8: "ab ab" is 11 wide, so each line takes one "ab" and a "c".
    screen.Clear();
    EXPECT_EQ(font.BreakJustified(lines, &g, "ab c ab c ab", KrRect{0, 0, 8, 100}, 1), 3);
    EXPECT_THAT(lines, ElementsAre("ab c", "ab c", "ab"));
    // Justified lines end at the right edge; the last one is left-aligned.
    const std::vector<std::string> log = screen.Log();
    // An ASSERT rather than an EXPECT, because the checks below index the log. The lines give 4, 4
    // and 2 blits, so entries 4 and 8 open the second and third line.
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[3], "Blt 7,0 src (7,0,1,3)");  // "c" pushed to the edge by an extra of 1
    EXPECT_EQ(log[4], "Blt 0,4 src (0,0,2,3)");  // second line 3 + gap 1 lower
    EXPECT_EQ(log[8], "Blt 0,8 src (0,0,2,3)");
    // Only the lines that fit the rectangle's height are drawn.
    EXPECT_EQ(font.BreakJustified(lines, &g, "ab c ab c ab", KrRect{0, 0, 8, 7}, 1), 2);
    // A word wider than the rectangle stands alone and is still drawn.
    screen.Clear();
    EXPECT_EQ(font.BreakJustified(lines, &g, "bbbb a", KrRect{0, 0, 5, 100}, 0), 2);
    // The vector still held the lines of the earlier calls, so this also shows that BreakJustified
    // replaces its contents.
    EXPECT_THAT(lines, ElementsAre("bbbb", "a"));
    // The rectangle only steers the breaking and does not cut: "bbbb" is 12 wide in a rectangle of
    // 5, yet all four glyphs are blitted, and then "a".
    EXPECT_EQ(screen.calls.size(), 5u);
}

// Copies point to the same metrics object, which is why the addresses are compared. A new load
// must give the font another object instead of changing the shared one, or the copy would lose its
// glyphs.
TEST_F(FontTest, CopiesShareMetricsUntilTheOriginalLoadsAgain) {
    KrMonoFont font;
    LoadAbc(font);
    font.SetSpacing(2);
    font.SetTabStops({{5, 1}});
    KrMonoFont copy(font);
    EXPECT_EQ(&copy.GetMetrics(), &font.GetMetrics());
    EXPECT_EQ(copy.GetSpacing(), 2);
    EXPECT_EQ(copy.GetTabStopCount(), 1);
    LoadMono(font, {"#"}, "z");
    EXPECT_NE(&copy.GetMetrics(), &font.GetMetrics());
    EXPECT_TRUE(copy.HasGlyph('a'));
    EXPECT_FALSE(font.HasGlyph('a'));

    KrFont plain;
    plain.CopySettings(font);
    EXPECT_EQ(&plain.GetMetrics(), &font.GetMetrics());
    EXPECT_EQ(plain.GetFontClip().right, INT_MAX);
}

TEST_F(FontTest, MonoFontIsTintedToItsColour) {
    KrMonoFont font;
    // Set before any picture exists, so the colour has to be remembered and applied by the load.
    // The later call recolours the loaded picture without another load.
    font.SetColour(0x102030);
    LoadMono(font, {"#.#"}, "ab");
    EXPECT_EQ(font.GetImage()->GetBits()[0], 0xFF102030u);
    EXPECT_EQ(font.GetImage()->GetBits()[1] >> 24, 0u);  // alpha kept
    font.SetColour(0xFF0000);
    EXPECT_EQ(font.GetImage()->GetBits()[2], 0xFFFF0000u);
}

// Tinting writes into the picture's pixels, so a copy that shared them would change colour
// together with its original.
TEST_F(FontTest, EachCopyOfAMonoFontOwnsItsColour) {
    KrMonoFont font;
    LoadMono(font, {"#.#"}, "ab");
    KrMonoFont black(font), dark(font);
    black.SetColour(0x000000);
    dark.SetColour(0x404040);
    EXPECT_EQ(font.GetImage()->GetBits()[0], 0xFFFFFFFFu);
    EXPECT_EQ(black.GetImage()->GetBits()[0], 0xFF000000u);
    EXPECT_EQ(dark.GetImage()->GetBits()[0], 0xFF404040u);
    EXPECT_EQ(dark.GetImage()->GetBits()[1] >> 24, 0u);  // the mask goes with the copy
    EXPECT_EQ(font.GetColour(), 0xFFFFFFu);
    // The original recoloured later leaves its copies alone too.
    font.SetColour(0x00FF00);
    EXPECT_EQ(font.GetImage()->GetBits()[2], 0xFF00FF00u);
    EXPECT_EQ(black.GetImage()->GetBits()[2], 0xFF000000u);
    // Copies measure and keep the glyphs they were made with.
    EXPECT_EQ(black.TextWidth("ab"), font.TextWidth("ab"));
    EXPECT_EQ(black.GetSourceRect(), font.GetSourceRect());
    EXPECT_TRUE(black.IsEnabled());
}

// Both loads use the same picture name, and the second replaces the registered art. The original
// keeps its width of 3 only if it neither shares its image with the copy nor reads the picture
// again.
TEST_F(FontTest, ACopyThatLoadsAgainLeavesTheOriginalsPicture) {
    KrMonoFont font;
    LoadMono(font, {"#.#"}, "ab");
    KrMonoFont copy(font);
    LoadMono(copy, {"##"}, "z");
    EXPECT_EQ(font.GetImageWidth(), 3);
    EXPECT_EQ(font.GetImage()->GetWidth(), 3);
    EXPECT_EQ(copy.GetImage()->GetWidth(), 2);
    EXPECT_TRUE(font.HasGlyph('a'));
}

}  // namespace
