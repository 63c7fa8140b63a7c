/*
 * Lays out real dialogs and reads their widgets back to check the label tables, button rows,
 * message text, layered text and cached pieces of the dialog kit. A dialog test calls Setup first,
 * since that supplies the background its positions are measured from, then places or rebuilds the
 * dialog and compares rectangles. Sizes that depend on fonts or art are measured at run time.
 * Earlier tests may have filled the caches already, so button loads are compared as a difference.
 */
#include "game/app/dialog_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/app/tuzzles_base.h"
#include "game/app/testing/dialog_script.h"
#include "game/testing/game_harness.h"

namespace {

class DialogKitTest : public SharedGameDialogTest {
protected:
    const KrFont& Label() { return App().m_fntMono14; }
    // Works out the shared button width again from the captions. A widest caption of 60 pixels
    // gives 110 and stays at the floor of 140, while one of 120 gives 170. An empty or null table
    // gives 140.
    int ExpectedWidth(const ButtonLabel* labels) {
        int w = 140;
        for (int i = 0; i < LabelCount(labels); ++i) w = std::max(w, Label().TextWidth(labels[i].label) + 50);
        return w;
    }
};

// Counting stops at the missing label, so a table holding just its terminator and a null table
// both give 0. Keys are spelled out as numbers here so that a changed engine constant shows up.
TEST(DialogLabels, TablesEndWithTheTerminatorAndCarryTheirIdsAndKeys) {
    EXPECT_EQ(LabelCount(kLabelsNone), 0);
    EXPECT_EQ(LabelCount(nullptr), 0);
    EXPECT_EQ(LabelCount(kLabelsPlayers), 3);
    EXPECT_EQ(kLabelsPlayers[0].key, 0x2E0000);
    EXPECT_EQ(kLabelsPlayers[1].key, 0x2D0000);
    EXPECT_EQ(kLabelsPlayers[2].key, 0x1B);
    EXPECT_EQ(kLabelsApplyCancel[1].key, 3);
    EXPECT_EQ(kLabelsDifficulty[0].id, 12);
    EXPECT_EQ(kLabelsDifficulty[1].id, 11);
    EXPECT_EQ(kLabelsContinueOrNew[2].id, 10);
}

TEST_F(DialogKitTest, ButtonsShareTheWidestCaptionPlusFiftyAtLeast140AndSitInARowOnTheBar) {
    // A caption of about 200 pixels.
    std::string wide;
    while (Label().TextWidth(wide) < 200) wide += "W";
    // A caption of at least 200 pixels asks for 250 or more, well past the floor of 140. The entry
    // points into the string's buffer, so wide must not change while the row is in use.
    const ButtonLabel wideRow[] = {{"OK", 1, 0}, {wide.c_str(), 2, 0}, {nullptr, 0, 0}};
    // The 140 expected for the CANCEL and OK row holds only while CANCEL measures at most 90, as
    // 90 + 50 = 140.
    ASSERT_LT(Label().TextWidth("CANCEL"), 90);

    struct Case {
        const ButtonLabel* labels;
        int style;
        int width;  // 0: from the captions
    };
    const Case cases[] = {
        {kLabelsCancelOk, 0, 140},
        {kLabelsPlayers, 0, 0},
        {kLabelsApplySaveQuit, 1, 0},
        {wideRow, 1, Label().TextWidth(wide) + 50},
    };
    for (const Case& c : cases) {
        const int n = LabelCount(c.labels);
        SCOPED_TRACE(testing::Message() << c.labels[0].label << " x " << n << " style " << c.style);
        FancyDlg dialog(c.style);
        dialog.Setup(nullptr, Label(), 512, 350, c.labels);
        dialog.Center();
        const int w = c.width != 0 ? c.width : ExpectedWidth(c.labels);
        EXPECT_EQ(dialog.ButtonWidthAsked(), w);
        // The stretched button can come out wider than asked, so button positions below use its
        // real width, while the bar is sized from w.
        KrSizeableButton& prototype = GetSizedButton(kSizedButtonDialog, w);
        EXPECT_GE(prototype.ScaledWidth(), w);

        KrOverlay& bar = dialog.ButtonBar();
        // Each button is allotted its width plus 10, and 70 is added for the ends: two buttons of
        // 140 ask for 150 * 2 + 70 = 370.
        EXPECT_EQ(bar.ScaledWidth(), GetFrame3((w + 10) * n + 70).ScaledWidth());
        const KrRect bg = dialog.Background()->GetRect();
        if (c.style == 1) {
            EXPECT_EQ(bar.GetRect().right, bg.right + 35);
            EXPECT_EQ(bar.GetRect().bottom, bg.bottom + 55);
        } else {
            const KrRect attachment = dialog.Attachment().GetRect();
            // These two checks come down to overlaps: the attachment starts 34 pixels above the
            // frame's bottom edge, and the bar starts 15 pixels above the attachment's bottom
            // edge.
            EXPECT_EQ(attachment.bottom - attachment.top - 34, attachment.bottom - bg.bottom);
            EXPECT_EQ(bar.GetRect().bottom - (bar.ScaledHeight() - 15), attachment.bottom);
        }

        // Buttons stand 5 pixels apart, and the row is centred on the bar with a gap counted after
        // the last button too. With a bar of 370 and two buttons of 140, step is 145 and start is
        // (370 - 290) / 2 = 40.
        const int step = prototype.ScaledWidth() + 5;
        const int start = (bar.ScaledWidth() - step * n) / 2;
        ASSERT_EQ(static_cast<int>(dialog.OwnedButtons().size()), n);
        for (int k = 0; k < n; ++k) {
            const KrFontButton& button = *dialog.OwnedButtons()[static_cast<std::size_t>(k)];
            EXPECT_EQ(button.Caption(), c.labels[k].label);
            EXPECT_EQ(button.id, c.labels[k].id);
            EXPECT_EQ(button.ScaledWidth(), prototype.ScaledWidth());
            EXPECT_EQ(button.captionOffsetY, 2);
            EXPECT_EQ(button.GetX(), bar.GetX() + start + k * step);
            EXPECT_EQ(button.GetY(), bar.GetY() + (bar.ScaledHeight() - button.ScaledHeight()) / 2 - 17);
        }
    }
}

// The highscores' frame is tall enough that, centred, its bar at the bottom
// right would hang past the screen's corner: the row comes back onto the
// screen, and goes back to its place once the frame moves up.
TEST_F(DialogKitTest, AButtonRowThatWouldLeaveTheScreenIsMovedBackOntoIt) {
    FancyDlg dialog(1);
    dialog.Setup(nullptr, Label(), 725, 506, kLabelsOkClose);
    dialog.Center();
    const KrRect screen{0, 0, App().ScreenWidth(), App().ScreenHeight()};
    const auto inside = [&screen](const KrRect& r) {
        return r.left >= screen.left && r.top >= screen.top && r.right <= screen.right && r.bottom <= screen.bottom;
    };
    const KrRect bg = dialog.Background()->GetRect();
    // Without this the test could pass on a frame whose row never needed moving.
    ASSERT_GT(bg.bottom + 55, screen.bottom) << "the frame no longer reaches the bottom: pick a taller one";
    EXPECT_TRUE(inside(dialog.ButtonBar().GetRect()));
    ASSERT_EQ(dialog.OwnedButtons().size(), 1u);
    const KrFontButton& ok = *dialog.OwnedButtons()[0];
    EXPECT_TRUE(inside(ok.GetRect()));
    // The button still sits on its bar.
    EXPECT_GE(ok.GetX(), dialog.ButtonBar().GetX());
    EXPECT_LE(ok.GetRect().right, dialog.ButtonBar().GetRect().right);

    // At the top left the row fits again, so the earlier shift must be undone; a shift kept in the
    // offsets would leave the bar short of its 35 and 55.
    dialog.Move(0, 0);
    const KrRect moved = dialog.Background()->GetRect();
    EXPECT_EQ(dialog.ButtonBar().GetRect().right, moved.right + 35);
    EXPECT_EQ(dialog.ButtonBar().GetRect().bottom, moved.bottom + 55);
}

TEST_F(DialogKitTest, ARowMovedWhileTheDialogWasBuiltElsewhereIsCentredWhereItStands) {
    // Built at the top left, the row would start left of the screen; the
    // offsets taken there must not keep that move once the dialog is placed.
    FancyDlg dialog(0);
    // Three buttons ask for a bar of at least 150 * 3 + 70 = 520, which overhangs a frame of 300
    // by about 110 on each side. With the frame at the left edge, the row has to be shifted right.
    dialog.Setup(nullptr, Label(), 300, 200, kLabelsPlayers);
    ASSERT_LT(dialog.Background()->GetX(), 1);
    ASSERT_GT(dialog.ButtonBar().ScaledWidth(), 300) << "the bar no longer overhangs the frame: pick a narrower one";
    // The offsets are taken again while the shift is in force, the moment at which it could slip
    // into them. Center then moves the dialog to where no shift is needed.
    dialog.RecomputeOffsets();
    dialog.Center();
    const int middle = dialog.Background()->GetCenterX();
    EXPECT_EQ(dialog.ButtonBar().GetCenterX(), middle);
    EXPECT_EQ(dialog.Attachment().GetCenterX(), middle);
    const KrRect first = dialog.OwnedButtons().front()->GetRect();
    const KrRect last = dialog.OwnedButtons().back()->GetRect();
    // The centred row counts a 5-pixel gap after its last button, so 5 is added to find its
    // middle. The tolerance of 1 covers halves lost in integer division.
    EXPECT_NEAR((first.left + last.right + 5) / 2, middle, 1);
}

TEST_F(DialogKitTest, AnEmptyTableGivesNoButtonsAndABarOf70) {
    FancyDlg dialog(1);
    dialog.Setup(nullptr, Label(), 300, 200, kLabelsNone);
    EXPECT_TRUE(dialog.OwnedButtons().empty());
    // With no buttons the width term drops out: (w + 10) * 0 + 70 = 70, whatever w is.
    EXPECT_EQ(dialog.ButtonBar().ScaledWidth(), GetFrame3(70).ScaledWidth());
    EXPECT_EQ(dialog.FindButtonWithId8(), nullptr);
}

TEST_F(DialogKitTest, ARebuildReusesTheButtonsItHasAndDropsOnlyTheSurplus) {
    FancyDlg dialog(0);
    dialog.Setup(nullptr, Label(), 512, 350, kLabelsPlayers);
    ASSERT_EQ(dialog.OwnedButtons().size(), 3u);
    KrFontButton* first = dialog.OwnedButtons()[0].get();
    KrFontButton* second = dialog.OwnedButtons()[1].get();
    EXPECT_EQ(dialog.FindButtonWithId8(), first);

    // Going from three labels to two must relabel the first two button objects in place, so
    // pointers to them stay valid. Id 8 disappears because the first button now carries CANCEL's
    // 2.
    dialog.BuildButtonRow(kLabelsCancelOk);
    ASSERT_EQ(dialog.OwnedButtons().size(), 2u);
    EXPECT_EQ(dialog.OwnedButtons()[0].get(), first);
    EXPECT_EQ(dialog.OwnedButtons()[1].get(), second);
    EXPECT_EQ(first->Caption(), "CANCEL");
    EXPECT_EQ(second->id, 1);
    EXPECT_EQ(dialog.FindButtonWithId8(), nullptr);
}

TEST_F(DialogKitTest, FramesAndButtonsAreCachedAndANewWidthCopiesAKnownStyle) {
    KrOverlay& frame = GetFrame9(kFramePurpleBox, 333, 177);
    EXPECT_EQ(&GetFrame9(kFramePurpleBox, 333, 177), &frame);
    EXPECT_NE(&GetFrame9(kFrameSunkenBox, 333, 177), &frame);
    EXPECT_GE(frame.ScaledWidth(), 333);
    EXPECT_GE(frame.ScaledHeight(), 177);
    EXPECT_EQ(&GetFrame3(444), &GetFrame3(444));

    // Makes sure an orange button is cached before the count is taken, so width 211 has to be
    // copied. The small style may still load for 211 if nothing used it earlier, and 212 then
    // copies it, so the difference can be 0 or 1.
    GetSizedButton(kSizedButtonDialogOrange, 150);
    const int loads = SizedButtonLoads();
    KrSizeableButton& a = GetSizedButton(kSizedButtonDialogOrange, 211);
    KrSizeableButton& b = GetSizedButton(kSizedButtonSmall, 211);
    GetSizedButton(kSizedButtonSmall, 212);
    EXPECT_EQ(&GetSizedButton(kSizedButtonDialogOrange, 211), &a);
    EXPECT_NE(&a, &b);
    EXPECT_GE(a.ScaledWidth(), 211);
    // The orange style was known: no load.  The small style loads at most once.
    EXPECT_LE(SizedButtonLoads() - loads, 1);
    // Small buttons have four looks (hover and disabled), dialog buttons three.
    EXPECT_EQ(b.styleFlags, 3);
    EXPECT_EQ(a.styleFlags, 1);
}

TEST_F(DialogKitTest, MessageLinesAreCentredAsABlockOrWrappedWhenOneIsTooWide) {
    FancyDlg dialog(0);
    dialog.Setup(nullptr, Label(), 495, 280, kLabelsOkClose);
    KrOverlay frame(31);
    frame.CopyAttributes(GetFrame9(kFramePurpleBox, 392, 176));
    frame.CenterIn(dialog.Background()->GetRect());
    const KrFont& font = *App().m_pDialogFont;
    const int bgY = dialog.Background()->GetY();
    const int lh = font.GetLineHeight();

    for (const bool flag : {false, true}) {
        SCOPED_TRACE(flag);
        dialog.DeleteTexts();
        dialog.AddMessageText("  One\nTwo \r\n\tThree", frame, flag, font);
        ASSERT_EQ(dialog.Texts().size(), 3u);
        // In a frame 176 tall with lines of 20, the first of three starts (176 - 20 - 60) / 2 = 48
        // below the frame's top, or 58 when flag gives back the bottom 20.
        const int y0 = frame.GetY() + (frame.ScaledHeight() - (flag ? 0 : 20) - lh * 3) / 2 - bgY;
        const char* words[] = {"One", "Two", "Three"};
        for (int i = 0; i < 3; ++i) {
            const auto& line = *dialog.Texts()[static_cast<std::size_t>(i)];
            EXPECT_EQ(line.text, words[i]);
            EXPECT_EQ(line.alignment, KrFont::kCentre);
            EXPECT_FALSE(line.wrapped);
            EXPECT_EQ(line.GetY() - bgY, y0 + i * lh);
        }
    }

    dialog.DeleteTexts();
    // Grows the line until it passes the frame's width less 20, which is 372 for a frame of 392.
    std::string longLine;
    while (font.TextWidth(longLine) <= frame.ScaledWidth() - 20) longLine += "word ";
    dialog.AddMessageText("Short\n\n" + longLine, frame, false, font);
    // One overlong line turns the whole message into a single wrapped text, so the short line gets
    // no text of its own.
    ASSERT_EQ(dialog.Texts().size(), 1u);
    const auto& wrapped = *dialog.Texts()[0];
    EXPECT_TRUE(wrapped.wrapped);
    const int left = frame.GetX() - dialog.Background()->GetX();
    const int top = frame.GetY() - bgY;
    EXPECT_EQ(wrapped.wrapRect.left, left + 10);
    EXPECT_EQ(wrapped.wrapRect.top, top + 20);
    EXPECT_EQ(wrapped.wrapRect.right, left + frame.ScaledWidth() - 10);
    EXPECT_EQ(wrapped.wrapRect.bottom, top + frame.ScaledHeight());
    // Searching with rfind from position 0 is a prefix test: the short line is followed by a space
    // and then the line break.
    EXPECT_EQ(wrapped.text.rfind("Short \n", 0), 0u);

    dialog.DeleteTexts();
    dialog.AddMessageText("", frame, false, font);
    EXPECT_TRUE(dialog.Texts().empty());
}

TEST_F(DialogKitTest, ThreeLayerTextIsShadowHighlightThenMain) {
    FancyDlg dialog(1);
    dialog.Setup(&App().m_fntMono18, Label(), 400, 300, kLabelsOkClose);
    // Only the shadow gets its own font. Main and highlight stay null and fall back to the dialog
    // font given to Setup, so the line heights at the end tell the two sources apart.
    KrMonoFont shadow(App().m_fntMono12);
    dialog.shadowFont = &shadow;
    dialog.DrawText3("Caption", 50, 60, KrFont::kLeft);
    ASSERT_EQ(dialog.Texts().size(), 3u);
    const int bx = dialog.Background()->GetX();
    const int by = dialog.Background()->GetY();
    const int expected[3][2] = {{49, 59}, {51, 61}, {50, 60}};
    for (int i = 0; i < 3; ++i) {
        const auto& line = *dialog.Texts()[static_cast<std::size_t>(i)];
        EXPECT_EQ(line.GetX() - bx, expected[i][0]);
        EXPECT_EQ(line.GetY() - by, expected[i][1]);
    }
    EXPECT_EQ(dialog.Texts()[0]->font.GetLineHeight(), App().m_fntMono12.GetLineHeight());
    EXPECT_EQ(dialog.Texts()[2]->font.GetLineHeight(), App().m_fntMono18.GetLineHeight());
}

}  // namespace
