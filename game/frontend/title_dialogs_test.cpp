/*
 * Drives the title's dialogs with queued keys and mouse clicks and checks what they show and what
 * they leave in the profiles. A dialog opened by a click runs its own loop before the click
 * returns, so the steps are queued in a DialogScript first and Done() is checked afterwards. Other
 * tests build a dialog without running it and feed it keys or ticks directly. The last group draws
 * frames and compares their pixels.
 */
#include "game/frontend/title_dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/engine_key_codes.h"
#include "game/app/message_box.h"
#include "game/app/options_dlg.h"
#include "game/app/testing/dialog_script.h"
#include "game/frontend/awards_dialog.h"
#include "game/frontend/credits_dialog.h"
#include "game/frontend/highscores_dialog.h"
#include "game/frontend/intro.h"
#include "game/frontend/player_dialogs.h"
#include "game/testing/game_harness.h"

namespace {

// Puts the app on the title with no profiles and no current player before a test, and removes the
// test's profiles afterwards. The helpers click by overlay centre, so they follow the layout
// instead of fixed coordinates.
class TitleDialogsTest : public SharedGameDialogTest {
protected:
    void SetUp() override {
        SharedGameDialogTest::SetUp();
        // Going by way of another state means the title is entered afresh even when the previous
        // test ended on it.
        App().SwitchToState(kTutorialState);
        App().SwitchToState(kIntroState);
        Game().Step(1);
        RemoveAllPlayers();
    }
    void TearDown() override { RemoveAllPlayers(); }
    void RemoveAllPlayers() {
        // Profile 0 is deleted again and again because the later ones move down into its place.
        // The guard ends the loop after 50 rounds, so a delete that has no effect cannot hang the
        // tests.
        for (int guard = 0; guard < 50 && App().PlayerExists(0); ++guard) App().DeletePlayer(0);
        App().SelectPlayer(-1);
    }
    Intro& Title() { return *static_cast<Intro*>(App().GetState(kIntroState)); }
    void ClickOn(KrOverlay& o) { Game().Click(o.GetCenterX(), o.GetCenterY()); }
    void OpenMenuEntry(IntroMenu::Entry entry) {
        ClickOn(Title().Button(Intro::kMenuButton));
        // A failed ASSERT leaves this helper but not the test that called it, so the callers still
        // check that their script is done.
        ASSERT_TRUE(Title().Menu().IsOpen());
        ClickOn(Title().Menu().EntryButton(entry));
    }
    int NotBuiltBoxes() {
        int n = 0;
        // Counts the recorded boxes whose text holds "not built"; the tests expect 0 after opening
        // a dialog from the title.
        for (const auto& box : Game().Boxes()) n += box.text.find("not built") != std::string::npos ? 1 : 0;
        return n;
    }
    // The centre of the row button with the caption.
    static KrPoint ButtonCentre(FancyDlg& d, const std::string& caption) {
        for (const auto& b : d.OwnedButtons()) {
            if (b->Caption() == caption) return b->GetCenter();
        }
        // A missing button is recorded as a failure and the test goes on; the point returned lies
        // off the screen, so the caller's click lands on no button.
        ADD_FAILURE() << "no button " << caption;
        return KrPoint{-100, -100};
    }
    // The row's buttons lie whole on the screen and sit centred on their
    // bar; a bar hanging under the frame (style 0) is centred under it with
    // the joint between them.
    void ExpectButtonRowPlaced(FancyDlg& d, const std::string& name) {
        SCOPED_TRACE(name);
        const KrRect screen = App().GetScreenRect();
        const KrRect bar = d.ButtonBar().GetRect();
        ASSERT_FALSE(d.OwnedButtons().empty());
        // The outer two buttons stand for the whole row. The centring check below compares sums of
        // left and right, which are twice the middles, so its tolerance of 1 allows half a pixel.
        const KrRect first = d.OwnedButtons().front()->GetRect();
        const KrRect last = d.OwnedButtons().back()->GetRect();
        EXPECT_TRUE(first.left >= screen.left && last.right <= screen.right && first.top >= screen.top &&
                    first.bottom <= screen.bottom)
            << "buttons from " << first.left << "," << first.top << " to " << last.right << "," << last.bottom;
        // Each button's step holds a 5 pixel gap, the last one's too.
        EXPECT_NEAR(first.left + last.right + 5, bar.left + bar.right, 1) << "the buttons are centred on their bar";
        if (d.Style() != 0) return;
        const int frameMiddle = d.Background()->GetCenterX();
        EXPECT_NEAR(d.ButtonBar().GetCenterX(), frameMiddle, 1) << "the bar is centred under the frame";
        EXPECT_NEAR(d.Attachment().GetCenterX(), frameMiddle, 1) << "the joint is centred under the frame";
    }
    // Script steps that type a name into the open name dialog.
    static void TypeName(DialogScript& script, const std::string& text) {
        // The cast keeps characters above 127 from becoming negative key codes. The keys are
        // queued, not sent at once, and a "\r" at the end of the text serves as Enter.
        for (char c : text) script.Key(static_cast<unsigned char>(c));
    }
};

// ---- The profile chooser, driven from the title's menu.

TEST_F(TitleDialogsTest, PlayersCreatesSelectsRefusesDuplicatesAndDeletesProfiles) {
    DialogScript script(App());
    // Filled in by the first step and captured by reference, so later steps can compare addresses
    // to tell the chooser from a dialog opened over it.
    PlayerDlg* players = nullptr;
    script.Wait(2).Then([&](KrDxDialog& d) {
        players = dynamic_cast<PlayerDlg*>(&d);
        if (players == nullptr) return false;
        EXPECT_EQ(players->List().GetItemCount(), 0);
        EXPECT_EQ(players->List().GetSelectedIndex(), -1);
        // With no line selected there is nothing to delete or configure, so both buttons are off
        // and the caption names nobody.
        EXPECT_FALSE(players->DeleteButton()->inputEnabled);
        EXPECT_FALSE(players->OptionsButton().inputEnabled);
        EXPECT_EQ(players->OptionsButton().Caption(), "Player options");
        return true;
    });
    // NEW PROFILE clicked: the name dialog; lower case typed shows as capitals.
    script.Then([&](KrDxDialog& d) {
        const KrPoint p = ButtonCentre(static_cast<FancyDlg&>(d), "NEW PROFILE");
        // Press and release are split over two steps here, so the script regains control while the
        // button is held down. The later clicks do both in one step.
        App().widgetManager->MouseMove(p.x, p.y);
        App().widgetManager->MouseDown(p.x, p.y, 1);
        return true;
    });
    script.Then([&](KrDxDialog& d) {
        const KrPoint p = ButtonCentre(static_cast<FancyDlg&>(d), "NEW PROFILE");
        App().widgetManager->MouseUp(p.x, p.y, 1);
        return true;
    });
    script.Wait(3);
    TypeName(script, "bob");
    script.Then([&](KrDxDialog& d) {
        auto* name = dynamic_cast<CreatePlayerDlg*>(&d);
        if (name == nullptr) return false;
        EXPECT_EQ(name->NameEntry().GetText(), "BOB");
        // OK clicked acts as Enter.
        const KrPoint p = ButtonCentre(*name, "OK");
        App().widgetManager->MouseMove(p.x, p.y);
        App().widgetManager->MouseDown(p.x, p.y, 1);
        App().widgetManager->MouseUp(p.x, p.y, 1);
        return true;
    });
    script.Wait(3).Then([&](KrDxDialog& d) {
        // The same object must be on top again: the name dialog has closed and the chooser beneath
        // it was kept, not rebuilt.
        if (&d != players) return false;
        EXPECT_EQ(players->List().GetItemCount(), 1);
        EXPECT_EQ(players->List().GetItemText(0), "BOB");
        // A new profile becomes current at once. Its name is held in capitals, but the button's
        // caption shows BOB as "Bob".
        EXPECT_EQ(App().m_CurrentPlayer, 0);
        EXPECT_TRUE(players->DeleteButton()->inputEnabled);
        EXPECT_EQ(players->OptionsButton().Caption(), "Bob's options");
        d.HandleKey(engine_keys::kInsert);  // the Insert key opens the name dialog too
        return true;
    });
    script.Wait(2);
    // Typed blind: the wait before it gives the name dialog time to open, and the "\r" confirms
    // the name without a click on OK.
    TypeName(script, "ann\r");
    script.Wait(2).Then([&](KrDxDialog& d) {
        if (&d != players) return false;
        EXPECT_EQ(players->List().GetItemCount(), 2);
        // The new profile goes to the end of the list, so ANN is number 1 and BOB stays number 0.
        EXPECT_EQ(App().m_CurrentPlayer, 1);
        d.HandleKey(engine_keys::kInsert);
        return true;
    });
    // A duplicate is refused with a message; the selection comes back.
    script.Wait(2);
    // The entry turns this into BOB, so the clash is found although the case typed differs from
    // the stored name.
    TypeName(script, "Bob\r");
    script.Wait(2).Then([&](KrDxDialog& d) {
        // Whatever lies over the chooser is taken for the popup; if the chooser itself is on top,
        // no message was shown and the step fails to pass.
        if (&d == players) return false;
        d.EndDialog(0);  // the "already exists" popup
        return true;
    });
    script.Wait(2).Then([&](KrDxDialog& d) {
        if (&d != players) return false;
        EXPECT_EQ(players->List().GetItemCount(), 2);
        // The refused name changes nothing: two profiles remain and ANN, number 1, is still the
        // current one.
        EXPECT_EQ(App().m_CurrentPlayer, 1);
        EXPECT_EQ(players->List().GetSelectedIndex(), 1);
        // Choosing a line makes it current at once.
        players->List().Select(0);
        EXPECT_EQ(App().m_CurrentPlayer, 0);
        // The title's welcome line follows the choice while the chooser is still open, not just
        // after it closes.
        EXPECT_EQ(Title().WelcomeLine().GetText(), Intro::WelcomeText(true, "BOB"));
        d.HandleKey(engine_keys::kDelete);
        return true;
    });
    script.Wait(2).Then([&](KrDxDialog& d) {
        // The parts are null when no message box is open, so this proves that Delete asks first.
        // The 'y' below is the answer that lets the deletion go on.
        const MessageBoxParts* parts = OpenMessageBoxParts();
        if (parts == nullptr) return false;
        EXPECT_NE(parts->dialog->Texts().size(), 0u);
        d.HandleKey('y');
        return true;
    });
    script.Wait(2).Then([&](KrDxDialog& d) {
        if (&d != players) return false;
        EXPECT_EQ(players->List().GetItemCount(), 1);
        EXPECT_EQ(players->List().GetItemText(0), "ANN");
        EXPECT_EQ(players->List().GetSelectedIndex(), 0);
        EXPECT_EQ(App().m_CurrentPlayer, 0);
        EXPECT_EQ(App().GetPlayerName(), "ANN");
        // OK clicked ends the dialog.
        const KrPoint p = ButtonCentre(*players, "OK");
        App().widgetManager->MouseMove(p.x, p.y);
        App().widgetManager->MouseDown(p.x, p.y, 1);
        App().widgetManager->MouseUp(p.x, p.y, 1);
        return true;
    });
    OpenMenuEntry(IntroMenu::kPlayers);
    Game().Step(2);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.Stuck());
    EXPECT_EQ(NotBuiltBoxes(), 0);
    // Checked again after the dialog has ended, to show that the profiles themselves changed and
    // not just the list.
    EXPECT_TRUE(App().PlayerExists(0));
    EXPECT_FALSE(App().PlayerExists(1));
    EXPECT_EQ(App().GetPlayerNameAt(0), "ANN");
    EXPECT_EQ(Title().WelcomeLine().GetText(), Intro::WelcomeText(true, "ANN"));
}

TEST_F(TitleDialogsTest, DeletingTheOnlyProfileLeavesNoPlayerAndAnEmptyNameShowsAsUnknown) {
    App().CreatePlayer("SOLO");
    App().CreatePlayer("ZOE");
    // An empty stored name.
    App().SelectPlayer(1);
    // Settings are written to the current profile, so ZOE is selected first, and the save comes
    // before the switch back to SOLO. CreatePlayer is not used for this, since the test needs a
    // profile that exists with an empty name.
    App().m_Profile.SetString("NO_SECTION", "Name", "");
    App().m_Profile.Save();
    App().SelectPlayer(0);
    DialogScript script(App());
    PlayerDlg* players = nullptr;
    script.Wait(2).Then([&](KrDxDialog& d) {
        players = dynamic_cast<PlayerDlg*>(&d);
        if (players == nullptr) return false;
        EXPECT_EQ(players->List().GetItemText(1), PlayerDlg::kUnknownName);
        players->List().Select(1);
        d.HandleKey(engine_keys::kDelete);
        return true;
    });
    script.Wait(2).Key('y').Wait(2).Then([&](KrDxDialog& d) {
        if (&d != players) return false;
        // The last line went: the one before it is selected.
        EXPECT_EQ(players->List().GetSelectedIndex(), 0);
        EXPECT_EQ(App().m_CurrentPlayer, 0);
        d.HandleKey(engine_keys::kDelete);
        return true;
    });
    // Answering no must leave the line, the selection and the profile as they were, so the same
    // Delete can be repeated below.
    script.Wait(2).Key('n').Wait(2).Then([&](KrDxDialog& d) {
        if (&d != players) return false;
        EXPECT_EQ(players->List().GetItemCount(), 1) << "answered no";
        d.HandleKey(engine_keys::kDelete);
        return true;
    });
    script.Wait(2).Key('y').Wait(2).Then([&](KrDxDialog& d) {
        if (&d != players) return false;
        EXPECT_EQ(players->List().GetItemCount(), 0);
        // With the list empty the current player becomes -1, and the buttons and caption return to
        // the state of a chooser opened without profiles.
        EXPECT_EQ(App().m_CurrentPlayer, -1);
        EXPECT_FALSE(players->DeleteButton()->inputEnabled);
        EXPECT_EQ(players->OptionsButton().Caption(), "Player options");
        d.HandleKey(27);
        return true;
    });
    OpenMenuEntry(IntroMenu::kPlayers);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(App().PlayerExists(0));
    EXPECT_EQ(Title().WelcomeLine().GetText(), Intro::WelcomeText(false, ""));
}

// ---- The name entry's rules, on a dialog that is not running.

TEST_F(TitleDialogsTest, NameEntryTakesEightCapitalsIgnoresHighCharactersAndStoresTheCleanedName) {
    CreatePlayerDlg d;
    d.Build();
    // Ten keys are sent. 0xE9 is ignored and takes no place, so a, b, c, 1, d, e, f and g fill the
    // eight places and h is refused. The int{} wrappers give the list a single element type; a mix
    // of char and int would not compile.
    for (int key : {int{'a'}, int{'b'}, 0xE9, int{'c'}, int{'1'}, int{'d'}, int{'e'}, int{'f'}, int{'g'}, int{'h'}}) d.HandleKey(key);
    EXPECT_EQ(d.NameEntry().GetText(), "ABC1DEFG") << "the ninth character is refused";
    const KrRect field = d.NameEntry().GetField();
    EXPECT_GE(field.bottom - field.top, d.NameEntry().Font().GetLineHeight()) << "the name can be seen";
    // The end of the visible text is 8, the full length, so even the longest name is shown without
    // scrolling.
    EXPECT_EQ(d.NameEntry().GetEndOfVisibleText(), 8);
    // Enter is what fills EnteredName from the entry; no modal loop is needed for that, so the key
    // is handed straight to the dialog.
    d.HandleKey(kDlgKeyEnter);
    EXPECT_EQ(d.EnteredName(), "ABC1DEFG");

    CreatePlayerDlg empty;
    empty.Build();
    // Enter on an untouched entry gives an empty name, with no default put in its place.
    empty.HandleKey(kDlgKeyEnter);
    EXPECT_EQ(empty.EnteredName(), "");
    EXPECT_EQ(empty.NameEntry().GetText(), "");

    // Blanks around the name are not kept; a name of blanks is no name.
    CreatePlayerDlg blanks;
    blanks.Build();
    for (int key : {' ', ' '}) blanks.HandleKey(key);
    blanks.HandleKey(kDlgKeyEnter);
    EXPECT_EQ(blanks.EnteredName(), "");
    // The same dialog goes on taking keys after the blank name. The expected result is computed
    // from whatever the entry now holds, so the test does not depend on the earlier blanks having
    // been kept.
    for (int key : {'x', ' '}) blanks.HandleKey(key);
    blanks.HandleKey(kDlgKeyEnter);
    EXPECT_EQ(blanks.EnteredName(), PlayerProfiles::SanitizePlayerName(blanks.NameEntry().GetText()));
    EXPECT_EQ(blanks.EnteredName().find(' '), std::string::npos);
}

TEST_F(TitleDialogsTest, AListLongerThanFiveLinesScrollsToTheCurrentPlayer) {
    for (const char* name : {"P0", "P1", "P2", "P3", "P4", "P5", "P6"}) App().CreatePlayer(name);
    // Creating a profile also selects it, so after seven of them the last, number 6, is current.
    ASSERT_EQ(App().m_CurrentPlayer, 6);
    PlayerDlg d;
    // Build alone fills the list and scrolls it; the dialog is neither refreshed nor run here.
    d.Build();
    ASSERT_EQ(d.List().GetItemCount(), 7);
    EXPECT_EQ(d.List().GetSelectedIndex(), 6);
    EXPECT_EQ(d.List().LastVisible(), 6);
    EXPECT_EQ(d.List().FirstVisible(), 2);
    ASSERT_NE(d.List().Thumb(), nullptr);
    d.List().OnKey(0x240000);  // Home
    EXPECT_EQ(d.List().GetSelectedIndex(), 0);
    EXPECT_EQ(App().m_CurrentPlayer, 0) << "choosing a line makes it current";
}

TEST_F(TitleDialogsTest, ANameCannotStartWithASectionBracket) {
    CreatePlayerDlg d;
    d.Build();
    // The bracket is dropped and the letters after it are kept, which gives AB and not an empty
    // name.
    for (int key : {int{'['}, int{'a'}, int{'b'}}) d.HandleKey(key);
    d.HandleKey(kDlgKeyEnter);
    EXPECT_EQ(d.EnteredName(), "AB");
    // Whatever the entry's font lets through, the stored form is cleaned.
    CreatePlayerDlg e;
    e.Build();
    // SetText goes round the check on typed keys, so this exercises the cleaning done on Enter by
    // itself.
    e.NameEntry().SetText("[[X Y");
    e.HandleKey(kDlgKeyEnter);
    EXPECT_EQ(e.EnteredName(), PlayerProfiles::SanitizePlayerName("[[X Y"));
    EXPECT_NE(e.EnteredName().front(), '[');
}

TEST_F(TitleDialogsTest, TheOptionsButtonOpensThePlayersOwnOptions) {
    App().CreatePlayer("OPTI");
    DialogScript script(App());
    bool sawOptions = false;
    script.Wait(2).Then([&](KrDxDialog& d) {
        auto* players = dynamic_cast<PlayerDlg*>(&d);
        if (players == nullptr) return false;
        // The caption is built from the current player's name: OPTI gives "Opti's options".
        EXPECT_EQ(players->OptionsButton().Caption(), "Opti's options");
        KrFontButton& b = players->OptionsButton();
        App().widgetManager->MouseMove(b.GetCenterX(), b.GetCenterY());
        App().widgetManager->MouseDown(b.GetCenterX(), b.GetCenterY(), 1);
        App().widgetManager->MouseUp(b.GetCenterX(), b.GetCenterY(), 1);
        return true;
    });
    script.Wait(2).Then([&](KrDxDialog& d) {
        // The finding is kept for a check after the script, and the dialog is ended whatever its
        // type, so a wrong dialog fails the test without leaving it open.
        sawOptions = dynamic_cast<PlayerOptionsDlg*>(&d) != nullptr;
        d.EndDialog(2);
        return true;
    });
    // Escape closes the chooser, which is on top again once the options have ended.
    script.Wait(2).Key(27);
    OpenMenuEntry(IntroMenu::kPlayers);
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(sawOptions);
}

// ---- PLAY with no profile.

TEST_F(TitleDialogsTest, PlayWithoutProfilesAsksForANameAndCreatesTheProfile) {
    {
        // The block ends this script's life before the second one is made for the same app.
        DialogScript script(App());
        // Escape makes the name dialog end with something other than OK, so RunNewPlayerDialog
        // returns before it creates a profile, and PLAY leaves the title in place.
        script.Wait(2).Key(27);
        ClickOn(Title().Button(Intro::kPlayButton));
        EXPECT_TRUE(script.Done());
        EXPECT_FALSE(App().PlayerExists(0)) << "cancelled";
        EXPECT_EQ(Game().State(), kIntroState);
    }
    DialogScript script(App());
    script.Wait(2);
    // Typed as "zed", stored as ZED. The new profile is selected as part of its creation, so it is
    // number 0 and current.
    TypeName(script, "zed\r");
    ClickOn(Title().Button(Intro::kPlayButton));
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(App().PlayerExists(0));
    EXPECT_EQ(App().m_CurrentPlayer, 0);
    EXPECT_EQ(App().GetPlayerName(), "ZED");
}

TEST_F(TitleDialogsTest, PlayWithProfilesButNoCurrentPlayerOpensTheChooserFirst) {
    App().CreatePlayer("PAT");
    // Creating PAT has made it current; this takes the selection away again while the profile
    // stays.
    App().SelectPlayer(-1);
    DialogScript script(App());
    script.Wait(2).Then([&](KrDxDialog& d) {
        auto* players = dynamic_cast<PlayerDlg*>(&d);
        if (players == nullptr) return false;
        EXPECT_EQ(players->List().GetSelectedIndex(), -1);
        // Selecting the line already makes PAT current; Enter then just closes the chooser.
        players->List().Select(0);
        d.HandleKey(kDlgKeyEnter);
        return true;
    });
    ClickOn(Title().Button(Intro::kPlayButton));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(App().m_CurrentPlayer, 0);
    EXPECT_EQ(Title().WelcomeLine().GetText(), Intro::WelcomeText(true, "PAT"));
    Game().Step(40);
}

// ---- The trophy room.

TEST_F(TitleDialogsTest, AwardsShowEarnedTrophiesRecordsAndWhatEachPlaceIsFor) {
    App().CreatePlayer("ACE");
    // These two flags belong to places 0 and 11 on the shelf. The ten places between them must
    // stay off, which would show a flag tied to the wrong trophy.
    App().SetProfileFlag(nullptr, "ACM_40");
    App().SetProfileFlag(nullptr, "AAW_01");
    App().SetProfileInt(nullptr, "LargestCombo", 42);
    App().SetProfileInt(nullptr, "LongestChain", 7);
    DialogScript script(App());
    script.Wait(2).Then([&](KrDxDialog& d) {
        auto* awards = dynamic_cast<AwardsDlg*>(&d);
        if (awards == nullptr) return false;
        for (int k = 0; k < 12; ++k) {
            const bool earned = k == 0 || k == 11;
            EXPECT_EQ(awards->TrophyPicture(k).IsEnabled(), earned) << k;
            // The place is the shelf's corner plus the table's offset, so the check holds wherever
            // the dialog is centred. It covers unearned trophies too, as they keep their place.
            EXPECT_EQ(awards->TrophyPicture(k).GetPos(),
                      (KrPoint{awards->Shelf().GetX() + AwardsDlg::kTrophies[k].x,
                               awards->Shelf().GetY() + AwardsDlg::kTrophies[k].y}));
        }
        EXPECT_EQ(awards->RecordsText().GetText(), "BEST COMBO\t42\nLONGEST CHAIN\t7");
        EXPECT_EQ(awards->DescriptionText().GetText(), AwardsDlg::kDefaultText);
        // Pointing at an unearned trophy's place still tells what it is for.
        KrOverlay& second = awards->TrophyPicture(1);
        // The pointer position is given straight to the dialog. Trophy 1 is not earned and its
        // picture is disabled, but its text must still appear.
        awards->MouseInput(second.GetCenterX(), second.GetCenterY(), false, false);
        EXPECT_EQ(awards->DescriptionText().GetText(), AwardsDlg::kTrophies[1].text);
        // Five pixels inside the frame's corner there is no trophy, so the default text has to
        // come back.
        awards->MouseInput(d.Background()->GetX() + 5, d.Background()->GetY() + 5, false, false);
        EXPECT_EQ(awards->DescriptionText().GetText(), AwardsDlg::kDefaultText);
        d.HandleKey(kDlgKeyEnter);
        return true;
    });
    ClickOn(Title().Button(Intro::kAwardsButton));
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(NotBuiltBoxes(), 0);
}

TEST_F(TitleDialogsTest, AwardsWithoutAPlayerShowNoTrophiesAndZeroRecords) {
    DialogScript script(App());
    script.Wait(2).Then([&](KrDxDialog& d) {
        auto* awards = dynamic_cast<AwardsDlg*>(&d);
        if (awards == nullptr) return false;
        // Without a current player there is no profile to read, so the trophies are off and both
        // records fall back to 0.
        for (int k = 0; k < 12; ++k) EXPECT_FALSE(awards->TrophyPicture(k).IsEnabled()) << k;
        EXPECT_EQ(awards->RecordsText().GetText(), "BEST COMBO\t0\nLONGEST CHAIN\t0");
        d.HandleKey(27);
        return true;
    });
    ClickOn(Title().Button(Intro::kAwardsButton));
    EXPECT_TRUE(script.Done());
}

// ---- Highscores.

TEST_F(TitleDialogsTest, HighscoresBrowseTabsAndPagesMergedWithOngoingGames) {
    // The tables belong to the app, which other tests share, so they are copied here and put back
    // once the dialog has closed.
    const HighScoreTables saved = App().m_HighScores;
    for (HighScoreTable& t : App().m_HighScores) t = HighScoreTable{};
    App().m_HighScores[kArcadeTable][0] = {"ALPHA", 500, {}};
    App().m_HighScores[kArcadeTable][1] = {"BETA", 300, {}};
    // The ongoing table is merged with the finished one by score: 500, 400, 300 puts GAMMA second,
    // between ALPHA and BETA, although it comes from another table.
    App().m_HighScores[kArcadeOngoingTable][0] = {"GAMMA", 400, {}};
    App().m_HighScores[kKarmaTable][0] = {"KAPPA", 900, {}};
    DialogScript script(App());
    HighscoresDlg* scores = nullptr;
    const auto click = [&](KrOverlay& o) {
        App().widgetManager->MouseMove(o.GetCenterX(), o.GetCenterY());
        App().widgetManager->MouseDown(o.GetCenterX(), o.GetCenterY(), 1);
        App().widgetManager->MouseUp(o.GetCenterX(), o.GetCenterY(), 1);
    };
    script.Wait(25).Then([&](KrDxDialog& d) {
        scores = dynamic_cast<HighscoresDlg*>(&d);
        if (scores == nullptr) return false;
        EXPECT_EQ(scores->Page(), 0);
        EXPECT_EQ(scores->List().GetItemCount(), 3);
        EXPECT_EQ(scores->List().GetItemText(0), "1\tALPHA\t\t500");
        // The columns are rank, name, state and score, parted by tabs. A finished game leaves the
        // state empty, which gives the two tabs in a row on ALPHA's line.
        EXPECT_EQ(scores->List().GetItemText(1), "2\tGAMMA\t*Active\t400");
        EXPECT_EQ(scores->NormalButton().checked, 1);
        EXPECT_FALSE(scores->ShowsNoScores());
        click(scores->KarmaTab());
        return true;
    });
    script.Wait(2).Then([&](KrDxDialog&) {
        // The Karma tab turns page 0 into page 1, and only KAPPA is listed: rows from the arcade
        // tables must not leak in.
        EXPECT_EQ(scores->Page(), 1);
        EXPECT_EQ(scores->List().GetItemCount(), 1);
        EXPECT_EQ(scores->List().GetItemText(0), "1\tKAPPA\t\t900");
        click(scores->ExpertButton());
        return true;
    });
    script.Wait(2).Then([&](KrDxDialog& d) {
        // Expert keeps the Karma tab and moves from page 1 to page 3. No row was put into that
        // page's tables, so the list is empty and the note about missing scores takes its place.
        EXPECT_EQ(scores->Page(), 3);
        EXPECT_EQ(scores->List().GetItemCount(), 0);
        EXPECT_TRUE(scores->ShowsNoScores());
        EXPECT_EQ(scores->ExpertButton().checked, 1);
        EXPECT_EQ(scores->NormalButton().checked, 0);
        const KrPoint p = ButtonCentre(static_cast<FancyDlg&>(d), "OK");
        App().widgetManager->MouseMove(p.x, p.y);
        App().widgetManager->MouseDown(p.x, p.y, 1);
        App().widgetManager->MouseUp(p.x, p.y, 1);
        return true;
    });
    OpenMenuEntry(IntroMenu::kScores);
    App().m_HighScores = saved;
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(script.Stuck());
    EXPECT_EQ(NotBuiltBoxes(), 0);
}

TEST_F(TitleDialogsTest, HighscoresAfterAGameShowTheNewLineInTheAlternateColour) {
    const HighScoreTables saved = App().m_HighScores;
    App().m_HighScores[kExpertKarmaTable] = NormalDefaultHighScores();
    // An ongoing game would be merged in by score and could push the rows down, so this table is
    // emptied to keep the expected line at index 2.
    App().m_HighScores[kExpertKarmaOngoingTable] = HighScoreTable{};
    HighscoresDlg d;
    d.Build(3, 2);
    // The tables can go back already, because Build has copied its rows into the list.
    App().m_HighScores = saved;
    ASSERT_EQ(d.List().GetItemCount(), 10);
    // Index 2 counts from 0 while the shown rank counts from 1, hence the 3.
    EXPECT_EQ(d.List().GetItemText(2), "3\tRainbow Glorp\t\t80000");
    // Both fonts need the same line height, or the marked line would not fit the spacing of the
    // others.
    EXPECT_EQ(d.List().Font(KrDXListBox::kAlternate).GetLineHeight(), d.List().Font(KrDXListBox::kNormal).GetLineHeight());
    // The new line stands out by its colour alone; no line is selected.
    EXPECT_EQ(d.List().GetSelectedIndex(), -1);
}

// ---- Credits.

class CreditsTest : public TitleDialogsTest {
protected:
    std::string WriteFile(const std::string& text) {
        const std::string path = Game().DataDir() + "/h13_credits.ini";
        // Binary mode keeps the "\n" line ends as written. The unnamed stream is closed at the end
        // of this statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(CreditsTest, ThreePagesCrossFadeOverOneSecondAndStand625UpdatesEach) {
    CreditsDlg d;
    // The comment and the key before the first heading belong to no page and are skipped. A
    // heading starts a page and is not part of its text, and {CENTER} becomes [CENTER].
    d.Load(WriteFile("; comment\nignored=1\n[ONE]\n{CENTER}First\n[TWO]\nSecond\nline\n[THREE]\nThird\n"));
    ASSERT_EQ(d.PageCount(), 3);
    EXPECT_EQ(d.PageAt(0).GetText(), "[CENTER]First");
    // The current page is the one fading out. Starting on the last page with the counter at 126,
    // just past the 125 steps of a fade, means page 0 is already fully shown.
    EXPECT_EQ(d.CurrentPage(), 2);
    EXPECT_EQ(d.FadeCounter(), 126);
    int ticks = 0;
    while (d.CurrentPage() == 2 && ticks < 2000) {
        d.Tick();
        ++ticks;
    }
    // The page changes when the counter reaches 750, and it began at 126: 750 - 126 = 624.
    EXPECT_EQ(ticks, 624) << "the first page stands 624 updates";
    EXPECT_EQ(d.CurrentPage(), 0);
    struct Step {
        int c;
        int out;
        int in;
    };
    int done = 0;
    // After 62 of 125 steps the outgoing page is 62 x 100 / 125 = 49 percent transparent, rounded
    // down, and the incoming one 100 - 49 = 51. That gives alphas of 255 - 124 = 131 and 255 - 130
    // = 125.
    for (const Step s : {Step{1, 0, 100}, Step{62, 49, 51}, Step{125, 100, 0}}) {
        // The count carries over between cases, so they add 1, 61 and 63 ticks to one and the same
        // fade.
        for (; done < s.c; ++done) d.Tick();
        // Transparency is the tint's alpha: 255 - percent x 255 / 100.
        EXPECT_EQ(d.PageAt(0).GetTint() >> 24, 255u - s.out * 255u / 100u) << s.c;
        EXPECT_EQ(d.PageAt(1).GetTint() >> 24, 255u - s.in * 255u / 100u) << s.c;
    }
    // Goes on from the 125 ticks already spent, so the total below covers the full turn: 125 of
    // fading and 625 of standing.
    ticks = done;
    while (d.CurrentPage() == 0 && ticks < 2000) {
        d.Tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 750) << "later pages change every 750 updates";
    // After the last page the first follows.
    for (int i = 0; i < 750; ++i) d.Tick();
    EXPECT_EQ(d.CurrentPage(), 2);
    // 130 ticks reach past the 125 of the fade from page 2, so page 0, which follows the last
    // page, must be fully opaque again.
    for (int i = 0; i < 130; ++i) d.Tick();
    EXPECT_EQ(d.PageAt(0).GetTint() >> 24, 255u);
}

TEST_F(CreditsTest, OnePageStandsForGoodAndAMissingFileGivesNoPages) {
    CreditsDlg one;
    one.Load(WriteFile("[ONLY]\nJust this\n"));
    ASSERT_EQ(one.PageCount(), 1);
    // 2000 ticks would cover two changes of 750. A single page has no other to fade to, so it must
    // stay current and opaque.
    for (int i = 0; i < 2000; ++i) one.Tick();
    EXPECT_EQ(one.CurrentPage(), 0);
    EXPECT_EQ(one.PageAt(0).GetTint() >> 24, 255u);

    CreditsDlg none;
    none.Load(Game().DataDir() + "/no_such_credits.ini");
    EXPECT_EQ(none.PageCount(), 0);
    // Ticking with no pages must do nothing instead of reaching into an empty list, and the dialog
    // still has its background.
    for (int i = 0; i < 10; ++i) none.Tick();
    EXPECT_NE(none.Background(), nullptr);
}

TEST_F(CreditsTest, TheMenuShowsTheProgramsCreditsWithCentredLines) {
    DialogScript script(App());
    script.Wait(2).Then([&](KrDxDialog& d) {
        auto* credits = dynamic_cast<CreditsDlg*>(&d);
        if (credits == nullptr) return false;
        EXPECT_GE(credits->PageCount(), 3);
        std::string all;
        for (int i = 0; i < credits->PageCount(); ++i) all += credits->PageAt(i).GetText() + "\n";
        // No brace may be left in the joined text of the pages, so the markers in the real file
        // were converted, and at least one centred line came out of it.
        EXPECT_EQ(all.find('{'), std::string::npos);
        EXPECT_NE(all.find("[CENTER]"), std::string::npos);
        for (const char* library : {"zlib", "libpng", "libjpeg", "libogg", "libvorbis", "SDL2", "FreeType",
                                    "fontconfig", "OpenJPEG"}) {
            EXPECT_NE(all.find(library), std::string::npos) << library;
        }
        d.HandleKey(27);
        return true;
    });
    OpenMenuEntry(IntroMenu::kCredits);
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(NotBuiltBoxes(), 0);
}

// ---- Drawn over the title.

// Saves a frame as raw 0xAARRGGBB words when KR_FRAME_DUMP_DIR names a folder.
void SaveFrame(const game_testing::Frame& frame, const std::string& name) {
    const char* dir = std::getenv("KR_FRAME_DUMP_DIR");
    // Without the variable no file is written, so an ordinary run leaves nothing behind.
    if (dir == nullptr) return;
    std::ofstream out(std::string(dir) + "/" + name + ".argb", std::ios::binary);
    // The words go out in the machine's byte order with no header, so a reader has to know the
    // frame's size.
    out.write(reinterpret_cast<const char*>(frame.pixels.data()),
              static_cast<std::streamsize>(frame.pixels.size() * sizeof(std::uint32_t)));
}

// The pixels of the dialog's own buttons in a frame (every other pixel).
std::vector<std::uint32_t> ButtonPixels(const game_testing::Frame& f, const FancyDlg& d) {
    std::vector<std::uint32_t> pixels;
    for (const auto& b : d.OwnedButtons()) {
        const KrRect r = b->GetRect();
        // The rectangle is clipped to the frame so that a button partly off the screen is not read
        // out of bounds. The top byte is masked off because just the colour is compared.
        for (int y = std::max(0, r.top); y < std::min(f.height, r.bottom); y += 2)
            for (int x = std::max(0, r.left); x < std::min(f.width, r.right); x += 2)
                pixels.push_back(f.At(x, y) & 0xFFFFFF);
    }
    return pixels;
}

// A question asked over a dialog moves the dialog back behind it and then
// forward again: its buttons must still be drawn over its background.
TEST_F(TitleDialogsTest, ADialogKeepsItsButtonsInFrontAfterANestedQuestion) {
    App().CreatePlayer("MAX");
    Game().Step(10);
    struct Case {
        const char* name;
        // The function adds steps to the script and does not run them; they take effect between
        // the two pictures.
        std::function<void(DialogScript&)> nested;  // opens the question and ends it
    };
    const Case cases[] = {
        {"new profile cancelled",
         [](DialogScript& s) { s.Key(engine_keys::kInsert).Wait(30).Key(27); }},
        {"delete question answered no",
         [](DialogScript& s) { s.Key(engine_keys::kDelete).Wait(10).Key('n'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScript script(App());
        PlayerDlg* players = nullptr;
        std::vector<std::uint32_t> before;
        std::vector<std::uint32_t> after;
        script.Wait(30).Then([&](KrDxDialog& d) {
            players = dynamic_cast<PlayerDlg*>(&d);
            if (players == nullptr) return false;
            // Fixes the selection before the first picture, so that both show the chooser in the
            // same state.
            players->List().Select(0);
            return true;
        });
        script.Wait(4).Then([&](KrDxDialog& d) {
            // Keeps the buttons' pixels from before the question, to be set against the same
            // places afterwards.
            before = ButtonPixels(Game().DrawFrame(), static_cast<FancyDlg&>(d));
            return true;
        });
        c.nested(script);
        script.Wait(30).Then([&](KrDxDialog& d) {
            if (&d != players) return false;
            const game_testing::Frame frame = Game().DrawFrame();
            // The first letter of the case's name picks the file name: 'n' for the new profile,
            // otherwise the delete question.
            SaveFrame(frame, std::string("dlg_players_after_") + (c.name[0] == 'n' ? "new" : "delete"));
            after = ButtonPixels(frame, *players);
            d.HandleKey(27);
            return true;
        });
        OpenMenuEntry(IntroMenu::kPlayers);
        Game().Step(2);
        EXPECT_TRUE(script.Done());
        ASSERT_FALSE(before.empty());
        // The pixels are compared by index, so the two lists must have the same length before the
        // loop reads both.
        ASSERT_EQ(before.size(), after.size());
        std::size_t same = 0;
        for (std::size_t i = 0; i < before.size(); ++i) same += before[i] == after[i] ? 1 : 0;
        // More than nine tenths must match, in whole numbers: of 1000 pixels at least 901. Buttons
        // hidden behind the background would fail this, while small differences in drawing pass.
        EXPECT_GT(same * 10, before.size() * 9) << "the buttons look as they did before the question";
    }
}

TEST_F(TitleDialogsTest, EachDialogIsDrawnOverTheTitle) {
    App().CreatePlayer("MAX");
    App().CreatePlayer("ZOE");
    App().SetProfileFlag(nullptr, "ACM_40");
    App().SetProfileFlag(nullptr, "ACH_05");
    App().SetProfileInt(nullptr, "LargestCombo", 44);
    Game().Step(60);
    // The bare title is drawn before a dialog opens and serves as the picture the later shots are
    // compared with.
    const game_testing::Frame title = Game().DrawFrame();
    SaveFrame(title, "dlg_title");
    int shots = 0;
    // Draws the open dialog after the fade-in and checks its background
    // differs from the bare title and is a picture.
    const auto shoot = [&](const std::string& name) {
        // The returned step runs long after this call has ended, so it holds its own copy of the
        // name; the title's frame and the count are the test's own and outlive it.
        return [&, name](KrDxDialog& d) {
            const game_testing::Frame f = Game().DrawFrame();
            SaveFrame(f, name);
            const KrRect r = d.Background()->GetRect();
            int changed = 0, inside = 0;
            for (int y = std::max(0, r.top); y < std::min(f.height, r.bottom); y += 4) {
                for (int x = std::max(0, r.left); x < std::min(f.width, r.right); x += 4) {
                    ++inside;
                    changed += (f.At(x, y) & 0xFFFFFF) != (title.At(x, y) & 0xFFFFFF) ? 1 : 0;
                }
            }
            // One pixel in sixteen is sampled, so over 1000 samples means some 16000 pixels of
            // background on the screen. This also keeps the next check from passing on a tiny
            // area.
            EXPECT_GT(inside, 1000) << name;
            EXPECT_GT(changed * 2, inside) << name << ": the dialog is drawn";
            // Differing from the title is not enough, as a flat fill would do so too; more than 64
            // colours shows that a picture was drawn.
            EXPECT_GT(f.DistinctColours(), 64u) << name;
            // The row is checked where the dialog is a FancyDlg; other kinds are passed over.
            if (auto* fancy = dynamic_cast<FancyDlg*>(&d)) ExpectButtonRowPlaced(*fancy, name);
            ++shots;
            d.HandleKey(27);
            return true;
        };
    };
    {
        DialogScript script(App());
        script.Wait(4).Then(shoot("dlg_players"));
        OpenMenuEntry(IntroMenu::kPlayers);
        EXPECT_TRUE(script.Done());
    }
    {
        DialogScript script(App());
        script.Wait(4).Key(engine_keys::kInsert).Wait(8);
        // No "\r" here, so the name stays in the open entry for the picture.
        TypeName(script, "NEW");
        // The shot sends Escape to the name dialog itself; the second Escape closes the chooser
        // left beneath it.
        script.Then(shoot("dlg_new_player")).Wait(5).Key(27);
        OpenMenuEntry(IntroMenu::kPlayers);
        EXPECT_TRUE(script.Done());
    }
    {
        DialogScript script(App());
        script.Wait(4).Then(shoot("dlg_awards"));
        ClickOn(Title().Button(Intro::kAwardsButton));
        EXPECT_TRUE(script.Done());
    }
    {
        DialogScript script(App());
        script.Wait(4).Then(shoot("dlg_highscores"));
        OpenMenuEntry(IntroMenu::kScores);
        EXPECT_TRUE(script.Done());
    }
    {
        DialogScript script(App());
        script.Wait(4).Then(shoot("dlg_credits"));
        OpenMenuEntry(IntroMenu::kCredits);
        EXPECT_TRUE(script.Done());
    }
    // One shot for each of the five blocks, so a step that was passed over would show here.
    EXPECT_EQ(shots, 5);
}

}  // namespace
