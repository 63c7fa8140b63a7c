// What two popups compose into themselves, on the running game: the
// title's quit question under its title picture, and the award popup's
// message inside its box, clear of the trophy's well beside it.

#include <gtest/gtest.h>

#include "engine/text/text_box.h"
#include "engine/widgets/dx_dialog.h"
#include "game/app/awards.h"
#include "game/app/dialog_kit.h"
#include "game/app/message_box.h"
#include "game/app/testing/dialog_script.h"
#include "game/frontend/intro.h"
#include "game/testing/game_harness.h"

namespace {

class PopupPiecesTest : public game_testing::OnePlayerGameTest {
protected:
    PopupPiecesTest() : OnePlayerGameTest("POPUPS") {}

    // The dialog's piece that shows the picture, or null.
    static KrOverlay* PieceShowing(KrDxDialog& d, const KrOverlay& picture) {
        for (KrOverlay* child : d.Children())
            if (child != d.Background() && picture.GetImage() != nullptr && child->GetImage() == picture.GetImage())
                return child;
        return nullptr;
    }
};

TEST_F(PopupPiecesTest, TheQuitQuestionShowsTheQuitTitleAboveItsFrame) {
    Intro& title = *static_cast<Intro*>(App().GetState(kIntroState));
    KrButton& quit = title.Button(Intro::kQuitButton);
    ASSERT_TRUE(Game().StepUntil([&] { return quit.IsShown() && quit.acceptsInput; }, 1500));
    ASSERT_TRUE(App().m_Overlays.Dialog.TitleQuit.HasImage()) << "the quit title is not in the image bank";

    bool shown = false;
    KrRect at{}, frame{};
    DialogScript script(App());
    script.Wait(5).Then([&](KrDxDialog& d) {
        if (KrOverlay* piece = PieceShowing(d, App().m_Overlays.Dialog.TitleQuit)) {
            shown = piece->IsEnabled();
            at = piece->GetRect();
        }
        frame = d.Background()->GetRect();
        d.EndDialog(kMessageBoxNo);
        return true;
    });
    Game().Click(quit.GetCenterX(), quit.GetCenterY());
    Game().Step(30);
    ASSERT_TRUE(script.Done());
    ASSERT_TRUE(shown) << "the quit question has no title picture";
    // Centred on the frame, its middle 20 pixels above the frame's top.
    EXPECT_EQ(at.left + at.right, frame.left + frame.right);
    EXPECT_NEAR((at.top + at.bottom) / 2, frame.top - 20, 1);
}

TEST_F(PopupPiecesTest, TheAwardMessageSitsInsideItsBoxClearOfTheTrophysWell) {
    KrRect text{}, box{}, well{};
    DialogScript script(App());
    script.Wait(5).Then([&](KrDxDialog& d) {
        for (KrOverlay* child : d.Children())
            if (dynamic_cast<KrTextBox*>(child) != nullptr) text = child->GetRect();
        if (KrOverlay* b = PieceShowing(d, GetFrame9(kFramePurpleBox, 300, 196))) box = b->GetRect();
        if (KrOverlay* w = PieceShowing(d, GetFrame9(kFrameSunkenBox, 200, 196))) well = w->GetRect();
        d.EndDialog(1);
        return true;
    });
    // A chain of five earns the first chain award and its popup.
    ASSERT_TRUE(App().GetAwards().Check(5, Awards::kChain));
    ASSERT_TRUE(script.Done());
    ASSERT_GT(box.right, box.left);
    ASSERT_GT(well.right, well.left);
    // The box of 300 x 196 less 20 each way, centred on the box.
    EXPECT_EQ(text.right - text.left, 280);
    EXPECT_EQ(text.bottom - text.top, 176);
    EXPECT_EQ(text.left + text.right, box.left + box.right);
    EXPECT_EQ(text.top + text.bottom, box.top + box.bottom);
    EXPECT_GE(text.left, well.right) << "the message starts under the trophy's well";
}

}  // namespace
