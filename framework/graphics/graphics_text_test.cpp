// The drawing context's text layout: colour markup, justification and word
// wrap, with a font of fixed widths that records what it is asked to draw.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/fixed_width_font.h"
#include "framework/graphics/testing/recording_image.h"

namespace Pyxa {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::FixedWidthFont;
using testing::RecordingImage;

class GraphicsTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_.SetFont(&font_);
        g_.SetColor(Rgba(0, 0, 255, 200));
    }
    int Markup(const std::wstring& text, int justification = -1, bool draw = true, int start = 0, int length = -1,
               int previous = -1) {
        return g_.DrawMarkupText(text, 5, 7, 100, justification, draw, start, length, previous);
    }

    RecordingImage screen_{200, 200};
    FixedWidthFont font_{10, 12, 16};  // 10 per character, ascent 12, height 16, descent 4
    Graphics g_{&screen_};
};

// --- Colour markup

TEST_F(GraphicsTextTest, TwoCaretsDrawOneCaret) {
    EXPECT_EQ(Markup(L"a^^b"), 30);
    EXPECT_THAT(font_.Texts(), ElementsAre(L"a^b"));
}

TEST_F(GraphicsTextTest, ColourTagSwitchesRgbAndKeepsAlpha) {
    EXPECT_EQ(Markup(L"ab^FF0000^cd"), 40);
    ASSERT_EQ(font_.drawn.size(), 2u);
    EXPECT_EQ(font_.drawn[0].text, L"ab");
    EXPECT_EQ(font_.drawn[0].x, 5);
    EXPECT_EQ(font_.drawn[0].y, 7);
    EXPECT_EQ(font_.drawn[0].colour, Rgba(0, 0, 255, 200));
    EXPECT_EQ(font_.drawn[1].text, L"cd");
    EXPECT_EQ(font_.drawn[1].x, 25);
    EXPECT_EQ(font_.drawn[1].colour, Rgba(255, 0, 0, 200));
    EXPECT_EQ(g_.GetColor(), Rgba(255, 0, 0, 200));  // the last tag's colour stays
}

TEST_F(GraphicsTextTest, OldColourTagReturnsToThePreviousColour) {
    Markup(L"^00FF00^a^oldclr^b", -1, true, 0, -1, 0x00123456);
    ASSERT_EQ(font_.drawn.size(), 2u);
    EXPECT_EQ(font_.drawn[0].colour, Rgba(0, 255, 0, 200));
    EXPECT_EQ(font_.drawn[1].colour, Rgba(0x12, 0x34, 0x56, 200));

    font_.drawn.clear();
    g_.SetColor(Rgba(1, 2, 3, 4));
    Markup(L"^00FF00^a^oldclr^b");  // -1: the colour current at the call
    EXPECT_EQ(font_.drawn[1].colour, Rgba(1, 2, 3, 4));
}

TEST_F(GraphicsTextTest, TagCharactersThatAreNotHexCountAsZero) {
    Markup(L"^zz00FF^a^other!^b");
    ASSERT_EQ(font_.drawn.size(), 2u);
    EXPECT_EQ(font_.drawn[0].colour, Rgba(0, 0, 255, 200));
    EXPECT_EQ(font_.drawn[1].colour, Rgba(0, 0, 0, 200));  // "o" but not "oldclr": black
    font_.drawn.clear();
    Markup(L"^zz0000^x");
    EXPECT_EQ(font_.drawn[0].colour, Rgba(0, 0, 0, 200));
}

TEST_F(GraphicsTextTest, ACaretWithTooFewCharactersAfterItEndsTheText) {
    EXPECT_EQ(Markup(L"ab^FF0000"), 20);  // a caret and six more
    EXPECT_THAT(font_.Texts(), ElementsAre(L"ab"));
    EXPECT_EQ(g_.GetColor(), Rgba(0, 0, 255, 200));
    font_.drawn.clear();
    EXPECT_EQ(Markup(L"ab^FF0000)"), 20);  // a caret and seven: a whole tag (closing unchecked)
    EXPECT_EQ(g_.GetColor(), Rgba(255, 0, 0, 200));
}

TEST_F(GraphicsTextTest, MeasuringNeverChangesTheColour) {
    EXPECT_EQ(Markup(L"ab^FF0000^cd", -1, false), 40);
    EXPECT_THAT(font_.drawn, IsEmpty());
    EXPECT_EQ(g_.GetColor(), Rgba(0, 0, 255, 200));
}

TEST_F(GraphicsTextTest, JustificationCentresOrRightAligns) {
    Markup(L"ab^FF0000^cd", 0);  // 40 wide in 100: (100 - 40) / 2 = 30 further
    Markup(L"abc", 1);           // 30 wide: 70 further
    Markup(L"abc", 7);           // other values leave x
    ASSERT_EQ(font_.drawn.size(), 4u);
    EXPECT_EQ(font_.drawn[0].x, 35);
    EXPECT_EQ(font_.drawn[1].x, 55);
    EXPECT_EQ(font_.drawn[2].x, 75);
    EXPECT_EQ(font_.drawn[3].x, 5);
}

TEST_F(GraphicsTextTest, MarkupOffDrawsCaretsAsText) {
    g_.colourMarkup = false;
    EXPECT_EQ(Markup(L"a^^^FF0000^"), 110);
    EXPECT_THAT(font_.Texts(), ElementsAre(L"a^^^FF0000^"));
}

TEST_F(GraphicsTextTest, RangeLimitsTheText) {
    EXPECT_EQ(Markup(L"abcdef", -1, true, 2, 3), 30);
    EXPECT_EQ(Markup(L"abcdef", -1, true, 4, 10), 20);  // past the end: to the end
    EXPECT_THAT(font_.Texts(), ElementsAre(L"cde", L"ef"));
}

TEST_F(GraphicsTextTest, MarkupLineCutsAtTheEnd) {
    EXPECT_EQ(Graphics::DrawMarkupLine(5, 4, 2, &g_, L"abcdef", 0, 0, 100, -1, -1), 20);
    EXPECT_EQ(Graphics::DrawMarkupLine(3, 4, 4, &g_, L"abcdef", 0, 0, 100, -1, -1), -1);
    EXPECT_THAT(font_.Texts(), ElementsAre(L"cd"));
}

// --- Word wrap (box 35 wide: three characters a line)

int Wrap(Graphics& g, const std::wstring& text, int width = 35) {
    return g.DrawWrappedText(text, Rect(0, 100, width, 0), -1, -1);
}

TEST_F(GraphicsTextTest, WrapBreaksAtSpacesAndSkipsTheSpacesAfterABreak) {
    const int height = Wrap(g_, L"ab   cd");
    ASSERT_THAT(font_.Texts(), ElementsAre(L"ab ", L"cd"));
    EXPECT_EQ(font_.drawn[0].y, 112);  // box.y + ascent
    EXPECT_EQ(font_.drawn[1].y, 128);  // one line spacing lower
    EXPECT_EQ(height, 4 + 12 + 32 - 16);
}

TEST_F(GraphicsTextTest, AWordWiderThanTheBoxIsCutWithAtLeastOneCharacterALine) {
    Wrap(g_, L"abcdefgh");
    EXPECT_THAT(font_.Texts(), ElementsAre(L"abc", L"def", L"gh"));
    font_.drawn.clear();
    Wrap(g_, L"abc", 5);  // narrower than one character
    EXPECT_THAT(font_.Texts(), ElementsAre(L"a", L"b", L"c"));
}

TEST_F(GraphicsTextTest, LineBreaksEndLines) {
    const int height = Wrap(g_, L"a\n\nb");
    ASSERT_THAT(font_.Texts(), ElementsAre(L"a", L"b"));  // the empty middle line draws nothing
    EXPECT_EQ(font_.drawn[1].y, 112 + 32);                // but takes its place
    EXPECT_EQ(height, 4 + 12 + 48 - 16);                  // three lines
    font_.drawn.clear();
    EXPECT_EQ(Wrap(g_, L"a\n"), 4 + 12 + 32 - 16);        // a final line break adds a line
}

TEST_F(GraphicsTextTest, SpacesAfterALineBreakAreKept) {
    Wrap(g_, L"a\n b");
    EXPECT_THAT(font_.Texts(), ElementsAre(L"a", L" b"));
}

TEST_F(GraphicsTextTest, TagsTakeNoRoomAndDoNotOutlastTheParagraph) {
    Wrap(g_, L"^FF0000^abc ^00FF00^de");
    ASSERT_THAT(font_.Texts(), ElementsAre(L"abc", L"de"));
    EXPECT_EQ(font_.drawn[0].colour, Rgba(255, 0, 0, 200));
    EXPECT_EQ(font_.drawn[1].colour, Rgba(0, 255, 0, 200));
    EXPECT_EQ(g_.GetColor(), Rgba(0, 0, 255, 200));
}

TEST_F(GraphicsTextTest, OldColourInAParagraphIsTheColourAtItsStart) {
    g_.SetColor(Rgba(9, 8, 7));  // opaque: passed as 0x00RRGGBB, read back as opaque
    Wrap(g_, L"^FF0000^a ^oldclr^b");
    ASSERT_EQ(font_.drawn.size(), 2u);
    EXPECT_EQ(font_.drawn[1].colour, Rgba(9, 8, 7, 255));
}

TEST_F(GraphicsTextTest, ATagCutByTheEndOfTheTextIsSafe) {
    Wrap(g_, L"ab^FF");
    EXPECT_THAT(font_.Texts(), ElementsAre(L"ab"));
}

TEST_F(GraphicsTextTest, LinesEndedAtASpaceAreDrawnOnlyNearTheClip) {
    g_.SetClipRect(0, 120, 200, 10);
    Wrap(g_, L"aa bb cc dd");
    // Lines at 112, 128, 144 end at a space; the last (160) is drawn without the test.
    // Visible: clip.y <= y < clip.y + clip.height + lineSpacing = 146.
    EXPECT_THAT(font_.Texts(), ElementsAre(L"bb", L"cc", L"dd"));
}

TEST_F(GraphicsTextTest, WrappedTextHeightMeasuresWithoutDrawingToTheScreen) {
    FixedWidthFont padded(10, 12, 16, 2, 3);  // padding 2, line spacing 19
    g_.SetFont(&padded);
    g_.colourMarkup = false;
    EXPECT_EQ(Graphics::WrappedTextHeight(&g_, 35, L"", -1), 12 - 2 + 4 - 19);
    EXPECT_EQ(Graphics::WrappedTextHeight(&g_, 35, L"abcdef", -1), 12 - 2 + 4 + 19);
    EXPECT_EQ(Graphics::WrappedTextHeight(&g_, 35, L"^FF0000^abc", 10), 12 - 2 + 4);  // markup always on
    EXPECT_THAT(screen_.calls, IsEmpty());
}

}  // namespace
}  // namespace Pyxa
