/*
 * Checks the parsing of the check clause on plain strings, then drives real boxes through the
 * running game. A box blocks its caller, so each such test first queues steps in a DialogScript
 * and only then asks the question; the steps run while the box is open, look at its published
 * parts and answer it. Results seen inside a step are kept in locals and compared after the call
 * returns. Registry values used by the tests are deleted afterwards, because the tests count on
 * finding them absent.
 */
#include "game/app/message_box.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/widgets/kr_font_button.h"
#include "game/app/testing/dialog_script.h"
#include "game/testing/game_harness.h"

namespace {

// The second case holds most of the rules at once: blanks, a tab and a line end around the parts,
// an upper-case default, and text after the bracket that is dropped. The last two cover a clause
// that is never closed and one with nothing in it, which still counts as present.
TEST(CheckClause, PartsAreTrimmedTheTextAfterTheClauseGoesAndTheDefaultIsTrueOrOne) {
    struct Case {
        const char* text;
        bool present;
        const char* message;
        const char* label;
        const char* value;
        bool defaultOn;
    };
    const Case cases[] = {
        {"Plain question?", false, "Plain question?", "", "", false},
        {"Quit?[CHECK= Don't ask again |\tAskQuit\r\n| TRUE ]after", true, "Quit?", "Don't ask again", "AskQuit", true},
        {"Q[CHECK=L|V|1]", true, "Q", "L", "V", true},
        {"Q[CHECK=L|V|yes]", true, "Q", "L", "V", false},
        {"Q[CHECK=L|V|0]", true, "Q", "L", "V", false},
        {"Q[CHECK=L||true]", true, "Q", "L", "", true},
        {"Q[CHECK=L|V", true, "Q", "L", "V", false},
        {"[CHECK=]", true, "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CheckClause clause = ParseCheckClause(c.text);
        EXPECT_EQ(clause.present, c.present);
        EXPECT_EQ(clause.message, c.message);
        EXPECT_EQ(clause.label, c.label);
        EXPECT_EQ(clause.valueName, c.value);
        EXPECT_EQ(clause.defaultOn, c.defaultOn);
    }
}

// Quotes, spaces and a colon are allowed. The last name has 256 characters, one more than the
// limit.
TEST(CheckClause, AValueNameCanOnlyNameAPlainValueOfTheApplicationKey) {
    EXPECT_TRUE(IsPlainValueName("ShowHints"));
    EXPECT_TRUE(IsPlainValueName("Don't ask: quit"));
    EXPECT_FALSE(IsPlainValueName(""));
    EXPECT_FALSE(IsPlainValueName("Quaxel\\ScreenMode"));
    EXPECT_FALSE(IsPlainValueName("..\\..\\Other"));
    EXPECT_FALSE(IsPlainValueName("HighScores/ArcadeCheck"));
    EXPECT_FALSE(IsPlainValueName(std::string("A\nB")));
    EXPECT_FALSE(IsPlainValueName(std::string(256, 'a')));
}

class MessageBoxTest : public SharedGameDialogTest {
protected:
    // Deletes what the check box tests store, so that a value left by one test cannot replace the
    // default another one expects.
    void TearDown() override {
        for (const char* name : {"H9AskAgain", "H9WrongType", "H9Kept"}) App().DeleteValue(name);
    }
};

// Pairs keys with the Enter setting. 0x1B is Escape and 0x0D is Enter; Enter answers only when
// enterMeansYes is set, and letters work in both cases.
TEST_F(MessageBoxTest, KeyMatrix) {
    struct Case {
        bool enterMeansYes;
        int key;
        bool answer;
    };
    const Case cases[] = {
        {false, 'y', true},  {false, 'Y', true},  {false, 'n', false}, {false, 'N', false}, {false, 0x1B, false},
        {false, 0x0D, false}, {true, 0x0D, true}, {true, 0x1B, false}, {true, 'n', false},  {false, 'x', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " enter means yes " << c.enterMeansYes);
        DialogScript script(App());
        bool stillOpen = false;
        // The last step is reached only if the key left the box open, so it records that fact and
        // ends the dialog itself. Its end code 0 makes the call return false, which is the answer
        // the table lists for such keys.
        script.Wait(2).Key(c.key).Wait(2).Then([&](KrDxDialog& d) {
            // Keys that answer nothing leave the box up; it is closed here.
            stillOpen = true;
            d.EndDialog(0);
            return true;
        });
        MessageBoxArgs args;
        args.text = "Key test";
        args.enterMeansYes = c.enterMeansYes;
        EXPECT_EQ(ShowMessageBox(args), c.answer);
        // Two sorts of key leave the box open: 'x', and Enter while it does not mean YES.
        const bool ends = c.key != 'x' && !(c.key == 0x0D && !c.enterMeansYes);
        EXPECT_EQ(stillOpen, !ends);
        EXPECT_FALSE(script.Stuck());
        // Shows that the open flag is cleared on each way out, so the next round of the loop can
        // open a box.
        EXPECT_FALSE(IsMessageBoxOpen());
    }
}

// The first step copies the layout while the parts exist; the later ones click at the centre it
// stored. The values are compared after the call because the parts are gone by then.
TEST_F(MessageBoxTest, ClickingYesAnswersTrueAndTheBoxIsLaidOutOnItsFrame) {
    DialogScript script(App());
    KrPoint yes{};
    KrRect background{};
    int yesWidth = 0;
    std::string caption;
    script.Wait(2).Then([&](KrDxDialog& d) {
        const MessageBoxParts* parts = OpenMessageBoxParts();
        // The parts are null while no box is open, so this must come before they are used.
        if (parts == nullptr) return false;
        yes = parts->yes->GetCenter();
        yesWidth = parts->yes->ScaledWidth();
        caption = parts->yes->Caption();
        background = d.Background()->GetRect();
        EXPECT_EQ(parts->check, nullptr);
        EXPECT_EQ(parts->no->GetX(), parts->yes->GetX() + parts->yes->ScaledWidth() + 10);
        EXPECT_EQ(parts->no->GetY(), parts->yes->GetY());
        return true;
    });
    // Press and release are separate steps, so the button is held down in between as in a real
    // click.
    script.Then([&](KrDxDialog&) {
        App().widgetManager->MouseMove(yes.x, yes.y);
        App().widgetManager->MouseDown(yes.x, yes.y, 1);
        return true;
    });
    script.Then([&](KrDxDialog&) {
        App().widgetManager->MouseUp(yes.x, yes.y, 1);
        return true;
    });
    EXPECT_TRUE(ShowYesNoMessage("Do you want to go on?"));
    EXPECT_FALSE(script.Stuck());
    EXPECT_EQ(caption, "YES");
    // A lower bound, because the button's width may be more than the 130 asked for.
    EXPECT_GE(yesWidth, 130);
    // Centred horizontally at y 120 on the 495 x 280 frame (grown to whole pieces).
    EXPECT_EQ(background.top, 120);
    EXPECT_GE(background.right - background.left, 495);
    // Each half is cut to a whole number on its own, as ShowMessageBox does. A screen of 800 and a
    // frame of 495 give 400 - 247 = 153, while (800 - 495) / 2 would give 152.
    EXPECT_EQ(background.left, App().ScreenWidth() / 2 - (background.right - background.left) / 2);
}

TEST_F(MessageBoxTest, AnAbsentValueWithDefaultTrueStartsTickedAndUntickingThenNoStoresZero) {
    DialogScript script(App());
    // Starts at -1, which is neither ticked nor unticked, so a step that never ran is noticed.
    int ticked = -1;
    KrPoint box{};
    script.Wait(2).Then([&](KrDxDialog&) {
        const MessageBoxParts* parts = OpenMessageBoxParts();
        if (parts == nullptr || parts->check == nullptr) return false;
        ticked = parts->check->checked;
        box = parts->check->GetCenter();
        return true;
    });
    script.Then([&](KrDxDialog&) {
        App().widgetManager->MouseMove(box.x, box.y);
        App().widgetManager->MouseDown(box.x, box.y, 1);
        return true;
    });
    script.Then([&](KrDxDialog&) {
        App().widgetManager->MouseUp(box.x, box.y, 1);
        return true;
    });
    // Answering NO shows that the state is stored whatever the answer is.
    script.Wait(2).Key('n');
    EXPECT_FALSE(ShowYesNoMessage("Again?[CHECK=Ask me again|H9AskAgain|true]"));
    EXPECT_FALSE(script.Stuck());
    EXPECT_EQ(ticked, 1);
    // Starts at 7 so that the 0 expected below can only have come from the registry.
    std::uint32_t stored = 7;
    ASSERT_TRUE(App().ReadDword("H9AskAgain", stored));
    EXPECT_EQ(stored, 0u);
}

// Both boxes start ticked for different reasons: the first reads the stored 1 against a default of
// false, the second fails to read text as a number and falls back to true.
TEST_F(MessageBoxTest, AStoredValueWinsOverTheDefaultAndAWrongTypeIsDeletedWhenTheBoxCloses) {
    ASSERT_TRUE(App().WriteDword(1, "H9Kept"));
    ASSERT_TRUE(App().WriteString("H9WrongType", "text"));
    struct Case {
        const char* text;
        int ticked;
    };
    const Case cases[] = {
        {"Q[CHECK=L|H9Kept|false]", 1},
        {"Q[CHECK=L|H9WrongType|true]", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DialogScript script(App());
        int ticked = -1;
        script.Wait(2).Then([&](KrDxDialog& d) {
            const MessageBoxParts* parts = OpenMessageBoxParts();
            if (parts == nullptr || parts->check == nullptr) return false;
            ticked = parts->check->checked;
            // The answer is given in the same step that read the tick, so the box closes with its
            // state unchanged.
            d.HandleKey('y');
            return true;
        });
        EXPECT_TRUE(ShowYesNoMessage(c.text));
        EXPECT_EQ(ticked, c.ticked);
    }
    std::uint32_t stored = 0;
    EXPECT_TRUE(App().ReadDword("H9Kept", stored));
    EXPECT_EQ(stored, 1u);
    std::string text;
    // Reading fails as a number and as text, so the value is really gone and has not just kept its
    // old type.
    EXPECT_FALSE(App().ReadDword("H9WrongType", stored));
    EXPECT_FALSE(App().ReadString("H9WrongType", text));
}

TEST_F(MessageBoxTest, AValueNameWithAPathShowsNoCheckBoxAndTouchesNoOtherKey) {
    DialogScript script(App());
    // Starts as true, so the test fails if the step never looks at the box.
    bool sawCheck = true;
    script.Wait(2).Then([&](KrDxDialog& d) {
        const MessageBoxParts* parts = OpenMessageBoxParts();
        if (parts == nullptr) return false;
        sawCheck = parts->check != nullptr;
        d.HandleKey(0x1B);
        return true;
    });
    // The name contains one backslash, which is enough to reject it; the rest of the clause is
    // well formed.
    EXPECT_FALSE(ShowYesNoMessage("Q[CHECK=L|Quaxel\\ScreenMode|true]"));
    EXPECT_FALSE(sawCheck);
    std::uint32_t stored = 0;
    // Neither the default nor the final state may have been written under the path.
    EXPECT_FALSE(App().ReadDword("Quaxel\\ScreenMode", stored));
}

TEST_F(MessageBoxTest, ASecondBoxWhileOneIsOpenAnswersFalseAtOnce) {
    DialogScript script(App());
    // Three-valued: -1 until the nested call has returned, then its answer as 0 or 1.
    int nested = -1;
    bool openInside = false;
    script.Wait(2).Then([&](KrDxDialog& d) {
        openInside = IsMessageBoxOpen();
        // Asked from inside the outer box's modal loop. It has to return without a loop of its
        // own, or the next line, which answers the outer box, would not be reached.
        nested = ShowYesNoMessage("Nested?") ? 1 : 0;
        d.HandleKey('y');
        return true;
    });
    EXPECT_TRUE(ShowYesNoMessage("Outer?"));
    EXPECT_TRUE(openInside);
    EXPECT_EQ(nested, 0);
    // The refused question must not have put up a dialog of its own.
    EXPECT_EQ(script.DialogsSeen(), 1);
    EXPECT_FALSE(IsMessageBoxOpen());
}

}  // namespace

namespace {

// Compares a frame drawn before the question with one drawn while it is open, inside the rectangle
// of the dialog's background. More than half of that area must differ.
TEST_F(MessageBoxTest, TheOpenBoxIsDrawnOverTheTitle) {
    const game_testing::Frame before = Game().DrawFrame();
    game_testing::Frame during;
    KrRect bg{};
    DialogScript script(App());
    script.Wait(3).Then([&](KrDxDialog& d) {
        during = Game().DrawFrame();
        // The rectangle is copied here because the dialog no longer exists when the frames are
        // compared.
        bg = d.Background()->GetRect();
        d.HandleKey('n');
        return true;
    });
    EXPECT_FALSE(ShowYesNoMessage("Is the box drawn?[CHECK=A check box|H9Drawn|false]"));
    // The NO answer stored the box's state under this name, and TearDown does not list it.
    App().DeleteValue("H9Drawn");
    // Asserted first, since frames of different widths could not be compared point by point.
    ASSERT_EQ(during.width, before.width);
    EXPECT_GT(during.ShareChangedFrom(before, bg), 0.5);
}

}  // namespace
