/*
 * Tests the choice between Normal and Expert and the two popups, first as a plain decision table,
 * then through real dialogs. The dialog calls are modal, so each test queues a DialogScript
 * beforehand whose steps act on the open dialog while the call is still running. Afterwards the
 * script is asked whether it got stuck or how many dialogs it saw. The fixture gives each dialog
 * test its own player, whose profile starts with the flags that make Arcade ask.
 */
#include "game/app/difficulty.h"

#include <gtest/gtest.h>

#include "engine/widgets/kr_button.h"
#include "game/app/dialog_kit.h"
#include "game/app/testing/dialog_script.h"
#include "game/app/tuzzles_base.h"
#include "game/testing/game_harness.h"

namespace {

TEST(DifficultyDecisionTable, TypesFirstGamesStandingChoicesAndTheLock) {
    using D = DifficultyDecision;
    struct Case {
        int type;
        bool played;
        bool always;
        int toPlay;
        bool unlocked;
        D decision;
    };
    // The rows also pin down the order of the checks. A standing Expert holds for Arcade even
    // while Expert is locked, so the standing choice comes before the lock, and toPlay 1 without
    // always is ignored.
    const Case cases[] = {
        {kPuzzleGame, true, true, 1, true, D::kNormal},
        {kFactoryGame, true, false, 0, true, D::kNormal},
        {7, true, false, 0, true, D::kNormal},
        // The first game of a mode is Normal, even with Expert unlocked.
        {kKarmaGame, false, false, 0, true, D::kNormal},
        {kArcadeGame, true, true, 1, false, D::kExpert},
        {kSpeedyGame, true, true, 0, true, D::kNormal},
        {kArcadeGame, true, false, 1, false, D::kNormal},
        {kArcadeGame, true, false, 0, true, D::kAsk},
        {kKarmaGame, true, false, 0, true, D::kAsk},
        {kSpeedyGame, true, false, 0, true, D::kAsk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " played " << c.played << " always " << c.always
                                        << " unlocked " << c.unlocked);
        DifficultyProfile profile;
        profile.playedBefore = c.played;
        profile.alwaysPlay = c.always;
        profile.difficultyToPlay = c.toPlay;
        profile.expertUnlocked = c.unlocked;
        EXPECT_EQ(DecideDifficulty(c.type, profile), c.decision);
    }
}

// A player of its own for the test, taken away afterwards.
class DifficultyTest : public SharedGameDialogTest {
protected:
    void SetUp() override {
        SharedGameDialogTest::SetUp();
        previous_ = App().m_CurrentPlayer;
        player_ = App().CreatePlayer("Difficulty Tester");
        // A failed ASSERT leaves SetUp early but TearDown still runs, which is why both ids start
        // at -1 and are tested there.
        ASSERT_GE(player_, 0);
        App().SelectPlayer(player_);
        // Without these two flags the decision is Normal and no question would open.
        Base().SetProfileFlag(nullptr, "HasPlayedBefore0");
        Base().SetProfileFlag(nullptr, "ExpertUnlocked");
    }
    void TearDown() override {
        if (player_ >= 0) App().DeletePlayer(player_);
        if (previous_ >= 0) App().SelectPlayer(previous_);
        // The popup test leaves 1 in this value; if it stayed, the popup would not show on the
        // next run.
        for (const char* name : {"H9Never"}) App().DeleteValue(name);
    }
    TuzzlesBase& Base() { return App(); }

    int previous_ = -1;
    int player_ = -1;
};

TEST_F(DifficultyTest, TheQuestionDecidesAndEscapeCancelsTheStart) {
    struct Case {
        int key;  // 0: click the button with that id
        bool started;
        bool expert;
    };
    // The rounds share one player, so each must leave no standing choice behind, or the next one
    // would not be asked. The last check of the loop makes sure of that.
    const Case cases[] = {{'e', true, true}, {'n', true, false}, {0x1B, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        DialogScript script(App());
        script.Wait(2).Then([&](KrDxDialog& d) {
            auto& fancy = dynamic_cast<FancyDlg&>(d);
            if (c.key == 0x1B) {
                d.HandleKey(0x1B);
            } else {
                // The row's buttons: EXPERT then NORMAL.
                KrFontButton& button = *fancy.OwnedButtons()[c.key == 'e' ? 0 : 1];
                // Calls the release handler directly, so this test does not depend on where the
                // buttons are drawn.
                d.OnButtonReleased(&button);
            }
            return true;
        });
        bool expert = false;
        EXPECT_EQ(ChooseDifficulty(kArcadeGame, expert), c.started);
        EXPECT_EQ(expert, c.expert);
        EXPECT_FALSE(script.Stuck());
        EXPECT_FALSE(Base().GetProfileFlag(nullptr, "AlwaysPlayDifficulty"));
    }
}

TEST_F(DifficultyTest, DontAskAgainWithEscapeStoresAStandingNormalChoice) {
    DialogScript script(App());
    KrPoint box{};
    script.Wait(2).Then([&](KrDxDialog& d) {
        // The check box sits 55 right of the frame's bottom-left corner and 70 up.
        const KrRect bg = d.Background()->GetRect();
        // The click aims at the centre of the box, half a side in from its left and bottom edges.
        // With a side of 20 and a frame whose left is 100 and bottom 400, that is x 165 and y 320.
        const int side = App().m_Overlays.SmallCheckbox.ScaledHeight();
        box = KrPoint{bg.left + 55 + side / 2, bg.bottom - 70 - side / 2};
        App().widgetManager->MouseMove(box.x, box.y);
        App().widgetManager->MouseDown(box.x, box.y, 1);
        return true;
    });
    // The release is a step of its own after the press. It reuses the point the first step worked
    // out, so box has to live outside both lambdas.
    script.Then([&](KrDxDialog&) {
        App().widgetManager->MouseUp(box.x, box.y, 1);
        return true;
    });
    script.Wait(2).Key(0x1B);
    // Starts at 1 so that the 0 expected below proves a write and not merely an absent value.
    App().SetProfileInt(nullptr, "DifficultyToPlay", 1);
    bool expert = false;
    EXPECT_FALSE(ChooseDifficulty(kArcadeGame, expert));
    EXPECT_FALSE(script.Stuck());
    EXPECT_TRUE(Base().GetProfileFlag(nullptr, "AlwaysPlayDifficulty"));
    EXPECT_EQ(App().GetProfileInt(nullptr, "DifficultyToPlay"), 0);
    // From now on Arcade starts Normal without a question.
    DialogScript none(App());
    EXPECT_TRUE(ChooseDifficulty(kArcadeGame, expert));
    EXPECT_FALSE(expert);
    EXPECT_EQ(none.DialogsSeen(), 0);
}

TEST_F(DifficultyTest, InformationPopupsCloseOnEnterOrEscapeOnlyAndHonourTheirValue) {
    for (const int closer : {0x1B, 0x0D}) {
        DialogScript script(App());
        // Set by a step queued behind the three other keys, so it stays false if one of them
        // closes the popup.
        bool openAfterOtherKeys = false;
        script.Wait(2).Key('a').Key(' ').Key('y').Wait(1).Then([&](KrDxDialog&) {
            openAfterOtherKeys = true;
            return true;
        });
        script.Key(closer);
        DisplayMessage("Information", 7, nullptr);
        EXPECT_TRUE(openAfterOtherKeys);
        EXPECT_FALSE(script.Stuck());
        EXPECT_EQ(script.DialogsSeen(), 1);
    }
    {
        DialogScript script(App());
        script.Wait(2).Key(0x0D);
        DisplayLockedMessage("Locked", true);
        EXPECT_FALSE(script.Stuck());
    }

    // An absent value is created with 0 and the popup shows; a value of 1 shows nothing.
    {
        DialogScript script(App());
        script.Wait(2).Key(0x1B);
        DisplayMessage("Once", kMessageWarning, "H9Never");
        EXPECT_EQ(script.DialogsSeen(), 1);
        // 9 is neither of the values the popup stores, so a read that filled in nothing would
        // show.
        std::uint32_t stored = 9;
        ASSERT_TRUE(App().ReadDword("H9Never", stored));
        EXPECT_EQ(stored, 0u);
    }
    ASSERT_TRUE(App().WriteDword(1, "H9Never"));
    DialogScript none(App());
    DisplayMessage("Once", kMessageWarning, "H9Never");
    EXPECT_EQ(none.DialogsSeen(), 0);
}

}  // namespace
