/*
 * Checks the laid-out question first without opening it, then through its modal loop. The modal
 * cases queue their steps on a script before calling DoModal, because that call returns only when
 * the dialog has ended, and then compare the returned id. Button steps call OnButtonReleased
 * directly, so they depend on no mouse position.
 */
#include "game/frontend/start_or_continue_dlg.h"

#include <gtest/gtest.h>

#include "engine/widgets/kr_font_button.h"
#include "game/app/message_box.h"
#include "game/app/testing/dialog_script.h"
#include "game/testing/game_harness.h"

namespace {

using game_testing::GameTest;

class StartOrContinueTest : public GameTest {
protected:
    KrFontButton* Button(StartOrContinueDlg& d, int id) {
        for (const auto& b : d.OwnedButtons())
            if (b->id == id) return b.get();
        return nullptr;
    }
};

TEST_F(StartOrContinueTest, TheDialogAsksAboveTheGameAndNamesItsButtons) {
    StartOrContinueDlg d;
    d.Layout();
    ASSERT_EQ(d.OwnedButtons().size(), 3u);
    EXPECT_NE(Button(d, StartOrContinueDlg::kContinue), nullptr);
    EXPECT_EQ(Button(d, StartOrContinueDlg::kNewGame)->Caption(), "NEW GAME");
    const KrRect frame = d.Background()->GetRect();
    EXPECT_EQ(frame.top, 120);
    EXPECT_EQ(frame.left, 400 - (frame.right - frame.left) / 2);
    int lines = 0;
    for (const auto& t : d.Texts()) lines += t->text == "CONTINUE PREVIOUS GAME?" ? 1 : 0;
    EXPECT_EQ(lines, 3);  // with its two shadows
}

TEST_F(StartOrContinueTest, EscapeCancelsAndContinueAsksNothing) {
    {
        StartOrContinueDlg d;
        d.Layout();
        DialogScript script(App());
        script.Wait(2).Key(0x1B);
        EXPECT_EQ(d.DoModal(0), StartOrContinueDlg::kCancel);
    }
    {
        StartOrContinueDlg d;
        d.Layout();
        DialogScript script(App());
        script.Wait(2).Then([&](KrDxDialog&) {
            d.OnButtonReleased(Button(d, StartOrContinueDlg::kContinue));
            return true;
        });
        EXPECT_EQ(d.DoModal(0), StartOrContinueDlg::kContinue);
        EXPECT_FALSE(script.Stuck());
    }
}

TEST_F(StartOrContinueTest, ANewGameMustBeConfirmed) {
    StartOrContinueDlg d;
    d.Layout();
    bool refusedStillOpen = false;
    DialogScript script(App());
    const auto pressNewGame = [&](KrDxDialog&) {
        d.OnButtonReleased(Button(d, StartOrContinueDlg::kNewGame));
        return true;
    };
    const auto answer = [&](bool yes) {
        // The answer is captured by value because the step runs after this call has returned, when
        // a reference to the parameter would dangle.
        return [&, yes](KrDxDialog&) {
            const MessageBoxParts* parts = OpenMessageBoxParts();
            if (parts == nullptr) return false;
            parts->dialog->OnButtonReleased(yes ? parts->yes : parts->no);
            return true;
        };
    };
    // The press opens the message box from within its own step, so the answer has to be a later
    // step that runs while that press is still waiting.
    script.Wait(2).Then(pressNewGame).Wait(2).Then(answer(false)).Wait(2).Then([&](KrDxDialog& open) {
        // Comparing addresses shows that the open dialog is the question itself again, not the
        // message box or a new question.
        refusedStillOpen = &open == &d;
        return true;
    });
    script.Then(pressNewGame).Wait(2).Then(answer(true));
    EXPECT_EQ(d.DoModal(0), StartOrContinueDlg::kNewGame);
    EXPECT_TRUE(refusedStillOpen);
    EXPECT_FALSE(script.Stuck());
}

}  // namespace
