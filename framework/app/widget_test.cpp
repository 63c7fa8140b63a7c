/*
 * Checks Widget's geometry, colour table, flags and text helpers by comparing results with values
 * worked out by hand. Plain state is tested on a bare Widget, and the cursor test adds a
 * WidgetManager over a fake host that logs what reaches it. The text helper tests draw through a
 * Graphics whose font and image record calls, so expected positions follow from a constant glyph
 * width and the widget's width of 100.
 */
#include "framework/app/widget.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/app/testing/fake_widget_host.h"
#include "framework/app/widget_manager.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/testing/fixed_width_font.h"
#include "framework/graphics/testing/recording_image.h"

namespace Pyxa {
namespace {

using ::testing::ElementsAre;
using testing::FakeWidgetHost;
using testing::FixedWidthFont;
using testing::RecordingImage;

// The sign separates buttons 0 and 1 and the magnitude gives the clicks, so -2 is a double click
// of button 1; code 3 stands apart as a single click of button 2.
TEST(ClickCodeTest, TranslatesToButtonAndClickCount) {
    struct Case {
        int code, button, clicks;
    } cases[] = {{1, 0, 1}, {2, 0, 2}, {-1, 1, 1}, {-2, 1, 2}, {3, 2, 1}};
    for (const Case& c : cases) {
        MouseClick click = TranslateClickCode(c.code);
        EXPECT_EQ(click.button, c.button) << c.code;
        EXPECT_EQ(click.clickCount, c.clicks) << c.code;
    }
}

// Zero counts as one digit and a minus sign as none. DrawDigitStripNumber loops over this count,
// so a result of 0 for n = 0 would draw nothing.
TEST(WidgetTest, CountDigits) {
    Widget w;
    struct Case {
        int n, digits;
    } cases[] = {{0, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {-5, 1}, {2147483647, 10}};
    for (const Case& c : cases) EXPECT_EQ(w.CountDigits(c.n), c.digits) << c.n;
}

TEST(WidgetTest, SetColorGrowsTableWithOpaqueBlack) {
    Widget w;
    w.SetColor(4, Rgba(1, 2, 3, 4));
    ASSERT_EQ(w.colours.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.colours[i], Rgba(0, 0, 0, 255)) << i;
    EXPECT_EQ(w.GetColor(4), Rgba(1, 2, 3, 4));
    // Reads outside the table give the fallback, opaque black unless the caller passes one; an
    // existing entry wins over the fallback.
    EXPECT_EQ(w.GetColor(5), Rgba(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(-1), Rgba(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(9, Rgba(7, 7, 7)), Rgba(7, 7, 7));
    EXPECT_EQ(w.GetColor(4, Rgba(7, 7, 7)), Rgba(1, 2, 3, 4));
    w.SetColor(-3, Rgba(9, 9, 9));  // ignored
    EXPECT_EQ(w.colours.size(), 5u);
}

TEST(WidgetTest, SetColorsReplacesTheTableThroughSetColor) {
    struct Counting : Widget {
        void SetColor(int index, const Rgba& c) override {
            seen.push_back(index);
            Widget::SetColor(index, c);
        }
        std::vector<int> seen;
    } w;
    // Leaves eight entries behind, so the later check for exactly two proves that SetColors drops
    // the old table. Clearing the log keeps this call out of the expected indices.
    w.SetColor(7, Rgba(1, 1, 1));
    w.seen.clear();
    const Rgba list[] = {Rgba(1, 0, 0), Rgba(0, 1, 0)};
    w.SetColors(list, 2);
    EXPECT_THAT(w.seen, ElementsAre(0, 1));
    EXPECT_THAT(w.colours, ElementsAre(Rgba(1, 0, 0), Rgba(0, 1, 0)));
    const int rgb[][3] = {{10, 20, 30}};
    w.SetColors(rgb, 1);
    EXPECT_THAT(w.colours, ElementsAre(Rgba(10, 20, 30, 255)));
}

// With x = 10 and width 30 the last column inside is 39 and 40 is already outside; vertically 59
// is in and 60 is out.
TEST(WidgetTest, ContainsIsHalfOpenInParentCoordinatesAndInnerRectTakesInsets) {
    Widget w;
    w.Resize(10, 20, 30, 40);
    EXPECT_TRUE(w.Contains(10, 20));
    EXPECT_TRUE(w.Contains(39, 59));
    EXPECT_FALSE(w.Contains(40, 20));
    EXPECT_FALSE(w.Contains(10, 60));
    EXPECT_FALSE(w.Contains(9, 20));
    // Insets run left, top, right, bottom: x = 10 + 1, y = 20 + 2, width = 30 - 1 - 3 = 26, height
    // = 40 - 2 - 4 = 34.
    w.insets = Insets{1, 2, 3, 4};
    EXPECT_EQ(w.InnerRect(), Rect(11, 22, 26, 34));
    EXPECT_EQ(w.GetRect(), Rect(10, 20, 30, 40));
}

TEST(WidgetTest, IntersectsUsesHalfOpenRectangles) {
    Widget a, b;
    // The first widget ends at column 9 and the second starts at 10, so touching edges do not
    // count. Moving to (9, 9) makes them share one pixel.
    a.Resize(0, 0, 10, 10);
    b.Resize(10, 0, 10, 10);
    EXPECT_FALSE(a.Intersects(&b));
    b.Move(9, 9);
    EXPECT_TRUE(a.Intersects(&b));
}

TEST(WidgetTest, ShowHandCursorNeedsAManager) {
    FakeWidgetHost host;
    WidgetManager manager(&host);
    Widget w;
    w.ShowHandCursor(true);
    EXPECT_TRUE(host.cursors.empty());
    manager.AddWidget(&w);
    w.ShowHandCursor(true);
    w.ShowHandCursor(false);
    EXPECT_THAT(host.cursors, ElementsAre(1, 0));
    // The widget is declared after the manager and so is destroyed first; it has to be taken out
    // while both are alive.
    manager.RemoveWidget(&w);
}

TEST(WidgetTest, BaseEventsKeepFocusAndVisibilityFlags) {
    Widget w;
    w.GotFocus();
    EXPECT_TRUE(w.hasFocus);
    w.LostFocus();
    EXPECT_FALSE(w.hasFocus);
    EXPECT_FALSE(w.AcceptsFocus());
    w.acceptsFocus = true;
    EXPECT_TRUE(w.AcceptsFocus());
    EXPECT_TRUE(w.HitsPoint(-100, 100));
    w.SetVisible(false);
    EXPECT_FALSE(w.visible);
}

// --- Text helpers -------------------------------------------------------------

class TextHelperTest : public ::testing::Test {
protected:
    RecordingImage image{200, 100};
    Graphics g{&image};
    // Ten pixels per character, ascent 12, line height 16; the expected numbers below are built
    // from these.
    FixedWidthFont font{10, 12, 16};
    Widget w;

    void SetUp() override {
        g.SetFont(&font);
        w.width = 100;
        w.height = 50;
    }
};

TEST_F(TextHelperTest, DrawTextCenteredCentresByStringWidth) {
    // Three characters are 30 wide, so x = (100 - 30) / 2 = 35. The text's y is its baseline,
    // which puts the top of the returned box at 30 - 12 = 18.
    Rect r = w.DrawTextCentered(g, 30, L"abc");
    ASSERT_EQ(font.drawn.size(), 1u);
    EXPECT_EQ(font.drawn[0].x, 35);
    EXPECT_EQ(font.drawn[0].y, 30);
    EXPECT_EQ(r, Rect(35, 18, 30, 16));
    // Odd spare width: integer division toward zero, also when negative.
    EXPECT_EQ(w.DrawTextCentered(g, 0, L"abcdefghijk").x, -5);
}

TEST_F(TextHelperTest, DrawShadowedTextCenteredDrawsShadowFirst) {
    Rgba colour(200, 100, 50), shadow(0, 0, 0, 128);
    Rect r = w.DrawShadowedTextCentered(g, 30, L"ab", colour, shadow, Point{2, -3});
    ASSERT_EQ(font.drawn.size(), 2u);
    EXPECT_EQ(font.drawn[0].x, 42);
    EXPECT_EQ(font.drawn[0].y, 27);
    EXPECT_EQ(font.drawn[0].colour, shadow);
    EXPECT_EQ(font.drawn[1].x, 40);
    EXPECT_EQ(font.drawn[1].y, 30);
    EXPECT_EQ(font.drawn[1].colour, colour);
    EXPECT_EQ(g.GetColor(), colour);
    // The box covers text and shadow together: 20 + 2 wide, 16 + 3 high, its top raised by the
    // shadow's -3.
    EXPECT_EQ(r, Rect(40, 30 - 3 - 12, 22, 19));
}

TEST_F(TextHelperTest, ColourCodedTextTurnsMarkupOnForTheCallOnly) {
    // Starts with markup off, so the final check can tell restoring the old value from leaving it
    // on. Only the four visible characters count towards the width of 40.
    g.colourMarkup = false;
    int width = w.DrawColorCodedText(g, L"ab^FF0000^cd", 0, 20, 100, -1, true, 0, -1);
    EXPECT_EQ(width, 40);
    EXPECT_THAT(font.Texts(), ElementsAre(L"ab", L"cd"));
    EXPECT_FALSE(g.colourMarkup);
}

TEST_F(TextHelperTest, WrappedTextHelpersUseTheContext) {
    g.colourMarkup = false;
    const std::wstring text = L"aaa bbb ccc";
    // "aaa bbb" takes 70 of the 75 pixels and adding " ccc" would need 110, so the break falls
    // before "ccc".
    int height = w.DrawWrappedText(g, Rect(0, 0, 75, 100), text, -1, -1);
    EXPECT_THAT(font.Texts(), ElementsAre(L"aaa bbb", L"ccc"));
    EXPECT_FALSE(g.colourMarkup);
    EXPECT_EQ(w.WrappedTextHeight(g, 75, text, -1), height);
}

TEST_F(TextHelperTest, DigitStripShowsEachDigitThroughItsOwnClip) {
    RecordingImage strip(100, 12);  // ten digits, 10 pixels each
    w.DrawDigitStripNumber(g, 407, 5, 6, &strip, 2);
    ASSERT_EQ(image.calls.size(), 3u);
    // Each call blits the part of the strip visible through a digit-wide clip.
    const int wantX[] = {5, 17, 29};
    const int wantSrcX[] = {40, 0, 70};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(image.calls[i].op, "Blt");
        EXPECT_EQ(image.calls[i].x, wantX[i]) << i;
        EXPECT_EQ(image.calls[i].src, Rect(wantSrcX[i], 0, 10, 12)) << i;
    }
    image.Clear();
    w.DrawDigitStripNumber(g, 0, 0, 0, &strip, 0);
    ASSERT_EQ(image.calls.size(), 1u);
    EXPECT_EQ(image.calls[0].src, Rect(0, 0, 10, 12));
}

TEST_F(TextHelperTest, WithoutAFontNothingIsDrawn) {
    g.SetFont(nullptr);
    Rect r = w.DrawTextCentered(g, 10, L"abc");
    EXPECT_EQ(r.width, 0);
    w.DrawShadowedTextCentered(g, 10, L"abc", Rgba(), Rgba(), Point{1, 1});
    EXPECT_TRUE(font.drawn.empty());
}

}  // namespace
}  // namespace Pyxa
