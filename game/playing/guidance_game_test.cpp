// The help over a running game, in the whole application: the tip page at a
// game's start, the first level's three pointers on the clock, and the
// switch hint of a Factory switch level.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/ini/ini_section.h"
#include "foundation/time/tick_count.h"
#include "game/app/options_dlg.h"
#include "game/app/testing/dialog_script.h"
#include "game/pieces/tuzzle.h"
#include "game/playing/drop_tables.h"
#include "game/playing/level_end_rules.h"
#include "game/playing/playing.h"
#include "game/playing/tips_file.h"
#include "game/screen/bonus_popups.h"
#include "game/testing/game_harness.h"
#include "game/testing/scripted_player.h"

namespace {

// Runs each test with a player of its own, so the tutorial and tip settings it writes do not touch
// those of the player selected before. TearDown leaves the running game first and only then
// deletes that player and selects the earlier one again.
class GuidanceTest : public SharedGameDialogTest {
protected:
    void SetUp() override {
        SharedGameDialogTest::SetUp();
        previousPlayer_ = App().m_CurrentPlayer;
        player_ = App().CreatePlayer("GUIDED");
        ASSERT_GE(player_, 0);
        ASSERT_TRUE(App().HasPlayer());
    }
    void TearDown() override {
        if (Game().State() == kPlayingState) App().SwitchToState(kIntroState);
        // The switch hint test sets this on the shared in-game object; left at 2 it would carry
        // over into whatever is played next.
        Game().InGame().factorySubType = 0;
        App().DeletePlayer(player_);
        App().SelectPlayer(previousPlayer_);
        SharedGameDialogTest::TearDown();
    }
    KrInifile::SectionHandle Profile() { return KrInifile::GetGlobalSection(App().m_Profile); }
    // Compares addresses and never looks into the sprite, so it can also be asked about one that
    // has already left the list.
    bool Listed(const GameSprite* sprite) {
        const std::vector<GameSprite*>& objects = App().m_ObjectList;
        return std::find(objects.begin(), objects.end(), sprite) != objects.end();
    }
    // Level 1 of Arcade up to the update that starts the tutorial; no
    // pointer may show while the opening drops fall.
    Playing& StartTutorial() {
        Playing& playing = Game().StartMode(kArcadeGame, 1);
        const bool started = Game().StepUntil(
            [&] {
                // Checked inside the wait, so each look at the board verifies it and not just the
                // last one.
                for (const TutorialPopup* popup : playing.m_TutorialPopups) EXPECT_EQ(popup, nullptr);
                return playing.m_TutorialStarted;
            },
            3000);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and this method must
        // return a reference.
        EXPECT_TRUE(started);
        EXPECT_TRUE(playing.IsBoardReady());
        return playing;
    }

    int previousPlayer_ = -1;
    int player_ = -1;
};

TEST_F(GuidanceTest, ThePointersShowInTurnOnTheClockAndGoWhenTheTwoScriptedMergesAreDone) {
    Playing& playing = StartTutorial();
    KrTickCount& timer = playing.levelTimers[Playing::kTutorialTimer];
    // afterMs is the tutorial timer's reading that must be passed before the pointer shows; dx and
    // dy are where the picture's upper left corner lies, as the centre is half the scaled size
    // plus these.
    struct Expected {
        std::uint32_t afterMs;
        int dx;
        int dy;
    };
    const Expected expected[] = {{280, 68, 51}, {560, 327, 15}, {840, 176, 368}};
    std::uint32_t before = timer.Elapsed();
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(Game().StepUntil(
            [&] {
                if (playing.m_TutorialPopups[i] != nullptr) return true;
                // Keeps the last reading at which the pointer was still absent. Together with the
                // reading once it is there, this brackets the threshold: for the first pointer,
                // before is at most 280 and the timer is above 280.
                before = timer.Elapsed();
                return false;
            },
            300))
            << "pointer " << i + 1;
        EXPECT_LE(before, expected[i].afterMs) << "not shown before its time, pointer " << i + 1;
        EXPECT_GT(timer.Elapsed(), expected[i].afterMs) << "pointer " << i + 1;
        if (i + 1 < 3) {
            EXPECT_EQ(playing.m_TutorialPopups[i + 1], nullptr) << "one at a time, in turn";
        }
        const TutorialPopup& popup = *playing.m_TutorialPopups[i];
        const BankTiles& picture = App().m_Overlays.TutorialPopup[i];
        EXPECT_EQ(popup.block.image, &picture);
        EXPECT_EQ(popup.block.centerX, picture.ScaledWidth() / 2 + expected[i].dx);
        EXPECT_EQ(popup.block.centerY, picture.ScaledHeight() / 2 + expected[i].dy);
        EXPECT_EQ(popup.GetLayer(), 5);
        EXPECT_TRUE(Listed(&popup));
        EXPECT_TRUE(playing.m_TutorialPopupShown[i]);
    }
    Game().Step(100);
    EXPECT_FALSE(playing.m_TutorialDone) << "the pointers stay until the merges are made";
    // The slots are emptied as soon as the tutorial is done, so the sprites are copied out here to
    // follow their fade afterwards.
    const std::vector<TutorialPopup*> shown(playing.m_TutorialPopups.begin(), playing.m_TutorialPopups.begin() + 3);

    playing.m_TutorialStep = 2;  // as the two scripted merges leave it
    Game().Step(1);
    EXPECT_TRUE(playing.m_TutorialDone);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(playing.m_TutorialPopups[i], nullptr);
        EXPECT_FALSE(playing.m_TutorialPopupShown[i]);
        EXPECT_EQ(shown[i]->block.closing, TutorialPopup::kCloseUpdates) << "fades out over 35 updates";
    }
    EXPECT_EQ(std::string(Profile().GetString("HasSeenTutorial").c_str()), "1");
    // The fade takes 35 updates, so 40 are enough for the sprites to leave the list. From here on
    // they are only compared, not read.
    Game().Step(40);
    for (const TutorialPopup* popup : shown) EXPECT_FALSE(Listed(popup)) << "gone once faded";
}

// The pointers name the tuzzles of the scripted first board: it drops in
// column by column from the bottom row, and one pull along the pointed
// cells makes both scripted merges.
TEST_F(GuidanceTest, TheFirstLevelDropsTheScriptedBoardOnWhichThePointedMergesAreTheScriptedOnes) {
    for (int type : {kArcadeGame, kKarmaGame}) {
        Playing& playing = Game().StartMode(type, 1);
        ASSERT_TRUE(Game().StepUntil([&] { return playing.m_TutorialStarted; }, 3000)) << "mode " << type;
        const auto colours = LevelOneColours(playing.grid.allow_diagonal_merges);
        for (int row = 0; row < CauldraGrid::kRows; ++row) {
            for (int column = 0; column < CauldraGrid::kColumns; ++column) {
                const auto* tuzzle = dynamic_cast<const Tuzzle*>(playing.grid.GetCell(column, row));
                ASSERT_NE(tuzzle, nullptr) << "mode " << type << " cell " << column << "," << row;
                // The colour table starts with the bottom row: column 2 of row 5 is entry 2, and
                // column 0 of row 0 is entry (5 - 0) * 6 + 0 = 30.
                EXPECT_EQ(tuzzle->Colour(), colours[static_cast<std::size_t>((5 - row) * 6 + column)])
                    << "mode " << type << " cell " << column << "," << row;
            }
        }
        // Cells are column, then row: the pull goes one cell to the right and then diagonally down
        // to column 4, row 3.
        Game().DragThrough({game_testing::CellCentre(playing.grid, {2, 2}), game_testing::CellCentre(playing.grid, {3, 2}),
                            game_testing::CellCentre(playing.grid, {4, 3})},
                           16);
        ASSERT_TRUE(Game().StepUntil([&] { return playing.m_TutorialDone; }, 1000)) << "mode " << type;
        EXPECT_FALSE(playing.m_TutorialDeviated) << "mode " << type;
        EXPECT_EQ(playing.m_TutorialStep, 2) << "mode " << type;
        // Finishing the tutorial marks it as seen for this player; without the reset the second
        // mode would start with it already done.
        Profile().SetString("HasSeenTutorial", "0");
    }
}

TEST_F(GuidanceTest, ADeviationEndsTheTutorialAtOnceAndASeenTutorialShowsNoPointers) {
    struct Case {
        const char* name;
        int step;
        bool deviated;
        bool done;
    };
    // Step 3 covers merges that are counted together before the update looks: the tutorial must
    // end at 2 or more, not at exactly 2. A deviation ends it even at step 1, while step 1 on the
    // script lets it go on.
    const Case cases[] = {
        {"a first merge off the script", 1, true, true},
        {"one scripted merge", 1, false, false},
        {"two merges in one update", 3, false, true},
    };
    for (const Case& c : cases) {
        Playing& playing = StartTutorial();
        Game().Step(40);  // the first pointer is up
        ASSERT_NE(playing.m_TutorialPopups[0], nullptr) << c.name;
        TutorialPopup* first = playing.m_TutorialPopups[0];
        playing.m_TutorialStep = c.step;
        playing.m_TutorialDeviated = c.deviated;
        Game().Step(1);
        EXPECT_EQ(playing.m_TutorialDone, c.done) << c.name;
        EXPECT_EQ(Profile().GetBool("HasSeenTutorial", false), c.done) << c.name;
        if (c.done) {
            EXPECT_GT(first->block.closing, 0) << c.name;
            // At 125 updates a second this is 1600 ms, past the 560 and 840 ms of the later
            // pointers, so a pointer that still came after the end would be caught.
            Game().Step(200);
            for (const TutorialPopup* popup : playing.m_TutorialPopups) EXPECT_EQ(popup, nullptr) << c.name;
        }
        Profile().SetString("HasSeenTutorial", "0");
    }

    // A player who has seen it gets no pointers, unless always asked for.
    Profile().SetString("HasSeenTutorial", "1");
    Playing& playing = Game().StartMode(kArcadeGame, 1);
    Game().Step(300);
    EXPECT_TRUE(playing.m_TutorialDone);
    for (const TutorialPopup* popup : playing.m_TutorialPopups) EXPECT_EQ(popup, nullptr);
    // HasSeenTutorial is still "1" here, so StartTutorial can pass its own checks only if this
    // setting overrides it.
    Profile().SetString("AlwaysPlayTutorial", "1");
    StartTutorial();
}

TEST_F(GuidanceTest, TheSwitchHintWaitsForTheThirdWrongTuzzleAndTheNextMergeTakesItAway) {
    // The factory map names the kind of the level it starts: 8 is a switch level.
    Game().InGame().factorySubType = 2;
    Playing& playing = Game().StartMode(kFactoryGame, 8);
    ASSERT_TRUE(Game().StepUntil([&] { return playing.playSubstate == Playing::kPlaying; }, 3000));
    Game().CloseFactoryGuide();
    ASSERT_EQ(playing.factorySubType, 2);
    using LevelEndRules::WithSwitchState;
    // Columns 0 and 1 thrown, 4 and 5 armed: the hint goes over column 4.
    std::uint32_t word = 0;
    // Each call returns the word with one column's state changed, so the result is fed into the
    // next call.
    word = WithSwitchState(word, 0, LevelEndRules::kThrown);
    word = WithSwitchState(word, 1, LevelEndRules::kThrown);
    word = WithSwitchState(word, 4, LevelEndRules::kArmed);
    word = WithSwitchState(word, 5, LevelEndRules::kArmed);

    playing.switchWord = word;
    playing.m_SwitchHintWait = 2;
    Game().Step(1);
    EXPECT_EQ(playing.m_TutorialPopups[Playing::kSwitchHintSlot], nullptr) << "two wrong tuzzles are not enough";
    EXPECT_FALSE(playing.m_SwitchHintShown);

    // Set again before the step, so that the update works on these states whatever the previous
    // one did to the word.
    playing.switchWord = word;
    playing.m_SwitchHintWait = 3;
    Game().Step(1);
    TutorialPopup* hint = playing.m_TutorialPopups[Playing::kSwitchHintSlot];
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(playing.m_SwitchHintShown);
    EXPECT_EQ(playing.m_SwitchHintWait, 0);
    const CauldraGrid& grid = playing.grid;
    // Pictures 0 to 2 belong to the three pointers; the switch hint uses the next one.
    const BankTiles& picture = App().m_Overlays.TutorialPopup[3];
    EXPECT_EQ(hint->block.image, &picture);
    // The middle of column 4: four whole squares from the grid's origin and half a square more.
    EXPECT_EQ(hint->block.centerX, grid.grid_x_origin + 4 * grid.square_size + grid.square_size / 2);
    EXPECT_EQ(hint->block.centerY, picture.ScaledHeight() / 2 + 319);
    EXPECT_EQ(hint->GetLayer(), 5);
    EXPECT_TRUE(Listed(hint));

    // Above the threshold of 3 again, which must neither replace the hint on show nor start its
    // fade.
    playing.m_SwitchHintWait = 5;
    Game().Step(50);
    EXPECT_EQ(playing.m_TutorialPopups[Playing::kSwitchHintSlot], hint) << "one hint until it is dismissed";
    EXPECT_EQ(hint->block.closing, 0);

    playing.m_SwitchHintDismissed = true;  // as any merge does
    // With the count back at 0, the update that takes the hint away has no cause to bring up a new
    // one.
    playing.m_SwitchHintWait = 0;
    Game().Step(1);
    EXPECT_EQ(playing.m_TutorialPopups[Playing::kSwitchHintSlot], nullptr);
    EXPECT_FALSE(playing.m_SwitchHintShown);
    EXPECT_FALSE(playing.m_SwitchHintDismissed);
    EXPECT_GT(hint->block.closing, 0);
}

TEST_F(GuidanceTest, TheTipPageShowsAtAGamesStartAndItsBoxDecidesTheNextStart) {
    // The page may show any of the Arcade tips, so all are gathered, in the form TipText gives
    // them, and the text shown must be one of them.
    std::vector<std::string> arcadeTips;
    {
        std::string shown;
        const KrInifile file = TipsFile::Open(App().GetRootDir().c_str(), std::string(), &shown);
        for (const TipsFile::Section& s : TipsFile::Read(file, shown, kArcadeGame, nullptr)) {
            for (int i = 0; i < s.count; ++i) arcadeTips.push_back(TipDlg::TipText(s.tips, i));
        }
    }
    ASSERT_FALSE(arcadeTips.empty());

    struct Case {
        const char* name;
        int clicks;  // on the check box
        int key;     // that closes the page
        const char* stored;
    };
    // The box starts ticked, so an even number of clicks stores "1" and an odd one "0". Key 0x1B
    // is Escape and 0x0D is Enter: closing by either must store the box as it stands.
    const Case cases[] = {
        {"OK untouched", 0, 0x1B, "1"},
        {"box cleared", 1, 0x0D, "0"},
        {"box cleared and ticked again", 2, 0x0D, "1"},
    };
    for (const Case& c : cases) {
        Profile().SetString("HasPlayedBefore0", "1");
        // The case before may have stored "0", which would keep the page from showing in the next
        // one.
        Profile().SetString("ShowTipsAtStartup", "1");
        DialogScript script(App());
        std::string text;
        int pauseDepth = 0;
        bool startUpTip = false;
        // Runs while the page is open, so the text and the pause depth are copied out here; the
        // checks come after it has closed. For another kind of dialog startUpTip stays false and
        // fails the test below.
        script.Wait(2).Then([&](KrDxDialog& d) {
            auto* page = dynamic_cast<TipDlg*>(&d);
            startUpTip = page != nullptr;
            if (page == nullptr) return true;
            text = page->TextBox().GetText();
            pauseDepth = KrTickCount::GlobalPauseDepth();
            for (int i = 0; i < c.clicks; ++i) {
                // Toggle changes the box and OnButtonReleased tells the page about it, as a click
                // would.
                page->ShowTipsBox().Toggle();
                page->OnButtonReleased(&page->ShowTipsBox());
            }
            return true;
        });
        script.Wait(2).Key(c.key);
        Playing& playing = Game().StartMode(kArcadeGame, 2);
        ASSERT_TRUE(App().m_Game.tipsAtStart) << c.name;
        ASSERT_TRUE(Game().StepUntil([&] { return script.Done(); }, 500)) << c.name;
        Game().Step(1);
        EXPECT_FALSE(script.Stuck()) << c.name;
        EXPECT_TRUE(startUpTip) << c.name;
        EXPECT_FALSE(App().m_Game.tipsAtStart) << c.name;
        EXPECT_NE(std::find(arcadeTips.begin(), arcadeTips.end(), text), arcadeTips.end()) << c.name << ": " << text;
        EXPECT_GT(pauseDepth, 0) << "the timers stand still under the page";
        // Back at 0, so the page has undone its pause and the game's timers run again.
        EXPECT_EQ(KrTickCount::GlobalPauseDepth(), 0) << c.name;
        EXPECT_EQ(std::string(Profile().GetString("ShowTipsAtStartup").c_str()), c.stored) << c.name;
        EXPECT_EQ(script.DialogsSeen(), 1) << "one page per game start";
        (void)playing;
    }
}

TEST_F(GuidanceTest, EveryShippedTipFitsItsPage) {
    std::string shown;
    const KrInifile file = TipsFile::Open(App().GetRootDir().c_str(), std::string(), &shown);
    const KrMonoFont& font = *App().m_pDialogFont;
    // Without a tip the text box fills the panel (less 10 pixels to each edge).
    TipDlg empty;
    empty.BuildTipPage("");
    const int width = empty.TextBox().ScaledWidth();
    const int height = empty.TextBox().ScaledHeight();
    ASSERT_GT(width, 300);
    int tips = 0;
    for (int type = 0; type < 5; ++type) {
        for (const TipsFile::Section& s : TipsFile::Read(file, shown, type, nullptr)) {
            for (int i = 0; i < s.count; ++i, ++tips) {
                std::string text = TipDlg::TipText(s.tips, i);
                int lines = 0;
                std::size_t start = 0;
                // Walks the text line by line. "[CENTER]Hi\n[CENTER]Yo" has 21 characters: the
                // first line ends at 10, the second runs from 11 to 21, and start 22 ends the loop
                // with lines at 2.
                while (start <= text.size()) {
                    std::size_t end = text.find('\n', start);
                    if (end == std::string::npos) end = text.size();
                    // The tag is cut off because it is not drawn and must not count toward the
                    // width. Each line has to carry its 8 characters, as substr throws
                    // std::out_of_range on a shorter one.
                    const std::string line = text.substr(start, end - start).substr(8);  // "[CENTER]"
                    EXPECT_LE(font.TextWidth(line), width) << s.name << ": " << line;
                    ++lines;
                    start = end + 1;
                }
                EXPECT_LE(lines * font.GetLineHeight() + 10, height) << s.name << ": " << text;
            }
        }
    }
    // Guards against a pass without content: if the tips file were not found or its sections came
    // back empty, the loops above would check nothing.
    EXPECT_GT(tips, 25);
}

}  // namespace
