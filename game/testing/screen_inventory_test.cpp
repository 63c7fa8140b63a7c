// The screen inventory: the program, started through its own start-up,
// brought to every screen a player meets; each is listed, checked (see
// screen_inventory.h) and photographed into KR_SCREENS_DIR, with a contact
// sheet of them all.  The tests run in order and the last one judges what
// was found against the short table of faults known to be open.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <vector>

#include "engine/widgets/dx_dialog.h"
#include "game/app/dialog_kit.h"
#include "game/app/difficulty.h"
#include "game/app/message_box.h"
#include "game/app/options_dlg.h"
#include "game/app/testing/dialog_script.h"
#include "game/frontend/highscores_dialog.h"
#include "game/frontend/intro.h"
#include "game/frontend/player_dialogs.h"
#include "game/frontend/vuzivedor.h"
#include "game/playing/puzzle_end_dialog.h"
#include "game/playing/puzzle_hint_dialog.h"
#include "game/screen/combo_pointer_query.h"
#include "game/screen/factory_guide.h"
#include "game/testing/game_harness.h"
#include "game/testing/screen_inventory.h"

namespace {

using game_testing::Finding;
using game_testing::GameHarness;
using game_testing::ScreenInventory;
using game_testing::ScreenRules;

// Faults seen on screens that are being fixed now, each with the item of
// the report that tracks it: a finding of the screen and check is expected
// while its entry is here, and an entry whose finding is gone must go.
// A screen of "*" is every screen; a finding is known when its detail holds
// the entry's words.
struct KnownFault {
    const char* screen;
    const char* check;
    const char* words;
    const char* item;
};
// None now: every screen passes every check.
const std::vector<KnownFault> kKnownFaults{};

ScreenInventory& Inventory() {
    static ScreenInventory inventory(KR_SCREENS_DIR);
    return inventory;
}

// Findings of checks that are not about one screen's pictures.
std::vector<Finding>& ProgramFindings() {
    static std::vector<Finding> findings;
    return findings;
}

// First, before the shared program loads: a program of its own at its
// loading screen.
class LoadingScreenInventoryTest : public game_testing::FreshGameTest {};

TEST_F(LoadingScreenInventoryTest, TheLoadingScreen) {
    Game().Step(30);
    ASSERT_EQ(Game().State(), kLoadingState);
    Inventory().Take(Game(), "loading");
}

class ScreenInventoryTest : public game_testing::OnePlayerGameTest {
protected:
    ScreenInventoryTest() : OnePlayerGameTest("LOOKER") {}
    Intro& Title() { return *static_cast<Intro*>(App().GetState(kIntroState)); }
    Vuzivedor& Town() { return *static_cast<Vuzivedor*>(App().GetState(kVuzivedorState)); }
    void ClickOn(KrOverlay& o) { Game().Click(o.GetCenterX(), o.GetCenterY()); }
    void Take(const std::string& screen, const ScreenRules& rules = {}) { Inventory().Take(Game(), screen, rules); }
    // The title with its buttons in and its logo settled.
    void SettleTitle() {
        KrButton& play = Title().Button(Intro::kPlayButton);
        ASSERT_TRUE(Game().StepUntil([&] { return play.IsShown() && play.acceptsInput; }, 1500));
        Game().Step(250);
    }
    // The dialog opened next is taken under the name once it has faded in,
    // then ended with the id.
    void TakeDialog(DialogScript& script, const std::string& screen, int endId) {
        script.Wait(60).Then([this, screen, endId](KrDxDialog& d) {
            Take(screen);
            d.EndDialog(endId);
            return true;
        });
    }
    // The play screen's rules: the places of its buttons and timer covers
    // by mode, the board, what stands beside it.
    ScreenRules PlayRules(Playing& playing) {
        ScreenRules rules;
        const bool puzzle = playing.gameType == kPuzzleGame;
        rules.places = {{"MENU button", [&playing] { return &playing.m_MenuButton; }, puzzle ? KrPoint{87, 508} : KrPoint{92, 508}},
                        {"timer cover", [&playing] { return &playing.m_TimerCover; }, KrPoint{662, 89}},
                        {"timer gauge", [&playing] { return &playing.m_TimerCoverMeter; }, KrPoint{701, 117}}};
        if (playing.gameType == kFactoryGame)
            rules.places.push_back({"HELP button", [&playing] { return &playing.m_HelpButton; }, KrPoint{678, 500}});
        rules.board = playing.grid.board;
        rules.besideBoard = {{"MENU button", [&playing] { return &playing.m_MenuButton; }},
                             {"HELP button", [&playing] { return &playing.m_HelpButton; }},
                             {"title plate", [&playing] { return &playing.m_LevelText; }},
                             {"timer cover", [&playing] { return &playing.m_TimerCover; }},
                             {"timer gauge", [&playing] { return &playing.m_TimerCoverMeter; }}};
        return rules;
    }
    Playing& StartPlay(int type, int level = 1) {
        Playing& playing = Game().StartMode(type, level);
        // A factory level's first-time page of the guide is read and closed.
        Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000);
        Game().CloseFactoryGuide();
        EXPECT_TRUE(Game().StepUntil([&] { return playing.CanAcceptInput(); }, 3000)) << "mode " << type;
        Game().Step(100);
        return playing;
    }
};

TEST_F(ScreenInventoryTest, TheTitleItsMenuAndItsDialogs) {
    SettleTitle();
    Take("title");
    ClickOn(Title().Button(Intro::kMenuButton));
    Game().Step(60);
    ASSERT_TRUE(Title().Menu().IsOpen());
    Take("title_menu");
    {
        DialogScript script(App());
        TakeDialog(script, "options", OptionsDlg::kCloseId);
        ClickOn(Title().Menu().EntryButton(IntroMenu::kOptions));
        Game().Step(30);
        EXPECT_TRUE(script.Done());
    }
    const struct {
        IntroMenu::Entry entry;
        const char* screen;
        int endId;
    } entries[] = {{IntroMenu::kScores, "highscores", HighscoresDlg::kOkId}, {IntroMenu::kCredits, "credits", 1}};
    for (const auto& e : entries) {
        SettleTitle();
        ClickOn(Title().Button(Intro::kMenuButton));
        Game().Step(60);
        DialogScript script(App());
        TakeDialog(script, e.screen, e.endId);
        ClickOn(Title().Menu().EntryButton(e.entry));
        Game().Step(30);
        EXPECT_TRUE(script.Done()) << e.screen;
    }
}

TEST_F(ScreenInventoryTest, TheAwards) {
    SettleTitle();
    DialogScript script(App());
    TakeDialog(script, "awards", 1);
    ClickOn(Title().Button(Intro::kAwardsButton));
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, ThePlayersDialogBeforeAndAfterANewPlayer) {
    SettleTitle();
    ClickOn(Title().Button(Intro::kMenuButton));
    Game().Step(60);
    DialogScript script(App());
    script.Wait(60).Then([this](KrDxDialog& d) {
        Take("players");
        auto& fancy = dynamic_cast<FancyDlg&>(d);
        for (const auto& b : fancy.OwnedButtons())
            if (b->Caption().find("NEW") != std::string::npos) {
                d.OnButtonReleased(b.get());
                return true;
            }
        ADD_FAILURE() << "the players dialog has no NEW button";
        return true;
    });
    TakeDialog(script, "new_player", CreatePlayerDlg::kCancel);
    TakeDialog(script, "players_after_new_player", PlayerDlg::kOkId);
    ClickOn(Title().Menu().EntryButton(IntroMenu::kPlayers));
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, TheQuitQuestion) {
    SettleTitle();
    DialogScript script(App());
    TakeDialog(script, "quit_question", kMessageBoxNo);
    ClickOn(Title().Button(Intro::kQuitButton));
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, TheDifficultyQuestionAndTheMessagePopups) {
    SettleTitle();
    {
        DialogScript script(App());
        TakeDialog(script, "difficulty_question", static_cast<int>(kAskExpertCancel));
        AskExpert();
        EXPECT_TRUE(script.Done());
    }
    {
        DialogScript script(App());
        TakeDialog(script, "message", 1);
        DisplayMessage("TO CHANGE THIS SETTING PLEASE SEE ADVANCED DISPLAY OPTIONS UNDER 'OPTIONS'", kMessageInfo);
        EXPECT_TRUE(script.Done());
    }
    {
        DialogScript script(App());
        TakeDialog(script, "locked_message", 1);
        ShowIconPopup("EXPERT MODE IS NOW UNLOCKED!");
        EXPECT_TRUE(script.Done());
    }
}

TEST_F(ScreenInventoryTest, TheTownItsShopAndTheFactoryMap) {
    SettleTitle();
    ClickOn(Title().Button(Intro::kPlayButton));
    ASSERT_TRUE(Game().WaitForState(kVuzivedorState, 1000));
    ASSERT_TRUE(Game().StepUntil([&] { return !Town().IsAnimating() && App().m_ScreenFader.IsIdle(); }, 1000));
    Game().Step(60);
    Take("town");
    ClickOn(Town().ShopButton());
    ASSERT_TRUE(Game().StepUntil([&] { return Town().shopMode && !Town().IsAnimating(); }, 400));
    Game().Step(30);
    Take("shop");
    App().SwitchToState(kFactoryIntroState);
    Game().Step(250);
    Take("factory_map");
    if (FactoryGuide* guide = App().m_pFactoryGuide; guide != nullptr && guide->IsShown()) Take("factory_map_guide");
}

TEST_F(ScreenInventoryTest, EveryModesPlayScreen) {
    const struct {
        int type;
        const char* screen;
    } modes[] = {{kArcadeGame, "play_arcade"},
                 {kKarmaGame, "play_karma"},
                 {kPuzzleGame, "play_puzzle"},
                 {kFactoryGame, "play_factory"}};
    for (const auto& m : modes) {
        Game().StartAtTitle();
        Playing& playing = StartPlay(m.type);
        Take(m.screen, PlayRules(playing));
    }
}

TEST_F(ScreenInventoryTest, TheInGameMenuThePauseAndTheGameOver) {
    Playing& playing = StartPlay(kArcadeGame);
    {
        DialogScript script(App());
        TakeDialog(script, "ingame_menu", OptionsDlg::kCloseId);
        ClickOn(playing.m_MenuButton);
        Game().Step(30);
        EXPECT_TRUE(script.Done());
    }
    App().SwitchToState(kPlayingPausedState);
    Game().Step(60);
    Take("pause");
    Game().Click(100, 500);
    Game().Step(60);
    App().m_Game.score = 987654;
    playing.SetStackHeight(6, true);
    ASSERT_TRUE(Game().StepUntil([&] { return App().m_Game.gameOver; }, 10));
    KrOverlay& done = App().m_Overlays.GameOverDone;
    ASSERT_TRUE(Game().StepUntil([&] { return done.IsShown(); }, 260));
    Game().Step(30);
    Take("game_over");
    DialogScript script(App());
    TakeDialog(script, "highscore", HighscoresDlg::kOkId);
    ClickOn(done);
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, ThePuzzleHint) {
    Playing& playing = StartPlay(kPuzzleGame);
    DialogScript script(App());
    TakeDialog(script, "hint_question", kMessageBoxYes);
    TakeDialog(script, "hint", PuzzleHintDlg::kOkId);
    ClickOn(playing.m_HintButton);
    Game().Step(30);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, ThePuzzleEnd) {
    Playing& playing = StartPlay(kPuzzleGame);
    DialogScript script(App());
    TakeDialog(script, "puzzle_end", PuzzleEndLevelDlg::kReplayId);
    playing.m_EndLevelDialog->Start("PUZZLE 1", 1234, {0, 1, 2}, PuzzleScore{});
    playing.m_EndLevelDialog->DoModal(0);
    EXPECT_TRUE(script.Done());
}

TEST_F(ScreenInventoryTest, TheDemonstration) {
    App().SwitchToState(kTutorialState);
    Game().Step(400);
    Take("demonstration");
}

TEST_F(ScreenInventoryTest, TheTopObjectsTheProgramOwns) {
    auto& found = ProgramFindings();
    if (App().m_pFactoryGuide == nullptr) found.push_back({"program", "top object", "no factory guide"});
    if (!ComboPointerQuerySet()) found.push_back({"program", "top object", "no pointer query for the combo display"});
    const struct {
        int type;
        KrOverlay* face;
        const char* name;
    } clocks[] = {{kArcadeGame, &App().m_Overlays.Timer.FrenzyClock, "Arcade"},
                  {kFactoryGame, &App().m_Overlays.Timer.FactoryClock, "Factory"},
                  {kSpeedyGame, &App().m_Overlays.Timer.SpeedyClock, "Speedy"}};
    for (const auto& c : clocks) {
        Game().StartAtTitle();
        Playing& playing = StartPlay(c.type);
        if (playing.m_Timer.reveal.Clock() != c.face)
            found.push_back({std::string("play_") + c.name, "clock face", "not the mode's own clock face"});
    }
}

// Last: the contact sheet, and the findings against the known faults.
TEST_F(ScreenInventoryTest, WhatWasFoundIsOnlyWhatIsKnown) {
    ScreenInventory& inventory = Inventory();
    inventory.WriteContactSheet();
    std::vector<Finding> all = inventory.Findings();
    all.insert(all.end(), ProgramFindings().begin(), ProgramFindings().end());
    std::vector<bool> used(std::size(kKnownFaults), false);
    for (const Finding& f : all) {
        bool known = false;
        for (std::size_t i = 0; i < std::size(kKnownFaults); ++i) {
            const KnownFault& k = kKnownFaults[i];
            if ((std::string(k.screen) == "*" || f.screen == k.screen) && f.check == k.check &&
                f.detail.find(k.words) != std::string::npos)
                used[i] = known = true;
        }
        std::cout << (known ? "known: " : "FAULT: ") << f.screen << " / " << f.check << ": " << f.detail << "\n";
        if (!known) ADD_FAILURE() << f.screen << " / " << f.check << ": " << f.detail;
    }
    for (std::size_t i = 0; i < std::size(kKnownFaults); ++i)
        EXPECT_TRUE(used[i]) << "no longer seen, take it out of the known faults: " << kKnownFaults[i].screen
                             << " / " << kKnownFaults[i].check << " (" << kKnownFaults[i].item << ")";
    EXPECT_GE(inventory.Screens().size(), 20u);
}

}  // namespace
